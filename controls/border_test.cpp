// Border panes: the interior a border leaves its content, and the bevel box's etched line
// when the item is thin.
#include "controls/border.h"

#include <gtest/gtest.h>

#include "platform/window/system_metrics.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

// The panes these tests create all lie within the 300 by 200 bounds set here, so each sampled
// pixel falls inside the window's image.
class BorderTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    director = CTestDirector::Make(&application);
    director->window->SetSizeRect(33, 33, 7680, 4800);
    director->window->SetBounds(300, 200);
    CWindow::Select(director->window);
  }
  // Reads one pixel given in pane coordinates. Waiting for idle first lets pending repaints reach
  // the image. Subtracting the pane's origin gives client coordinates, which then go through the
  // screen to a position relative to the outer window, whose corner is the image's (0, 0). The
  // mask drops the top byte so that results compare with plain colours.
  std::uint32_t PixelAt(CPane* pane, int x, int y) {
    ws.RunUntilIdle();
    ImageSurface* image = ws.GetWindowImage(frame);
    const Point at = ws.ClientToScreen(director->window->hwnd, {x - pane->originH, y - pane->originV});
    const Rect outer = ws.GetWindowRect(frame);
    return image->Pixel(at.x - outer.left, at.y - outer.top) & 0xFFFFFF;
  }
  CTestDirector* director = nullptr;
};

// The pane is 100 by 50 and the interior is in its own coordinates. With style 3 and inset 4 the
// left and top are 3, the right is 100 - 3 - 4 = 93 and the bottom 50 - 3 - 4 = 43. Style 0 still
// keeps the inset free.
TEST_F(BorderTest, TheInteriorLiesInsideTheFrameAndTheExtraInset) {
  const struct {
    std::int16_t style, inset;
    Rect interior;
  } cases[] = {{3, 0, {3, 3, 97, 47}}, {3, 4, {3, 3, 93, 43}}, {0, 4, {0, 0, 96, 46}}, {2, 0, {2, 2, 98, 48}}};
  for (const auto& c : cases) {
    auto* border = new CBorder;
    border->extraInset = c.inset;
    border->InitBorder(director->window, director, {10, 10, 110, 60}, FIXEDLEFT, FIXEDTOP, c.style);
    Rect interior;
    border->GetFrame(interior);
    EXPECT_EQ(interior, c.interior) << c.style << " " << c.inset;
    EXPECT_EQ(border->GetBorderWidth(), c.style);
    border->Dispose();
  }
}

TEST_F(BorderTest, AThinBevelIsAnEtchedLine) {
  FormItemSpec spec;
  spec.flags = 0x30;
  spec.bounds = {40, 20, 42, 120};  // 2 wide: a vertical line in its middle
  auto* form = new CForm;
  form->Init(&application);
  // The window belongs to the director and is only lent to the form, so the pointer is cleared
  // again before the form is disposed.
  form->window = director->window;
  auto* vertical = new CBevelBorder;
  vertical->InitFromItem(director->window, *form, spec);
  spec.bounds = {60, 20, 200, 23};  // 3 high: a horizontal line
  auto* horizontal = new CBevelBorder;
  horizontal->InitFromItem(director->window, *form, spec);
  const std::uint32_t shadow = gWindowSystem->GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
  // Column 1 is the middle of a box 2 wide (2 / 2), and row 1 the middle of one 3 high (3 / 2,
  // rounded down).
  EXPECT_EQ(PixelAt(vertical, 1, 50), shadow);
  EXPECT_EQ(PixelAt(horizontal, 70 - 60, 1), shadow);
  form->window = nullptr;
  form->Dispose();
}

