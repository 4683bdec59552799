/*
 * Runs SectRect over a table of overlapping, disjoint and touching pairs, then with its output
 * aliasing an input, and checks EmptyRect on both outcomes.
 */
#include "foundation/rect.h"

#include <gtest/gtest.h>

namespace {

bool Same(const Rect& a, const Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(SectRect, IntersectionAndEmptyDimensions) {
  struct Case {
    Rect a, b, expected;
    bool nonEmpty;
  };
  // Second case: left is max(0, 20) = 20 and right is min(10, 30) = 10, so both become 0 while 5
  // and 10 stay.
  const Case cases[] = {
      {{0, 0, 10, 10}, {5, 5, 20, 20}, {5, 5, 10, 10}, true},
      {{0, 0, 10, 10}, {20, 5, 30, 15}, {0, 5, 0, 10}, false},    // only the horizontal pair zeroed
      {{0, 0, 10, 10}, {2, 20, 8, 30}, {2, 0, 8, 0}, false},      // only the vertical pair
      {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, false},  // touching edges stay
      {{-5, -5, 5, 5}, {-10, -1, 0, 1}, {-5, -1, 0, 1}, true},
  };
  for (const Case& c : cases) {
    // Preset to values no case expects, so a call that leaves out unwritten fails.
    Rect out{1, 2, 3, 4};
    EXPECT_EQ(SectRect(c.a, c.b, out), c.nonEmpty);
    EXPECT_TRUE(Same(out, c.expected)) << out.left << "," << out.top << "," << out.right << "," << out.bottom;
  }
  // The result may be one of the inputs.
  Rect a{0, 0, 10, 10};
  EXPECT_TRUE(SectRect(a, Rect{5, 5, 20, 20}, a));
  EXPECT_TRUE(Same(a, Rect{5, 5, 10, 10}));
  EXPECT_TRUE(EmptyRect(Rect{0, 0, 0, 10}));
  EXPECT_FALSE(EmptyRect(Rect{0, 0, 1, 1}));
}

}  // namespace
