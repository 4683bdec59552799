// The size grip of resizable windows on the headless host: a resizable form has one in its
// client area's corner (above nothing, so the pointer reaches it), a fixed form or one that
// asks for none has none, and dragging it resizes the window by the pointer's movement,
// never below the smallest window size, while the grip follows the corner. A scroll pane
// that asks for a grip gets a drawn one away from the window's corner and the window's own
// at it; pressing the drawn one sizes a resizable window by its corner as the pointer moves.
#include "ui/framework/size_box.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "controls/form_items.h"
#include "controls/scroll_pane.h"
#include "platform/drawing/graphics.h"
#include "platform/embedded_resources.h"
#include "platform/window/controls.h"
#include "platform/window/system_metrics.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/standalone_size_box.h"

namespace {

constexpr std::int16_t kResizableForm = 30250, kFixedForm = 30251;

void RegisterForm(std::int16_t id, int flags) {
  static std::map<std::int16_t, std::string> definitions;  // the registry keeps pointers
  std::string& definition = definitions[id];
  definition = WindowDefinitionFromText(
      R"({"ID":"F_GRIP","title":"Grip","bounds":{ "left": 40, "top": 40, "right": 340, "bottom": 240},"kind":8,"flags":)" +
      std::to_string(flags) + R"(,"positioning":2,"numitems":1,"items":[
{"kind":"StatText","itemID":"T_LABEL","text":"Label","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{ "left": 10, "top": 10, "right": 200, "bottom": 30},"just":"L"}]})");
  RegisterEmbeddedResource("FORM", id, definition.data(), definition.size());
}

}  // namespace

class SizeBoxTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    RegisterForm(kResizableForm, 13);
    RegisterForm(kFixedForm, 9);
  }
  CForm* Open(std::int16_t id, bool noSizeBox = false) {
    auto* form = new CForm;
    form->noSizeBox = noSizeBox;
    EXPECT_TRUE(form->InitForm(id, nullptr, nullptr));
    ws.RunUntilIdle();
    return form;
  }
  // The grip under the window's bottom-right client pixel, or 0.
  Hwnd GripOf(CForm& form) {
    const Rect client = ws.GetClientRect(form.window->hwnd);
    const Hwnd at = ws.WindowFromPoint(ws.ClientToScreen(form.window->hwnd, {client.right - 3, client.bottom - 3}));
    return ws.GetClassName(at) == "SCROLLBAR" && (ws.GetStyle(at) & SBS_SIZEGRIP) ? at : 0;
  }
  // Presses at a point, carries the pointer by the offset in two moves and lets go.
  void DragBy(Point press, Point by) {
    host.MouseDown(press);
    host.MouseMove({press.x + by.x / 2, press.y + by.y / 4});
    host.MouseMove({press.x + by.x, press.y + by.y});
    host.MouseUp({press.x + by.x, press.y + by.y});
    ws.RunUntilIdle();
  }
};

TEST_F(SizeBoxTest, OnlyResizableWindowsHaveAGripInTheirCorner) {
  const struct {
    std::int16_t form;
    bool noSizeBox, grip;
  } cases[] = {{kResizableForm, false, true}, {kFixedForm, false, false}, {kResizableForm, true, false}};
  for (const auto& c : cases) {
    CForm* form = Open(c.form, c.noSizeBox);
    const Hwnd grip = GripOf(*form);
    EXPECT_EQ(grip != 0, c.grip) << c.form << (c.noSizeBox ? " without a size box" : "");
    if (grip) {
      const Rect client = ws.GetClientRect(form->window->hwnd);
      const Rect r = ws.GetWindowRect(grip);
      const Point corner = ws.ClientToScreen(form->window->hwnd, {client.right, client.bottom});
      EXPECT_EQ(r.right, corner.x + 1) << "one pixel past the right edge";
      EXPECT_EQ(r.bottom, corner.y);
      EXPECT_EQ(r.Width(), GetSysMetricValue(SM_CXVSCROLL));
      EXPECT_EQ(r.Height(), GetSysMetricValue(SM_CYHSCROLL));
    }
    form->Close(false);
    ws.RunUntilIdle();
  }
}

TEST_F(SizeBoxTest, DraggingTheGripResizesTheWindowAndTheGripFollows) {
  CForm* form = Open(kResizableForm);
  const Hwnd window = form->window->hwnd;
  ASSERT_NE(GripOf(*form), 0u);
  const Rect before = ws.GetWindowRect(window);
  const Rect grip = ws.GetWindowRect(GripOf(*form));
  const Point press{grip.left + 8, grip.top + 8};
  const Hwnd focused = ws.GetFocus();
  DragBy(press, {60, 40});
  const Rect after = ws.GetWindowRect(window);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.Width(), before.Width() + 60);
  EXPECT_EQ(after.Height(), before.Height() + 40);
  EXPECT_EQ(ws.GetFocus(), focused) << "the grip takes no focus";
  ASSERT_NE(GripOf(*form), 0u) << "the grip moved with the corner";
  EXPECT_EQ(ws.GetWindowRect(GripOf(*form)).left, grip.left + 60);

  // A drag past the top-left corner leaves a window of at least the smallest size.
  const Rect again = ws.GetWindowRect(GripOf(*form));
  DragBy({again.left + 8, again.top + 8}, {-1008, -1008});
  const Rect least = ws.GetWindowRect(window);
  EXPECT_LT(least.Width(), before.Width());
  EXPECT_GE(least.Width(), GetSysMetricValue(SM_CXMINTRACK));
  EXPECT_GE(least.Height(), GetSysMetricValue(SM_CYMINTRACK));
  EXPECT_EQ(least.left, before.left);
  form->Close(false);
}