class XBorderTest : public BorderTest {
 protected:
  // The base set-up must run first, because the form borrows the window of the director made
  // there. TearDown goes the other way round.
  void SetUp() override {
    BorderTest::SetUp();
    form = new CForm;
    form->Init(&application);
    form->window = director->window;
  }
  void TearDown() override {
    form->window = nullptr;
    form->Dispose();
    BorderTest::TearDown();
  }
  // Builds a border from an item and asks for a repaint, which the next PixelAt waits for. The
  // pane is a child of the director's window, and the tests do not dispose it themselves.
  CXBorder* Make(std::int16_t kind, Rect bounds, std::int16_t framePat, std::int16_t fillPat, std::int16_t flags = 0x30,
                 const std::string& title = "") {
    FormItemSpec spec;
    spec.kind = kind;
    spec.flags = flags;
    spec.bounds = bounds;
    spec.framePat = framePat;
    spec.fillPat = fillPat;
    spec.title = title;
    auto* border = new CXBorder;
    border->InitFromItem(director->window, *form, spec);
    border->Refresh();
    return border;
  }
  CForm* form = nullptr;
};

TEST_F(XBorderTest, LinesFollowTheirKindAndStyle) {
  constexpr std::uint32_t kSilver = 0xC0C0C0;
  // A separator 2 high with style 4: one silver line through its middle (row 0).
  CXBorder* separator = Make(10, {10, 10, 200, 12}, 4, 0);
  EXPECT_EQ(PixelAt(separator, 50, 0), kSilver);
  EXPECT_NE(PixelAt(separator, 50, 1), kSilver);
  // A double line taller than wide: two lines either side of the centre.
  CXBorder* doubled = Make(10, {220, 10, 230, 150}, 1, 0, 0x38);
  // Flags 0x38 are the usual 0x30 plus 0x08, which turns kind 10 into -1. The item is 10 wide, so
  // its centre is column 5 and the lines fall on columns 4 and 6.
  EXPECT_EQ(doubled->kind, -1);
  EXPECT_EQ(PixelAt(doubled, 4, 50), kSilver);
  EXPECT_EQ(PixelAt(doubled, 6, 50), kSilver);
  EXPECT_NE(PixelAt(doubled, 5, 50), kSilver);
  // Style letters and the fill alias.
  CXBorder* lettered = Make(9, {10, 160, 60, 190}, 'X', 24);
  EXPECT_EQ(lettered->lineStyle, 4);
  EXPECT_EQ(lettered->fillStyle, 20);
  EXPECT_EQ(Make(9, {70, 160, 120, 190}, 1, 'c')->tint, 2);
}

TEST_F(XBorderTest, TheTopEdgeOpensUnderTheTitleOrAStraddlingCheckBox) {
  constexpr std::uint32_t kSilver = 0xC0C0C0;
  CXBorder* titled = Make(9, {10, 10, 140, 90}, 4, 0, 0x30, "Group");
  const std::int32_t edge = 5;  // the line runs 5 below the top, through the title
  EXPECT_NE(PixelAt(titled, 8, edge), kSilver) << "open under the title";
  EXPECT_EQ(PixelAt(titled, 2, edge), kSilver);
  EXPECT_EQ(PixelAt(titled, 125, edge), kSilver);

  CXBorder* group = Make(9, {150, 40, 290, 120}, 4, 0);
  auto* box = new CPane;  // a check box across the group's top edge
  box->InitPane(director->window, form, 60, 16, 170, 32, 0, 2);
  // The box spans 170 to 230 across and 32 to 48 down, so it crosses the group's top edge at 40.
  // Relative to the group's left at 150 that is 20 to 80, and the gap starts 4 earlier, at 16.
  // Column 100 lies beyond it and stays drawn.
  const auto gap = group->TopGap(group->frame);
  EXPECT_EQ(gap.first, 20 - 4);
  EXPECT_EQ(gap.second, 80);
  EXPECT_EQ(PixelAt(group, 100, 0), kSilver);

  group->Deactivate();
  EXPECT_EQ(PixelAt(group, 100, 0), 0x7F7F7Fu) << "an inactive window's lines are dimmed";
}
