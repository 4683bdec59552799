// Journeys of Command > Adjustments on the sample: a posted invoice cancelled through the
// Cancel Transaction window, which asks for the reversal's date, period and description
// before anything is posted.
//
// journey: command 2015 "&Cancel Transaction..."
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kConfirm[] = "Cancel Transaction";

}  // namespace

class AdjustmentsJourney : public CJourney {
 protected:
  // The Select step: the invoice KM012 (Kiwimet's widget blanks) chosen, then its
  // confirmation, the date's calendar put away with Escape (the window stays).
  void ConfirmCancellingKM012() {
    Choose({"Command", "Adjustments", "Cancel Transaction..."});
    Click("KM012");
    Click("Continue…");
    ASSERT_TRUE(WaitForWindow(kConfirm));
    EXPECT_TRUE(ShowsText("Cancel Transaction: KM012 (Value: 6,152.50)", kConfirm));
    Keys("Escape");
    ASSERT_TRUE(Shows(kConfirm)) << "Escape in the date's calendar closed the window";
  }
};

// Cancel in the window posts nothing; OK posts the reversal on the typed date, in that
// date's period, with the typed description, and the invoice is cancelled.
TEST_F(AdjustmentsJourney, APostedInvoiceIsCancelledOnTheDateTyped) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(ConfirmCancellingKM012());
  Click("Cancel", kConfirm);
  EXPECT_TRUE(WaitUntilGone(kConfirm));

  ASSERT_NO_FATAL_FAILURE(ConfirmCancellingKM012());
  EXPECT_TRUE(ShowsText("Cancel invoice", kConfirm));
  Keys("ctrl+a");
  Type("01/28/25");
  Keys("Tab Tab ctrl+a");
  Type("Blanks returned unused");
  Click("OK", kConfirm);
  EXPECT_TRUE(WaitUntilGone(kConfirm));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  const std::string reversal = "Description = \\\"Blanks returned unused\\\"";
  EXPECT_EQ(Answer1("=Find(\"Transaction.OurRef\", \"" + reversal + "\", 5, \",\")"), "KM012-");
  EXPECT_EQ(Answer1("=Find(\"Transaction.TransDate\", \"" + reversal + "\", 5, \",\")"), "01/28/25");
  EXPECT_EQ(Answer1("=Find(\"Transaction.Status\", \"" + reversal + "\", 5, \",\")"), "P");
  EXPECT_EQ(Answer1("=Find(\"Transaction.Gross\", \"" + reversal + "\", 5, \",\")"), "-6152.5");
}
