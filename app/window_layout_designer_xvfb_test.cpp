// The window layout designer of the built program on an X display, driven from its menus:
// File > New > Window Layout... lists the program's windows; Save a Copy As... among them
// opens in the designer; its items are edited by keys (every item selected and moved right
// by twenty arrow keys; or one item found by Select > Find... and moved down); Save keeps it
// in the program's "Window Layouts" folder under the window's own id; File > Save a Copy
// As... then shows the edited window, as the headless twin draws it after the same edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "dialogs/save_copy_window.h"
#include "dialogs/custom_choose_list.h"
#include "platform/window/resources.h"
#include "scriptide/windows/form_file.h"
#include "ui/designer/forms_doc.h"
#include "ui/designer/forms_pane.h"
#include "ui/designer/program_layouts.h"
#include "ui/framework/find_text.h"
#include "ui/framework/window.h"

#include "app/program_on_display_test_fixture.h"
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

constexpr std::int16_t kSaveACopy = 3001;  // Save a Copy As...
constexpr std::int32_t kNewWindowLayout = 12620;  // File > New > Window Layout...

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program on the display with the designer open on the first window of File > New >
// Window Layout..., its designer window clicked so that it takes the keys. The data folder
// of the test process is its HOME's while the test runs (the twin's designer writes there).
class DesignerOnDisplay {
 public:
  SampleOnDisplayAndTwin both;
  std::string folder;  // the display program's "Window Layouts" folder

  void Open() {
    ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
    const char* oldData = std::getenv("XDG_DATA_HOME");
    mSavedData = oldData ? oldData : "";
    mDataChanged = true;
    setenv("XDG_DATA_HOME", (std::string(std::getenv("HOME")) + "/.local/share").c_str(), 1);

    // Where the twin's list of windows draws Save a Copy's row, and where its designer
    // window opens on the desktop (the twin's desktop staggers its windows as the display's).
    const std::vector<std::string> rows = ProgramLayoutRows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [](const std::string& r) { return r.rfind(std::to_string(kSaveACopy) + "\t", 0) == 0; });
    ASSERT_NE(row, rows.end());
    Point saveACopy{-1, -1};
    TwinModalPicture<CCustomChooseList>(
        both, [] { DispatchAppCommand(kNewWindowLayout); },
        [&](CCustomChooseList& list) {
          const CListPane& pane = *list.List();
          saveACopy = MiddleInWindow(both.layer->Windows(), pane, pane.RowRect(std::int32_t(row - rows.begin())));
          list.CancelAndClose();
        });
    ASSERT_NE(saveACopy.x, -1) << "the twin did not list the windows";
    CFormsDoc* twinDoc = OpenFormsDocument(ExportProgramLayout(kSaveACopy));
    ASSERT_NE(twinDoc, nullptr);
    both.layer->Windows().RunUntilIdle();
    const Rect placed = both.layer->Windows().GetWindowRect(twinDoc->pane->TopWindow()->hwnd);
    mCaption = {(placed.left + placed.right) / 2, placed.top + 12};
    twinDoc->Close(false);

    ASSERT_TRUE(ParkPointer(both));
    for (const char* key : {"alt+f", "n", "w"}) ASSERT_TRUE(XdoTool({"key", key}));
    Window list = 0;
    const auto listShown = [&] { return (list = FindByTitle(both.display, "Window Layout")) != 0; };
    ASSERT_TRUE(Within(std::chrono::seconds(30), listShown)) << "the list of windows did not show";
    WaitUntilDrawn(list);
    // Save a Copy's row, then OK.
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(list), std::to_string(saveACopy.x),
                         std::to_string(saveACopy.y), "click", "1"}));
    ASSERT_TRUE(XdoTool({"key", "Return"}));
    folder = both.home + "/.local/share/Brantovale/Window Layouts/";
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Window Layout") == 0; }))
        << "the list did not close";
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return std::filesystem::exists(folder + "F_SAVECOPY.form"); }))
        << "the layout was not written for the designer";
    // The designer is open once its palette, a window of its own, shows.
    ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Custom Window") != 0; }))
        << "the designer's palette did not show";
    ASSERT_NO_FATAL_FAILURE(GiveTheKeys());
  }

  // A click on the designer window's title strip, where the twin's opened: the palette
  // takes the focus as the designer opens.
  void GiveTheKeys() {
    ASSERT_TRUE(XdoTool({"mousemove", "--sync", std::to_string(mCaption.x), std::to_string(mCaption.y), "click", "1"}));
    ASSERT_TRUE(XdoTool({"sleep", "1"}));
  }

  // Save and Close Window; the layout is then registered under its window's id.
  void SaveAndClose() {
    for (const char* key : {"ctrl+s", "ctrl+w"}) ASSERT_TRUE(XdoTool({"key", key}));
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
      return ReadFile(folder + "layouts.rc") == "3001\tform\t\"F_SAVECOPY.form\"\n";
    })) << "the layout was not saved under its window's id";
  }

  // The display's saved layout against the built-in one.
  void ReadLayouts(FormFile& original, FormFile& edited) {
    std::string error;
    ASSERT_TRUE(ReadFormFile(ReadFile(ExportProgramLayout(kSaveACopy)), original, error)) << error;
    ASSERT_TRUE(ReadFormFile(ReadFile(folder + "F_SAVECOPY.form"), edited, error)) << error;
    ASSERT_EQ(edited.items.size(), original.items.size());
  }

  // The twin makes the same edit through its designer; File > Save a Copy As... then shows
  // on the display the window the twin draws.
  void ExpectShownAsTheTwinEditsIt(const std::function<void(CFormsDoc&)>& edit, const char* picture) {
    CFormsDoc* twinDoc = OpenFormsDocument(ExportProgramLayout(kSaveACopy));
    ASSERT_NE(twinDoc, nullptr);
    edit(*twinDoc);
    ASSERT_TRUE(twinDoc->SaveDocument());
    twinDoc->Close(false);
    std::unique_ptr<ImageSurface> twin = TwinModalPicture<CSaveACopy>(both, [] { DispatchAppCommand(6); });
    ASSERT_TRUE(twin) << "the twin did not show the window";
    // Compared above the buttons, whose focus ring may still be drawing.
    const int differing = DisplayWindowDiffers(both, {"alt+f", "Down", "Down", "Down", "Down", "Down", "Return"},
                                               "Save a Copy As...", *twin, picture,
                                               {Rect{0, 0, twin->Width(), twin->Height() - 60}});
    EXPECT_EQ(differing, 0) << "the edited window differs from the headless picture";
  }

  ~DesignerOnDisplay() {
    if (!mDataChanged) return;
    if (mSavedData.empty()) unsetenv("XDG_DATA_HOME");
    else setenv("XDG_DATA_HOME", mSavedData.c_str(), 1);
    RegisterWindowResources();
  }

 private:
  std::string mSavedData;
  bool mDataChanged = false;
  Point mCaption;  // on the screen
};

