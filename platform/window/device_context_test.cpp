#include "platform/window/device_context.h"

#include <gtest/gtest.h>

#include "foundation/path_switches.h"
#include "platform/window/window_test_fixture.h"

namespace {

constexpr ColourRef kBlack = 0, kWhite = 0xFFFFFF;

// Rows of '#' for black pixels and '.' for any other, of the window image.
std::vector<std::string> Rows(ImageSurface& image, int width, int height) {
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += (image.Pixel(x, y) & 0xFFFFFF) == 0 ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

PenSpec SolidPen(int width, ColourRef colour = kBlack) {
  PenSpec pen;
  pen.width = width;
  pen.colour = colour;
  return pen;
}

}  // namespace

class DeviceContextTest : public WindowTest {
 protected:
  DeviceContextTest() {
    win = Make("canvas", WS_POPUP | WS_VISIBLE, {0, 0, 24, 16});
    ws.RunUntilIdle();
    dc = ws.GetDC(win);
    dc->FillRect({0, 0, 24, 16}, kWhite);
  }
  ImageSurface& Image() { return *ws.GetWindowImage(win); }

  Hwnd win = 0;
  CWindowDC* dc = nullptr;
};

// The outline of a frame lies inside its rectangle: a pen of width w along the path of
// (left + w/2, top + w/2) .. (right + w/2 - w, bottom + w/2 - w) covers a ring w pixels
// thick inside (0, 0, 10, 10): width 2 draws at 1 and 9, width 3 at 1 and 8.
TEST_F(DeviceContextTest, FramesLieInsideTheirRectangleForEveryPenWidth) {
  for (int w = 1; w <= 4; ++w) {
    for (bool polyline : {true, false}) {
      dc->FillRect({0, 0, 24, 16}, kWhite);
      dc->SelectPen(SolidPen(w));
      if (polyline) {
        const int h = w / 2;
        const Point a{h, h}, b{10 + h - w, h}, c{10 + h - w, 10 + h - w}, d{h, 10 + h - w};
        dc->Polyline({a, b, c, d, a});
      } else {
        dc->SelectBrush({true, 0});
        dc->Rectangle({0, 0, 10, 10});
      }
      for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
          const bool inside = x < 10 && y < 10;
          const bool ring = inside && std::min({x, y, 9 - x, 9 - y}) < w;
          EXPECT_EQ((Image().Pixel(x, y) & 0xFFFFFF) == 0, ring)
              << "width " << w << (polyline ? " polyline" : " rectangle") << " at " << x << "," << y;
        }
    }
  }
  dc->FillRect({0, 0, 24, 16}, kWhite);
  dc->Rectangle({0, 0, 10, 0});
  dc->Rectangle({3, 3, 3, 9});
  EXPECT_EQ(Rows(Image(), 12, 10), std::vector<std::string>(10, std::string(12, '.'))) << "empty rectangles draw nothing";
}

TEST_F(DeviceContextTest, LinesLeaveOutTheirLastPixelAndFollowTheOrigin) {
  dc->SelectPen(SolidPen(1));
  dc->MoveTo({0, 0});
  dc->LineTo({5, 0});
  dc->MoveTo({0, 2});
  dc->LineTo({3, 5});
  // The window origin moves logical (10, 10) to the top-left pixel.
  dc->SetWindowOrg({10, 10});
  dc->MoveTo({16, 6 + 10});
  dc->LineTo({16, 10 + 10});
  dc->SetWindowOrg({0, 0});
  EXPECT_EQ(Rows(Image(), 8, 10), (std::vector<std::string>{"#####...", "........", "#.......", ".#......",
                                                            "..#.....", "........", "......#.", "......#.",
                                                            "......#.", "......#."}));
}

TEST_F(DeviceContextTest, PatternPensPaintTheTextColourOnZeroBitsAndTheBackColourOnOnes) {
  // Pattern 4: every other pixel, as disabled separators draw.
  PenSpec pen = SolidPen(1);
  pen.patterned = true;
  pen.pattern = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  dc->FillRect({0, 0, 24, 16}, RGB(255, 0, 0));
  dc->SetTextColor(kBlack);
  dc->SetBkColor(kWhite);
  dc->SelectPen(pen);
  dc->MoveTo({0, 0});
  dc->LineTo({9, 0});
  dc->MoveTo({0, 1});
  dc->LineTo({9, 1});
  const auto rows = Rows(Image(), 11, 2);
  EXPECT_EQ(rows, (std::vector<std::string>{"#.#.#.#.#..", ".#.#.#.#.#."}));
  EXPECT_EQ(Image().Pixel(1, 0), 0xFFFFFFFFu) << "one bits take the back colour";
  EXPECT_EQ(Image().Pixel(10, 0), 0xFFFF0000u) << "a geometric pen ends on its last point";
}

