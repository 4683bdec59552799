#include "platform/window/drawn_texts.h"

#include <gtest/gtest.h>

#include "platform/window/window_test_fixture.h"

namespace {

// The texts of the window as "text@left,top" in screen coordinates.
std::vector<std::string> Shown(CWindowSystem& ws, Hwnd top) {
  std::vector<std::string> out;
  for (const DrawnText& t : ws.GetDrawnTexts(top))
    out.push_back(t.text + "@" + std::to_string(t.rect.left) + "," + std::to_string(t.rect.top));
  return out;
}

}  // namespace

class DrawnTextsTest : public WindowTest {
 protected:
  void SetUp() override {
    ws.KeepDrawnTexts(true);
    win = Make("canvas", WS_POPUP | WS_VISIBLE, {100, 50, 300, 150});
    ws.RunUntilIdle();
    dc = ws.GetDC(win);
  }
  Hwnd win = 0;
  CWindowDC* dc = nullptr;
};

// What a reader of the screen finds follows the pixels: a text is where it was drawn (in
// screen coordinates), clipped to what shows, replaced by a text drawn over it, gone when
// paint covers it, and moved by a scroll; an area clipped away keeps nothing.
TEST_F(DrawnTextsTest, TextsFollowThePixels) {
  dc->TextOut({10, 5}, "Save Document");
  dc->TextOut({10, 40}, "Revert");
  EXPECT_EQ(Shown(ws, win), (std::vector<std::string>{"Save Document@110,55", "Revert@110,90"}));

  dc->TextOut({10, 5}, "Save");  // over the first
  EXPECT_EQ(Shown(ws, win), (std::vector<std::string>{"Revert@110,90", "Save@110,55"}));

  dc->FillRect({0, 30, 200, 60}, 0xFFFFFF);
  EXPECT_EQ(Shown(ws, win), (std::vector<std::string>{"Save@110,55"}));

  dc->ScrollDC(0, 20, {0, 0, 200, 100}, {0, 0, 200, 100});
  EXPECT_EQ(Shown(ws, win), (std::vector<std::string>{"Save@110,75"}));
  dc->ScrollDC(0, -90, {0, 0, 200, 100}, {0, 0, 200, 100});  // out of the area
  EXPECT_TRUE(Shown(ws, win).empty());

  // Lines of a field drawn each with its line end: each shows, without it.
  dc->TextOut({10, 40}, "First line\r");
  dc->TextOut({10, 54}, "Second line\r");
  EXPECT_EQ(Shown(ws, win), (std::vector<std::string>{"First line@110,90", "Second line@110,104"}));
  dc->FillRect({0, 0, 200, 100}, 0xFFFFFF);

  dc->SelectClipRect({0, 0, 50, 20});
  dc->TextOut({100, 60}, "Hidden");
  dc->TextOut({20, 2}, "Cut at the clip");
  dc->RemoveClip();
  const std::vector<DrawnText> texts = ws.GetDrawnTexts(win);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "Cut at the clip");
  EXPECT_EQ(texts[0].rect.right, 150);
}

// Nothing is kept unless asked for: the program that nobody reads pays nothing.
class DrawnTextsOffTest : public WindowTest {};

TEST_F(DrawnTextsOffTest, NothingIsKeptByDefault) {
  const Hwnd win = Make("canvas", WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
  ws.GetDC(win)->TextOut({0, 0}, "Text");
  EXPECT_TRUE(ws.GetDrawnTexts(win).empty());
}
