// The built program on an X display runs a script of the custom Scripts folder from the end
// of its Command menu: the script opens the document's custom window "StockCheck" and fills
// it: its note, its check box and an editable list of counts; or a plain list given its rows
// by SetListContents and a note read back from a property of the window. The window looks
// as the headless twin draws it after running the same script, and the document the
// program leaves checks sound.
#include <fstream>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>

#include "app/scripts_menu.h"
#include "documents/document_open.h"
#include "foundation/app_flags.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_script_windows.h"
#include "lists/stock_check_window_test_util.h"
#include "script/compiler/document_scripts.h"
#include "script/compiler/script_name_tables.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/custom_form.h"
#include "dialogs/form_script_windows.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

namespace fs = std::filesystem;

const char kScriptName[] = "Count.rororudu";

const char kCountScript[] =
    "on Load\n"
    "  let w = CreateWindow(\"StockCheck\")\n"
    "  SetFieldValue(w, \"E_NOTE\", \"Shelf B\")\n"
    "  SetFieldValue(w, \"C_DONE\", \"1\")\n"
    "  InsertEditListObject(w, \"L_ITEMS\", \"Code|80\\tCount|60|R\\tNote|100*|L|r\\n\", \"W100\\t3\\tok\\nW200\\t5\\n\")\n"
    "  SetListField(GetListHandle(w, \"L_ITEMS\"), 1, \"Count\", \"7\")\n"
    "end\n";

// A plain list filled after it was made, and the note from the window's own property.
const char kShelfScript[] =
    "on Load\n"
    "  let w = CreateWindow(\"StockCheck\", 0, CreateArray(\"Shelf\", \"Shelf C\"))\n"
    "  InsertListObject(w, \"L_ITEMS\", \"Code|80\\tName|160*\\tBin|60|R\")\n"
    "  SetListContents(GetListHandle(w, \"L_ITEMS\"), \"W100\\tWidget\\t4\\nW200\\tGadget\\t12\\n\")\n"
    "  SetWindowProperty(w, \"Counted\", \"1\")\n"
    "  SetFieldValue(w, \"E_NOTE\", GetWindowProperty(w, \"shelf\"))\n"
    "  SetFieldValue(w, \"C_DONE\", GetWindowProperty(w, \"COUNTED\"))\n"
    "end\n";

// The script of the Scripts folder of that data folder.
void WriteScript(const std::string& data, const char* text) {
  const fs::path scripts = fs::path(data) / "Brantovale Custom Plug-Ins" / "Scripts";
  fs::create_directories(scripts);
  std::ofstream(scripts / kScriptName) << text;
}

// The window definition into the document at path.
void StoreStockCheck(const std::string& path) {
  InstallProgramServices();
  OpenDocumentOptions open;
  ASSERT_TRUE(OpenDocument(path.c_str(), open).opened);
  ASSERT_TRUE(StoreDocumentForm("StockCheck", WindowDefinitionFromText(kStockCheckDefinition)));
  ASSERT_TRUE(CloseDocument(true));
  // The scripts' tables were made for a run without windows here; the twin makes its own.
  DisposeScriptNameTables();
}

// The program's HOME: its copy of the sample (made by a first run without windows) keeps
// the definition, its Scripts folder the script.
void PrepareHome(const std::string& home, const char* script) {
  const std::string data = home + "/.local/share/Brantovale";
  const std::string out = RunOracle({"env", "HOME=" + home, "XDG_DATA_HOME=" + home + "/.local/share",
                                     "XDG_CONFIG_HOME=" + home + "/.config", ProgramPath(), "-W", "-q", "-e", "=1"})
                              .value_or("(the program failed)");
  ASSERT_EQ(out, "1\n");
  ASSERT_NO_FATAL_FAILURE(StoreStockCheck(data + "/Duvi Widgets Zint.brantovale"));
  WriteScript(data, script);
}

