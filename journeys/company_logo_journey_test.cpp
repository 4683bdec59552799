// The Company Logo window from Show > Company Details...: a picture file imported becomes
// the document's logo, Print This Logo turns on with it, and Print Address & Phone Nºs is
// kept for the printed statements and invoices; Clear and OK take the logo away again.
// journey: button "Company Logo" "Import..."
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

class CompanyLogoJourney : public CJourney {
 protected:
  // Show > Company Details..., then its Logo… button.
  void OpenLogoWindow() {
    Choose({"Show", "Company Details..."});
    ASSERT_TRUE(WaitForWindow("Company Details")) << Screen();
    Click("Logo…", "Company Details");
    ASSERT_TRUE(WaitForWindow("Company Logo")) << Screen();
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
  Click("Import...", "Company Logo");
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Choose an image file", file));
  ASSERT_TRUE(WaitForWindow("Company Logo")) << Screen();
  EXPECT_TRUE(ShowsText("The new logo is kept when you click OK.", "Company Logo")) << Joined("Company Logo");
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

}  // namespace
