// The built program on an X display: Show > Scripts (Ctrl+Shift+S) opens the Scripts
// window over the sample's scripts and New Script (Ctrl+Alt+N) an untitled script document
// in front of it, each looking as the headless host draws it. A script added with "+",
// typed into the window and activated shows its alert, and File > Exit stores it into the
// document, where it is found afterwards; the command-line shell's diagnose finds the
// document sound. Rename Script... from the list's action menu asks for the new name in a
// dialog shorter than the new script's by the kind buttons' row, and the script is stored
// under the name typed.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "app/command_dispatch.h"
#include "controls/toolbar.h"
#include "ui/framework/pane.h"
#include "foundation/memory.h"
#include "script/compiler/stored_script.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"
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

// Starts the program and its twin and opens Scripts on both: by its command on the twin, by
// Ctrl+Shift+S on the display, which must then show what the twin drew.
void StartWithScripts(SampleOnDisplayAndTwin& both, const std::string& name, CScriptEditor*& scripts) {
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  ASSERT_TRUE(DispatchAppCommand(1021).ran);
  scripts = DocumentScriptEditor();
  ASSERT_NE(scripts, nullptr);
  ASSERT_EQ(KeysShow(both, "ctrl+shift+s", scripts->window->hwnd, name), 0)
      << "the Scripts window differs from the headless picture";
}

TEST(ScriptEditorOnDisplayTest, ScriptsAndNewScriptFromTheirKeysLookAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  CScriptEditor* scripts = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithScripts(both, "scripts", scripts));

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

// Where a pane lies in its enclosure.
Rect PlaceInWindow(const CPane& pane) {
  return {pane.hEncl, pane.vEncl, pane.hEncl + std::int32_t(pane.width), pane.vEncl + std::int32_t(pane.height)};
}

// A click on the display at a point of the twin's window (its client coordinates).
bool ClickAt(SampleOnDisplayAndTwin& both, const Rect& client, std::int32_t x, std::int32_t y) {
  return XdoTool({"mousemove", "--window", std::to_string(both.frame), std::to_string(client.left + x),
                  std::to_string(client.top + y)}) &&
         XdoTool({"click", "1"});
}

TEST(ScriptEditorOnDisplayTest, AScriptTypedIntoTheWindowRunsAndIsStoredByTheProgram) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  CScriptEditor* scripts = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithScripts(both, "scripts-typed", scripts));
  // Where the twin's window has its "+" and its Activate tool.
  Rect client;
  ASSERT_TRUE(SettledTwinPicture(both, scripts->window->hwnd, client));
  const Rect plus = PlaceInWindow(*scripts->GetPane(CScriptEditor::L_NAVBARSTAT));
  const CToolbar& toolbar = *scripts->Toolbar();
  Rect activate = PlaceInWindow(*toolbar.FindToolByCommand(kActivateScriptCommand));
  activate = activate.Offset(toolbar.hEncl, toolbar.vEncl);

  ASSERT_TRUE(ClickAt(both, client, plus.left + 12, (plus.top + plus.bottom) / 2));
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return FindByTitle(both.display, "Script") != 0; }))
      << "the naming dialog did not show";
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  ASSERT_TRUE(XdoTool({"type", "Hello"}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return FindByTitle(both.display, "Script") == 0; }));

  const Rect text = PlaceInWindow(*scripts->GetPane(CScriptEditor::E_EDITOR));
  ASSERT_TRUE(ClickAt(both, client, (text.left + text.right) / 2, (text.top + text.bottom) / 2));
  ASSERT_TRUE(XdoTool({"key", "ctrl+a"}));
  for (const char* line : {"on Load", "Alert(\"Hi from the display\")", "end"}) {
    ASSERT_TRUE(XdoTool({"type", line}));
    ASSERT_TRUE(XdoTool({"key", "Return"}));
  }
  ASSERT_TRUE(ClickAt(both, client, (activate.left + activate.right) / 2, (activate.top + activate.bottom) / 2));
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return FindByTitle(both.display, "Brantovale") != 0; }))
      << "the script's alert did not show";
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return FindByTitle(both.display, "Brantovale") == 0; }));

  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  Handle data = CurrentDocumentFile->GetResourceData(MakeFourCharCode("scpt"), 0);
  ASSERT_NE(data, nullptr) << "the script was not stored into the document";
  StoredScript stored;
  ASSERT_EQ(ReadStoredScript(reinterpret_cast<const unsigned char*>(*data), std::size_t(GetHandleSize(data)), stored),
            StoredScriptResult::kRead);
  EXPECT_EQ(stored.name, "Hello");
  EXPECT_TRUE(stored.Enabled());
  EXPECT_EQ(stored.text, "on Load\nAlert(\"Hi from the display\")\nend\n");
  CloseDocument(false);
}

