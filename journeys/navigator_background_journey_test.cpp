// Journeys of the Navigator's background picture: the Setup Company panel's "Background
// Picture" link asks for a picture, which is kept in the custom plug-ins' "Navigator
// Extras" as the company's name and drawn behind the panels from then on, also after the
// document is opened again.
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "journeys/journey.h"
#include "platform/drawing/graphics.h"

namespace {

constexpr char kNavigator[] = "Duvi Widgets Ltd Navigator";

class NavigatorBackgroundJourney : public CJourney {
 protected:
  // A picture all of one colour (0xAARRGGBB).
  std::string WritePicture(const std::string& name, std::uint32_t argb) {
    ImageSurface picture(40, 30);
    picture.SetPixels(std::vector<std::uint32_t>(40 * 30, argb));
    const std::string path = Home() + "/" + name;
    std::ofstream(path, std::ios::binary) << picture.EncodePNG();
    return path;
  }
  // The ground below the panel's last line, where nothing of the page is drawn.
  std::uint32_t Ground() {
    std::optional<DrawnText> last;
    for (const DrawnText& text : DrawnTexts(kNavigator))
      if (text.text == "A picture of your own behind these pages.") last = text;
    EXPECT_TRUE(last) << Screen();
    return last ? ScreenPixel({last->rect.left, last->rect.bottom + 60}) : 0;
  }
  static int Red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
  static int Blue(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }
  std::string Kept() const {
    return DataFolder() + "/Brantovale Custom Plug-Ins/Navigator Extras/Duvi Widgets Ltd.png";
  }
};

TEST_F(NavigatorBackgroundJourney, AChosenPictureIsDrawnBehindThePanelsAndKept) {
  const std::string red = WritePicture("red.png", 0xFFFF0000);
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_TRUE(WaitForWindow(kNavigator)) << Screen();
  Click("Setup Company", kNavigator);
  ASSERT_TRUE(ShowsText("Background Picture", kNavigator)) << Screen();
  const std::uint32_t plain = Ground();
  EXPECT_LT(Red(plain), Blue(plain)) << "the Navigator's blue-grey ground: " << std::hex << plain;

  Click("Background Picture", kNavigator);
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Select a background image for the navigator", red));
  ASSERT_TRUE(WaitForWindow(kNavigator)) << Screen();
  KeepScreenshot("red ground");
  const std::uint32_t pictured = Ground();
  // Red at a quarter over white: (255, 191, 191).
  EXPECT_GT(Red(pictured), Blue(pictured) + 40) << std::hex << pictured;
  EXPECT_TRUE(std::filesystem::exists(Kept()));
  ASSERT_NO_FATAL_FAILURE(Exit());

  // The document remembers it.
  ASSERT_NO_FATAL_FAILURE(Start({SamplePath()}));
  ASSERT_TRUE(WaitForWindow(kNavigator)) << Screen();
  Click("Setup Company", kNavigator);
  EXPECT_GT(Red(Ground()), Blue(Ground()) + 40) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

}  // namespace
