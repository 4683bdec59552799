/*
 * Compares FitThumbnail's sizes and margins with worked values, down to a paper with no width.
 */
#include "output/thumbnailer.h"

#include <gtest/gtest.h>

namespace {

TEST(ThumbnailerTest, PapersFitTheHundredPixelFrameCentred) {
  // For 842 x 595 the width becomes 100, the height 59500 / 842 = 70.7 is cut to 70, and half the
  // 30 pixels left is the top, 15.
  const struct {
    int width, height;
    ThumbnailSize size;
  } cases[] = {
      {100, 200, {50, 100, 25, 0}},  // twice as high as wide
      {842, 595, {100, 70, 0, 15}},  // landscape A4
      {300, 300, {100, 100, 0, 0}},
      {0, 300, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const ThumbnailSize size = FitThumbnail(c.width, c.height);
    EXPECT_EQ(size.width, c.size.width) << c.width << "x" << c.height;
    EXPECT_EQ(size.height, c.size.height) << c.width << "x" << c.height;
    EXPECT_EQ(size.left, c.size.left) << c.width << "x" << c.height;
    EXPECT_EQ(size.top, c.size.top) << c.width << "x" << c.height;
  }
}

}  // namespace
