// A scroll pane over a content of 100 units of which 20 show: the bar's range and page,
// each action's step and its clamping at the ends, a content that fits, and a resize that
// makes it fit scrolling it back to its top. Dragging the thumb of a content longer than
// 32767 units; enabling and disabling with the enclosure. Where the bars lie, showing and
// hiding them, and clicks passing through to the content.
#include "controls/scroll_pane.h"

#include <gtest/gtest.h>

#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/panorama.h"

namespace {

// 100 lines of 10 pixels in a frame 200 pixels high: 20 lines show.
class CLines : public MScrollContent {
 public:
  Rect ScrollBounds() const override { return {0, 0, 1, lines}; }
  Point ScrollUnits() const override { return {1, 10}; }
  Point ScrollPosition() const override { return position; }
  Point FrameSize() const override { return {frameWidth, frameHeight}; }
  void ScrollByUnits(std::int32_t dh, std::int32_t dv, bool) override { position = {position.x + dh, position.y + dv}; }
  void ScrollToPosition(std::int32_t h, std::int32_t v, bool) override { position = {h, v}; }
  void ResizeFrame(std::int32_t dw, std::int32_t dh) override {
    frameWidth += dw;
    frameHeight += dh;
  }
  void RevealSelection() override { position.y = std::max(position.y, selected - 19); }
  std::int32_t lines = 100, frameWidth = 180, frameHeight = 200, selected = 0;
  Point position;
};

}  // namespace

class ScrollPaneTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    director = CTestDirector::Make(&application);
    pane = new CScrollPane;
    pane->InitPane(director->window, director, 200, 200, 10, 10, FIXEDLEFT, FIXEDTOP);
    pane->MakeScrollBars(false, true);
    pane->InstallContent(&lines);
  }
  void TearDown() override {
    director->Dispose();
    FrameworkTest::TearDown();
  }
  // The bar's report as the layer's scroll bar sends it to its window.
  void Scroll(int action, int thumb = 0) {
    ws.SendMessage(director->window->hwnd, WM_VSCROLL, MakeWParam(action, thumb), static_cast<LParam>(pane->verticalBar->hwnd));
  }
  CTestDirector* director = nullptr;
  CScrollPane* pane = nullptr;
  CLines lines;
};

TEST_F(ScrollPaneTest, ActionsScrollByTheirAmountsAndStopAtTheEnds) {
  CScrollBar* bar = pane->verticalBar;
  EXPECT_EQ(bar->GetMinimum(), 0);
  EXPECT_EQ(bar->GetMaximum(), 99);
  EXPECT_EQ(bar->GetPageSize(), 20);
  EXPECT_TRUE(ws.IsWindowEnabled(bar->hwnd));
  const struct {
    int action, thumb;
    int position, value;  // of the content and the bar afterwards
  } steps[] = {
      {SB_PAGEDOWN, 0, 19, 19}, {SB_LINEDOWN, 0, 20, 20},   {SB_PAGEUP, 0, 1, 1},
      {SB_LINEUP, 0, 0, 0},     {SB_LINEUP, 0, 0, 0},       {SB_BOTTOM, 0, 99, 80},  // the bar leaves a page showing
      {SB_TOP, 0, 0, 0},        {SB_BOTTOM, 0, 99, 80},     {SB_LINEDOWN, 0, 99, 80},
      {SB_PAGEDOWN, 0, 99, 80}, {SB_ENDSCROLL, 0, 99, 80},  {SB_PAGEUP, 0, 80, 61},
      {SB_THUMBTRACK, 5, 61, 61},  // not dragged: the bar's track position is where it is
  };
  for (const auto& s : steps) {
    Scroll(s.action, s.thumb);
    EXPECT_EQ(lines.position.y, s.position) << s.action;
    EXPECT_EQ(bar->GetValue(), s.value) << s.action;
  }
  bar->busy = true;  // while the program sets the bar, its reports go nowhere
  Scroll(SB_TOP);
  EXPECT_EQ(lines.position.y, 61);
  bar->busy = false;
}

TEST_F(ScrollPaneTest, AContentThatFitsDisablesTheBarAndAResizeThatFitsScrollsToTheTop) {
  Scroll(SB_PAGEDOWN);
  ASSERT_EQ(lines.position.y, 19);
  lines.frameHeight = 1000;  // the frame follows the scroll pane's new size
  pane->ChangeSize({0, 0, 0, 800}, false);
  EXPECT_EQ(lines.position.y, 0);
  EXPECT_FALSE(ws.IsWindowEnabled(pane->verticalBar->hwnd));
  Scroll(SB_LINEDOWN);
  EXPECT_EQ(lines.position.y, 0);
}

