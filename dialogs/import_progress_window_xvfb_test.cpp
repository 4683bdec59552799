// The import progress window in the built program on an X display, from its own menus: File >
// Import > XML... asks for the file with the Open dialog and checks it, writing nothing; Return
// (Import) imports it and the window shows the counts, looking in each step as the headless
// twin's window does after the same steps; Escape closes it. After File > Exit the document
// checks clean, its trial balance is zero and the names are there.
#include <gtest/gtest.h>

#include <fstream>

#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/main_frame.h"
#include "documents/document_open.h"
#include "dialogs/import_progress_window.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "records/schema_tables.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

const char kNamesXML[] =
    "<?xml version=\"1.0\"?>\n<table name=\"name\">\n"
    "<name><code>XMLONE</code><name>Xml One Ltd</name></name>\n"
    "<name><code>XMLTWO</code><name>Xml Two Ltd</name></name>\n"
    "</table>\n";

}  // namespace

TEST(ImportProgressOnDisplayTest, FileImportXMLShowsTheCountsInTheProgressWindow) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  const std::string file = both.home + "/names.xml";
  std::ofstream(file) << kNamesXML;

  // The twin: its progress window after the check, and after Import.
  std::unique_ptr<ImageSurface> twin;
  const std::unique_ptr<ImageSurface> twinChecked = TwinModalPicture<CImportProgress>(
      both,
      [&] {
        ImportTwoStep steps(kNoImportTable, {{}, kNamesXML});
        RunImportProgress(steps, true);
      },
      [&](CImportProgress& form) {
        form.ItemHit(CImportProgress::B_IMPORT);
        CWindowSystem& ws = both.layer->Windows();
        ws.RunUntilIdle();
        if (ImageSurface* live = ws.GetWindowImage(form.window->hwnd)) twin = DecodeImage(live->EncodePNG());
        form.CancelAndClose();
      });
  ASSERT_NE(twinChecked, nullptr) << "the twin's progress window did not show";
  ASSERT_NE(twin, nullptr) << "the twin's progress window did not show after Import";

  // File > Import (the fifth choosable item from the bottom: Export... is off without a list) > XML...
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), "900", "700"}));
  for (const char* key : {"alt+f", "Up", "Up", "Up", "Up", "Up", "Right", "x"})
    ASSERT_TRUE(XdoTool({"key", "--clearmodifiers", key})) << key;
  Window dialog = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (dialog = FindByTitle(both.display, "Please select a text file")) != 0; }))
      << "the Open dialog did not show";
  WaitUntilDrawn(dialog);
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "20", file}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));

  // The progress window (untitled) after the check, then with the counts, as the twin's.
  Window window = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (window = FindByTitle(both.display, "")) != 0; }))
      << "the progress window did not show";
  EXPECT_EQ(SettlesTo(window, *twinChecked, Rect{0, 0, twinChecked->Width(), twinChecked->Height()}), 0)
      << "the checked progress window differs from the twin's";
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  EXPECT_EQ(SettlesTo(window, *twin, Rect{0, 0, twin->Width(), twin->Height()}), 0)
      << "the progress window after Import differs from the twin's";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/import-progress-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(window))
      std::ofstream(std::string(keep) + "/import-progress-display.png", std::ios::binary) << shot->EncodePNG();
  }
  ASSERT_TRUE(XdoTool({"key", "Escape"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "") == 0; }))
      << "the progress window did not close";

  ExitSampleAndTwin(both);
  ASSERT_NO_FATAL_FAILURE(ExpectSoundSampleAndOpenIt(both));
  for (const char* code : {"XMLONE", "XMLTWO"})
    EXPECT_EQ(posting_books::FindByText(kNameTable, 4, code)->GetFieldString(4), code);
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}