namespace {

// A scroll pane with a vertical bar that asks for a grip, its bottom-right corner `in`
// pixels in from the client area's.
CScrollPane* ScrollPaneIn(CForm& form, std::int32_t in) {
  const Rect client = gWindowSystem->GetClientRect(form.window->hwnd);
  auto* scroller = new CScrollPane;
  scroller->InitPane(form.window, &form, 120, 90, client.right - in - 120, client.bottom - in - 90, FIXEDRIGHT,
                     FIXEDBOTTOM);
  scroller->MakeScrollBars(false, true, true);
  return scroller;
}

// A system colour (0x00BBGGRR) as a screenshot's pixel holds it (0xRRGGBB, alpha left out).
std::uint32_t AsPixel(ColourRef colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

}  // namespace

// More than ceil(10 s) in from both edges the grip is drawn over the pane's corner and the
// bar ends short of it; nearer, the pane shares the window's own grip, or has one made when
// the window has none.
TEST_F(SizeBoxTest, AScrollPaneGetsADrawnGripAwayFromTheWindowsCornerAndTheNativeOneAtIt) {
  const std::int32_t b = CScrollPane::BarThickness(), margin = ScaledUp(10);
  const struct {
    std::int16_t form;
    std::int32_t in;
    bool drawn, windowsOwn;
  } cases[] = {{kResizableForm, margin + 1, true, false},
               {kResizableForm, margin, false, true},
               {kResizableForm, 0, false, true},
               {kFixedForm, 0, false, false}};
  for (const auto& c : cases) {
    CForm* form = Open(c.form);
    const Hwnd own = GripOf(*form);
    CScrollPane* scroller = ScrollPaneIn(*form, c.in);
    ASSERT_NE(scroller->sizeBox, nullptr);
    EXPECT_EQ(scroller->verticalBar->height, 90 - (b - 1)) << "the bar leaves the grip its corner";
    auto* drawn = dynamic_cast<CStandaloneSizeBox*>(scroller->sizeBox);
    EXPECT_EQ(drawn != nullptr, c.drawn) << c.in;
    if (drawn) {
      EXPECT_EQ(drawn->enclosure, scroller);
      EXPECT_EQ(drawn->width, b);
      EXPECT_EQ(drawn->height, b);
      EXPECT_EQ(drawn->frame.right - drawn->originH, scroller->frame.right - scroller->originH);
      EXPECT_EQ(drawn->frame.bottom - drawn->originV, scroller->frame.bottom - scroller->originV);
    } else {
      EXPECT_EQ(scroller->sizeBox->hwnd == own, c.windowsOwn) << c.in;
      EXPECT_NE(GripOf(*form), 0u) << "a native grip in the window's corner";
    }
    form->Close(false);
    ws.RunUntilIdle();
  }
}

// The drawn grip on the button face with its ridges; a press and a drag make a resizable
// window larger by the pointer's movement (the grip following the corner), a fixed window
// stays as it was.
TEST_F(SizeBoxTest, PressingTheDrawnGripSizesAResizableWindowByItsCorner) {
  for (const std::int16_t id : {kResizableForm, kFixedForm}) {
    CForm* form = Open(id);
    const Hwnd window = form->window->hwnd;
    CScrollPane* scroller = ScrollPaneIn(*form, 40);
    auto* grip = dynamic_cast<CStandaloneSizeBox*>(scroller->sizeBox);
    ASSERT_NE(grip, nullptr);
    ws.InvalidateRect(window, nullptr, true);
    ws.RunUntilIdle();
    const Point corner = grip->LocalToScreen({grip->frame.right, grip->frame.bottom});
    const std::unique_ptr<ImageSurface> screen = host.Screenshot();
    EXPECT_EQ(screen->Pixel(corner.x - 8, corner.y - 8) & 0xFFFFFF, AsPixel(ws.GetSysColor(COLOR_BTNFACE)))
        << "the face inside the frame";
    bool ridge = false;
    for (int t = 2; t < 12; ++t)
      ridge = ridge || (screen->Pixel(corner.x - 4 - t, corner.y - 4) & 0xFFFFFF) == AsPixel(ws.GetSysColor(COLOR_BTNSHADOW));
    EXPECT_TRUE(ridge) << "the ridges along the bottom";

    const Rect before = ws.GetWindowRect(window);
    DragBy({corner.x - 6, corner.y - 6}, {50, 30});
    const Rect after = ws.GetWindowRect(window);
    const bool resizable = id == kResizableForm;
    EXPECT_EQ(after.Width(), before.Width() + (resizable ? 50 : 0));
    EXPECT_EQ(after.Height(), before.Height() + (resizable ? 30 : 0));
    EXPECT_EQ(after.left, before.left);
    EXPECT_FALSE(grip->pressed) << "drawn released again";
    EXPECT_FALSE(ws.SizeDragging());
    if (resizable)
      EXPECT_EQ(grip->LocalToScreen({grip->frame.right, grip->frame.bottom}).x, corner.x + 50) << "it sticks to the corner";
    form->Close(false);
    ws.RunUntilIdle();
  }
}