// The custom window the twin's script opened.
CForm* OpenedStockCheck() {
  for (CForm* form : OpenForms())
    if (dynamic_cast<CCustomForm*>(form) && form->GetFormNameString() == "StockCheck") return form;
  return nullptr;
}

// Runs the script from the program's Command menu and on the twin; the twin's window is
// compared with the program's and then checked by check. The twin's window as drawn is
// kept in BV_KEEP_SCREENSHOTS as <name>-twin.png beside the program's.
void RunScriptAsOnTheTwin(const char* script, const char* name, const std::function<void(CForm&)>& check) {
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both, [script](const std::string& home) { PrepareHome(home, script); }));

  // The twin runs the same script over the same definition, with the window built-ins of a
  // windowed run.
  HeadlessFlag = false;
  DisposeScriptNameTables();
  InstallListScriptWindows();
  ASSERT_TRUE(StoreDocumentForm("StockCheck", WindowDefinitionFromText(kStockCheckDefinition)));
  LoadDocumentScripts(nullptr);
  CCustomForm* probe = NewCustomWindow("StockCheck");
  ASSERT_NE(probe, nullptr) << "the twin's scripts hold no definition StockCheck";
  probe->Dispose();
  WriteScript(ProgramDataFolder(), script);
  ASSERT_TRUE(RunPlugInFile(kScriptName, true));
  CForm* twinWindow = OpenedStockCheck();
  ASSERT_NE(twinWindow, nullptr) << "the script opened no window on the twin";
  check(*twinWindow);
  Rect client;
  std::unique_ptr<ImageSurface> twin = SettledTwinPicture(both, twinWindow->window->hwnd, client);
  ASSERT_TRUE(twin);

  // Command > Count.rororudu, the menu's last entry.
  ASSERT_TRUE(ParkPointer(both));
  for (const char* key : {"alt+c", "Up", "Return"}) ASSERT_TRUE(XdoTool({"key", key}));
  const int differing = SettlesTo(both.frame, *twin, client);
  EXPECT_EQ(differing, 0) << "the window differs from the headless picture";
  if (const char* keep = std::getenv("BV_KEEP_SCREENSHOTS")) {
    std::ofstream(std::string(keep) + "/" + name + "-twin.png", std::ios::binary) << twin->EncodePNG();
    if (std::unique_ptr<ImageSurface> shot = Grab(both.frame))
      std::ofstream(std::string(keep) + "/" + name + "-display.png", std::ios::binary) << shot->EncodePNG();
  }
  twinWindow->CancelAndClose();

  ExitSampleAndTwin(both);
  HeadlessFlag = true;
  ASSERT_NO_FATAL_FAILURE(ExpectSoundSampleAndOpenIt(both));
  CloseDocument(false);
}

}  // namespace

TEST(CustomWindowOnDisplayTest, AScriptFromTheCommandMenuFillsItsWindowAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  RunScriptAsOnTheTwin(kCountScript, "stockcheck",
                       [](CForm& window) { EXPECT_EQ(window.GetTextString(E_NOTE), "Shelf B"); });
}

TEST(CustomWindowOnDisplayTest, AScriptFillsAPlainListAndReadsItsWindowsPropertyBack) {
  BV_REQUIRE_X_DISPLAY();
  for (const char* tool : {"xdotool", "import"})
    if (!HaveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  RunScriptAsOnTheTwin(kShelfScript, "stockcheck-shelf", [](CForm& window) {
    EXPECT_EQ(window.GetTextString(E_NOTE), "Shelf C") << "the property given to CreateWindow";
    EXPECT_TRUE(window.IsSet(C_DONE)) << "the property the script set";
    auto* list = dynamic_cast<CListPane*>(window.GetPane(L_ITEMS));
    ASSERT_NE(list, nullptr) << "no plain list in the list item";
    EXPECT_EQ(list->RowsText(false), "W100\tWidget\t4\nW200\tGadget\t12\n");
  });
}
