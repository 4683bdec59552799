// A pane drawn through its offscreen bitmap shows on its window the very pixels and texts
// that drawing straight into the window gives, and a paint copies only the part asked for.
#include "ui/framework/bit_map_pane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/framework/framework_test_fixture.h"

namespace {

// Shapes, a framed box with a pattern of lines and a text, drawn through the pane's
// canvas; direct draws them into the window as a plain pane does.
class CScene : public CBitMapPane {
 public:
  void Draw(const Rect& r) override {
    // The window's context holds a font of its own, as a form's items select theirs.
    if (CWindowDC* dc = Dc()) dc->SelectFont(FontSpec{"DejaVu Sans", 14.0, 0});
    if (!direct) return CBitMapPane::Draw(r);
    SetForeColour(gWindowColour, 1.0f);
    FillRect(frame);
    DrawContent();
  }
  void DrawContent() override {
    SetForeColour(fill, 1.0f);
    FillRect({frame.left + 10, frame.top + 10, frame.left + 90, frame.top + 60});
    SetPenWidth(2.0f);
    SetForeColour(RGBColour(0x20, 0x20, 0x90), 1.0f);
    FrameRect({frame.left + 5, frame.top + 5, frame.right - 5, frame.bottom - 5});
    SetPenWidth(1.0f);
    for (std::int32_t x = frame.left + 100; x < frame.right - 10; x += 7) {
      MoveTo(x, frame.top + 12);
      LineTo(x + 20, frame.bottom - 12);
    }
    SetForeColour(0, 1.0f);
    const std::string label = "Label 7";
    DrawText(label.c_str(), std::int16_t(label.size()), {frame.left + 10, frame.top + 70, frame.left + 120, frame.top + 90}, 'L');
  }
  bool direct = false;
  COLORREF fill = RGBColour(0xE0, 0x60, 0x20);
};

class BitMapPaneTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    ws.KeepDrawnTexts(true);
    CTestDirector* director = CTestDirector::Make(&application);
    window = director->window;
    window->SetSizeRect(33, 33, 7680, 4800);
    window->SetBounds(320, 200);
    CWindow::Select(window);
    scene = new CScene;
    scene->InitPane(window, director, 240, 120, 30, 40, FIXEDLEFT, FIXEDTOP);
    window->Show();
    scene->Show();
    scene->Refresh();
    ws.RunUntilIdle();
  }
  std::vector<std::uint32_t> Screen() { return ws.GetWindowImage(frame)->Pixels(); }
  // The frame image's pixel at a point of the scene pane.
  std::uint32_t PixelAt(Point p) {
    const Point screen = ws.ClientToScreen(window->hwnd, {p.x - scene->originH, p.y - scene->originV});
    const Rect outer = ws.GetWindowRect(frame);
    return ws.GetWindowImage(frame)->Pixel(screen.x - outer.left, screen.y - outer.top);
  }
  CWindow* window = nullptr;
  CScene* scene = nullptr;
};

TEST_F(BitMapPaneTest, TheBitmapShowsWhatDirectDrawingShows) {
  ASSERT_NE(scene->PixMap(), nullptr) << "the paint went through the bitmap";
  EXPECT_EQ(scene->PixMap()->Width(), 240);
  const std::vector<std::uint32_t> throughBitmap = Screen();
  const std::vector<DrawnText> textsThrough = ws.GetDrawnTexts(frame);

  scene->direct = true;
  scene->Refresh();
  ws.RunUntilIdle();
  EXPECT_TRUE(throughBitmap == Screen()) << "pixels differ from direct drawing";
  const std::vector<DrawnText> textsDirect = ws.GetDrawnTexts(frame);
  const auto find = [](const std::vector<DrawnText>& texts) {
    for (const DrawnText& t : texts)
      if (t.text == "Label 7") return t.rect;
    return Rect{};
  };
  EXPECT_FALSE(find(textsDirect).IsEmpty());
  EXPECT_EQ(find(textsThrough), find(textsDirect)) << "a reader of the screen finds the bitmap's text where it shows";
}

TEST_F(BitMapPaneTest, APaintCopiesOnlyItsPartOfTheBitmap) {
  const Point inFill{scene->frame.left + 20, scene->frame.top + 20};
  const Point alsoFill{scene->frame.left + 80, scene->frame.top + 20};
  const Point outside{scene->frame.left - 10, scene->frame.top + 20};
  const std::uint32_t before = PixelAt(inFill), outsideBefore = PixelAt(outside);
  scene->fill = RGBColour(0x30, 0xB0, 0x40);
  // An update of the left part only, reaching past the pane's frame.
  const Rect left{scene->frame.left - 50, scene->frame.top - 50, scene->frame.left + 50, scene->frame.bottom + 50};
  scene->Prepare();
  scene->Draw(left);
  EXPECT_NE(PixelAt(inFill), before);
  EXPECT_EQ(PixelAt(alsoFill), before) << "outside the update the old pixels stay";
  EXPECT_EQ(PixelAt(outside), outsideBefore) << "nothing is copied past the bitmap";
}

}  // namespace