TEST_F(DeviceContextTest, StateClipAndSavedStatesPersist) {
  dc->SetTextColor(RGB(1, 2, 3));
  dc->SelectPen(SolidPen(2, RGB(0, 0, 255)));
  const int level = dc->SaveDC();
  dc->SelectClipRect({2, 2, 4, 4});
  dc->SetTextColor(RGB(9, 9, 9));
  dc->FillRect({0, 0, 24, 16}, kBlack);
  EXPECT_EQ(Rows(Image(), 5, 5), (std::vector<std::string>{".....", ".....", "..##.", "..##.", "....."}));
  ASSERT_TRUE(dc->RestoreDC(level));
  EXPECT_FALSE(dc->HasClip());
  EXPECT_EQ(dc->GetTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(dc->Pen().width, 2);
  EXPECT_FALSE(dc->RestoreDC(level)) << "a level restored once is gone";
  // The same context, with its state, for the window's whole life.
  ws.InvalidateRect(win, nullptr, true);
  ws.RunUntilIdle();
  EXPECT_EQ(ws.GetDC(win), dc);
  EXPECT_EQ(dc->GetTextColor(), RGB(1, 2, 3));
  dc->FillRect({0, 0, 1, 1}, RGB(255, 128, 0));
  EXPECT_EQ(Image().Pixel(0, 0), 0xFFFF8000u);
  dc->InvertRect({0, 0, 1, 1});
  EXPECT_EQ(Image().Pixel(0, 0), 0xFF007FFFu);
}

TEST_F(DeviceContextTest, PenFramesAndPatternsMatchTheirGoldenPicture) {
  for (int w = 1; w <= 3; ++w) {
    dc->SelectPen(SolidPen(w, RGB(0, 0, 160)));
    dc->SelectBrush({false, RGB(255, 255, 160)});
    dc->SetWindowOrg({-(w - 1) * 7, 0});
    dc->Rectangle({0, 0, 5, 5});
  }
  dc->SetWindowOrg({0, 0});
  PenSpec dotted = SolidPen(2);
  dotted.patterned = true;
  dotted.pattern = {0x22, 0, 0x88, 0, 0x22, 0, 0x88, 0};
  dc->SetTextColor(RGB(200, 0, 0));
  dc->SetBkColor(RGB(230, 230, 230));
  dc->SelectPen(dotted);
  dc->MoveTo({1, 8});
  dc->LineTo({21, 8});
  dc->SelectPen(SolidPen(1, RGB(0, 128, 0)));
  dc->SelectBrush({false, RGB(0, 200, 200)});
  dc->RoundRect({1, 10, 23, 16}, 6, 6);
  ExpectGolden(Image(), "pens");
}

TEST_F(DeviceContextTest, ScrollingMovesVisiblePixelsAndAnswersTheUncoveredStrip) {
  // Rows 0..9 of column 0 carry their row number as grey level.
  for (int y = 0; y < 10; ++y) dc->FillRect({0, y, 4, y + 1}, RGB(y * 20, y * 20, y * 20));
  // Up by three rows inside rows 0..8: rows 3..8 move to 0..5; 6..8 are uncovered; row 9 stays.
  const CRegion uncovered = dc->ScrollDC(0, -3, {0, 0, 4, 9}, {0, 0, 4, 9});
  EXPECT_TRUE(uncovered.SameAs(CRegion(Rect{0, 6, 4, 9})));
  for (int y = 0; y < 6; ++y) EXPECT_EQ(Image().Pixel(1, y) & 0xFF, static_cast<std::uint32_t>((y + 3) * 20)) << y;
  EXPECT_EQ(Image().Pixel(1, 9) & 0xFF, 180u);
  // The origin applies; a scroll past the whole area moves nothing.
  dc->SetWindowOrg({0, 100});
  EXPECT_TRUE(dc->ScrollDC(0, 50, {0, 100, 4, 109}, {0, 100, 4, 109}).SameAs(CRegion(Rect{0, 100, 4, 109})));
  dc->SetWindowOrg({0, 0});
  EXPECT_EQ(Image().Pixel(1, 0) & 0xFF, 60u);
}

// Texts laid out in the thread's kept context and layouts draw and measure as a new context
// and layout for each text do: in turn over fonts that differ by family, size, weight, slant
// and underline, each measured between draws, and a font seen again after others.
TEST_F(DeviceContextTest, KeptTextLayoutsDrawAndMeasureAsNewOnesDo) {
  const Hwnd canvas = Make("texts", WS_POPUP | WS_VISIBLE, {0, 30, 260, 130});
  ws.RunUntilIdle();
  const std::vector<FontSpec> fonts = {{"DejaVu Sans", 9.0, 0},          {"DejaVu Sans", 9.0, kFontBold},
                                       {"DejaVu Serif", 12.0, kFontItalic}, {"DejaVu Sans Mono", 7.5, kFontUnderline},
                                       {"DejaVu Sans", 9.0, 0}};
  const auto draw = [&](bool kept, std::vector<Point>& extents) {
    SFastPaths paths;
    paths.textLayouts = kept;
    const StFastPaths scope(paths);
    CWindowDC* text = ws.GetDC(canvas);
    text->FillRect({0, 0, 260, 100}, kWhite);
    int y = 2;
    for (const FontSpec& font : fonts) {
      text->SelectFont(font);
      extents.push_back(text->GetTextExtent("Duvi Widgets 1,234.50"));
      text->TextOut({4, y}, "Duvi Widgets 1,234.50");
      extents.push_back(text->GetTextExtent("Paid"));
      y += 19;
    }
    return ws.GetWindowImage(canvas)->Pixels();
  };
  std::vector<Point> keptExtents, newExtents;
  const std::vector<std::uint32_t> kept = draw(true, keptExtents), made = draw(false, newExtents);
  EXPECT_EQ(kept, made);
  EXPECT_EQ(keptExtents, newExtents);
  EXPECT_NE(keptExtents[0], keptExtents[4]) << "the sizes differ by font";
}
