// Panes follow their window by their sizing codes and draw through the window's one device
// context, with the frame inside its rectangle whatever the pen width.
#include "ui/framework/pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/window/device_context.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

// A pane that paints itself in one colour with a black frame.
class CSwatch : public CPane {
 public:
  // Each colour is set just before its use, since the foreground belongs to the window and another
  // pane may have changed it. The frame is drawn last so that the fill doesn't cover it.
  void Draw(const Rect&) override {
    SetForeColour(colour, 1.0f);
    FillRect(frame);
    SetForeColour(0, 1.0f);
    FrameRect(frame);
  }
  COLORREF colour = 0;
};

// The rectangle is in the enclosure's coordinates: its size becomes the pane's width and height,
// its left and top the place in the enclosure.
CSwatch* Swatch(CView* enclosure, CBureaucrat* supervisor, Rect place, std::uint8_t h, std::uint8_t v, COLORREF c) {
  auto* pane = new CSwatch;
  pane->colour = c;
  pane->InitPane(enclosure, supervisor, static_cast<std::int16_t>(place.Width()), static_cast<std::int16_t>(place.Height()),
                 place.left, place.top, h, v);
  return pane;
}

// Turns the frame into window coordinates. A pane at (10, 10) has the origin (-10, -10), so a
// frame of (0, 0, 50, 20) becomes (10, 10, 60, 30).
Rect InWindow(const CPane* pane) { return pane->frame.Offset(-pane->originH, -pane->originV); }

}  // namespace

class PaneTest : public FrameworkTest {};

TEST_F(PaneTest, PanesFollowAResizeByTheirSizingCodes) {
  CTestDirector* director = CTestDirector::Make(&application);
  CWindow* window = director->window;
  window->SetSizeRect(33, 33, 7680, 4800);
  window->SetBounds(300, 160);
  // Every pane starts at (10, 10, 60, 30). With 100 more in width, a fixed right pane moves by
  // 100, an elastic one widens by 100 and a centred one moves by half, from 10 to 60. The vertical
  // codes do the same with 40.
  const struct {
    std::uint8_t h, v;
    Rect after;  // the pane's place after the window grows by 100 x 40
  } cases[] = {
      {FIXEDLEFT, FIXEDTOP, {10, 10, 60, 30}},       {FIXEDRIGHT, FIXEDTOP, {110, 10, 160, 30}},
      {ELASTIC, FIXEDTOP, {10, 10, 160, 30}},        {CENTREDHORIZ, FIXEDTOP, {60, 10, 110, 30}},
      {FIXEDLEFT, FIXEDBOTTOM, {10, 50, 60, 70}},     {FIXEDLEFT, ELASTIC, {10, 10, 60, 70}},
      {FIXEDSTICKY, FIXEDSTICKY, {10, 10, 60, 30}},
  };
  std::vector<CPane*> panes;
  for (const auto& c : cases) panes.push_back(Swatch(window, director, {10, 10, 60, 30}, c.h, c.v, 0));
  window->SetBounds(400, 200);  // grows by 100 x 40
  // The index is printed on failure, which tells the row of the table that went wrong.
  for (std::size_t i = 0; i < panes.size(); ++i) EXPECT_EQ(InWindow(panes[i]), cases[i].after) << i;
  const Rect before = panes[0]->frame;
  panes[0]->ChangeSize({}, true);  // no change, nothing invalidated
  EXPECT_EQ(panes[0]->frame, before);
}

TEST_F(PaneTest, FixedRightAndElasticPanesKeepTheirPlacesAfterTheWindowGrows) {
  CTestDirector* director = CTestDirector::Make(&application);
  CWindow* window = director->window;
  window->SetSizeRect(33, 33, 7680, 4800);
  window->SetBounds(300, 160);
  CWindow::Select(window);
  Swatch(window, director, {10, 10, 290, 40}, ELASTIC, FIXEDTOP, RGBColour(0x30, 0x90, 0xE0));
  Swatch(window, director, {200, 120, 290, 150}, FIXEDRIGHT, FIXEDBOTTOM, RGBColour(0xE0, 0x60, 0x20));
  Swatch(window, director, {10, 50, 100, 110}, FIXEDLEFT, ELASTIC, RGBColour(0x40, 0xB0, 0x40));
  // Paints once at the old size, so that the picture compared below also depends on what the
  // resize repaints.
  ws.RunUntilIdle();
  // The window grows by 120 x 60. By their codes the panes end at (10, 10, 410, 40), (320, 180,
  // 410, 210) and (10, 50, 100, 170).
  window->SetBounds(420, 220);
  ws.RunUntilIdle();
  ImageSurface* image = ws.GetWindowImage(frame);
  ASSERT_NE(image, nullptr);
  ExpectGolden(*image, "panes_after_resize");
}

