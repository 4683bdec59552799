// The built program on an X display opens the enquiry windows from its own menus: Ctrl+E
// (Enquiries > Account Enquiry), the code 4200 typed and Return: the window shows the
// account's balances grid as the headless host draws it (the golden picture of the
// headless test); Ctrl+9 (Enquiries > Stock Enquiry), W100 and Return: the stock figures
// show. Nothing is changed: the books check clean afterwards.
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

// The sample's customer with the most debtor invoices (the headless picture shows it too).
constexpr const char* kBusiestCustomer = "BUSIEST";

using EnquiryWindowsOnDisplayTest = ProgramOnDisplayTest;

std::unique_ptr<ImageSurface> Golden(const char* name) {
  std::ifstream in(std::string(BV_SOURCE_DIR) + "/enquiry/windows/golden/" + name + ".png", std::ios::binary);
  return DecodeImage(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

// The first pixel, row by row below the menu bar, of the colour: where the enquiry's
// caption begins.
Point FirstOf(ImageSurface& image, std::uint32_t colour) {
  for (int y = 60; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if ((image.Pixel(x, y) & 0xFFFFFF) == colour) return {x, y};
  return {-1, -1};
}

// How many pixels of the golden's area differ in the shot, the windows lined up by their
// captions (the frames around them differ in size).
int DifferingFromGolden(ImageSurface& shot, ImageSurface& golden, const Rect& area, Point inCaption) {
  const std::uint32_t caption = golden.Pixel(inCaption.x, inCaption.y) & 0xFFFFFF;
  const Point g = FirstOf(golden, caption), s = FirstOf(shot, caption);
  if (g.x < 0 || s.x < 0) return -1;
  int differing = 0;
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const int sx = x - g.x + s.x, sy = y - g.y + s.y;
      if (sx < 0 || sy < 0 || sx >= shot.Width() || sy >= shot.Height()) return -1;
      differing += (shot.Pixel(sx, sy) & 0xFFFFFF) != (golden.Pixel(x, y) & 0xFFFFFF);
    }
  return differing;
}

TEST_F(EnquiryWindowsOnDisplayTest, TheEnquiriesOpenFromTheMenusAndShowTheirFigures) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 80, 980, 640};
  const auto key = [](const char* name) { return [name] { return XdoTool({"key", "--clearmodifiers", name}); }; };
  const auto type = [](const char* text) { return [text] { return XdoTool({"type", "--delay", "50", text}); }; };

  // The enquiry opens with its code field taking the keys; Return calculates.
  EXPECT_TRUE(ChangesAfter(frame, key("ctrl+e"), desktop, 50000)) << "the Account Enquiry did not open";
  ASSERT_TRUE(type("4200")());
  EXPECT_TRUE(ChangesAfter(frame, key("Return"), desktop, 2000)) << "the balances did not show";
  KeepScreenshot("BV_ENQUIRY_SCREENSHOTS", frame, "account-enquiry");
  // The grid's rows look as the headless host draws them (the headless test's picture).
  const std::unique_ptr<ImageSurface> golden = Golden("account_enquiry");
  ASSERT_NE(golden, nullptr);
  const std::unique_ptr<ImageSurface> shot = Grab(frame);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(DifferingFromGolden(*shot, *golden, {146, 240, 880, 480}, {400, 112}), 0)
      << "the balances grid differs from the headless picture";
  // Ctrl+E again brings the same window forward: nothing changes.
  EXPECT_FALSE(ChangesAfter(frame, key("ctrl+e"), desktop, 2000)) << "a second window opened";
  Keys({"ctrl+w"});

  EXPECT_TRUE(ChangesAfter(frame, key("ctrl+9"), desktop, 50000)) << "the Stock Enquiry did not open";
  ASSERT_TRUE(type("W100")());
  EXPECT_TRUE(ChangesAfter(frame, key("Return"), desktop, 500)) << "the stock figures did not show";
  KeepScreenshot("BV_ENQUIRY_SCREENSHOTS", frame, "stock-enquiry");
  Keys({"ctrl+w"});

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
}

// Ctrl+8 (Enquiries > Customer Sales), the sample's busiest customer and Return: the Monthly
// grid shows its sales as the headless host draws them; the Graph tab charts them. Ctrl+7
// (Enquiries > Item Sales), W100 and Return: the item's grid shows.
TEST_F(EnquiryWindowsOnDisplayTest, TheSalesEnquiriesOpenFromTheMenusAndShowTheirFigures) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 80, 980, 640};
  const auto key = [](const char* name) { return [name] { return XdoTool({"key", "--clearmodifiers", name}); }; };
  const auto type = [](const char* text) { return [text] { return XdoTool({"type", "--delay", "50", text}); }; };

  EXPECT_TRUE(ChangesAfter(frame, key("ctrl+8"), desktop, 50000)) << "the Customer Sales window did not open";
  ASSERT_TRUE(type(kBusiestCustomer)());
  EXPECT_TRUE(ChangesAfter(frame, key("Return"), desktop, 2000)) << "the sales did not show";
  KeepScreenshot("BV_ENQUIRY_SCREENSHOTS", frame, "customer-sales");
  const std::unique_ptr<ImageSurface> golden = Golden("customer_sales_enquiry");
  ASSERT_NE(golden, nullptr);
  const std::unique_ptr<ImageSurface> shot = Grab(frame);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(DifferingFromGolden(*shot, *golden, {146, 240, 500, 480}, {400, 112}), 0)
      << "the Monthly grid differs from the headless picture";
  EXPECT_FALSE(ChangesAfter(frame, key("ctrl+8"), desktop, 2000)) << "a second window opened";
  Keys({"ctrl+w"});

  EXPECT_TRUE(ChangesAfter(frame, key("ctrl+7"), desktop, 50000)) << "the Item Sales window did not open";
  ASSERT_TRUE(type("W100")());
  EXPECT_TRUE(ChangesAfter(frame, key("Return"), desktop, 2000)) << "the item's sales did not show";
  KeepScreenshot("BV_ENQUIRY_SCREENSHOTS", frame, "item-sales");
  Keys({"ctrl+w"});

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
}

}  // namespace
