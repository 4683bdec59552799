// Picture data judged by its bytes, on real pictures (a JPEG written by libjpeg, a PNG and
// a PDF that pdftotext reads, a small enhanced metafile) and on every cut and flipped byte
// of them.
#include "documents/picture_data.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/picture_test_util.h"

namespace {

using picture_test::Fixture;

TEST(PictureDataTest, TheFirstBytesNameTheKind) {
  struct Case {
    std::string data;
    const char* extension;
    FourCharCode exchanged;
  } cases[] = {
      {"%PDF-1.4", "pdf", MakeFourCharCode("PDF ")},
      {"\xFF\xD8\xFF\xE0", "jpg", MakeFourCharCode("JPEG")},
      {"\x89PNG\r\n", "png", MakeFourCharCode("PNG ")},
      {"GIF89a", "gif", 0},
      {"II*", "tif", 0},
      {"MM", "tif", 0},
      {"BM6", "bmp", 0},
      {"8BPS", "psd", 0},
      {Fixture("logo.emf"), "emf", 0},
      {Fixture("logo.emf").substr(0, 40), "", 0},
      {"\xFF", "", 0},
      {"PNG", "", 0},
      {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureDataExtension(c.data), c.extension) << c.data;
    EXPECT_EQ(ExchangedPictureType(c.data), c.exchanged) << c.data;
  }
}

TEST(PictureDataTest, RealPicturesAreWholeAndSized) {
  struct Case {
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
  } cases[] = {{"receipt.jpg", 64, 48}, {"logo.png", 40, 30}, {"receipt.pdf", 0, 0}, {"logo.emf", 0, 0}};
  for (const Case& c : cases) {
    const std::string data = Fixture(c.name);
    ASSERT_GT(data.size(), 100u) << c.name;
    EXPECT_TRUE(IsWholePicture(data)) << c.name;
    const PictureSize size = GetPictureSize(data);
    EXPECT_EQ(size.width, c.width) << c.name;
    EXPECT_EQ(size.height, c.height) << c.name;
  }
  // Small headers of the kinds that are only recognised.
  EXPECT_TRUE(IsWholePicture(std::string("GIF89a\x02\x00\x03\x00\x00\x00\x00;", 14)));
  EXPECT_EQ(GetPictureSize(std::string("GIF89a\x02\x00\x03\x00\x00\x00\x00;", 14)).height, 3u);
  EXPECT_TRUE(IsWholePicture(std::string("II*\0\x08\0\0\0", 8)));
  EXPECT_FALSE(IsWholePicture(std::string("II*\0", 4)));
  EXPECT_FALSE(IsWholePicture("8BPS and more"));
  EXPECT_FALSE(IsWholePicture("no picture at all"));
}

// A picture cut anywhere (a broken download, a full disk) is not whole.
TEST(PictureDataTest, EveryCutPictureIsRefused) {
  for (const char* name : {"receipt.jpg", "logo.png", "receipt.pdf", "logo.emf"}) {
    const std::string data = Fixture(name);
    // The PDF's last byte is the newline after "%%EOF".
    const std::size_t keep = std::string(name).ends_with(".pdf") ? 1 : 0;
    for (std::size_t length = 0; length + keep < data.size(); ++length) {
      ASSERT_FALSE(IsWholePicture(data.substr(0, length))) << name << " cut to " << length;
    }
  }
}

// Every chunk of a PNG carries a CRC: any flipped bit after the signature is damage.
TEST(PictureDataTest, EveryFlippedBitOfAPngIsFound) {
  const std::string data = Fixture("logo.png");
  for (std::size_t at = 8; at < data.size(); ++at) {
    std::string damaged = data;
    damaged[at] = char(damaged[at] ^ 0x10);
    ASSERT_FALSE(IsWholePicture(damaged)) << "byte " << at;
  }
}

TEST(PictureDataTest, JpegSegmentsMustFitTheData) {
  const std::string data = Fixture("receipt.jpg");
  // The first segment (APP0) claims to run past the end of the picture.
  std::string damaged = data;
  damaged[4] = '\xFF';
  damaged[5] = '\xFF';
  EXPECT_FALSE(IsWholePicture(damaged));
  EXPECT_TRUE(GetPictureSize(damaged).IsEmpty());
  // Bytes that are no marker where one must be.
  damaged = data;
  damaged[2] = 'x';
  EXPECT_FALSE(IsWholePicture(damaged));
}

}  // namespace