TEST_F(PaneTest, PanesOfAWindowShareItsColours) {
  CTestDirector* director = CTestDirector::Make(&application);
  CWindow* window = director->window;
  CWindow::Select(window);
  ws.RunUntilIdle();
  CSwatch* pane = Swatch(window, director, {20, 20, 60, 60}, FIXEDLEFT, FIXEDTOP, 0xFFFFFF);
  // Two panes of a window share its colours.
  CSwatch* other = Swatch(window, director, {70, 20, 90, 40}, FIXEDLEFT, FIXEDTOP, 0);
  // The event loop isn't run after the panes are made, so no Draw comes between this call and the
  // checks to change the shared colour.
  pane->SetForeColour(RGBColour(1, 2, 3), 1.0f);
  EXPECT_EQ(other->GetForeColour(nullptr), RGBColour(1, 2, 3));
  // The flag is cleared by hand, so that it can only be set again by the next call. Setting the
  // colour the window already has must leave it clear, even through another pane.
  window->drawing.penDirty = false;
  other->SetForeColour(RGBColour(1, 2, 3), 1.0f);
  EXPECT_FALSE(window->drawing.penDirty);
}

TEST_F(PaneTest, ContainsTakesTheEdgesAndInvisiblePanesInvalidateNothing) {
  CTestDirector* director = CTestDirector::Make(&application);
  director->window->SetSizeRect(33, 33, 7680, 4800);
  director->window->SetBounds(300, 160);
  CSwatch* pane = Swatch(director->window, director, {10, 10, 60, 30}, FIXEDLEFT, FIXEDTOP, 0);
  EXPECT_TRUE(pane->Contains({10, 10}));
  // The points are in window coordinates. The right and bottom edges count as inside here,
  // although a fill of the same rectangle would leave out that last column and row.
  EXPECT_TRUE(pane->Contains({60, 30}));
  EXPECT_FALSE(pane->Contains({61, 30}));
  // Lets pending work finish first, so that the region read below can only come from the
  // InvalidateRect call.
  ws.RunUntilIdle();
  CRegion update;
  pane->InvalidateRect(pane->frame);  // the window is not shown
  EXPECT_EQ(ws.GetUpdateRgn(director->window->hwnd, update, false), NULLREGION);
}

// The pane canvas keeps a frame inside its rectangle whatever the pen width: a 2-pixel pen
// frames (0, 0, 10, 10) with its lines centred at 1 and 9, so columns and rows 0-1 and 8-9
// are inked and the inside is not.
TEST_F(PaneTest, AWidePenFramesInsideTheRectangle) {
  class CWideFrame : public CPane {
   public:
    void Draw(const Rect&) override {
      SetForeColour(0xFFFFFF, 1.0f);
      FillRect(frame);
      SetForeColour(0, 1.0f);
      // The width is set in the window's drawing state, and the dirty flag makes the new width
      // take effect. Both are put back after the frame, because the window's other panes draw with
      // the same pen.
      TopWindow()->drawing.penWidth = 2;
      TopWindow()->drawing.penDirty = true;
      FrameRect({0, 0, 10, 10});
      TopWindow()->drawing.penWidth = 1;
      TopWindow()->drawing.penDirty = true;
    }
  };
  CTestDirector* director = CTestDirector::Make(&application);
  CWindow* window = director->window;
  window->SetSizeRect(33, 33, 7680, 4800);
  window->SetBounds(200, 100);
  CWindow::Select(window);
  auto* pane = new CWideFrame;
  // The pane is 12 x 12, larger than the framed 10 x 10, so its white fill also covers column 10
  // and row 10, where the last checks look for stray ink.
  pane->InitPane(window, director, 12, 12, 30, 20, FIXEDLEFT, FIXEDTOP);
  ws.RunUntilIdle();
  ImageSurface* image = ws.GetWindowImage(frame);
  ASSERT_NE(image, nullptr);
  // The image covers the whole window with its borders and title, so the pane's corner is found by
  // way of the screen: its screen position less that of the window's outer corner.
  const Point client = ws.ClientToScreen(window->hwnd, {30, 20});
  const Rect outer = ws.GetWindowRect(frame);
  // The mask drops the top byte, so only the colour decides; black counts as ink.
  const auto inked = [&](int x, int y) {
    return (image->Pixel(client.x - outer.left + x, client.y - outer.top + y) & 0xFFFFFF) == 0;
  };
  for (int i = 0; i < 10; ++i) {
    // The scans run through the middle, at 5, and so cross both opposite lines: 0, 1, 8 and 9 must
    // be inked and 2 to 7 must not.
    const bool edge = i < 2 || i > 7;
    EXPECT_EQ(inked(i, 5), edge) << "column " << i;
    EXPECT_EQ(inked(5, i), edge) << "row " << i;
  }
  EXPECT_FALSE(inked(10, 5));
  EXPECT_FALSE(inked(5, 10));
}

