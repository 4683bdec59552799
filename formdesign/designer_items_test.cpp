// Pictures as the forms designer draws them: a source with nothing of its own to show is a
// placeholder framed and crossed in navy and named by its source (the logo, an item image,
// a barcode), an imported picture without its picture is an unnamed placeholder, and a
// built-in picture shows no placeholder.
#include "formdesign/designer_items.h"

#include <gtest/gtest.h>

#include "forms/pict_item.h"
#include "output/canvas.h"
#include "output/canvas_test_scene.h"

namespace {

constexpr int kSize = 200;
const Rect kBox{20, 20, 180, 120};

struct Drawn {
  bool navyFrame = false;
  int darkInMiddle = 0;
};

Drawn DrawPicture(std::uint8_t option, const std::string& source) {
  auto canvas = MakeOffscreenCanvas(kSize, kSize, true);
  canvas->SetForeColour(RGBColour(255, 255, 255), 1.0f);
  canvas->FillRect(Rect{0, 0, kSize, kSize});
  CPictItem picture;
  picture.option = option;
  picture.source = source;
  picture.rect = kBox;
  DrawItemInDesigner(picture, 1, FormPrintContext{canvas.get(), nullptr, nullptr, 1}, DesignerView{});
  Drawn drawn;
  ImageSurface& image = canvas->Image();
  for (int x = kBox.left + 4; x < kBox.left + 40 && !drawn.navyFrame; ++x) {
    const std::uint32_t p = image.Pixel(x, kBox.top);
    drawn.navyFrame = int(p & 0xFF) > int((p >> 16) & 0xFF) + 10;
  }
  for (int y = 60; y < 80; ++y)
    for (int x = 60; x < 140; ++x) {
      const std::uint32_t p = image.Pixel(x, y);
      if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100) ++drawn.darkInMiddle;
    }
  return drawn;
}

TEST(DesignerPictureTest, APictureWithNothingToShowIsAPlaceholderNamedByItsSource) {
  ASSERT_TRUE(canvas_test::kFontsConfigured);
  const struct {
    std::uint8_t option;
    const char* source;
    bool placeholder, named;
  } cases[] = {{kPictureBarcode, "EAN13:0123456789012", true, true},
               {kPictureProductImage, "BA100", true, true},
               {kPictureCompanyLogo, "", true, true},
               {kPictureImported, "", true, false},
               {kPictureBuiltIn, "banking", false, false}};
  for (const auto& c : cases) {
    const Drawn drawn = DrawPicture(c.option, c.source);
    EXPECT_EQ(drawn.navyFrame, c.placeholder) << int(c.option);
    EXPECT_EQ(drawn.darkInMiddle > 10, c.named) << int(c.option) << ": " << drawn.darkInMiddle;
  }
  EXPECT_EQ(PicturePlaceholderLabel(kPictureBarcode), "Barcode");
  EXPECT_EQ(PicturePlaceholderLabel(kPictureProductImage), "Item Image");
  EXPECT_EQ(PicturePlaceholderLabel(kPictureCompanyLogo), "Company Logo");
}

}  // namespace
