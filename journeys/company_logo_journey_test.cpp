// The Company Logo window from Show > Company Details...: a picture file imported becomes
// the document's logo, Print This Logo turns on with it, and Print Address & Phone Nºs is
// kept for the printed statements and invoices; Clear and OK take the logo away again. An
// enhanced metafile chosen there is shown, kept and printed as the statements' logo; a
// damaged one dropped on the picture is refused with the reason.
// journey: button "Company Logo" "Import..."
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "documents/picture_test_util.h"
#include "journeys/journey.h"
#include "platform/drawing/graphics.h"
#include "platform/window/headless_host.h"
#include "platform/testing/run_tool.h"

namespace {

class CompanyLogoJourney : public CPrintingJourney {
 protected:
  // Show > Company Details..., then its Logo… button.
  void OpenLogoWindow() {
    Choose({"Show", "Company Details..."});
    ASSERT_TRUE(WaitForWindow("Company Details")) << Screen();
    Click("Logo…", "Company Details");
    ASSERT_TRUE(WaitForWindow("Company Logo")) << Screen();
  }
  // Import... with the file chosen: the window says the new logo is kept.
  void ImportLogo(const std::string& file) {
    Click("Import...", "Company Logo");
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Choose an image file", file));
    ASSERT_TRUE(WaitForWindow("Company Logo")) << Screen();
    EXPECT_TRUE(ShowsText("The new logo is kept when you click OK.", "Company Logo")) << Joined("Company Logo");
  }
  // OK in the logo window and in Company Details, then File > Exit saving.
  void AcceptAndLeave() {
    Click("OK", "Company Logo");
    ASSERT_TRUE(WaitUntilGone("Company Logo")) << Screen();
    Click("OK", "Company Details");
    ASSERT_TRUE(WaitUntilGone("Company Details")) << Screen();
    ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  }
};

// A PNG 10 pixels wide and 20 high.
const std::string kPicture(
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x0A\x00\x00\x00\x14\x08\x02\x00\x00"
    "\x00\x3B\x8C\x3B\x01\x00\x00\x00\x15\x49\x44\x41\x54\x78\x9C\x63\xB8\xA0\xA0\x80\x07\x31\x8C\x4A\x8F\x4A\x53\x4B"
    "\x1A\x00\xED\xFB\xD4\x81\x9C\x75\x15\x51\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82",
    78);

TEST_F(CompanyLogoJourney, AnImportedPictureBecomesTheLogoThatPrints) {
  const std::string file = WriteHomeFile("logo.png", kPicture);
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenLogoWindow());
  ASSERT_NO_FATAL_FAILURE(ImportLogo(file));
  Click("Print Address & Phone Nºs", "Company Logo");
  ASSERT_NO_FATAL_FAILURE(AcceptAndLeave());
  ExpectSoundBooks();
  EXPECT_EQ(Shell({"=Have_Logo", "=Print_Address"}), (std::vector<std::string>{"1", "1"}));

  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenLogoWindow());
  Click("Clear", "Company Logo");
  EXPECT_TRUE(ShowsText("The logo is removed when you click OK.", "Company Logo")) << Joined("Company Logo");
  ASSERT_NO_FATAL_FAILURE(AcceptAndLeave());
  EXPECT_EQ(Shell({"=Have_Logo"}), (std::vector<std::string>{"0"}));
}

// Whether a colour is within 40 of another in each channel (alpha left out).
bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 40) return false;
  return true;
}

// The box of a picture's pixels near the colour; empty when none are.
Rect BoxOf(ImageSurface& picture, std::uint32_t rgb) {
  Rect box{picture.Width(), picture.Height(), 0, 0};
  for (int y = 0; y < picture.Height(); ++y)
    for (int x = 0; x < picture.Width(); ++x)
      if (Near(picture.Pixel(x, y), rgb))
        box = Rect{std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
  return box;
}

// The logo fixture's colours as the screen and pictures give them (0xRRGGBB).
constexpr std::uint32_t kLogoRed = 0xD02020, kLogoBlue = 0x2040D0;

TEST_F(CompanyLogoJourney, AMetafileLogoIsShownKeptAndPrinted) {
  // 50 by 25 millimetres: a red field with a blue bar across its middle.
  const std::string metafile = picture_test::Fixture("logo.emf");
  ASSERT_FALSE(metafile.empty());
  const std::string file = WriteHomeFile("Logo.emf", metafile);
  const std::string damaged = WriteHomeFile("Damaged.emf", metafile.substr(0, metafile.size() - 20));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenLogoWindow());
  ASSERT_NO_FATAL_FAILURE(ImportLogo(file));
  // The picture pane draws the metafile: its red field and blue bar show in the window.
  const Rect window = WindowRect("Company Logo");
  std::unique_ptr<ImageSurface> screen = Host().Screenshot();
  ASSERT_TRUE(screen);
  const Rect red = BoxOf(*screen, kLogoRed), blue = BoxOf(*screen, kLogoBlue);
  ASSERT_LT(red.left, red.right) << "no logo drawn";
  EXPECT_TRUE(red.left >= window.left && red.right <= window.right && red.top >= window.top && red.bottom <= window.bottom);
  EXPECT_LT(blue.left, blue.right);
  EXPECT_NEAR((red.right - red.left) / double(red.bottom - red.top), 2.0, 0.1) << "in its frame's shape";
  const Point inside{red.left + 2, red.top + 2};
  // A damaged metafile dropped on it is refused, the user told, the logo kept.
  DropAt(inside, {damaged});
  ASSERT_TRUE(ShowsText("The picture cannot be used")) << Screen();
  EXPECT_TRUE(ShowsText("damaged", "", true)) << Screen();
  Answer("OK");
  ASSERT_TRUE(WaitForWindow("Company Logo")) << Screen();
  EXPECT_TRUE(Near(ScreenPixel(inside), kLogoRed));
  ASSERT_NO_FATAL_FAILURE(AcceptAndLeave());
  EXPECT_EQ(Shell({"=Have_Logo"}), (std::vector<std::string>{"1"}));

  // The printed statements carry it at the top of each page, centred, at its size.
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(PrintStatementsToPdf());
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::string pdf = Documents() + "/Statements.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
  const std::string rendered = Documents() + "/page1";
  ASSERT_TRUE(RunOracle({"pdftoppm", "-r", "72", "-png", "-singlefile", "-f", "1", pdf, rendered}));
  std::unique_ptr<ImageSurface> page = DecodeImage(picture_test::FileBytes(rendered + ".png"));
  ASSERT_TRUE(page);
  const Rect logo = BoxOf(*page, kLogoRed), bar = BoxOf(*page, kLogoBlue);
  EXPECT_NEAR(logo.right - logo.left, 142, 2);
  EXPECT_NEAR(logo.bottom - logo.top, 71, 2);
  EXPECT_NEAR((logo.left + logo.right) / 2.0, page->Width() / 2.0, 30) << "centred";
  EXPECT_NEAR((bar.top + bar.bottom) / 2.0, (logo.top + logo.bottom) / 2.0, 2);
  EXPECT_LT(logo.top, page->Height() / 4) << "at the top of the page";
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("Alpine"), std::string::npos) << text;
  ExpectSoundBooks();
}

}  // namespace
