// The built program on an X display opens the enquiry windows from its own menus: Ctrl+E
// (Enquiries > Account Enquiry), the code 4200 typed and Return: the window shows the
// account's balances grid as the headless host draws it (the golden picture of the
// headless test); Ctrl+9 (Enquiries > Stock Enquiry), W100 and Return: the stock figures
// show; Ctrl+8 (Enquiries > Customer Sales) with the sample's busiest customer and Ctrl+7
// (Enquiries > Item Sales) with W100: their Monthly grids look as the headless host draws
// them; Ctrl+H (Enquiries > Payments History), ALPINE and Return: the debtor's invoices and
// receipts show paired as the headless host draws them. Nothing is changed: the books check
// clean afterwards. On the account enquiry's Movements tab, File > Print (Ctrl+P) prints the
// account movements report of the code as a PDF among the user's documents.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program_on_display_test_fixture.h"
#include "platform/testing/run_tool.h"

using namespace program_on_display;

namespace {

// The sample's customer with the most debtor invoices (the headless picture shows it too).
constexpr const char* kBusiestCustomer = "ALPINE";

std::unique_ptr<ImageSurface> Golden(const char* name) {
  return ReadPicture(std::string(BV_SOURCE_DIR) + "/enquiry/windows/golden/" + name + ".png");
}

// How many pixels of the golden's area differ in a shot of the frame now.
int DifferingNow(Window frame, const char* goldenName, const Rect& area) {
  const std::unique_ptr<ImageSurface> golden = Golden(goldenName);
  const std::unique_ptr<ImageSurface> shot = Grab(frame);
  if (!golden || !shot) return -1;
  return DifferingFromGolden(*shot, *golden, area, {400, 112});
}

bool Key(const char* name) { return XdoTool({"key", "--clearmodifiers", name}); }

// A click at a place of the window's picture.
bool ClickInPicture(Window window, int x, int y) {
  return XdoTool({"mousemove", "--sync", "--window", std::to_string(window), std::to_string(x), std::to_string(y),
                  "click", "1"});
}

// The top left of the first caption below the frame's own caption and menu bar (row 60 on)
// in a picture: the first place, row by row, where 200 pixels in a row, and those 10 rows
// below them, have the colour of the account enquiry's caption in its headless picture.
Point CaptionAt(ImageSurface& picture) {
  const std::uint32_t caption = Golden("account_enquiry")->Pixel(300, 110);
  for (int y = 60; y + 10 < picture.Height(); ++y) {
    int run = 0;
    for (int x = 0; x < picture.Width(); ++x) {
      run = picture.Pixel(x, y) == caption && picture.Pixel(x, y + 10) == caption ? run + 1 : 0;
      if (run == 200) return {x - 199, y};
    }
  }
  return {-1, -1};
}

class EnquiryWindowsOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // Opens an enquiry by its accelerator, types the code and presses Return; the screenshot is
  // kept under the name.
  static void OpenAndCalculate(Window frame, const char* accelerator, const char* code, const char* name, int settle) {
    const Rect desktop{20, 80, 980, 640};
    EXPECT_TRUE(ChangesAfter(frame, [accelerator] { return Key(accelerator); }, desktop, 50000))
        << name << " did not open";
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", code}));
    EXPECT_TRUE(ChangesAfter(frame, [] { return Key("Return"); }, desktop, settle)) << name << " showed no figures";
    KeepScreenshot("BV_ENQUIRY_SCREENSHOTS", frame, name);
    // The accelerator again brings the same window forward: nothing changes (a second window
    // would show within the time the first took).
    EXPECT_FALSE(
        ChangesAfter(frame, [accelerator] { return Key(accelerator); }, desktop, 2000, std::chrono::seconds(5)))
        << "a second " << name << " opened";
  }
  // Closes the front enquiry and waits until it is gone.
  static void Close(Window frame, const char* name) {
    EXPECT_TRUE(ChangesAfter(frame, [] { return Key("ctrl+w"); }, {20, 80, 980, 640}, 50000)) << name << " stayed open";
  }
};

