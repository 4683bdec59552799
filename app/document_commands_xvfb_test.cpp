// The built program on an X display, driven from its own menus as a user drives it: it
// starts on its copy of the sample, titled with it; File > Open opens another document
// through the Open dialog, Save Document puts it back; a second start of the program hands
// the sample to the first and ends; File > Exit closes the document; the books check
// clean with the command-line shell's diagnose.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/testing/run_tool.h"
#include "platform/window/window_types.h"
#include "platform/window/x11_test_display.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "platform/testing/program_on_display.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

class DocumentCommandsOnDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    BV_REQUIRE_X_DISPLAY();
    if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    display = XOpenDisplay(CTestDisplay::Name().c_str());
    ASSERT_NE(display, nullptr);
    home = FreshHome();
    data = home + "/.local/share/Brantovale";
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
  }
  // The program's standard output for a command-line run with this HOME.
  std::string Shell(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{"env", "HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share",
                                  "XDG_CONFIG_HOME=" + home + "/.config", ProgramPath(), "-q"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunOracle(argv).value_or("(the program failed)");
  }
  Window WaitForWindow(const std::string& title) {
    Window found = 0;
    Within(std::chrono::seconds(30), [&] { return (found = FindByTitle(display, title)) != 0; });
    return found;
  }
  void Keys(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", key})) << key;
  }

  Display* display = nullptr;
  std::string home, data;
};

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

  // File > Save Document.
  const auto saved = fs::last_write_time(books);
  Keys({"alt+f", "s"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return fs::last_write_time(books) != saved; }))
      << "Save did not write the document";

  // A second start hands the sample to the first and ends.
  CRunningProgram second{Start(ProgramPath(), CTestDisplay::Name(), home, {sample})};
  ASSERT_GT(second.pid, 0);
  EXPECT_EQ(WaitFor(second.pid, std::chrono::seconds(30)), 0);
  second.pid = 0;
  EXPECT_NE(WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint"), 0u) << "the first instance did not open the sample";

  // File > New > Brantovale Document...: named in the Save dialog, set up, saved.
  const std::string fresh = data + "/Fresh.brantovale";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  Keys({"alt+f", "n", "b"});
  ASSERT_NE(WaitForWindow("Please name your new document"), 0u) << "the Save dialog did not show";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", fresh}));
  Keys({"Return"});
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return fs::exists(fresh); })) << "the document was not made";
  ASSERT_NE(WaitForWindow("Brantovale"), 0u) << "the set-up question did not come up";
  Keys({"Return"});  // Set Up
  EXPECT_NE(WaitForWindow("Fresh.brantovale - Brantovale Zint"), 0u) << "the new document is not the open one";

  // File > Exit.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  Keys({"alt+f", "Up", "Return"});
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
