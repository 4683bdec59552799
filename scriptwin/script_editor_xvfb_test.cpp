// The built program on an X display: Show > Scripts (Ctrl+Shift+S) opens the Scripts
// window over the sample's scripts and New Script (Ctrl+Alt+N) an untitled script document
// in front of it, each looking as the headless host draws it; after File > Exit the
// command-line shell's diagnose finds the document sound.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "app/command_dispatch.h"
#include "scriptwin/script_editor.h"
#include "scriptwin/script_editor_doc.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

// Sends the keys on the display until its frame shows what the twin drew (three tries);
// the pixels of the window's area that differ at the last.
int KeysShow(SampleOnDisplayAndTwin& both, const std::string& key, Hwnd twinWindow, const std::string& name) {
  Rect client;
  std::unique_ptr<ImageSurface> twin = SettledTwinPicture(both, twinWindow, client);
  if (!twin || !ParkPointer(both)) return -1;
  int differing = -1;
  for (int attempt = 0; attempt < 3 && differing != 0; ++attempt) {
    if (attempt == 0 && !XdoTool({"key", key})) return -1;
    differing = SettlesTo(both.frame, *twin, client);
  }
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/" + name + "-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/" + name + "-display.png", std::ios::binary) << shot->EncodePNG();
  }
  return differing;
}

TEST(ScriptEditorOnDisplayTest, ScriptsAndNewScriptFromTheirKeysLookAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));

  ASSERT_TRUE(DispatchAppCommand(1021).ran);
  CScriptEditor* scripts = DocumentScriptEditor();
  ASSERT_NE(scripts, nullptr);
  EXPECT_EQ(KeysShow(both, "ctrl+shift+s", scripts->window->hwnd, "scripts"), 0)
      << "the Scripts window differs from the headless picture";

  ASSERT_TRUE(DispatchAppCommand(1046).ran);
  CScriptEditorDoc* untitled = nullptr;
  for (CBureaucrat* b = gGopher; b && !untitled; b = b->supervisor) untitled = dynamic_cast<CScriptEditorDoc*>(b);
  ASSERT_NE(untitled, nullptr);
  EXPECT_EQ(KeysShow(both, "ctrl+alt+n", untitled->window->hwnd, "new-script"), 0)
      << "the new script document differs from the headless picture";

  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  CloseDocument(false);
}

}  // namespace
