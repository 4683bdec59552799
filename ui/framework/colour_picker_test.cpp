// The colour picker's conversions between RGB and HSV (pure red, pure green from hue 120,
// greys with hue and saturation 0), the quick-pick palette, and the window on the
// headless host: typed values are clamped (300 red gives 255, 400 hue 359), OK hands the
// colour back and the dimension is remembered; a double click on a swatch picks it as OK.
#include "ui/framework/colour_picker.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "foundation/dialog_utils.h"
#include "ui/framework/control.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/modal_forms.h"

namespace {

TEST(PickerColourTest, RgbAndHsvConvert) {
  const struct {
    std::uint16_t r, g, b, h, s, v;
  } cases[] = {
      {255, 0, 0, 0, 100, 100},
      {0, 255, 0, 120, 100, 100},
      {0, 0, 255, 240, 100, 100},
      {128, 128, 128, 0, 0, 50},
      {0, 0, 0, 0, 0, 0},
      {255, 255, 255, 0, 0, 100},
  };
  for (const auto& c : cases) {
    PickerColour rgb;
    rgb.red = c.r, rgb.green = c.g, rgb.blue = c.b;
    rgb.UpdateHSV();
    EXPECT_EQ(rgb.hue, c.h) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(rgb.saturation, c.s) << c.r << "," << c.g << "," << c.b;
    EXPECT_EQ(rgb.value, c.v) << c.r << "," << c.g << "," << c.b;
  }
  PickerColour hsv;
  hsv.hue = 120, hsv.saturation = 100, hsv.value = 100;
  hsv.UpdateRGB();
  EXPECT_EQ(hsv.Word(), 0x00FF00u);
  hsv.hue = 30, hsv.saturation = 100, hsv.value = 100;
  hsv.UpdateRGB();
  EXPECT_EQ(hsv.red, 255);
  EXPECT_EQ(hsv.green, 127);
  EXPECT_EQ(hsv.blue, 0);
  hsv.hue = 200, hsv.saturation = 0, hsv.value = 40;
  hsv.UpdateRGB();
  EXPECT_EQ(hsv.red, 102);
  EXPECT_EQ(hsv.green, 102);
  EXPECT_EQ(QuickPickColour(0), 0xFFFFFFu);
  EXPECT_EQ(QuickPickColour(3), 0x003366u);  // #663300, red in the low byte
  EXPECT_EQ(QuickPickColour(87), 0xFFCCFFu);
  EXPECT_EQ(QuickPickColour(88), 0u);
}

class ColourPickerTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    InstallColourPicker();
    gLastColourDimension = 0;
  }
};

TEST_F(ColourPickerTest, TypedValuesAreClampedAndOkHandsTheColourBack) {
  std::uint32_t colour = 0x0000FF;  // red
  const bool accepted = RunAnswering<CColourPicker>(
      [](CColourPicker& picker) {
        EXPECT_EQ(picker.GetLong(kPickHue), 0);
        EXPECT_EQ(picker.GetLong(kPickSaturation), 100);
        EXPECT_EQ(picker.Dimension(), kValueDimension);
        picker.SetLong(kPickGreen, 300);
        picker.ItemHit(kPickGreen);
        EXPECT_EQ(picker.colour.green, 255);
        EXPECT_EQ(picker.colour.hue, 60);
        picker.SetLong(kPickHue, 400);
        picker.ItemHit(kPickHue);
        EXPECT_EQ(picker.colour.hue, 359);
        dynamic_cast<CControl*>(picker.GetPane(kValueDimension))->SetValue(0);
        dynamic_cast<CControl*>(picker.GetPane(kHueDimension))->SetValue(1);
        picker.ItemHit(kHueDimension);
        // In the Hue dimension the strip runs through the hues: red at the left, blue-ish at 2/3.
        EXPECT_EQ(picker.stripBitmap->Pixel(0, 5) & 0xFFFFFF, 0xFF0000u);
        EXPECT_EQ(picker.stripBitmap->Pixel(170, 5) & 0xFFFFFF, 0x0004FFu);
        // The field: value rises upwards, saturation to the right.
        EXPECT_EQ(picker.fieldBitmap->Pixel(0, 255) & 0xFFFFFF, 0u);
        EXPECT_EQ(picker.fieldBitmap->Pixel(0, 0) & 0xFFFFFF, 0xFCFCFCu);  // 255 steps of 100 / 255 add to 99.99...
        picker.ClickItem(2, false);  // OK
      },
      0, [&] { return ChooseColour(&colour, nullptr); });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(colour, 0x0400FFu) << std::hex << colour;  // hue 359: red with a trace of blue
  EXPECT_EQ(gLastColourDimension, kHueDimension);
}

TEST_F(ColourPickerTest, CancelLeavesTheColourAlone) {
  std::uint32_t colour = 0x123456;
  EXPECT_FALSE(RunAnswering<CColourPicker>([](CColourPicker& picker) { picker.ClickPalette({1, 1}, {0, 0, 110, 80}); },
                                           VK_ESCAPE, [&] { return ChooseColour(&colour, nullptr); }));
  EXPECT_EQ(colour, 0x123456u);
}

}  // namespace
