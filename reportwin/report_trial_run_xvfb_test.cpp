// The designer's Print in the built program on an X display, driven from its menus as a user
// would: File > Open names a report, File > Print... asks for its settings, OK (the report's
// own destination, a text file) asks for the file, typed in; the file holds the report's
// lines, and the designer looks as the headless twin's after the same run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "reports/interp/report_run_test_util.h"
#include "reports/report_device.h"
#include "reports/report_file.h"
#include "reportwin/report_designer.h"
#include "reportwin/report_document_windows.h"
#include "reportwin/report_settings_dialog.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "storage/text_file_prompts.h"

#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

constexpr const char* kFile = "Trial Print.crep";
const std::string kSettingsTitle = "Settings for \"Trial Print\"";
constexpr const char* kNameFile = "Please name the file and choose a format";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A heading and a line of two cells, run to a text file.
CReportDocument TrialReport() {
  using namespace interp_test;
  CReportDocument report;
  report.columns = {MakeColumn(0, "Code", "", 120), MakeColumn(1, "Name", "", 160)};
  report.parts = {MakePart(kPartHeading, "Display Trial"), MakePart(kPartHeading)};
  report.AddCell(MakeCell(2, 1, "=`Sum ` + (20 + 22)"));
  report.AddCell(MakeCell(2, 2, "Right cell"));
  report.params.destination = kReportTextFile;
  return report;
}

std::string sTwinOutput;
bool TwinAnswersSave(CFileSpec& spec, ConstStr255Param, ConstStr255Param, const FourCharCode*, int) {
  return spec.SetPath(sTwinOutput.c_str());
}

TEST(ReportTrialRunOnDisplayTest, PrintFromTheMenusWritesTheReportAndLooksAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  const StTestParser parser;  // the expression language the program starts with
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  // The twin: the same report (in a folder of its own) opened and printed, the settings
  // accepted and the file named by the test.
  const std::string twinFolder = FreshHome();
  const std::string twinReport = twinFolder + "/" + kFile;
  ASSERT_EQ(SaveReportFile(TrialReport(), twinReport), noErr);
  CRGForm* form = OpenReportDocumentWindow(twinReport);
  ASSERT_NE(form, nullptr);
  sTwinOutput = twinFolder + "/twin.txt";
  TextFileDialogs answers;
  answers.askSave = TwinAnswersSave;
  SetTextFileDialogs(&answers);
  ASSERT_TRUE(TwinModalPicture<CRGRepSetup>(
      both, [&] { form->DoCommand(kDesignerPrint); }, [](CRGRepSetup& dialog) { dialog.AcceptAndClose(); }));
  SetTextFileDialogs(nullptr);
  const std::string twinText = ReadFile(sTwinOutput);
  ASSERT_NE(twinText.find("Sum 42"), std::string::npos) << twinText;
  Rect client;
  std::unique_ptr<ImageSurface> twin = SettledTwinPicture(both, form->window->hwnd, client);
  ASSERT_TRUE(twin);

  // The display: File > Open, File > Print..., OK, the file named.
  const std::string report = both.home + "/" + kFile;
  ASSERT_EQ(SaveReportFile(TrialReport(), report), noErr);
  const std::string output = both.home + "/trial output.txt";
  ASSERT_TRUE(ParkPointer(both));
  for (const char* key : {"alt+f", "o"}) ASSERT_TRUE(XdoTool({"key", key}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Open") != 0; }))
      << "the Open dialog did not show";
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", report}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  // The designer is a window inside the frame: once the dialog has gone it is at the front.
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Open") == 0; }))
      << "the Open dialog did not close";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  for (const char* key : {"alt+f", "p"}) ASSERT_TRUE(XdoTool({"key", key}));
  ASSERT_TRUE(AcceptDisplayWindow(both, kSettingsTitle)) << "the settings dialog did not show or close";
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, kNameFile) != 0; }))
      << "the file was not asked for";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", output}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  std::string text;
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    text = ReadFile(output);
    return text.find("Right cell") != std::string::npos;
  })) << "the report was not written: " << text;
  EXPECT_EQ(text, twinText);

  ASSERT_TRUE(ParkPointer(both));
  EXPECT_EQ(SettlesTo(both.frame, *twin, client), 0) << "the designer differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/trial-run-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/trial-run-display.png", std::ios::binary) << shot->EncodePNG();
  }
  // The run left the report changed (its settings): saved, it closes without a question.
  ASSERT_TRUE(XdoTool({"key", "ctrl+s"}));
  form->closeDecided = true;
  form->Close(false);
  fs::remove_all(twinFolder);
  ExitSampleAndTwin(both);
}

}  // namespace
