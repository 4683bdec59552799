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

using EnquiryWindowsOnDisplayTest = ProgramOnDisplayTest;

std::unique_ptr<ImageSurface> Golden(const char* name) {
  return ReadPicture(std::string(BV_SOURCE_DIR) + "/enquiry/windows/golden/" + name + ".png");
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

}  // namespace
