// Picture items drawn onto a page picture: barcodes and QR codes fitted into their boxes
// and read back by an independent scanner (zbarimg), Code 128 at natural size cut at the
// box, imported pictures and metafiles at the item's opacity, pictures that do not decode
// drawing nothing, and the picture compacted once when the layout is stored.
#include "forms/pict_item.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/blob_list.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "foundation/resource.h"
#include "output/barcodes.h"
#include "output/canvas.h"
#include "output/canvas_test_scene.h"
#include "platform/drawing/metafile_test_util.h"
#include "platform/drawing/picture_codec.h"
#include "platform/testing/run_tool.h"
#include "documents/picture_test_util.h"
#include "documents/record_pictures.h"
#include "forms/form_print_test_util.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser_test_util.h"

namespace {

constexpr int kPage = 640;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// The smallest rectangle holding every pixel of the page that is not white.
Rect InkedIn(ImageSurface& page) {
  Rect r{kPage, kPage, 0, 0};
  for (int y = 0; y < kPage; ++y)
    for (int x = 0; x < kPage; ++x)
      if (page.Pixel(x, y) != kWhite) r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
  return r;
}

class PictItemPrintTest : public ParserStateTest {
 protected:
  void SetUp() override {
    ParserStateTest::SetUp();
    names = new CNameTable(gNameTable, "form");
    Str255 name, value;
    CToPStr("Barcode", name);
    CToPStr("4006381333931", value);
    names->Insert(NewIdentifier(name, kValueText, value));
    canvas = MakeOffscreenCanvas(kPage, kPage, false);
    canvas->SetForeColour(RGBColour(255, 255, 255), 1.0f);
    canvas->FillRect(Rect{0, 0, kPage, kPage});
  }
  void TearDown() override {
    names->DisposeAll();
    ParserStateTest::TearDown();
  }
  // Prints a picture item of that source and box.
  void Print(std::uint8_t option, const std::string& source, const Rect& box) {
    CPictItem item;
    item.option = option;
    item.source = source;
    item.rect = box;
    item.Print(1, FormPrintContext{canvas.get(), nullptr, names, 1});
  }
  // What zbarimg reads on the page; empty when it finds nothing.
  std::string Scan() {
    const std::string path = (std::filesystem::temp_directory_path() / ("bv_pict_" + std::to_string(getpid()) + ".png")).string();
    std::ofstream(path, std::ios::binary) << SaveCanvasAsPNG(*canvas);
    const std::optional<std::string> out = RunOracle({"zbarimg", "--quiet", "--raw", path});
    std::filesystem::remove(path);
    std::string text = out ? *out : "";
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  Rect Inked() { return InkedIn(canvas->Image()); }

  CNameTable* names = nullptr;
  std::unique_ptr<COffscreenCanvas> canvas;
};

TEST(FitPictureRectTest, ScalesByTheSmallerRatioAndCentres) {
  EXPECT_EQ(FitPictureRect({0, 0, 200, 100}, {0, 0, 100, 100}), (Rect{0, 25, 100, 75}));
  EXPECT_EQ(FitPictureRect({0, 0, 10, 20}, {50, 50, 150, 250}), (Rect{50, 50, 150, 250})) << "smaller ones grow";
  EXPECT_EQ(FitPictureRect({0, 0, 111, 72}, {10, 10, 610, 210}), (Rect{156, 10, 464, 210}));
}

TEST_F(PictItemPrintTest, EANAndQRCodesAreFittedIntoTheirBoxesAndScanBack) {
  // EAN-13 (any case of the prefix): 111 x 72 fitted into 600 x 200, centred across.
  Print(kPictureBarcode, "Ean13:4006381333931", {20, 20, 620, 220});
  const Rect ean = Inked();
  EXPECT_GE(ean.left, 166);
  EXPECT_LE(ean.right, 474);
  EXPECT_NEAR(ean.left - 166, 474 - ean.right, 30) << "centred across the box";
  EXPECT_EQ(ean.top, 20);
  EXPECT_GE(ean.bottom, 200);
  EXPECT_LE(ean.bottom, 220);
  EXPECT_EQ(Scan(), "4006381333931");

  // The same from an expression evaluated for the record.
  canvas->FillRect(Rect{0, 0, kPage, kPage});
  Print(kPictureBarcode, "=\"EAN13:\" + Barcode", {20, 20, 620, 220});
  EXPECT_EQ(Scan(), "4006381333931");

  // A QR code: square, fitted into a wide box and centred.
  canvas->SetForeColour(RGBColour(255, 255, 255), 1.0f);
  canvas->FillRect(Rect{0, 0, kPage, kPage});
  const std::string address = "https://example.com/manual/forms";
  Print(kPictureBarcode, "qrcode:" + address, {20, 240, 620, 540});
  const Rect qr = Inked();
  EXPECT_EQ(qr.Width(), qr.Height());
  EXPECT_LE(qr.Height(), 300);
  EXPECT_GE(qr.Height(), 290) << "the symbol without quiet zone fills the box's height";
  EXPECT_EQ(qr.left - 20, 620 - qr.right);
  EXPECT_EQ(Scan(), address);
}

TEST_F(PictItemPrintTest, Code128AtNaturalSizeFromTheCornerCutAtTheBox) {
  const std::optional<BarcodePicture> picture = MakeCode128Picture(Code128Symbols("qrcode", 0));
  ASSERT_TRUE(picture);
  // "qrcode" without a colon is Code 128 of the word itself.
  Print(kPictureBarcode, "qrcode", {30, 40, 600, 600});
  const Rect whole = Inked();
  EXPECT_EQ(whole.left, 30 + 10) << "ten modules of quiet zone";
  EXPECT_EQ(whole.top, 40);
  EXPECT_EQ(whole.bottom, 40 + picture->bounds.Height());
  EXPECT_EQ(whole.right, 30 + picture->bounds.Width() - 10);

  canvas->FillRect(Rect{0, 0, kPage, kPage});
  Print(kPictureBarcode, "qrcode", {30, 40, 90, 60});
  const Rect cut = Inked();
  EXPECT_EQ(cut.top, 40);
  EXPECT_LE(cut.right, 90);
  EXPECT_EQ(cut.bottom, 60);
}

TEST_F(PictItemPrintTest, ImportedPicturesAtTheItemsOpacityAndDamagedOnesDrawNothing) {
  ImageSurface red(4, 4);
  red.SetPixels(std::vector<std::uint32_t>(16, 0xFFFF0000u));
  CPictItem item;
  item.option = kPictureImported;
  item.imageType = MakeFourCharCode("GRAF");
  item.imageBytes = EncodeJPEG(red, 95);
  item.rect = {100, 100, 200, 150};
  item.fillOpacity = 50;
  item.Print(1, FormPrintContext{canvas.get(), nullptr, names, 1});
  EXPECT_EQ(Inked(), (Rect{100, 100, 200, 150}));
  const std::uint32_t half = canvas->Image().Pixel(150, 125);
  EXPECT_NEAR(int((half >> 8) & 0xFF), 128, 12) << std::hex << half << ": red at half opacity over white";

  canvas->FillRect(Rect{0, 0, kPage, kPage});
  item.imageBytes = item.imageBytes.substr(0, 30);
  item.Print(1, FormPrintContext{canvas.get(), nullptr, names, 1});
  EXPECT_EQ(Inked(), (Rect{kPage, kPage, 0, 0})) << "nothing drawn";
  EXPECT_NE(GetLastMessage().find("cannot be read; nothing is drawn"), std::string::npos) << GetLastMessage();

  // An imported metafile fills its box.
  canvas->FillRect(Rect{0, 0, kPage, kPage});
  item.imageType = MakeFourCharCode(".EMF");
  item.imageBytes = metafile_test::BoxesMetafile(20, 10, {{0, 0, 20, 10, 0xFF0000}});
  item.fillOpacity = 100;
  item.Print(1, FormPrintContext{canvas.get(), nullptr, names, 1});
  EXPECT_EQ(Inked(), (Rect{100, 100, 200, 150}));
  EXPECT_EQ(canvas->Image().Pixel(150, 125), 0xFF0000FFu);
}

class CompanyLogoItemTest : public form_test::BookWithPlugInsTest {};

// The company logo item draws the document's logo, a metafile or an image, scaled into its
// box in the logo's proportions from the box's top-left corner; without a logo nothing.
TEST_F(CompanyLogoItemTest, TheLogoFillsTheBoxFromItsCorner) {
  const struct {
    const char* what;
    std::string logo;
    Rect drawn;
  } cases[] = {
      {"a metafile 2:1", picture_test::Fixture("logo.emf"), {100, 100, 300, 200}},
      {"a picture 4:3", picture_test::Fixture("logo.png"), {100, 100, 300, 250}},
      {"no logo", "", {kPage, kPage, 0, 0}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(StorePictureData(kLogoPictureKey, c.logo, kUserPictureKind)) << c.what;
    auto page = MakeOffscreenCanvas(kPage, kPage, false);
    page->EraseRect(Rect{0, 0, kPage, kPage});
    CPictItem item;
    item.option = kPictureCompanyLogo;
    item.rect = {100, 100, 300, 300};
    item.Print(1, FormPrintContext{page.get(), nullptr, nullptr, 1});
    EXPECT_EQ(InkedIn(page->Image()), c.drawn) << c.what;
  }
}

TEST(PictItemStoringTest, TheImportedPictureIsCompactedOnce) {
  // 300 pixels of translucent grain in a 20-point box: far past 600 pixels an inch, and a
  // PNG with alpha stays a PNG.
  ImageSurface stripes(300, 300);
  std::vector<std::uint32_t> pixels(300 * 300);
  std::uint32_t seed = 1;
  for (std::uint32_t& p : pixels) p = 0xF0000000u | ((seed = seed * 1103515245u + 12345u) >> 8 & 0xFFFFFF);
  stripes.SetPixels(pixels);
  CPictItem item;
  item.option = kPictureImported;
  item.imageType = MakeFourCharCode("GRAF");
  item.imageBytes = EncodePicturePNG(stripes);
  ASSERT_GT(item.imageBytes.size(), 10000u);
  item.rect = {20, 20, 0, 0};  // dragged out leftwards: normalised before compacting
  StBlobList list;
  CResource* record = NewResource(&list.list, MakeFourCharCode("FOBJ"), 1);
  item.Write(*record, list.list);
  EXPECT_EQ(item.optimised, 1);
  const std::string stored = item.imageBytes;
  std::unique_ptr<ImageSurface> image = DecodeImage(stored);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->Width(), 166) << "600 pixels an inch over 20 points";
  // Stored again: the flag keeps it from being compacted a second time.
  CResource* again = NewResource(&list.list, MakeFourCharCode("FOBJ"), 2);
  item.Write(*again, list.list);
  EXPECT_EQ(item.imageBytes, stored);
}

}  // namespace
