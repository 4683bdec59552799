// The built program on an X display: File > Accountant's Export... opens the Accountant's
// Export window; APS chosen in its Format popup and Continue ask for the file with the Save
// dialog, and the APS package file of the sample's posted transactions is written; the books
// still check clean afterwards. The window, opened from the menus, looks as the headless host
// draws it.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "app/accountants_export_window.h"
#include "ui/framework/modal_forms.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

class AccountantExportOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
};

TEST_F(AccountantExportOnDisplayTest, FileAccountantsExportWritesTheAPSFile) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  // File > Accountant's Export... (the fourth item from the bottom).
  Keys({"alt+f", "Up", "Up", "Up", "Up", "Return"});
  const Window window = WaitForWindow("Accountant's Export");
  ASSERT_NE(window, 0u) << "the Accountant's Export window did not show";
  KeepScreenshot("BV_ACCOUNTANT_EXPORT_SCREENSHOTS", window, "opened");
  // The Format popup: after the backup and a separator, APS.
  ASSERT_TRUE(ClickInForm(window, 250, 59));
  Pause(std::chrono::milliseconds(500));
  KeepScreenshot("BV_ACCOUNTANT_EXPORT_SCREENSHOTS", window, "popup");
  Keys({"Down", "Down", "Return"});
  Pause(std::chrono::milliseconds(500));
  KeepScreenshot("BV_ACCOUNTANT_EXPORT_SCREENSHOTS", window, "chosen");
  ASSERT_TRUE(ClickInForm(window, 494, 271));  // Continue
  ASSERT_NE(WaitForWindow("Save Accountant's Export file"), 0u) << "the Save dialog did not show";
  const std::string file = home + "/APS.txt";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", file}));
  Keys({"Return"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return fs::exists(file) && fs::file_size(file) > 0; }))
      << "the package file was not written";
  const std::string bytes = Read(file);
  EXPECT_EQ(bytes.rfind("A, \"\",\"\", \"\"\r\n", 0), 0u) << bytes;
  EXPECT_NE(bytes.find("\r\nB,\""), std::string::npos) << bytes;

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
}

TEST(AccountantExportTwinTest, TheWindowLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  std::unique_ptr<ImageSurface> twin = TwinModalPicture<CAccountantExport>(both, [] {
    std::string written;
    EXPECT_FALSE(RunModalForm(new CAccountantExport, kAccountantExportForm, &written, nullptr));
  });
  ASSERT_TRUE(twin) << "the twin's window was not drawn";
  // File > Accountant's Export... (the fourth item from the bottom) on the display.
  EXPECT_EQ(DisplayWindowDiffers(both, {"alt+f", "Up", "Up", "Up", "Up", "Return"}, "Accountant's Export", *twin,
                                 "accountants-export"),
            0)
      << "the window differs from the headless picture (-1: it did not show or close)";
  ExitSampleAndTwin(both);
}

}  // namespace
