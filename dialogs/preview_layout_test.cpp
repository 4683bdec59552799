// The preview's arithmetic: the zoom of each request, the zoom steps, where sheets lie and
// which page is in view, the page text, a new preview's title and the pages a print takes.
#include "dialogs/preview_layout.h"

#include <gtest/gtest.h>

TEST(PreviewLayoutTest, ZoomRequestsGiveTheirZoomAndMode) {
  struct Case {
    std::int16_t request;
    std::int32_t paneWidth, paneHeight;
    float zoom;
    bool fitted;
    std::int16_t mode;
  } cases[] = {
      {kZoomFitWidth, 630, 400, 100, true, kZoomFitWidth},  // 600 points of paper in 630 pixels
      {0, 630, 400, 100, true, kZoomFitWidth},              // 0 and -3 are fit width too
      {-3, 930, 400, 150, true, kZoomFitWidth},
      {kZoomFitPage, 630, 400, 50, true, kZoomFitPage},      // the height ratio is the smaller
      {kZoomKeep, 630, 400, 77, false, kZoomKeep},
      {125, 630, 400, 125, false, 0},
  };
  for (const Case& c : cases) {
    bool fitted = false;
    EXPECT_EQ(ZoomForRequest(c.request, 77, c.paneWidth, c.paneHeight, 600, 800, fitted), c.zoom) << c.request;
    EXPECT_EQ(fitted, c.fitted) << c.request;
    EXPECT_EQ(ZoomModeOf(c.request), c.mode) << c.request;
  }
}

TEST(PreviewLayoutTest, ZoomStepsStopAtTheirLimits) {
  EXPECT_EQ(ZoomedIn(390, false), 415);  // one step may pass 400
  EXPECT_EQ(ZoomedIn(400, false), 400);
  EXPECT_EQ(ZoomedIn(415, false), 400);
  EXPECT_EQ(ZoomedIn(100, true), 104);
  EXPECT_EQ(ZoomedOut(51, false), 26);
  EXPECT_EQ(ZoomedOut(50, false), 25);
  EXPECT_EQ(ZoomedOut(30, true), 25);
  EXPECT_EQ(ZoomedOut(100, true), 96);
}

TEST(PreviewLayoutTest, SheetsLieOneBelowTheOtherAndTheMiddleNamesThePage) {
  const SheetLayout layout = LayoutSheets({-18, -18, 594, 774}, 50, 3);
  EXPECT_EQ(layout.width, 306);
  EXPECT_EQ(layout.height, 396);
  EXPECT_EQ(layout.Sheet(2), (Rect{20, 436, 326, 832}));
  EXPECT_EQ(layout.DocumentHeight(), 416 * 3 + 20);
  EXPECT_EQ(layout.PageAt(0, 400), 1);
  EXPECT_EQ(layout.PageAt(300, 400), 2) << "the middle (500) lies on the second sheet";
  EXPECT_EQ(layout.PageAt(5000, 400), 3) << "clamped to the page count";
  EXPECT_EQ(layout.TopForPage(3, 0, 400), 842);
  EXPECT_EQ(layout.TopForPage(1, 10, 400), 0) << "never above the document";
  // A rectangle of the page in points lands on the sheet scaled from the paper's corner.
  EXPECT_EQ(PageToSheet({0, 0, 100, 40}, {-18, -18, 594, 774}, 50, {20, 436}), (Rect{29, 445, 79, 465}));
}

TEST(PreviewLayoutTest, PageTextTitleAndPrintedPages) {
  EXPECT_EQ(PageText(3, 12), "Page 3 of 12");
  EXPECT_EQ(PageText(100, 100), "Page 100 of 100");
  EXPECT_EQ(PageText(101, 101), "101 of 101");
  EXPECT_EQ(PreviewTitle("Sales @ 1/2/26", "3/4/26 10:00"), "Sales @ 1/2/26");
  EXPECT_EQ(PreviewTitle("", "3/4/26 10:00"), "Untitled Report @ 3/4/26 10:00");
  EXPECT_EQ(PreviewTitle("Sales", "3/4/26 10:00"), "Sales @ 3/4/26 10:00");
  struct Case {
    std::int32_t from, to, first, last;
  } cases[] = {{5, 3, 5, 10}, {0, 4, 1, 4}, {2, 99, 2, 10}, {1, 65535, 1, 10}};
  for (const Case& c : cases) {
    const PageRange range = PrintedPages(c.from, c.to, 10);
    EXPECT_EQ(range.first, c.first) << c.from << ".." << c.to;
    EXPECT_EQ(range.last, c.last) << c.from << ".." << c.to;
  }
}