TEST_F(EnquiryWindowsOnDisplayTest, TheEnquiriesOpenFromTheMenusAndShowTheirFigures) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  // The enquiry opens with its code field taking the keys; Return calculates. The grid's
  // rows look as the headless host draws them (the headless tests' pictures).
  OpenAndCalculate(frame, "ctrl+e", "4200", "account-enquiry", 2000);
  EXPECT_EQ(DifferingNow(frame, "account_enquiry", {146, 240, 880, 480}), 0)
      << "the balances grid differs from the headless picture";
  Close(frame, "account-enquiry");

  OpenAndCalculate(frame, "ctrl+9", "W100", "stock-enquiry", 500);
  Close(frame, "stock-enquiry");

  OpenAndCalculate(frame, "ctrl+8", kBusiestCustomer, "customer-sales", 2000);
  EXPECT_EQ(DifferingNow(frame, "customer_sales_enquiry", {146, 240, 500, 480}), 0)
      << "the Monthly grid differs from the headless picture";
  Close(frame, "customer-sales");

  OpenAndCalculate(frame, "ctrl+7", "W100", "item-sales", 2000);
  EXPECT_EQ(DifferingNow(frame, "item_sales_enquiry", {146, 240, 600, 480}), 0)
      << "the item's Monthly grid differs from the headless picture";
  Close(frame, "item-sales");

  // Ctrl+H and a debtor's code: its invoices, each with the receipts that paid it, and its
  // aging, as the headless host draws them.
  OpenAndCalculate(frame, "ctrl+h", "ALPINE", "payments-history", 2000);
  EXPECT_EQ(DifferingNow(frame, "payments_history", {552, 132, 884, 178}), 0)
      << "the aging panel differs from the headless picture";
  EXPECT_EQ(DifferingNow(frame, "payments_history", {146, 270, 880, 575}), 0)
      << "the history rows differ from the headless picture";
  Close(frame, "payments-history");

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
}

TEST_F(EnquiryWindowsOnDisplayTest, PrintOnTheMovementsTabPrintsTheAccountMovementsReport) {
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  OpenAndCalculate(frame, "ctrl+e", "4200", "account-enquiry-movements", 2000);
  // The Movements tab, where the headless picture has it from the window's caption (the
  // display places the window by its own size).
  const std::unique_ptr<ImageSurface> golden = Golden("account_enquiry"), shot = Grab(frame);
  ASSERT_TRUE(golden && shot);
  const Point there = CaptionAt(*golden), here = CaptionAt(*shot);
  ASSERT_GE(here.x, 0) << "no caption of the enquiry";
  const int x = 640 - there.x + here.x, y = 221 - there.y + here.y;
  const Rect desktop{20, 80, 980, 640};
  EXPECT_TRUE(ChangesAfter(frame, [frame, x, y] { return ClickInPicture(frame, x, y); }, desktop, 2000))
      << "the Movements tab did not show at " << x << ", " << y << " (caption " << here.x << ", " << here.y << ")";
  KeepScreenshot("BV_ENQUIRY_SCREENSHOTS", frame, "account-enquiry-movements-tab");
  ASSERT_TRUE(Key("ctrl+p"));
  // The report is written where list prints go: the documents folder, else home. It is read
  // once it reads whole: on a loaded machine the file shows before its last bytes are written.
  std::string printed, text;
  EXPECT_TRUE(program_on_display::Within(std::chrono::seconds(30), [&] {
    for (const std::string& folder : {home + "/Documents", home}) {
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        if (entry.path().filename().string().rfind("Movements for 4200", 0) == 0) printed = entry.path().string();
    }
    if (printed.empty()) return false;
    text = RunOracle({"pdftotext", "-q", "-layout", printed, "-"}).value_or("");
    return text.find("This Period:") != std::string::npos;
  })) << (printed.empty() ? "no movements report was printed" : "the movements report does not read whole");
  EXPECT_NE(text.find("4200-WHOL : "), std::string::npos) << text;
  Close(frame, "account-enquiry");
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
}

}  // namespace
