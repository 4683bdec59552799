#include "foundation/rect_utils.h"

#include <gtest/gtest.h>

namespace {

void ExpectRect(const Rect& r, int left, int top, int right, int bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

TEST(ScaleRectTest, RoundsHalvesToEven) {
  Rect r{1, 3, 5, -3};
  ScaleRect(r, 0.5);  // 0.5, 1.5, 2.5, -1.5
  ExpectRect(r, 0, 2, 2, -2);

  Rect big{0, 0, 2000000000, 1};
  ScaleRect(big, 4.0);  // saturates instead of overflowing
  ExpectRect(big, 0, 0, INT32_MAX, 4);
}

TEST(ScaleRectToFillTest, ScalesByTheLargerRatioAndCentres) {
  Rect r{0, 0, 10, 20};
  ScaleRectToFill(r, Rect{100, 100, 140, 140});  // ratios 4 and 2: 40 x 80
  ExpectRect(r, 100, 80, 140, 160);

  Rect odd{0, 0, 3, 3};
  ScaleRectToFill(odd, Rect{0, 0, 5, 5});  // factor 5/3: 5 x 5, centred on 2
  ExpectRect(odd, 0, 0, 5, 5);

  Rect line{0, 0, 0, 10};  // no width: the height alone decides
  ScaleRectToFill(line, Rect{0, 0, 50, 20});
  ExpectRect(line, 25, 0, 25, 20);

  Rect point{7, 7, 7, 7};  // nothing to scale: only centred
  ScaleRectToFill(point, Rect{0, 0, 10, 30});
  ExpectRect(point, 5, 15, 5, 15);
}

TEST(ClipRectIntoTest, MovesInsideThenCuts) {
  const Rect bounds{0, 0, 100, 100};
  struct Case {
    Rect r;
    Rect expected;
  };
  const Case cases[] = {
      {{10, 10, 20, 20}, {10, 10, 20, 20}},        // inside: unchanged
      {{90, 95, 120, 110}, {70, 85, 100, 100}},    // sticks out right and bottom: moved back
      {{-15, -5, 5, 10}, {0, 0, 20, 15}},          // sticks out left and top
      {{200, 300, 230, 320}, {70, 80, 100, 100}},  // wholly outside: brought to the edge
      {{-50, 10, 150, 20}, {0, 10, 100, 20}},      // wider than the bounds: moved, then cut
      {{-70000, 0, -69990, 10}, {0, 0, 10, 10}},   // a move past 16 bits stays right
  };
  for (const Case& c : cases) {
    Rect r = c.r;
    ClipRectInto(bounds, r);
    ExpectRect(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
  }
}

}  // namespace
