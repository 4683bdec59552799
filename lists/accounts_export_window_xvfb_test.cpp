// The built program on an X display: Show > Accounts (Ctrl+1), then File > Export... opens the
// Export Accounts window over the list's accounts; Export... asks for the file with the Save
// dialog and the chart of accounts is written, one line per ledger with the codes.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

class ExportAccountsOnDisplayTest : public ProgramOnDisplayTest {};

TEST_F(ExportAccountsOnDisplayTest, FileExportFromTheAccountsListWritesTheChart) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 80, 780, 560};
  EXPECT_TRUE(ChangesAfter(frame, [] { return XdoTool({"key", "--clearmodifiers", "ctrl+1"}); }, desktop, 50000))
      << "the Accounts list did not open";
  // File > Export... (the fifth item from the bottom).
  Keys({"alt+f", "Up", "Up", "Up", "Up", "Up", "Return"});
  const Window window = WaitForWindow("Export Accounts");
  ASSERT_NE(window, 0u) << "the Export Accounts window did not show";
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(window), "454",
                       std::to_string(371), "click", "1"}));  // Export...
  ASSERT_NE(WaitForWindow("Please name the text file"), 0u) << "the Save dialog did not show";
  const std::string file = home + "/chart.txt";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", file}));
  Keys({"Return"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return fs::exists(file) && fs::file_size(file) > 0; }))
      << "the accounts file was not written";
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(bytes.find("BANK1"), std::string::npos) << bytes;

  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(data + "/Duvi Widgets Zint.brantovale");
}

}  // namespace
