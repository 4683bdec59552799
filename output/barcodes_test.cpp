// Barcodes and QR codes read back by an independent scanner (zbarimg), the Code 128
// symbol encoding against hand-worked values, and the error pictures.
#include "output/barcodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "output/canvas.h"
#include "output/canvas_test_scene.h"
#include "platform/testing/run_tool.h"

namespace {

using namespace canvas_test;

// The picture on a white page with a margin of quiet zone, as a PNG file zbarimg reads.
std::string ScanPicture(const BarcodePicture& picture, int scale) {
  const int width = (picture.bounds.right + 20) * scale, height = (picture.bounds.bottom + 20) * scale;
  auto canvas = MakeOffscreenCanvas(width, height, false);
  canvas->SetForeColour(RGBColour(255, 255, 255), 1.0f);
  canvas->FillRect(Rect{0, 0, width, height});
  canvas->DrawImage(picture.png, Rect{10 * scale, 10 * scale, width - 10 * scale, height - 10 * scale}, 0);
  const std::string path =
      (std::filesystem::temp_directory_path() / ("bv_barcode_" + std::to_string(getpid()) + ".png")).string();
  std::ofstream(path, std::ios::binary) << SaveCanvasAsPNG(*canvas);
  const std::optional<std::string> out = RunOracle({"zbarimg", "--quiet", "--raw", path});
  std::filesystem::remove(path);
  if (!out) return "";  // zbarimg fails when it finds no symbol
  std::string text = *out;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string Values(const std::string& symbols) {
  std::string out;
  for (unsigned char c : symbols) out += (out.empty() ? "" : " ") + std::to_string(c);
  return out;
}

TEST(BarcodesTest, Code128SymbolsChooseSetsAndCheck) {
  struct Case {
    const char* text;
    char set;
    const char* values;
  };
  const Case cases[] = {
      // Start B, "A"=33, "b"=66, check (104 + 33 + 2*66) % 103 = 63, stop.
      {"Ab", 0, "104 33 66 63 106"},
      // Digit pairs start in C; a lone digit at the end moves to B.
      {"12345", 0, "105 12 34 100 21 54 106"},
      // A control character starts in A.
      {"\tX", 0, "103 73 56 82 106"},
      // Forced B keeps the digits single.
      {"12", 'B', "104 17 18 54 106"},
  };
  for (const Case& c : cases) EXPECT_EQ(Values(Code128Symbols(c.text, c.set)), c.values) << c.text;
}

TEST(BarcodesTest, ScannerReadsWhatWasEncoded) {
  struct Case {
    const char* kind;
    std::string text;
  };
  const Case cases[] = {
      {"code128", "INV-000123"},
      {"code128", "0012345678"},
      {"code128", "Mixed 42 text"},
      {"qr", "https://example.com/pay?inv=42&amt=10.50"},
      {"qr", std::string(300, 'x') + " and more"},
      {"ean13", "9780201379624"},
  };
  for (const Case& c : cases) {
    std::optional<BarcodePicture> picture;
    const std::string kind = c.kind;
    if (kind == "code128") picture = MakeCode128Picture(Code128Symbols(c.text, 0));
    if (kind == "qr") picture = MakeQRCodePicture(c.text);
    if (kind == "ean13") picture = MakeEAN13Picture(c.text);
    ASSERT_TRUE(picture) << c.text;
    EXPECT_EQ(ScanPicture(*picture, kind == "qr" ? 4 : 2), c.text) << kind;
  }
}

TEST(BarcodesTest, BadInputGivesMessageOrNothing) {
  // Too few symbols and too much text for a QR code draw nothing.
  EXPECT_FALSE(MakeCode128Picture("ab"));
  EXPECT_FALSE(MakeQRCodePicture(std::string(8000, '#')));
  // A symbol string not made by Code128 shows its message, not bars a scanner would read.
  const std::optional<BarcodePicture> bad = MakeCode128Picture("hello");
  ASSERT_TRUE(bad);
  EXPECT_EQ(ScanPicture(*bad, 2), "");
  // A wrong EAN check digit or length paints the message only.
  for (const char* text : {"9780201379625", "978020137962", "97802013796a4"}) {
    EXPECT_EQ(ScanPicture(MakeEAN13Picture(text), 2), "") << text;
  }
}

TEST(BarcodesTest, Code128DrawsScaledAndAligned) {
  const std::optional<BarcodePicture> picture = MakeCode128Picture(Code128Symbols("ABC", 0));
  ASSERT_TRUE(picture);
  const std::int32_t w = picture->bounds.right;
  // A cell between one and two times the picture: drawn at its own size, right-aligned.
  EXPECT_EQ(DrawCode128(nullptr, *picture, Rect{0, 0, w * 3 / 2, 100}, 'R'), 36);
  // A narrow cell shrinks it; a very wide one doubles it with the taller minimum.
  EXPECT_LT(DrawCode128(nullptr, *picture, Rect{0, 0, w / 2, 100}, 'L'), 36);
  EXPECT_EQ(DrawCode128(nullptr, *picture, Rect{0, 0, w * 3, 300}, 'C'), 192);
}

}  // namespace
