// Window placement records 'WPLC': the 44 bytes round-trip, other sizes are ignored, a
// window reopens where it was closed, a window stored minimised opens in its default
// state, and a rectangle off the desktop is moved into it keeping its size.
#include "ui/framework/window_placement.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/toolkit_books_port.h"
#include "controls/form_items.h"
#include "documents/global_preferences.h"
#include "foundation/memory.h"
#include "storage/file_test_util.h"
#include "storage/working_copy.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

constexpr std::int16_t kPlacedForm = 30104;
// One button is enough, since the tests look only at the window around it.
const char kPlaced[] =
    R"({"ID":"F_PLACED","title":"Placed","bounds":{ "left": 0, "top": 0, "right": 300, "bottom": 200},"kind":8,"flags":13,"positioning":3,"numitems":1,"items":[
{"kind":"Button","itemID":"B_ONE","title":"One","flags":"ENABLED|VISIBLE","bounds":{ "left": 20, "top": 20, "right": 100, "bottom": 42}}
]})";

// The tests run with preferences of their own in a scratch folder and no current document, so
// placement records go to the preferences, where a test can look them up or plant them.
class WindowPlacementTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    InstallProgramToolkitBooks();  // the places are kept in the document or the preferences
    RegisterTestForm(kPlacedForm, kPlaced);
    const std::string folder = MakeScratchFolder();
    std::filesystem::create_directories(folder);
    prefs = new CGlobalPrefs(folder + "/settings", folder + "/credentials");
    prefs->ResetResourceMap();
    savedPrefs = gGlobalPrefs;
    gGlobalPrefs = prefs;
    savedDocument = CurrentDocumentFile;
    CurrentDocumentFile = nullptr;
  }
  void TearDown() override {
    // The globals go back before the preferences are disposed of, so that they do not point at a
    // dead object.
    gGlobalPrefs = savedPrefs;
    CurrentDocumentFile = savedDocument;
    prefs->Dispose();
    FrameworkTest::TearDown();
  }
  // The loop runs until idle so that pending window messages are handled before a test reads the
  // window's place. The caller closes or disposes of the form.
  CForm* Open() {
    auto* form = new CForm;
    EXPECT_TRUE(form->InitForm(kPlacedForm, nullptr, nullptr));
    ws.RunUntilIdle();
    return form;
  }
  // Plants a record as if the form had been closed there. It has to come before Open, which is
  // when the record is read.
  void Store(const WindowPlacement& placement) {
    const std::string bytes = EncodePlacement(placement);
    Handle data = NewHandle(bytes.size());
    std::copy(bytes.begin(), bytes.end(), *data);
    prefs->AddResource(kPlacementRecordType, kPlacedForm, data);
  }
  CGlobalPrefs* prefs = nullptr;
  CGlobalPrefs* savedPrefs = nullptr;
  CXDataFile* savedDocument = nullptr;
};

}  // namespace

TEST(PlacementRecordTest, FortyFourLittleEndianBytesRoundTrip) {
  WindowPlacement placement;
  placement.flags = 2;
  placement.showCmd = 3;
  placement.minPosition = {-1, -1};
  // Negative values check that the sign survives the trip through unsigned bytes.
  placement.maxPosition = {-8, -30};
  placement.normalPosition = {40, 50, 440, 350};
  const std::string bytes = EncodePlacement(placement);
  ASSERT_EQ(bytes.size(), 44u);
  // 0x2C is 44, the record's size. The length 12 is given because the literal holds zero bytes, at
  // which it would otherwise end.
  EXPECT_EQ(bytes.substr(0, 12), std::string("\x2C\0\0\0\x02\0\0\0\x03\0\0\0", 12));
  // Seven values of four bytes come before it, hence 28; 0x28 is 40.
  EXPECT_EQ(bytes.substr(28, 4), std::string("\x28\0\0\0", 4));  // the normal rectangle's left
  WindowPlacement back;
  ASSERT_TRUE(DecodePlacement(bytes, back));
  EXPECT_EQ(back.normalPosition, placement.normalPosition);
  EXPECT_EQ(back.maxPosition, placement.maxPosition);
  EXPECT_EQ(back.showCmd, 3u);
  EXPECT_FALSE(DecodePlacement(bytes.substr(0, 43), back));  // other sizes are not records
  EXPECT_FALSE(DecodePlacement(bytes + "x", back));
}

TEST_F(WindowPlacementTest, AWindowReopensWhereItWasClosed) {
  CForm* form = Open();
  const Hwnd first = form->window->hwnd;
  ws.MoveWindow(first, 137, 61, 333, 244, true);
  // Read before Close, because the window is gone afterwards; comparing whole rectangles checks
  // the size as well as the place.
  const Rect closed = ws.GetWindowRect(first);
  ASSERT_TRUE(form->Close(false));
  ASSERT_NE(prefs->GetResourceData(kPlacementRecordType, kPlacedForm), nullptr);

  form = Open();
  EXPECT_EQ(ws.GetWindowRect(form->window->hwnd), closed);
  form->Dispose();
}

TEST_F(WindowPlacementTest, AMinimisedWindowOpensInItsDefaultStateAndOffDesktopPlacesMoveIn) {
  WindowPlacement stored;
  stored.showCmd = SW_SHOWMINIMIZED;
  // The rectangle is 300 by 200, the size looked for at the end.
  stored.normalPosition = {5000, 4000, 5300, 4200};  // where no monitor is any more
  Store(stored);
  CForm* form = Open();
  EXPECT_FALSE(ws.IsIconic(form->window->hwnd));
  const Rect outer = ws.GetWindowRect(form->window->hwnd);
  // Both rectangles come from GetWindowRect, so their edges can be compared directly.
  const Rect desktop = ws.GetWindowRect(gDesktop->mdiClient);
  EXPECT_LE(outer.right, desktop.right);
  EXPECT_LE(outer.bottom, desktop.bottom);
  WindowPlacement now;
  ASSERT_TRUE(ws.GetWindowPlacement(form->window->hwnd, now));
  EXPECT_EQ(now.normalPosition.Width(), 300);  // moved, not resized
  EXPECT_EQ(now.normalPosition.Height(), 200);
  form->Dispose();
}
