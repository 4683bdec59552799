// The built program on an X display: File > Save a Copy As... opens the Save a Copy window,
// Continue (the compacted copy) asks for the copy's name with the Save dialog, and the copy
// is written; the copy and the document check clean with the command-line shell's diagnose.
#include <chrono>
#include <filesystem>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

using SaveCopyOnDisplayTest = ProgramOnDisplayTest;

TEST_F(SaveCopyOnDisplayTest, FileSaveACopyWritesACompactedCopyThatChecksClean) {
  CRunningProgram program{Start(ProgramPath(), CTestDisplay::Name(), home, {"-W"})};
  ASSERT_GT(program.pid, 0);
  const Window frame = WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint");
  ASSERT_NE(frame, 0u) << "the frame did not show the sample";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));

  // File > Save a Copy As...: the fifth enabled item (New, Open, Open Recent, Close, then it).
  Keys({"alt+f", "Down", "Down", "Down", "Down", "Down", "Return"});
  ASSERT_NE(WaitForWindow("Save a Copy As..."), 0u) << "the Save a Copy window did not show";
  Keys({"Return"});  // Continue: a compacted copy
  ASSERT_NE(WaitForWindow("Please name the new copy"), 0u) << "the Save dialog did not show";
  const std::string copy = data + "/Widgets copy.brantovale";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", copy}));
  Keys({"Return"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return fs::exists(copy) && fs::file_size(copy) > 0; }))
      << "the copy was not written";
  EXPECT_NE(WaitForWindow("Duvi Widgets Zint.brantovale - Brantovale Zint"), 0u) << "the document did not stay open";

  // File > Exit.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "400", "300"}));
  Keys({"alt+f", "Up", "Return"});
  EXPECT_EQ(WaitFor(program.pid, std::chrono::seconds(30)), 0);
  program.pid = 0;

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

}  // namespace
