// JPEG pictures through libjpeg: encoded and decoded back close to their colours, told
// apart from other formats by their bytes, and refused whole when damaged or too large,
// before anything is allocated for them.
#include "platform/drawing/picture_codec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// A picture of four coloured quarters, opaque.
std::unique_ptr<ImageSurface> Quarters(int width, int height) {
  auto image = std::make_unique<ImageSurface>(width, height);
  std::vector<std::uint32_t> pixels(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
          x < width / 2 ? (y < height / 2 ? 0xFFD02020u : 0xFF2040D0u) : (y < height / 2 ? 0xFF20A040u : 0xFFF0F0F0u);
  image->SetPixels(pixels);
  return image;
}

bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16, 24})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

TEST(PictureCodecTest, JPEGRoundTripKeepsSizeAndColours) {
  auto image = Quarters(64, 48);
  const std::string jpeg = EncodeJPEG(*image, 90);
  ASSERT_FALSE(jpeg.empty());
  EXPECT_EQ(PictureTypeOf(jpeg), kPictureJPEG);
  // DecodeImage takes JPEG as well as PNG.
  std::unique_ptr<ImageSurface> back = DecodeImage(jpeg);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width(), 64);
  EXPECT_EQ(back->Height(), 48);
  for (auto [x, y] : {std::pair{8, 8}, {56, 8}, {8, 40}, {56, 40}})
    EXPECT_TRUE(Near(back->Pixel(x, y), image->Pixel(x, y), 12)) << x << "," << y << ": " << std::hex << back->Pixel(x, y);
}

TEST(PictureCodecTest, TypesAndTransparencyFromTheBytes) {
  auto opaque = Quarters(8, 8);
  const std::string opaquePNG = EncodePicturePNG(*opaque);
  auto clear = std::make_unique<ImageSurface>(8, 8);  // transparent
  const std::string clearPNG = EncodePicturePNG(*clear);
  EXPECT_EQ(PictureTypeOf(opaquePNG), kPicturePNG);
  EXPECT_FALSE(PNGHasAlpha(opaquePNG));
  EXPECT_TRUE(PNGHasAlpha(clearPNG));
  EXPECT_FALSE(PNGHasAlpha(EncodeJPEG(*opaque)));
  struct Case {
    std::string bytes;
    std::uint32_t type;
  } cases[] = {
      {"GIF89a\1\0\1\0", kPictureGIF}, {std::string("II*\0\x08\0\0\0", 8), kPictureTIFF},
      {std::string("MM\0*", 4), kPictureTIFF}, {"%PDF-1.4", kPictureOther}, {"", kPictureOther}, {"\xFF\xD8", kPictureOther},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureTypeOf(c.bytes), c.type) << c.bytes;
}

TEST(PictureCodecTest, DamagedOrOversizedJPEGDecodesToNothing) {
  const std::string good = EncodeJPEG(*Quarters(16, 16));
  // The frame header's height and width (after the SOF0 marker) made 20,000 each.
  std::string huge = good;
  const std::size_t frame = huge.find("\xFF\xC0");
  ASSERT_NE(frame, std::string::npos);
  for (std::size_t at : {frame + 5, frame + 7}) {
    huge[at] = char(0x4E);
    huge[at + 1] = char(0x20);
  }
  const std::string cases[] = {
      std::string("\xFF\xD8\xFF\xE0", 4) + std::string(40, '\x13'),  // segments of nonsense
      good.substr(0, 20),                                          // cut inside the headers
      huge,
      "not a picture",
  };
  for (const std::string& bytes : cases) {
    EXPECT_EQ(DecodeJPEG(bytes), nullptr) << bytes.size();
    EXPECT_EQ(DecodeImage(bytes), nullptr) << bytes.size();
  }
}

}  // namespace
