// The company logo kept at the height the printed forms give it: a picture of another
// height is drawn again 144 pixels high in its proportions; one that high, or data that is
// no picture, stays as it was.
#include "dialogs/picture_logo_window.h"

#include <gtest/gtest.h>

#include "foundation/gdiplus_image.h"

namespace {

// A PNG 10 pixels wide and 20 high.
const std::string kTallPicture(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x0A\x00\x00\x00\x14\x08\x02\x00\x00"
    "\x00\x3B\x8C\x3B\x01\x00\x00\x00\x15\x49\x44\x41\x54\x78\x9C\x63\xB8\xA0\xA0\x80\x07\x31\x8C\x4A\x8F\x4A\x53\x4B"
    "\x1A\x00\xED\xFB\xD4\x81\x9C\x75\x15\x51\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    78);

TEST(LogoHeightTest, APictureIsDrawnAgain144PixelsHighInItsProportions) {
  CGDIPlusImage tall(kTallPicture);
  ASSERT_TRUE(tall.IsValid());
  const std::string scaled = LogoAtPrintedHeight(kTallPicture);
  CGDIPlusImage logo(scaled);
  ASSERT_TRUE(logo.IsValid());
  EXPECT_EQ(logo.Height(), kLogoHeight);
  EXPECT_EQ(logo.Width(), 72);
  EXPECT_EQ(LogoAtPrintedHeight(scaled), scaled) << "a logo 144 pixels high stays as it is";
  EXPECT_EQ(LogoAtPrintedHeight("not a picture"), "not a picture");
}

}  // namespace
