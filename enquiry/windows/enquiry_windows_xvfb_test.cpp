// The built program on an X display opens the enquiry windows from its own menus: Ctrl+E
// (Enquiries > Account Enquiry), the code 4200 typed and Return: the window shows the
// account's balances grid as the headless host draws it (the golden picture of the
// headless test); Ctrl+9 (Enquiries > Stock Enquiry), W100 and Return: the stock figures
// show; Ctrl+H (Enquiries > Payments History), ALPINE and Return: the debtor's invoices and
// receipts show paired as the headless host draws them. Nothing is changed: the books check
// clean afterwards.
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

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

// How many pixels of the area differ between the window and the headless test's picture.
int DifferingFromHeadless(Window frame, const char* golden, const Rect& area) {
  const std::unique_ptr<ImageSurface> picture = Golden(golden);
  const std::unique_ptr<ImageSurface> shot = Grab(frame);
  if (!picture || !shot) return -1;
  return DifferingFromGolden(*shot, *picture, area, {400, 112});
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
  EXPECT_EQ(DifferingFromHeadless(frame, "account_enquiry", {146, 240, 880, 480}), 0)
      << "the balances grid differs from the headless picture";
  // Ctrl+E again brings the same window forward: nothing changes.
  EXPECT_FALSE(ChangesAfter(frame, key("ctrl+e"), desktop, 2000)) << "a second window opened";
  Keys({"ctrl+w"});

  EXPECT_TRUE(ChangesAfter(frame, key("ctrl+9"), desktop, 50000)) << "the Stock Enquiry did not open";
  ASSERT_TRUE(type("W100")());
  EXPECT_TRUE(ChangesAfter(frame, key("Return"), desktop, 500)) << "the stock figures did not show";
  KeepScreenshot("BV_ENQUIRY_SCREENSHOTS", frame, "stock-enquiry");
  Keys({"ctrl+w"});

  // Ctrl+H and a debtor's code: its invoices, each with the receipts that paid it, and its
  // aging, as the headless host draws them; Ctrl+H again brings the same window forward.
  EXPECT_TRUE(ChangesAfter(frame, key("ctrl+h"), desktop, 50000)) << "the Payments History did not open";
  ASSERT_TRUE(type("ALPINE")());
  EXPECT_TRUE(ChangesAfter(frame, key("Return"), desktop, 2000)) << "the history did not show";
  KeepScreenshot("BV_ENQUIRY_SCREENSHOTS", frame, "payments-history");
  EXPECT_EQ(DifferingFromHeadless(frame, "payments_history", {552, 132, 884, 178}), 0)
      << "the aging panel differs from the headless picture";
  EXPECT_EQ(DifferingFromHeadless(frame, "payments_history", {146, 270, 880, 575}), 0)
      << "the history rows differ from the headless picture";
  EXPECT_FALSE(ChangesAfter(frame, key("ctrl+h"), desktop, 2000)) << "a second window opened";
  Keys({"ctrl+w"});

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
}

}  // namespace
