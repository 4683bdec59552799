// Drop shadows: the blur's arithmetic, the grey-and-alpha PNG, and a layer painted in
// graphics mode and recorded in spool mode.
#include "output/shadow_layer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "output/canvas.h"
#include "output/canvas_test_scene.h"
#include "storage/file_test_util.h"
#include "storage/xml_writer.h"

namespace {

using namespace canvas_test;

TEST(ShadowLayerTest, BlurSpreadsOnePixelAndHalvesItsOpacity) {
  std::vector<std::uint32_t> pixels(25, 0);
  pixels[12] = 0xFFFFFFFF;
  const std::vector<std::uint32_t> blurred = BlurShadowBitmap(pixels, 5, 5);
  // Column 2 after the horizontal pass is alpha 0, 0, 105, 0, 0; the vertical pass runs in
  // place, so the finished rows above feed each row: 105/17 = 6, (4*6 + 4*105)/17 = 26,
  // (6 + 4*26 + 7*105)/17 = 49, then halved.
  EXPECT_EQ(blurred[2] >> 24, 3u);
  EXPECT_EQ(blurred[7] >> 24, 13u);
  EXPECT_EQ(blurred[12] >> 24, 24u);
  for (std::uint32_t p : blurred) {
    EXPECT_EQ((p >> 16) & 0xFF, p & 0xFF);  // grey
    EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
  }
  EXPECT_TRUE(BlurShadowBitmap(pixels, 4, 5) == std::vector<std::uint32_t>(25, 0));
}

TEST(ShadowLayerTest, GreyAlphaPNGTakesBlueOverSixteenAndTheMeanOfTheRest) {
  const std::string path = MakeScratchFolder() + "/shadow_grey_alpha.png";
  ASSERT_TRUE(WriteGreyAlphaPNG(1, 1, {0xFF808080}, path));
  std::unique_ptr<ImageSurface> image = DecodeImage(ReadFile(path));
  ASSERT_TRUE(image);
  const std::uint32_t p = image->Pixel(0, 0);
  EXPECT_EQ(p >> 24, 170u);
  EXPECT_NEAR(int(p & 0xFF), 8, 1);
  std::remove(path.c_str());
  EXPECT_FALSE(WriteGreyAlphaPNG(1, 1, {0}, "/no/such/folder/x.png"));
}

TEST(ShadowLayerTest, PaintsAGreyShadowOffsetFromTheContent) {
  auto canvas = WhiteCanvas();
  Shadows(*canvas);
  // Content on top, the shadow to the right and below (a negative v offset is downward).
  EXPECT_EQ(canvas->Image().Pixel(60, 30), 0xFFFAFAD2u);
  const std::uint32_t shadow = canvas->Image().Pixel(123, 83);
  EXPECT_LT(shadow & 0xFF, 0xF0u);
  EXPECT_EQ((shadow >> 8) & 0xFF, shadow & 0xFF);
  EXPECT_EQ(canvas->Image().Pixel(10, 10), 0xFFFFFFFFu);  // nothing up and to the left
}

// A layer of a damaged spool may ask for more pixels than cairo makes: the surface is then
// one pixel, never one whose pixels are missing.
TEST(ShadowLayerTest, ASurfaceLargerThanCairoMakesHasOnePixel) {
  ImageSurface huge(40000, 40000);  // past cairo's 32767 a side
  EXPECT_EQ(huge.Width(), 1);
  EXPECT_EQ(huge.Height(), 1);
  EXPECT_EQ(huge.Pixels().size(), 1u);
}

TEST(ShadowLayerTest, SpoolRecordsTheLayerWithGrownBounds) {
  std::string text;
  MCanvas canvas;
  auto writer = std::make_unique<XMLWriter>(nullptr, true, true, true);
  writer->capture = &text;
  canvas.BeginSpoolDocument(Rect{0, 0, 100, 100}, Rect{0, 0, 100, 100}, std::move(writer));
  canvas.BeginCanvasPage();
  canvas.SetForeColour(RGBColour(255, 0, 0), 1.0f);
  const Rect box{10, 10, 20, 20};
  canvas.BeginShadowLayer(2, -3, 4, &box);
  canvas.FillRect(box);
  canvas.EndShadowLayer();
  canvas.EndCanvasPage();
  canvas.EndCanvasOutput();
  EXPECT_NE(text.find("<transparencylayer b=\"27\" r=\"26\" t=\"6\" l=\"6\" sh_size=\"4\" sh_voff=\"-3\" sh_hoff=\"2\">\n"
                      "\t\t\t<state fg=\"#ff000000\" />\n\t\t\t<rect l=\"10\" t=\"10\" r=\"20\" b=\"20\" fill=\"yes\" />\n"
                      "\t\t</transparencylayer>"),
            std::string::npos)
      << text;
}

}  // namespace
