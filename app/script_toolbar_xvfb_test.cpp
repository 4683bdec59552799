// The built program on an X display runs a script the document keeps: its Before handler
// gives every window that has a toolbar a script button; in the Names list (Show > Names,
// Ctrl+2) a click on that button runs the script's handler with the window, which writes the
// window's title into the program's cache folder.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/composition_root.h"
#include "documents/document_open.h"
#include "script/compiler/document_scripts.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using ScriptToolbarOnDisplayTest = ProgramOnDisplayTest;

// The script button: the first tool after the Names list's own, in the frame.
constexpr int kButtonX = 591, kButtonY = 138;

std::string Tidied(const std::string& data) {
  std::ifstream in(data + "/Cache/tidied.txt");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(ScriptToolbarOnDisplayTest, AScriptButtonOnTheNamesToolbarRunsItsHandlerWithTheWindow) {
  // A first run leaves the program's copy of the sample; the script goes into it here.
  CRunningProgram first;
  const Window firstFrame = StartOnSample(first);
  ASSERT_NE(firstFrame, 0u);
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(first, firstFrame, path));
  ASSERT_TRUE(StoreDocumentScript("Tools",
                                  "on Before(w)\n"
                                  "  InstallToolbarIcon(w, \"Tidy\")\n"
                                  "end\n"
                                  "on Tidy(w)\n"
                                  "  let f = File_Open(\"CACHE/tidied.txt\", \"w\")\n"
                                  "  File_Write(f, \"tidied \" + GetWindowName(w))\n"
                                  "  File_Close(f)\n"
                                  "end\n",
                                  true));
  ASSERT_TRUE(CloseDocument(true));

  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  // Show > Names by its key.
  EXPECT_TRUE(ChangesAfter(
      frame, [&] { Keys({"ctrl+2"}); return true; }, {20, 80, 780, 560}, 50000))
      << "the Names list did not open";
  KeepScreenshot("BV_SCRIPT_TOOLBAR_SHOT", frame, "script_toolbar");
  // The list's own tools fill the toolbar up to its search field: the script's tool is the
  // first of the overflow menu ("»" where it would stand).
  ClickIn(frame, kButtonX, kButtonY);
  Pause(std::chrono::milliseconds(500));
  ClickIn(frame, kButtonX + 24, kButtonY + 22);
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return Tidied(data) == "tidied Names"; }))
      << "the button did not run the handler: " << Tidied(data);
  ExitFromMenus(program, frame);
  ExpectCleanDiagnose(path);
}

}  // namespace
