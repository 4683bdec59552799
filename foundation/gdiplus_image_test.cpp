// Picture compaction: small pictures stay as they are (the 9,999 / 10,000-byte edge), large
// ones become the compact encoding at the resolution their size on the page needs, a PNG
// with alpha stays a PNG, and a JPEG within its limit is left alone.
#include "foundation/gdiplus_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/drawing/graphics.h"
#include "platform/drawing/picture_codec.h"

namespace {

constexpr FourCharCode kPNG = MakeFourCharCode("PNG ");
constexpr FourCharCode kJPEG = MakeFourCharCode("JPEG");

// A smooth picture with a little grain, as a photograph is: large as PNG, small as JPEG.
std::unique_ptr<ImageSurface> Photo(int width, int height, std::uint8_t alpha = 0xFF) {
  std::mt19937 grain(7);
  auto image = std::make_unique<ImageSurface>(width, height);
  std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int noise = int(grain() % 9) - 4;
      const auto c = [&](int v) { return std::uint32_t(std::clamp(v + noise, 0, 255)); };
      pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          (std::uint32_t(alpha) << 24) | (c(x * 255 / width) << 16) | (c(y * 255 / height) << 8) | c(128);
    }
  image->SetPixels(pixels);
  return image;
}

// A flat picture's PNG padded after its end to exactly size bytes (readers stop at IEND).
std::string PaddedPNG(int side, std::size_t size) {
  ImageSurface flat(side, side);
  std::vector<std::uint32_t> pixels(std::size_t(side) * std::size_t(side), 0xFF3366CCu);
  flat.SetPixels(pixels);
  std::string bytes = EncodePicturePNG(flat);
  bytes.resize(size, '\0');
  return bytes;
}

Rect Size(const std::string& bytes) {
  std::unique_ptr<ImageSurface> image = DecodeImage(bytes);
  return image ? Rect{0, 0, image->Width(), image->Height()} : Rect{};
}

TEST(PictureCompactionTest, PicturesUnderTenThousandBytesAreLeftAlone) {
  const Rect small{0, 0, 10, 10};  // 200 pixels in 10 points: 1,440 pixels an inch
  std::string under = PaddedPNG(200, 9999);
  const std::string before = under;
  EXPECT_FALSE(PictureFromDataScaled(under, &small));
  EXPECT_EQ(under, before);

  std::string at = PaddedPNG(200, 10000);
  EXPECT_TRUE(PictureFromDataScaled(at, &small));
  EXPECT_LT(at.size(), 10000u);
  EXPECT_EQ(PictureTypeOf(at), kPicturePNG);
  EXPECT_EQ(Size(at), (Rect{0, 0, 83, 83})) << "down-sampled to 600 pixels an inch";

  std::string empty, junk(12000, 'x');
  EXPECT_FALSE(PictureFromDataScaled(empty));
  EXPECT_FALSE(PictureFromDataScaled(junk)) << "a picture that does not decode stays as it is";
  EXPECT_EQ(junk, std::string(12000, 'x'));
}

TEST(PictureCompactionTest, ByTypeAlphaAndResolution) {
  // 400 pixels in 100 points: 288 pixels an inch, as a 4000-pixel photo at 1024 points.
  const Rect box{0, 0, 100, 100};
  CGDIPlusImage photoImage(EncodePicturePNG(*Photo(400, 400)));
  std::string photo = photoImage.SourceBytes();
  ASSERT_GT(photo.size(), 10000u);
  std::string jpegOfPhoto;
  ASSERT_EQ(photoImage.EncodeCompact(&jpegOfPhoto), kJPEG) << "the PNG is more than 2.5 times the JPEG";
  EXPECT_TRUE(PictureFromDataScaled(photo, &box));
  EXPECT_EQ(PictureTypeOf(photo), kPictureJPEG);
  EXPECT_EQ(Size(photo), (Rect{0, 0, 381, 381})) << "scaled by 275 / 288";

  // A PNG with alpha stays a PNG: untouched within 600 pixels an inch, down-sampled above.
  const std::string translucent = EncodePicturePNG(*Photo(400, 400, 0x80));
  CGDIPlusImage alphaImage(translucent);
  bool alpha = false;
  EXPECT_EQ(alphaImage.GetImageType(&alpha), kPNG);
  EXPECT_TRUE(alpha);
  std::string none = "left";
  EXPECT_EQ(alphaImage.EncodeCompact(&none), kPNG);
  EXPECT_TRUE(none.empty()) << "no data is handed out for a PNG with alpha";
  std::string kept = translucent;
  EXPECT_FALSE(PictureFromDataScaled(kept, &box));
  EXPECT_EQ(kept, translucent);
  const Rect smaller{0, 0, 40, 40};  // 720 pixels an inch
  EXPECT_TRUE(PictureFromDataScaled(kept, &smaller));
  EXPECT_EQ(PictureTypeOf(kept), kPicturePNG);
  EXPECT_EQ(Size(kept), (Rect{0, 0, 333, 333}));

  // A JPEG of 400 x 300 at 204.8 points a side (as 2000 x 1500 at the default 1024):
  // about 105 pixels an inch, JPEG again the compact choice: untouched.
  const std::string jpeg = EncodeJPEG(*Photo(400, 300), 90);
  ASSERT_GT(jpeg.size(), 10000u) << "the case needs a picture past the threshold";
  std::string same = jpeg;
  const Rect fifth{0, 0, 1024 / 5, 1024 / 5};
  EXPECT_FALSE(PictureFromDataScaled(same, &fifth));
  EXPECT_EQ(same, jpeg);
}

TEST(PictureCompactionTest, ScaledCopiesAndClones) {
  CGDIPlusImage image(EncodePicturePNG(*Photo(40, 20)));
  ASSERT_TRUE(image.IsValid());
  EXPECT_EQ(Size(EncodeScaled(image, {0, 0, 10, 5}, kJPEG)), (Rect{0, 0, 10, 5}));
  EXPECT_EQ(PictureTypeOf(EncodeScaled(image, {0, 0, 10, 5}, kPNG)), kPicturePNG);
  EXPECT_TRUE(EncodeScaled(image, {0, 0, 0, 5}, kPNG).empty());
  Owned<CGDIPlusImage> copy(static_cast<CGDIPlusImage*>(image.Clone()));
  EXPECT_EQ(copy->Width(), 40);
  EXPECT_EQ(copy->Image()->Pixel(3, 3), image.Image()->Pixel(3, 3));
  CGDIPlusImage broken(std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_FALSE(broken.IsValid());
  EXPECT_TRUE(broken.SaveAsJPEG().empty());
  EXPECT_EQ(broken.EncodeCompact(), kPNG);
}

}  // namespace
