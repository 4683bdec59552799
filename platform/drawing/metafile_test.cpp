// Enhanced metafiles: a small one drawn fills the picture with its boxes where they lie, and
// damaged or oversized ones are refused with a reason before the libraries see them.
#include "platform/drawing/metafile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/drawing/metafile_test_util.h"

namespace {

constexpr std::uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;

std::string TwoBoxes() { return metafile_test::BoxesMetafile(200, 100, {{0, 0, 100, 100, kRed}, {100, 0, 200, 100, kBlue}}); }

void Set32(std::string& bits, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bits[at + std::size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

TEST(MetafilePlayerTest, DrawsTheRecordsScaledIntoThePicture) {
  const std::string bits = TwoBoxes();
  MetafileFrame frame;
  ASSERT_TRUE(ReadMetafile(bits, &frame));
  EXPECT_NEAR(frame.WidthInPoints(), 1999 * kPointsPerFrameUnit, 1e-9);
  EXPECT_NEAR(frame.HeightInPoints(), 999 * kPointsPerFrameUnit, 1e-9);
  // Drawn at twice its size: the red half left, the blue half right, both opaque.
  std::string error;
  std::unique_ptr<ImageSurface> image = RenderMetafile(bits, 400, 200, &error);
  ASSERT_TRUE(image) << error;
  ASSERT_EQ(image->Width(), 400);
  EXPECT_EQ(image->Pixel(50, 100), 0xFFFF0000u);
  EXPECT_EQ(image->Pixel(350, 100), 0xFF0000FFu);
}

TEST(MetafilePlayerTest, RefusesDamagedAndOversizedMetafiles) {
  const std::string good = TwoBoxes();
  const std::size_t end = good.size() - 20;  // the end record's place
  const struct {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* reason;
  } cases[] = {
      {"no signature", [](std::string& b) { Set32(b, 40, 0); }, "no enhanced metafile"},
      {"cut inside the header", [](std::string& b) { b.resize(60); }, "no enhanced metafile"},
      {"cut before its end", [](std::string& b) { b.resize(b.size() - 8); }, "header does not fit"},
      {"byte count past the data", [](std::string& b) { Set32(b, 48, std::uint32_t(b.size() + 4)); }, "header does not fit"},
      {"record size not a multiple of 4", [](std::string& b) { Set32(b, 92, 30); }, "record does not fit"},
      {"record past the end", [](std::string& b) { Set32(b, 92, 0x7FFFFFF0); }, "record does not fit"},
      {"record of no size", [](std::string& b) { Set32(b, 92, 0); }, "record does not fit"},
      {"no end record", [end](std::string& b) { Set32(b, end, 70); }, "ends inside a record"},
      {"a second header", [](std::string& b) { Set32(b, 88, 1); }, "second header"},
      {"too many records declared", [](std::string& b) { Set32(b, 52, kMaxMetafileRecords + 1); }, "too many records"},
      {"empty frame", [](std::string& b) { Set32(b, 32, 0); }, "frame is empty or too large"},
      {"frame of 3 metres", [](std::string& b) { Set32(b, 32, 300000); }, "frame is empty or too large"},
  };
  for (const auto& c : cases) {
    std::string bits = good;
    c.damage(bits);
    std::string error;
    EXPECT_FALSE(ReadMetafile(bits, nullptr, &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(RenderMetafile(bits, 10, 10)) << c.what;
  }
  // A whole metafile asked for a picture past the image limits draws nothing.
  std::string error;
  EXPECT_FALSE(RenderMetafile(good, ImageSurface::kMaxImageSide, ImageSurface::kMaxImageSide, &error));
  EXPECT_NE(error.find("too large"), std::string::npos);
  EXPECT_FALSE(RenderMetafile(good, 0, 10));
}

}  // namespace