// The thumb dragged by the pointer through the layer's bar, to the end and back: the
// content follows the bar's whole track position, past what the message's word holds.
TEST_F(ScrollPaneTest, DraggingTheThumbReachesTheEndOfLongContents) {
  for (const std::int32_t count : {100, 32768 + 20, 40000, 100000}) {
    lines.lines = count;
    lines.position = {};
    pane->ResetScrolling();
    pane->AdjustScrollBars();
    // The pointer's presses and moves as the bar receives them (its own coordinates).
    const Hwnd bar = pane->verticalBar->hwnd;
    const auto drag = [&](std::int32_t from, std::int32_t to) {
      ws.SendMessage(bar, WM_LBUTTONDOWN, 1, MakeLParam(5, from));
      ws.SendMessage(bar, WM_MOUSEMOVE, 1, MakeLParam(5, to));
      ws.SendMessage(bar, WM_LBUTTONUP, 0, MakeLParam(5, to));
    };
    const std::int32_t b = CScrollPane::BarThickness(), length = ws.GetClientRect(bar).Height();
    drag(b + 3, length + 300);  // from the thumb at the top to past the end
    EXPECT_EQ(lines.position.y, count - 20) << count;
    EXPECT_EQ(pane->BarValue(true), count - 20) << count;
    drag(length - b - 3, -300);
    EXPECT_EQ(lines.position.y, 0) << count;
  }
}

// The bars follow the scroll pane; an enclosure follows it too, unless it is the window.
TEST_F(ScrollPaneTest, EnableAndDisableReachTheBarsAndAnEnclosureInsideTheWindow) {
  auto* border = new CPane;
  border->InitPane(director->window, director, 240, 240, 300, 10, FIXEDLEFT, FIXEDTOP);
  border->shown = border->active = true;
  auto* framed = new CScrollPane;
  framed->InitPane(border, director, 200, 200, 5, 5, FIXEDLEFT, FIXEDTOP);
  framed->MakeScrollBars(false, true);
  framed->InstallContent(&lines);
  auto* sibling = new CScrollPane;  // another pane in the same enclosure
  sibling->InitPane(border, director, 20, 20, 210, 5, FIXEDLEFT, FIXEDTOP);
  sibling->MakeScrollBars(false, true);
  sibling->InstallContent(&lines);
  const struct {
    CScrollPane* scrollPane;
    CView* enclosure;
    bool enclosureFollows;
  } cases[] = {{pane, director->window, false}, {framed, border, true}};
  for (const auto& c : cases) {
    c.scrollPane->DisableAll();
    EXPECT_FALSE(c.scrollPane->active);
    EXPECT_FALSE(ws.IsWindowEnabled(c.scrollPane->verticalBar->hwnd));
    EXPECT_EQ(c.enclosure->active, !c.enclosureFollows);
    if (c.enclosureFollows) EXPECT_FALSE(ws.IsWindowEnabled(sibling->verticalBar->hwnd));
    c.scrollPane->EnableAll();
    EXPECT_TRUE(c.scrollPane->active);
    EXPECT_TRUE(ws.IsWindowEnabled(c.scrollPane->verticalBar->hwnd));
    EXPECT_TRUE(c.enclosure->active);
    EXPECT_TRUE(ws.IsWindowEnabled(sibling->verticalBar->hwnd));
  }
}

// The bars along the edges: with both, each leaves the corner (B - 1) to the other; in an
// enclosure of its own the vertical bar ends 2 pixels short as well.
TEST_F(ScrollPaneTest, TheBarsLeaveTheCornerOnlyWhenBothAreThere) {
  const std::int32_t b = CScrollPane::BarThickness();
  auto* border = new CPane;
  border->InitPane(director->window, director, 240, 240, 300, 10, FIXEDLEFT, FIXEDTOP);
  const struct {
    bool horizontal, vertical, inBorder;
    std::int32_t horizontalLength, verticalLength;
  } cases[] = {
      {true, true, false, 200 - (b - 1), 200 - (b - 1)},     {false, true, false, 0, 200},
      {true, false, false, 200, 0},                          {true, true, true, 200 - (b - 1), 200 - (b - 1) - 2},
      {false, true, true, 0, 198},
  };
  for (const auto& c : cases) {
    auto* scroller = new CScrollPane;
    scroller->InitPane(c.inBorder ? static_cast<CView*>(border) : director->window, director, 200, 200, 10, 10,
                       FIXEDLEFT, FIXEDTOP);
    scroller->MakeScrollBars(c.horizontal, c.vertical);
    if (c.horizontal) {
      EXPECT_EQ(scroller->horizontalBar->width, c.horizontalLength);
      EXPECT_EQ(scroller->horizontalBar->height, b - 1);
    }
    if (c.vertical) {
      EXPECT_EQ(scroller->verticalBar->height, c.verticalLength) << c.horizontal << c.inBorder;
      EXPECT_EQ(scroller->verticalBar->width, b);
    }
    EXPECT_EQ(scroller->horizontalBar != nullptr, c.horizontal);
    EXPECT_EQ(scroller->verticalBar != nullptr, c.vertical);
  }
}

