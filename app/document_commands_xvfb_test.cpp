// The built program on an X display, driven from its own menus as a user drives it: it
// starts on its copy of the sample, titled with it; File > Open opens another document
// through the Open dialog, Save Document puts it back; a second start of the program hands
// the sample to the first and ends; File > Close and File > New make a new document; File >
// Exit closes it; the books check clean with the command-line shell's diagnose.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

using DocumentCommandsOnDisplayTest = ProgramOnDisplayTest;

TEST_F(DocumentCommandsOnDisplayTest, OpenSaveHandOverAndQuitFromTheMenus) {
  // A second document in the data folder, made by the command line's New.
  Shell({"-N", "-e", "quit"});
  const std::string books = data + "/Brantovale.brantovale";
  ASSERT_TRUE(fs::exists(books));

  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {"-W"})};
  ASSERT_GT(program.pid, 0);
  const Window frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u) << "the frame did not show the sample";
  const std::string sample = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_TRUE(fs::exists(sample));
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));

  // File > Open...: the dialog takes the document's path.
  Keys({"alt+f", "o"});
  ASSERT_NE(WaitForWindow("Open"), 0u) << "the Open dialog did not show";
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", books}));
  Keys({"Return"});
  ASSERT_NE(WaitForWindow("Brantovale.brantovale - Brantovale Zint"), 0u) << "the document did not open in place of the sample";

  // Save Document by its key: with Control held it saves a document without changes too.
  const auto saved = fs::last_write_time(books);
  Keys({"ctrl+s"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return fs::last_write_time(books) != saved; }))
      << "Save did not write the document";

  // A second start hands the sample to the first and ends.
  CRunningProgram second{Start(ProgramPath(), CTestDisplay::Name(), home, {sample})};
  ASSERT_GT(second.pid, 0);
  EXPECT_EQ(WaitFor(second.pid, std::chrono::seconds(30)), 0);
  second.pid = 0;
  EXPECT_NE(WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint"), 0u) << "the first instance did not open the sample";

  // File > Close "…" (the fourth item that is enabled), then File > New > Brantovale
  // Document...: named in the Save dialog, set up by the assistant, saved.
  const std::string fresh = data + "/Fresh.brantovale";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  Keys({"alt+f", "Down", "Down", "Down", "Down", "Return"});
  ASSERT_NE(WaitForWindow("Brantovale Zint"), 0u) << "the document did not close";
  Keys({"alt+f", "n", "b"});
  ASSERT_NE(WaitForWindow("Please name your new document"), 0u) << "the Save dialog did not show";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", fresh}));
  Keys({"Return"});
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return fs::exists(fresh); })) << "the document was not made";
  // The set-up assistant: the minimal chart of the document's country, then its financial
  // year, each taken as proposed, then Accept.
  ASSERT_NO_FATAL_FAILURE(AcceptNewDocumentSetup());
  ASSERT_NE(WaitForWindow("Bank Balances"), 0u) << "the bank balances step did not come up";
  Keys({"Escape"});  // Skip
  EXPECT_NE(WaitForWindow("Fresh.brantovale - Brantovale Zint"), 0u) << "the new document is not the open one";

  // File > Exit.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  MenuKeys("alt+f", {"Up", "Return"});
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;

  for (const std::string& document : {books, sample, fresh}) {
    const std::string report = Shell({"-e", "open file=\"" + document + "\"", "-e", "diagnose"});
    EXPECT_EQ(report.rfind("Blocks OK, ", 0), 0u) << document << ": " << report;
    EXPECT_EQ(report.find("Repaired"), std::string::npos) << report;
  }
}

// A logout (SIGTERM) saves and closes the document and ends the program.
TEST_F(DocumentCommandsOnDisplayTest, TheEndOfTheSessionClosesTheDocument) {
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {"-W"})};
  ASSERT_GT(program.pid, 0);
  ASSERT_NE(WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint"), 0u);
  kill(program.pid, SIGTERM);
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;
  const std::string report = Shell({"-e", "open file=\"" + data + "/Duvi Widgets Zint.brantovale\"", "-e", "diagnose"});
  EXPECT_EQ(report.rfind("Blocks OK, ", 0), 0u) << report;
}

}  // namespace
