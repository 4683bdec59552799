// The built program on an X display: File > Save a Copy As... opens the Save a Copy window,
// Continue (the compacted copy) asks for the copy's name with the Save dialog, and the copy
// is written; the copy and the document check clean with the command-line shell's diagnose.
// Chosen in the same window, an empty clone keeps the sample's names without a transaction
// or a balance, and checks clean.
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

class SaveCopyOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // File > Save a Copy As... (the fifth enabled item: New, Open, Open Recent, Close, then
  // it): the window, 0 (a failure noted) when it did not show.
  Window OpenSaveACopyWindow() {
    Keys({"alt+f", "Down", "Down", "Down", "Down", "Down", "Return"});
    const Window window = WaitForWindow("Save a Copy As...");
    EXPECT_NE(window, 0u) << "the Save a Copy window did not show";
    return window;
  }
  // Continue, then the new file's path typed into the Save dialog titled prompt; the file is
  // written and the document stays open.
  void ContinueAndName(const std::string& prompt, const std::string& path) {
    Keys({"Return"});
    ASSERT_NE(WaitForWindow(prompt), 0u) << "the Save dialog did not show";
    ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
    ASSERT_TRUE(XdoTool({"type", "--delay", "20", path}));
    Keys({"Return"});
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return fs::exists(path) && fs::file_size(path) > 0; }))
        << path << " was not written";
    EXPECT_NE(WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint"), 0u)
        << "the document did not stay open";
  }
};

TEST_F(SaveCopyOnDisplayTest, FileSaveACopyWritesACompactedCopyThatChecksClean) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  ASSERT_NE(OpenSaveACopyWindow(), 0u);
  const std::string copy = data + "/Widgets copy.brantovale";
  ASSERT_NO_FATAL_FAILURE(ContinueAndName("Please name the new copy", copy));  // a compacted copy
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));

  // Both check clean, and the copy holds every record of the document: the same keys.
  std::string keys[2];
  int n = 0;
  for (const std::string& document : {copy, data + "/Duvi Widgets Zint.brantovale"}) {
    const std::string report = Shell({"-e", "open file=\"" + document + "\"", "-e", "diagnose"});
    EXPECT_EQ(report.rfind("Blocks OK, ", 0), 0u) << document << ": " << report;
    EXPECT_EQ(report.find("Repaired"), std::string::npos) << report;
    const std::size_t at = report.find("Indexes OK, ");
    ASSERT_NE(at, std::string::npos) << report;
    keys[n++] = report.substr(at, report.find('\n', at) - at);
  }
  EXPECT_EQ(keys[0], keys[1]);
}

TEST_F(SaveCopyOnDisplayTest, AnEmptyCloneKeepsTheSetUpWithoutTransactionsOrBalances) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Window window = OpenSaveACopyWindow();
  ASSERT_NE(window, 0u);
  // "Save an Empty Clone" (below the window's title strip); the balance date as proposed.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(window), "27", "188", "click", "1"}));
  const std::string clone = data + "/Widgets clone.brantovale";
  ASSERT_NO_FATAL_FAILURE(ContinueAndName("Please name the new document", clone));
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));

  // Each document's figures: transactions, names, ledgers and names with a balance, and
  // the sum of the ledgers (the trial balance), one line each.
  auto figures = [&](const std::string& document) {
    return Shell({"-e", "open file=\"" + document + "\"", "-e",
                  "=RecordsSelected(CreateSelection(\"Transaction\", \"SequenceNumber > 0\"))", "-e",
                  "=RecordsSelected(CreateSelection(\"Name\", \"SequenceNumber > 0\"))", "-e",
                  "=RecordsSelected(CreateSelection(\"Ledger\", \"Balance <> 0\"))", "-e",
                  "=RecordsSelected(CreateSelection(\"Name\", \"DBalance <> 0 or CCurrent <> 0\"))", "-e",
                  "=SumSelection(\"Ledger.Balance\", \"Balance <> 0\")"});
  };
  std::istringstream sample(figures(data + "/Duvi Widgets Zint.brantovale"));
  std::string transactions, names, ledgers, owing, sum;
  sample >> transactions >> names >> ledgers >> owing >> sum;
  ASSERT_NE(transactions, "0") << "the sample has transactions";
  ASSERT_NE(ledgers, "0") << "and balances";
  EXPECT_EQ(figures(clone), "0\n" + names + "\n0\n0\n0\n") << "no transactions, every name, no balances";
  ExpectCleanDiagnose(clone);
}

}  // namespace
