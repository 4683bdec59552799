// The size grip of resizable windows on the headless host: a resizable form has one in its
// client area's corner (above nothing, so the pointer reaches it), a fixed form or one that
// asks for none has none, and dragging it resizes the window by the pointer's movement,
// never below the smallest window size, while the grip follows the corner.
#include "ui/framework/size_box.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "controls/form_items.h"
#include "platform/embedded_resources.h"
#include "platform/window/controls.h"
#include "platform/window/system_metrics.h"
#include "scriptide/windows/window_definition.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_test_fixture.h"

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
  host.MouseDown(press);
  host.MouseMove({press.x + 30, press.y + 10});
  host.MouseMove({press.x + 60, press.y + 40});
  host.MouseUp({press.x + 60, press.y + 40});
  ws.RunUntilIdle();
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
  host.MouseDown({again.left + 8, again.top + 8});
  host.MouseMove({again.left - 1000, again.top - 1000});
  host.MouseUp({again.left - 1000, again.top - 1000});
  ws.RunUntilIdle();
  const Rect least = ws.GetWindowRect(window);
  EXPECT_LT(least.Width(), before.Width());
  EXPECT_GE(least.Width(), GetSysMetricValue(SM_CXMINTRACK));
  EXPECT_GE(least.Height(), GetSysMetricValue(SM_CYMINTRACK));
  EXPECT_EQ(least.left, before.left);
  form->Close(false);
}
