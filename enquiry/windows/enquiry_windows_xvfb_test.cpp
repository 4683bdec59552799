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
  std::ifstream in(std::string(BV_SOURCE_DIR) + "/enquiry/windows/golden/" + name + ".png", std::ios::binary);
  return DecodeImage(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
}

TEST_F(EnquiryWindowsOnDisplayTest, TheEnquiriesOpenFromTheMenusAndShowTheirFigures) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  Keys({"ctrl+e"});
  const Window account = WaitForWindow("Account Enquiry");
  ASSERT_NE(account, 0u) << "the Account Enquiry window did not show";
  ASSERT_TRUE(ClickInForm(account, 120, 50));  // the code field
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "4200"}));
  // Return calculates: the grid's figures show.
  const Rect grid{15, kCaption + 130, 700, kCaption + 300};
  EXPECT_TRUE(ChangesAfter(account, [] { return XdoTool({"key", "--clearmodifiers", "Return"}); }, grid, 200))
      << "the balances did not show";
  KeepScreenshot("BV_ENQUIRY_SCREENSHOTS", account, "account-enquiry");
  // The headless host draws the same window of the same sample.
  if (std::unique_ptr<ImageSurface> expected = Golden("account_enquiry")) {
    const Rect rows{grid.left, grid.top, std::min(grid.right, expected->Width()), std::min(grid.bottom, expected->Height())};
    EXPECT_EQ(SettlesTo(account, *expected, rows), 0) << "the grid differs from the headless picture";
  }
  Keys({"ctrl+w"});
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Account Enquiry") == 0; }));

  Keys({"ctrl+9"});
  const Window stock = WaitForWindow("Stock Enquiry");
  ASSERT_NE(stock, 0u) << "the Stock Enquiry window did not show";
  ASSERT_TRUE(ClickInForm(stock, 120, 20));  // the item field
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "W100"}));
  const Rect figures{140, kCaption + 60, 270, kCaption + 175};
  EXPECT_TRUE(ChangesAfter(stock, [] { return XdoTool({"key", "--clearmodifiers", "Return"}); }, figures, 50))
      << "the stock figures did not show";
  KeepScreenshot("BV_ENQUIRY_SCREENSHOTS", stock, "stock-enquiry");
  Keys({"ctrl+w"});

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
}

}  // namespace
