// The built program on an X display: Command > Load Bank Statement... opens the Statement
// Coding window inside the frame as the headless host draws it (the headless test's picture);
// Load Statement... asks for the file with the Open dialog and reads a QIF statement of three
// lines, and Accept creates their receipt and payments and closes the window. After File >
// Exit the books check clean with the shell's diagnose and the three transactions are there
// on BANK1.
#include <chrono>
#include <fstream>
#include <string>

#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using StatementCodingOnDisplayTest = ProgramOnDisplayTest;

constexpr char kQIF[] =
    "!Type:Bank\r\n"
    "D2025-01-20\r\nT1,150.00\r\nNXV-101\r\nPAlpine Hardware\r\nMDeposit\r\n^\r\n"
    "D2025-01-22\r\nT-230.00\r\nNXV-102\r\nPPowerco\r\nMElectricity\r\n^\r\n"
    "D2025-01-24\r\nT-100.00\r\nNXV-103\r\nPOffice World\r\nMSupplies\r\n^\r\n";

// Where the window's caption begins in the headless picture of the frame, and the form
// places of its buttons from there (the caption bar, then the form's items).
constexpr int kCaptionToFormX = 0, kCaptionToFormY = 23;
constexpr int kLoadX = 715, kLoadY = 23, kAcceptX = 934, kAcceptY = 473;

TEST_F(StatementCodingOnDisplayTest, ALoadedStatementIsAcceptedFromTheMenus) {
  const std::string file = home + "/january.qif";
  std::ofstream(file, std::ios::binary) << kQIF;
  const std::unique_ptr<ImageSurface> golden =
      ReadPicture(std::string(BV_SOURCE_DIR) + "/banking/golden/statement_coding_empty.png");
  ASSERT_NE(golden, nullptr);
  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect desktop{20, 80, 980, 640};
  // Command > Load Bank Statement... ("l" is its letter, the first of the menu's).
  EXPECT_TRUE(ChangesAfter(frame, [] { return XdoTool({"key", "alt+c"}) && XdoTool({"key", "l"}); }, desktop, 50000))
      << "the Statement Coding window did not open";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", frame, "statement-coding-display");
  // The window lines up with the headless picture by its caption's colour.
  const Point inCaption{200, 118};
  const Point g = FirstPixelOf(*golden, golden->Pixel(inCaption.x, inCaption.y) & 0xFFFFFF);
  // The bank popup's row (the date fields below it may show the caret).
  const Rect area{g.x + kCaptionToFormX + 10, g.y + kCaptionToFormY + 8, g.x + kCaptionToFormX + 630,
                  g.y + kCaptionToFormY + 38};
  std::unique_ptr<ImageSurface> shot;
  EXPECT_EQ(SettlesToGolden(frame, *golden, {area}, inCaption, &shot), 0) << "the window differs from the headless picture";
  ASSERT_NE(shot, nullptr);
  const Point s = FirstPixelOf(*shot, golden->Pixel(inCaption.x, inCaption.y) & 0xFFFFFF);
  ASSERT_GE(s.x, 0) << "no caption of the window's colour on the display";

  const int formX = s.x + kCaptionToFormX, formY = s.y + kCaptionToFormY;
  ClickIn(frame, formX + kLoadX, formY + kLoadY);  // Load Statement...
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please select a QIF, QBO or OFX file", file));
  const Rect lines{formX + 20, formY + 90, formX + 900, formY + 150};
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    const std::unique_ptr<ImageSurface> now = Grab(frame);
    return now && Differing(*shot, *now, lines) > 500;
  })) << "the lines did not show";
  KeepScreenshot("BV_KEEP_SCREENSHOTS", frame, "statement-coding-loaded");
  const std::unique_ptr<ImageSurface> loaded = Grab(frame);
  ClickIn(frame, formX + kAcceptX, formY + kAcceptY);  // Accept
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] {
    const std::unique_ptr<ImageSurface> now = Grab(frame);
    return now && loaded && Differing(*loaded, *now, lines) > 500;
  })) << "the window did not close";

  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
  ExpectCleanDiagnose(path);
  const std::string made = Shell({"-e", "open file=\"" + path + "\"", "-e",
                                  "export table=\"Transaction\" format=\"[OurRef] [Type] [Contra] [Gross]\" "
                                  "search='OurRef = `XV-@`'"});
  EXPECT_NE(made.find("XV-101 CR BANK1 1150"), std::string::npos) << made;
  EXPECT_NE(made.find("XV-102 CP BANK1 230"), std::string::npos) << made;
  EXPECT_NE(made.find("XV-103 CP BANK1 100"), std::string::npos) << made;
}

}  // namespace