// A line of text longer than its box keeps inside it, whatever the alignment, and ends in
// an ellipsis; a line that fits is drawn whole.
TEST_F(PaneTest, TextKeepsInsideItsBox) {
  class CTextBoxes : public CPane {
   public:
    void Draw(const Rect&) override {
      SetForeColour(0xFFFFFF, 1.0f);
      FillRect(frame);
      SetForeColour(0, 1.0f);
      const std::string text = "Wholesale customers, northern region";
      // Indexing the literal gives the three boxes the alignments L, R and C in turn.
      for (int n = 0; n < 3; ++n) DrawText(text.data(), static_cast<std::int16_t>(text.size()), Box(n), "LRC"[n]);
      DrawText("Ok", 2, Box(3), 'L');
    }
    // The boxes are 60 wide and 16 high with 4 rows between them: box 0 is (40, 4, 100, 20) and
    // box 3 is (40, 64, 100, 80). The gap keeps the text of one box out of the scan of the next.
    static Rect Box(int n) { return {40, 4 + 20 * n, 100, 20 + 20 * n}; }
  };
  CTestDirector* director = CTestDirector::Make(&application);
  CWindow* window = director->window;
  window->SetSizeRect(33, 33, 7680, 4800);
  window->SetBounds(200, 120);
  CWindow::Select(window);
  auto* pane = new CTextBoxes;
  pane->InitPane(window, director, 180, 90, 0, 0, FIXEDLEFT, FIXEDTOP);
  ws.RunUntilIdle();
  ImageSurface* image = ws.GetWindowImage(frame);
  ASSERT_NE(image, nullptr);
  const Point client = ws.ClientToScreen(window->hwnd, {0, 0});
  const Rect outer = ws.GetWindowRect(frame);
  // Scans the full pane width, not just the box, so that text running out at either side is found.
  // Anything not pure white counts, which takes in the grey edges of smoothed letters. Each column
  // is listed once and in rising order, so front and back are the outermost inked columns.
  const auto inkedColumns = [&](const Rect& box) {
    std::vector<int> columns;
    for (int x = 0; x < 180; ++x)
      for (int y = box.top; y < box.bottom; ++y)
        if ((image->Pixel(client.x - outer.left + x, client.y - outer.top + y) & 0xFFFFFF) != 0xFFFFFF) {
          columns.push_back(x);
          break;
        }
    return columns;
  };
  for (int n = 0; n < 4; ++n) {
    const Rect box = CTextBoxes::Box(n);
    const std::vector<int> columns = inkedColumns(box);
    // Stops the test here when nothing was drawn, as front and back of an empty vector are
    // undefined.
    ASSERT_FALSE(columns.empty()) << "box " << n;
    EXPECT_GE(columns.front(), box.left) << "box " << n;
    EXPECT_LT(columns.back(), box.right) << "box " << n;
    // The three long lines must also fill their box, with ink beyond column 88 of a box that ends
    // at 100. The short text in box 3 is exempt.
    if (n < 3) EXPECT_GT(columns.back(), box.right - 12) << "box " << n << " is cut short";
  }
  (void)pane;
}