// Hiding a bar gives its room to the content (B below, B + 1 at the right), showing it takes
// the room back; hiding the vertical bar brings the selection into view.
TEST_F(ScrollPaneTest, ShowingAndHidingTheBarsResizesTheContent) {
  const std::int32_t b = CScrollPane::BarThickness();
  auto* scroller = new CScrollPane;
  scroller->InitPane(director->window, director, 200, 200, 250, 10, FIXEDLEFT, FIXEDTOP);
  scroller->MakeScrollBars(true, true);
  CLines content;
  content.frameWidth = 200 - 1 - b;
  content.frameHeight = 200 - 1 - b;
  scroller->InstallContent(&content);
  content.selected = 60;
  const struct {
    bool horizontal, vertical;
    std::int32_t width, height;  // the content's frame afterwards
    std::int32_t interiorRight, interiorBottom;
  } steps[] = {
      {false, true, 199 - b, 199, 200 - b, 200},      {false, true, 199 - b, 199, 200 - b, 200},  // no change
      {true, true, 199 - b, 199 - b, 200 - b, 200 - b}, {true, false, 200, 199 - b, 200, 200 - b},
      {false, false, 200, 199, 200, 200},             {true, true, 199 - b, 199 - b, 200 - b, 200 - b},
  };
  for (const auto& step : steps) {
    scroller->ShowScrollBars(step.horizontal, step.vertical);
    EXPECT_EQ(scroller->horizontalBar->shown, step.horizontal);
    EXPECT_EQ(scroller->verticalBar->shown, step.vertical);
    EXPECT_EQ(scroller->HasBar(false), step.horizontal) << "a hidden bar does not scroll";
    EXPECT_EQ(scroller->HasBar(true), step.vertical);
    EXPECT_EQ(content.frameWidth, step.width) << step.horizontal << step.vertical;
    EXPECT_EQ(content.frameHeight, step.height) << step.horizontal << step.vertical;
    Rect interior;
    scroller->GetInteriorRect(interior);
    EXPECT_EQ(interior.right, step.interiorRight);
    EXPECT_EQ(interior.bottom, step.interiorBottom);
  }
  EXPECT_EQ(content.position.y, 60 - 19) << "the vertical bar hidden, the selection came into view";
  EXPECT_EQ(scroller->verticalBar->GetPageSize(), content.frameHeight / 10) << "the bars follow the new page";
}

namespace {

class CClickedPanorama : public CPanorama {
 public:
  bool DoClick(Point, const CMachineEvent&) override {
    ++clicks;
    return true;
  }
  int clicks = 0;
};

}  // namespace

// A click on a scroll pane's content reaches the content through the window, also inside a
// form's framed scroll item.
TEST_F(ScrollPaneTest, ClicksPassThroughTheFrameToTheContent) {
  director->window->SetSizeRect(33, 33, 7680, 4800);
  director->window->SetBounds(400, 300);
  CWindow::Select(director->window);
  ws.RunUntilIdle();
  auto* scroller = new CScrollPane;
  scroller->InitPane(director->window, director, 150, 150, 220, 10, FIXEDLEFT, FIXEDTOP);
  scroller->MakeScrollBars(true, true);
  Rect interior;
  scroller->GetInteriorRect(interior);
  auto* content = new CClickedPanorama;
  content->InitPanorama(scroller, director, std::int16_t(interior.Width()), std::int16_t(interior.Height()),
                        interior.left, interior.top, ELASTIC, ELASTIC);
  content->wantsClicks = true;
  scroller->InstallContent(content);
  content->SetScrollPane(scroller);
  ws.RunUntilIdle();
  host.Click(ws.ClientToScreen(director->window->hwnd, {260, 50}));
  ws.RunUntilIdle();
  EXPECT_EQ(content->clicks, 1);
}
