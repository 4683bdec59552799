// Command 22 over the sample: the Clipboard window shows the text just copied and follows the
// clipboard as it changes, names the kinds of data that are not text, and closes again on
// the same command; the menu item says which the command will do.
#include "app/clipboard_window.h"

#include <gtest/gtest.h>

#include "app/command_dispatch.h"
#include "app/sample_app_test_fixture.h"
#include "dialogs/list_pane.h"

namespace {

class ClipboardWindowTest : public SampleAppTest {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    // The window reads whatever clipboard is installed here, so text a test sets on this one is
    // what the window shows.
    SetListClipboard(&clipboard);
  }
  void TearDown() override {
    // A failed ASSERT can leave the window open. It is closed and the pending work run while the
    // clipboard is still installed, because an idle pass may read it.
    if (ClipboardWindow()) ToggleClipboardWindow();
    ws.RunUntilIdle();
    SetListClipboard(nullptr);
    SampleAppTest::TearDown();
  }
  // Needs an open window, so a test asserts ClipboardWindow() before calling this.
  std::string Shown(std::int16_t item) { return ClipboardWindow()->GetTextString(item, 4000); }
};

TEST_F(ClipboardWindowTest, TheCommandShowsTheCopiedTextAndHidesTheWindowAgain) {
  bartender->UpdateMenus();
  EXPECT_EQ(bartender->GetCmdText(kClipboardCommand), "Show Clipboard");
  clipboard.SetText("Invoice 1042\tPaid");
  ASSERT_TRUE(DispatchAppCommand(kClipboardCommand).ran);
  ASSERT_NE(ClipboardWindow(), nullptr);
  EXPECT_EQ(bartender->GetCmdText(kClipboardCommand), "Hide Clipboard");
  EXPECT_EQ(Shown(CVorurClip::T_KIND), "Text");
  EXPECT_EQ(Shown(CVorurClip::T_CONTENTS), "Invoice 1042\tPaid");

  clipboard.SetText("Receipt 77");
  // Called directly so that the check does not depend on 30 ticks passing before the next idle
  // look.
  ClipboardWindow()->UpdateDisplay();
  EXPECT_EQ(Shown(CVorurClip::T_CONTENTS), "Receipt 77");
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "clipboard_window", "app");

  ASSERT_TRUE(DispatchAppCommand(kClipboardCommand).ran);
  ws.RunUntilIdle();
  EXPECT_EQ(ClipboardWindow(), nullptr);
  EXPECT_EQ(bartender->GetCmdText(kClipboardCommand), "Show Clipboard");
}

TEST_F(ClipboardWindowTest, DataThatIsNotTextIsNamed) {
  // These cases need no window. The third stores three formats but expects two names, since both
  // picture formats share one; the names come in table order, not in the order stored.
  struct Case {
    std::vector<std::pair<std::string, std::string>> data;
    const char* kind;
  } cases[] = {
      {{}, "The clipboard is empty."},
      {{{"UBLO", "x"}}, "Not text: records"},
      {{{"PNG ", "x"}, {"image/png", "x"}, {"HTML", "<b>"}}, "Not text: picture, HTML"},
  };
  for (const Case& c : cases) {
    // Formats add up on the clipboard, so without this the records of the second case would still
    // be there in the third.
    clipboard.Clear();
    for (const auto& [format, bytes] : c.data) clipboard.SetData(format, bytes);
    const ClipboardView view = DescribeClipboard(&clipboard);
    EXPECT_EQ(view.kind, c.kind);
    EXPECT_EQ(view.contents, "");
  }
  clipboard.Clear();
  clipboard.SetText("");
  EXPECT_EQ(DescribeClipboard(&clipboard).kind, "The clipboard is empty.") << "empty text is no text";
  // Null is answered before any call is made on the clipboard.
  EXPECT_EQ(DescribeClipboard(nullptr).kind, "The clipboard cannot be read.");
}

}  // namespace
