// The built program on an X display runs a script the document keeps: its Before handler
// gives every window that has a toolbar a script button; in the Names list (Show > Names,
// Ctrl+2) a click on that button runs the script's handler with the window, which writes the
// window's title into the program's cache folder.
#include <chrono>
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
constexpr int kButtonX = 583, kButtonY = 107;

TEST_F(ScriptToolbarOnDisplayTest, AScriptButtonOnTheNamesToolbarRunsItsHandlerWithTheWindow) {
  const std::string path = SampleWithScript("Tools",
                                            "on Before(w)\n"
                                            "  InstallToolbarIcon(w, \"Tidy\")\n"
                                            "end\n"
                                            "on Tidy(w)\n"
                                            "  let f = File_Open(\"CACHE/tidied.txt\", \"w\")\n"
                                            "  File_Write(f, \"tidied \" + GetWindowName(w))\n"
                                            "  File_Close(f)\n"
                                            "end\n");
  ASSERT_FALSE(path.empty());

  CRunningProgram program;
  const Window frame = StartOnNamesList(program);
  ASSERT_NE(frame, 0u);
  KeepScreenshot("BV_SCRIPT_TOOLBAR_SHOT", frame, "script_toolbar");
  // The list's own tools fill the toolbar up to its search field: the script's tool is the
  // first of the overflow menu ("»" where it would stand).
  ClickIn(frame, kButtonX, kButtonY);
  Pause(std::chrono::milliseconds(500));
  ClickIn(frame, kButtonX + 24, kButtonY + 22);
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return CacheFile("tidied.txt") == "tidied Names"; }))
      << "the button did not run the handler: " << CacheFile("tidied.txt");
  ExitFromMenus(program, frame);
  ExpectCleanDiagnose(path);
}

}  // namespace
