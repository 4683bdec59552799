// Pictures imported from files: a GIF, a TIFF and a BMP that ImageMagick wrote from one
// small picture come back as PNG with the same pixels; PNG and JPEG are kept byte for byte;
// text, a truncated file, a GIF or BMP declaring a picture past the limits and a BMP of an
// unknown header size or a palette past 256 colours are refused.
#include "output/picture_import.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/drawing/graphics.h"
#include "platform/drawing/picture_codec.h"
#include "platform/testing/run_tool.h"
#include "storage/file_test_util.h"

namespace {

// Four opaque colours in a 4 x 2 picture: a palette of a GIF keeps them exactly.
constexpr std::uint32_t kColours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                      0xFF000000, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};

std::string Picture() {
  ImageSurface image(4, 2);
  image.SetPixels(std::vector<std::uint32_t>(std::begin(kColours), std::end(kColours)));
  return image.EncodePNG();
}

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(PictureImportTest, GifTiffAndBmpAreStoredAsPngWithTheirPixels) {
  const std::string folder = MakeScratchFolder();
  const std::string png = folder + "/picture.png";
  std::ofstream(png, std::ios::binary) << Picture();
  for (const char* extension : {"gif", "tif", "bmp"}) {
    const std::string file = folder + "/picture." + extension;
    ASSERT_TRUE(RunOracle({"convert", png, file})) << extension;
    const std::string stored = ImportedPictureBytes(FileBytes(file));
    ASSERT_EQ(PictureTypeOf(stored), kPicturePNG) << extension;
    std::unique_ptr<ImageSurface> decoded = DecodeImage(stored);
    ASSERT_TRUE(decoded) << extension;
    ASSERT_EQ(decoded->Width(), 4);
    ASSERT_EQ(decoded->Height(), 2);
    EXPECT_EQ(decoded->Pixels(), std::vector<std::uint32_t>(std::begin(kColours), std::end(kColours))) << extension;
  }
}

// The picture as an OS/2 bitmap (the 12-byte core header, 16-bit sides), 24 bits, rows
// bottom up in blue, green, red.
std::string CoreHeaderBmp() {
  std::string bytes = "BM" + std::string("\x32\0\0\0\0\0\0\0\x1A\0\0\0", 12);
  bytes += std::string("\x0C\0\0\0\x04\0\x02\0\x01\0\x18\0", 12);
  for (int row = 1; row >= 0; --row)
    for (int x = 0; x < 4; ++x) {
      const std::uint32_t colour = kColours[row * 4 + x];
      bytes += {char(colour & 0xFF), char(colour >> 8 & 0xFF), char(colour >> 16 & 0xFF)};
    }
  return bytes;
}

TEST(PictureImportTest, ABmpWithTheCoreHeaderIsReadByItsSixteenBitSides) {
  std::unique_ptr<ImageSurface> decoded = DecodeImage(ImportedPictureBytes(CoreHeaderBmp()));
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->Width(), 4);
  ASSERT_EQ(decoded->Height(), 2);
  EXPECT_EQ(decoded->Pixels(), std::vector<std::uint32_t>(std::begin(kColours), std::end(kColours)));
}

TEST(PictureImportTest, PngAndJpegAreKeptAndWhatCannotBeDecodedIsRefused) {
  const std::string png = Picture();
  EXPECT_EQ(ImportedPictureBytes(png), png);
  ImageSurface grey(8, 8);
  const std::string jpeg = EncodeJPEG(grey);
  ASSERT_FALSE(jpeg.empty());
  EXPECT_EQ(ImportedPictureBytes(jpeg), jpeg);

  // A GIF screen and a BMP header of 60000 x 60000 pixels, and truncated pictures.
  std::string hugeGif = "GIF89a" + std::string("\x60\xEA\x60\xEA", 4) + std::string(20, '\0');
  std::string hugeBmp = "BM" + std::string(12, '\0') + std::string("\x28\0\0\0\x60\xEA\0\0\x60\xEA\0\0", 12) +
                        std::string(30, '\0');
  const std::string folder = MakeScratchFolder();
  std::ofstream(folder + "/p.png", std::ios::binary) << png;
  ASSERT_TRUE(RunOracle({"convert", folder + "/p.png", folder + "/p.gif"}));
  ASSERT_TRUE(RunOracle({"convert", folder + "/p.png", folder + "/p.bmp"}));
  const std::string gif = FileBytes(folder + "/p.gif"), bmp = FileBytes(folder + "/p.bmp");
  // A BMP whose info header declares 2.4 GB: the decoder would grow its buffer to that.
  std::string hugeHeader = bmp;
  hugeHeader.replace(14, 4, std::string("\x7C\0\0\x94", 4));
  // A palette declared of 4 billion colours: its bytes, counted in 32 bits, come to 3.4 GB.
  std::string hugePalette = bmp;
  hugePalette.replace(46, 4, std::string("\x10\xF2\xF2\xF2", 4));
  for (const std::string& bytes :
       {std::string("not a picture"), std::string(), hugeGif, hugeBmp, hugeHeader, hugePalette,
        gif.substr(0, gif.size() / 2), bmp.substr(0, 40), png.substr(0, png.size() / 2)})
    EXPECT_TRUE(ImportedPictureBytes(bytes).empty()) << bytes.substr(0, 6);
}

}  // namespace