// The naming dialog's height on the screen once it shows (its picture kept as name.png
// when asked); 0 when it did not.
int NamingDialogHeight(SampleOnDisplayAndTwin& both, const std::string& name) {
  Window dialog = 0;
  Within(std::chrono::seconds(20), [&] { return (dialog = FindByTitle(both.display, "Script")) != 0; });
  if (dialog) WaitUntilDrawn(dialog);
  const std::unique_ptr<ImageSurface> shot = dialog ? Grab(dialog) : nullptr;
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS"); keep && shot)
    std::ofstream(std::string(keep) + "/" + name + ".png", std::ios::binary) << shot->EncodePNG();
  return shot ? shot->Height() : 0;
}

// The dialog answered with the name; false when it did not close.
bool AnswerNamingDialog(SampleOnDisplayAndTwin& both, const char* name) {
  return XdoTool({"key", "ctrl+a"}) && XdoTool({"type", name}) && XdoTool({"key", "Return"}) &&
         Within(std::chrono::seconds(20), [&] { return FindByTitle(both.display, "Script") == 0; });
}

TEST(ScriptEditorOnDisplayTest, RenameFromTheListMenuAsksInADialogWithoutTheKindRow) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  SampleOnDisplayAndTwin both;
  CScriptEditor* scripts = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithScripts(both, "scripts-rename", scripts));
  Rect client;
  ASSERT_TRUE(SettledTwinPicture(both, scripts->window->hwnd, client));
  // The strip below the list: "+" (30 wide), then the action button.
  const Rect strip = PlaceInWindow(*scripts->GetPane(CScriptEditor::L_NAVBARSTAT));
  const std::int32_t y = (strip.top + strip.bottom) / 2;

  ASSERT_TRUE(ClickAt(both, client, strip.left + 12, y));
  const int asNew = NamingDialogHeight(both, "naming-new");
  ASSERT_GT(asNew, 0) << "the naming dialog did not show";
  ASSERT_TRUE(AnswerNamingDialog(both, "Hello"));

  ASSERT_TRUE(ClickAt(both, client, strip.left + 42, y));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(XdoTool({"key", "Down"}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));  // Rename Script...
  const int renaming = NamingDialogHeight(both, "naming-rename");
  ASSERT_GT(renaming, 0) << "Rename Script... showed no naming dialog";
  EXPECT_EQ(asNew - renaming, 26) << "the kind buttons' row, 4 above and below it, is closed up";
  ASSERT_TRUE(AnswerNamingDialog(both, "Greeting"));

  ExitSampleAndTwin(both);
  ExpectSoundSampleAndOpenIt(both);
  Handle data = CurrentDocumentFile->GetResourceData(MakeFourCharCode("scpt"), 0);
  ASSERT_NE(data, nullptr) << "the script was not stored into the document";
  StoredScript stored;
  ASSERT_EQ(ReadStoredScript(reinterpret_cast<const unsigned char*>(*data), std::size_t(GetHandleSize(data)), stored),
            StoredScriptResult::kRead);
  EXPECT_EQ(stored.name, "Greeting");
  CloseDocument(false);
}

}  // namespace
