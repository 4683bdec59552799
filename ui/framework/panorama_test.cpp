// Panoramas: units of at least 1, scrolling moves the frame, visible rectangle and origin
// by units times pixels with FIXEDSTICKY subpanes following the contents, auto-scrolling
// while dragging, the wheel stopping at the end, and the keys that need a scroll pane.
#include "ui/framework/panorama.h"

#include <gtest/gtest.h>

#include "controls/scroll_pane.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

class CTestPanorama : public CPanorama {};

class PanoramaTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    director = CTestDirector::Make(&application);
    CWindow::Select(director->window);
    panorama = new CTestPanorama;
    panorama->InitPanorama(director->window, director, 200, 100, 10, 10, FIXEDLEFT, FIXEDTOP);
  }
  void TearDown() override {
    director->Dispose();
    FrameworkTest::TearDown();
  }
  CPane* Subpane(std::uint8_t hSizing, std::uint8_t vSizing) {
    auto* pane = new CPane;
    pane->InitPane(panorama, panorama, 20, 20, 5, 5, hSizing, vSizing);
    return pane;
  }
  // A scroll pane around the panorama, as windows attach them.
  CScrollPane* Attach() {
    auto* scroll = new CScrollPane;
    scroll->InitPane(director->window, director, 220, 120, 300, 10, FIXEDLEFT, FIXEDTOP);
    scroll->MakeScrollBars(true, true);
    panorama->SetScrollPane(scroll);
    scroll->InstallContent(panorama);
    return scroll;
  }
  CTestDirector* director = nullptr;
  CTestPanorama* panorama = nullptr;
};

CMachineEvent KeyDownOf(int key) {
  CMachineEvent event;
  event.message = WM_KEYDOWN;
  event.wParam = static_cast<WParam>(key);
  event.kind = CMachineEvent::kKey;
  return event;
}

}  // namespace

TEST_F(PanoramaTest, ScrollingMovesTheFrameAndStickySubpanesByUnits) {
  panorama->SetScrollUnits(0, -3);
  EXPECT_EQ(panorama->ScrollUnits(), (Point{1, 1}));
  panorama->SetScrollUnits(1, 16);
  panorama->SetBounds({0, 0, 200, 40});
  CPane* sticky = Subpane(FIXEDLEFT, FIXEDSTICKY);
  CPane* fixed = Subpane(FIXEDLEFT, FIXEDTOP);
  const Rect frame = panorama->frame, visible = panorama->visibleRect;
  const std::int32_t origin = panorama->originV, stickyOrigin = sticky->originV, fixedOrigin = fixed->originV;
  panorama->ScrollByUnits(0, 2, true, true);
  EXPECT_EQ(panorama->frame, frame.Offset(0, 32));
  EXPECT_EQ(panorama->visibleRect, visible.Offset(0, 32));
  EXPECT_EQ(panorama->originV, origin + 32);
  EXPECT_EQ(panorama->ScrollPosition(), (Point{0, 2}));
  EXPECT_EQ(sticky->originV, stickyOrigin + 32);  // moves with the contents
  EXPECT_EQ(fixed->originV, fixedOrigin);         // stays put
  std::int32_t w = 0, h = 0;
  panorama->GetExtent(w, h);
  EXPECT_EQ(h, 40 * 16);
}

TEST_F(PanoramaTest, AutoScrollStepsALineAcrossAndFasterDownwards) {
  panorama->SetBounds({0, 0, 500, 100});
  panorama->SetScrollUnits(1, 10);
  EXPECT_FALSE(panorama->AutoScroll({50, 50}));  // inside the frame
  EXPECT_TRUE(panorama->AutoScroll({panorama->frame.left + 50, panorama->frame.bottom + 50}));
  EXPECT_EQ(panorama->ScrollPosition(), (Point{0, 5}));
  EXPECT_TRUE(panorama->AutoScroll({panorama->frame.right + 50, panorama->frame.top + 5}));
  EXPECT_EQ(panorama->ScrollPosition(), (Point{1, 5}));
  // At the end of the bounds nothing more scrolls.
  panorama->ScrollTo({300, 90}, false);
  EXPECT_FALSE(panorama->AutoScroll({panorama->frame.right + 50, panorama->frame.bottom + 500}));
}

TEST_F(PanoramaTest, KeysAndTheWheelNeedAScrollPaneAndStopAtTheEnd) {
  panorama->SetBounds({0, 0, 200, 400});
  panorama->ScrollTo({0, 50}, false);
  panorama->DoKeyDown(0, KeyDownOf(VK_HOME));  // no scroll pane: nothing
  EXPECT_EQ(panorama->ScrollPosition(), (Point{0, 50}));

  CScrollPane* scroll = Attach();
  panorama->DoKeyDown(0, KeyDownOf(VK_HOME));
  EXPECT_EQ(panorama->ScrollPosition(), (Point{0, 0}));
  panorama->DoKeyDown(0, KeyDownOf(VK_END));
  const Point end = panorama->ScrollPosition();
  EXPECT_EQ(end.y, 400 - scroll->PageSize().y);
  EXPECT_TRUE(panorama->ScrollWheel(true, 3));  // already at the end
  EXPECT_EQ(panorama->ScrollPosition(), end);
  EXPECT_TRUE(panorama->ScrollWheel(true, -3));
  EXPECT_EQ(panorama->ScrollPosition(), (Point{0, end.y - 3}));
  panorama->DoKeyDown(0, KeyDownOf(VK_PRIOR));
  EXPECT_LT(panorama->ScrollPosition().y, end.y - 3);
}