bool HaveDisplayTools() { return HaveTool("xdotool") && HaveTool("import"); }

}  // namespace

TEST(WindowLayoutDesignerOnDisplayTest, AWindowEditedInTheDesignerIsShownEdited) {
  BV_REQUIRE_X_DISPLAY();
  if (!HaveDisplayTools()) GTEST_SKIP() << "xdotool or import is not installed";
  DesignerOnDisplay designer;
  ASSERT_NO_FATAL_FAILURE(designer.Open());
  // Select All, Right twenty times.
  ASSERT_TRUE(XdoTool({"key", "--delay", "50", "ctrl+a"}));
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(XdoTool({"key", "--delay", "30", "Right"}));
  ASSERT_NO_FATAL_FAILURE(designer.SaveAndClose());

  // The display's layout moved every item right by as many pixels as the keys it took.
  FormFile original, edited;
  ASSERT_NO_FATAL_FAILURE(designer.ReadLayouts(original, edited));
  const int moved = edited.items[0].bounds.left - original.items[0].bounds.left;
  EXPECT_GE(moved, 10) << "the keys did not reach the designer";
  for (std::size_t i = 0; i < edited.items.size(); ++i)
    EXPECT_EQ(edited.items[i].bounds.left - original.items[i].bounds.left, moved) << "item " << i + 1;

  designer.ExpectShownAsTheTwinEditsIt(
      [moved](CFormsDoc& doc) {
        doc.pane->DoCommand(kDesignSelectAll);
        doc.pane->layout.MoveSelection(int(std::lround(moved * doc.pane->layout.scale)), 0);
        doc.pane->PostChange();
      },
      "designer-edited");
  ExitSampleAndTwin(designer.both);
}

// Select > Find... (Ctrl+F) types a text into the Find window; the item holding it is the one
// selected, and Down arrows move only it: once the Find window has closed the layout keeps
// the keys, whichever of the program's windows the display then focuses.
TEST(WindowLayoutDesignerOnDisplayTest, AnItemFoundByItsTitleIsTheOneTheKeysMove) {
  BV_REQUIRE_X_DISPLAY();
  if (!HaveDisplayTools()) GTEST_SKIP() << "xdotool or import is not installed";
  DesignerOnDisplay designer;
  ASSERT_NO_FATAL_FAILURE(designer.Open());
  ASSERT_TRUE(XdoTool({"key", "ctrl+f"}));
  Window find = 0;
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return (find = FindByTitle(designer.both.display, "Find")) != 0; }))
      << "the Find window did not show";
  WaitUntilDrawn(find);
  ASSERT_TRUE(XdoTool({"type", "--delay", "30", "empty clone"}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(designer.both.display, "Find") == 0; }))
      << "the Find window did not close";
  // The keys go to the designer once the window manager has given a window the focus back
  // and it stays there (a loaded machine takes its time; keys sent before are lost).
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    const Window now = FocusedWindow(designer.both.display);
    Pause(std::chrono::milliseconds(500));
    return now != 0 && FocusedWindow(designer.both.display) == now;
  })) << "no window took the focus back";
  for (int i = 0; i < 12; ++i) ASSERT_TRUE(XdoTool({"key", "--delay", "30", "Down"}));
  ASSERT_NO_FATAL_FAILURE(designer.SaveAndClose());

  FormFile original, edited;
  ASSERT_NO_FATAL_FAILURE(designer.ReadLayouts(original, edited));
  int moved = 0;
  for (std::size_t i = 0; i < edited.items.size(); ++i) {
    const int down = edited.items[i].bounds.top - original.items[i].bounds.top;
    if (edited.items[i].itemID == "R_CLONE") moved = down;
    else EXPECT_EQ(down, 0) << "item " << i + 1 << " moved";
  }
  EXPECT_GE(moved, 6) << "the keys did not move the item found";

  designer.ExpectShownAsTheTwinEditsIt(
      [moved](CFormsDoc& doc) {
        SharedFindText() = "empty clone";
        doc.FindItem(true);
        doc.pane->layout.MoveSelection(0, int(std::lround(moved * doc.pane->layout.scale)));
        doc.pane->PostChange();
      },
      "designer-found-item");
  ExitSampleAndTwin(designer.both);
}
