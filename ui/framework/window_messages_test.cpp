// Window messages of framework windows: a paint that arrives while one is in progress is
// ignored; one that arrives behind an alert is done once the alert goes; the wheel scrolls once per 120 units of one direction (or pages); the close
// box of a window without one only beeps; control notifications reach their control.
#include <gtest/gtest.h>

#include "foundation/dialog_utils.h"
#include "platform/window/controls.h"
#include "ui/framework/alert_box.h"
#include "ui/framework/control.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/pane.h"

namespace {

class CWheelPane : public CPane {
 public:
  void Draw(const Rect&) override {
    ++draws;
    if (reenter) gWindowSystem->SendMessage(TopWindow()->hwnd, WM_PAINT, 0, 0);
  }
  bool ScrollWheel(bool byLines, std::int32_t amount) override {
    scrolls.push_back(byLines ? amount : 0);
    return true;
  }
  void PageUp() override { scrolls.push_back(1000); }
  void PageDown() override { scrolls.push_back(-1000); }
  int draws = 0;
  bool reenter = false;
  std::vector<std::int32_t> scrolls;
};

int gBeeps = 0;

}  // namespace

class WindowMessagesTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    director = CTestDirector::Make(&application);
    window = director->window;
    window->SetSizeRect(33, 33, 7680, 4800);
    window->SetBounds(300, 200);
    CWindow::Select(window);
    pane = new CWheelPane;
    pane->InitPane(window, director, 200, 100, 20, 20, FIXEDLEFT, FIXEDTOP);
    pane->wantsClicks = true;
    ws.RunUntilIdle();
  }
  void Wheel(int delta) {
    ws.SendMessage(window->hwnd, WM_MOUSEWHEEL, MakeWParam(0, delta), 0);
  }
  CTestDirector* director = nullptr;
  CWindow* window = nullptr;
  CWheelPane* pane = nullptr;
};

TEST_F(WindowMessagesTest, APaintInsideAPaintIsIgnored) {
  pane->draws = 0;
  pane->reenter = true;
  ws.InvalidateRect(window->hwnd, nullptr, true);
  ws.RunUntilIdle();
  EXPECT_EQ(pane->draws, 1);
}

TEST_F(WindowMessagesTest, APaintBehindAnAlertIsDoneOnceTheAlertGoes) {
  // As an import does: its list is reloaded, then an alert tells the outcome.
  pane->draws = 0;
  ws.InvalidateRect(window->hwnd, nullptr, true);
  host.Key(VK_RETURN, VK_RETURN, 10);
  AlertRequest request;
  request.message = "Imported";
  EXPECT_EQ(ShowAlertBox(request), 1);
  EXPECT_EQ(pane->draws, 0) << "nothing is drawn behind the alert";
  ws.RunUntilIdle();
  EXPECT_EQ(pane->draws, 1) << "the window was left blank";
}

TEST_F(WindowMessagesTest, TheWheelScrollsOncePer120UnitsOfOneDirection) {
  host.MouseMove(ws.ClientToScreen(window->hwnd, {50, 50}));
  ws.RunUntilIdle();
  Wheel(60);
  Wheel(60);
  EXPECT_EQ(pane->scrolls, (std::vector<std::int32_t>{-gWheelScrollLines}));
  pane->scrolls.clear();
  Wheel(60);
  Wheel(-60);  // the direction changed: the count starts again at -60
  EXPECT_TRUE(pane->scrolls.empty());
  gWheelScrollLines = -1;  // pages
  Wheel(-60);              // with the -60 kept: a notch down
  Wheel(120);
  Wheel(-120);
  EXPECT_EQ(pane->scrolls, (std::vector<std::int32_t>{-1000, 1000, -1000}));
}

TEST_F(WindowMessagesTest, TheCloseBoxOfAWindowWithoutOneBeeps) {
  gBeeps = 0;
  SetBeepHook([] { ++gBeeps; });
  window->closable = false;
  ws.SendMessage(window->hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(gBeeps, 1);
  EXPECT_TRUE(ws.IsWindow(window->hwnd));
  HeadlessFlag = true;
  ws.SendMessage(window->hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(gBeeps, 1);
  HeadlessFlag = false;
  window->closable = true;
  ws.SendMessage(window->hwnd, WM_CLOSE, 0, 0);  // closes: the director goes with its window
  EXPECT_EQ(gDesktop->normalWindows.Count(), 0);
  SetBeepHook(nullptr);
}

TEST_F(WindowMessagesTest, AButtonClickReachesItsControl) {
  class CCounting : public CControl {
   public:
    void Hit(bool) override { ++hits; }
    int hits = 0;
  };
  auto* button = new CCounting;
  button->InitPane(window, director, 80, 22, 20, 140, FIXEDLEFT, FIXEDTOP);
  ASSERT_NE(button->MakeControlWindow("BUTTON", "Go", BS_PUSHBUTTON, 5), 0u);
  ws.RunUntilIdle();
  host.Click(ws.ClientToScreen(button->hwnd, {10, 10}));
  ws.RunUntilIdle();
  EXPECT_EQ(button->hits, 1);
}
