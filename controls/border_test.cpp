// Border panes: the interior a border leaves its content, and the bevel box's etched line
// when the item is thin.
#include "controls/border.h"

#include <gtest/gtest.h>

#include "platform/window/system_metrics.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

class BorderTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    director = CTestDirector::Make(&application);
    director->window->SetSizeRect(33, 33, 7680, 4800);
    director->window->SetBounds(300, 200);
    CWindow::Select(director->window);
  }
  std::uint32_t PixelAt(CPane* pane, int x, int y) {
    ws.RunUntilIdle();
    ImageSurface* image = ws.GetWindowImage(frame);
    const Point at = ws.ClientToScreen(director->window->hwnd, {x - pane->originH, y - pane->originV});
    const Rect outer = ws.GetWindowRect(frame);
    return image->Pixel(at.x - outer.left, at.y - outer.top) & 0xFFFFFF;
  }
  CTestDirector* director = nullptr;
};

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
  form->window = director->window;
  auto* vertical = new CBevelBorder;
  vertical->InitFromItem(director->window, *form, spec);
  spec.bounds = {60, 20, 200, 23};  // 3 high: a horizontal line
  auto* horizontal = new CBevelBorder;
  horizontal->InitFromItem(director->window, *form, spec);
  const std::uint32_t shadow = gWindowSystem->GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF;
  EXPECT_EQ(PixelAt(vertical, 1, 50), shadow);
  EXPECT_EQ(PixelAt(horizontal, 70 - 60, 1), shadow);
  form->window = nullptr;
  form->Dispose();
}
