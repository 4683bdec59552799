// Journeys of the periods a date past the current period opens: a sales invoice dated in
// February and a bank statement with a February line each offer to open February, and
// "Open Periods" opens it through the document's own period opening; the books stay sound.
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kInvoice[] = "New Sales Invoice", kCoding[] = "Statement Coding";

class PeriodOpeningJourney : public CJourney {
 protected:
  std::string CurrentPeriodEnd() const { return Answer1("=PeriodToDate(CurrentPeriod())"); }
};

TEST_F(PeriodOpeningJourney, AnInvoiceDatedInTheNextPeriodOpensIt) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewTransaction("Sales Invoices", kInvoice));
  Type("ALPINE");
  Keys("Tab");
  Click("01/31/25", kInvoice);
  Keys("Escape");  // the date's calendar
  Keys("ctrl+a");
  Type("02/10/25");
  Keys("Tab");
  ASSERT_TRUE(ShowsText("Open period(s) now?", "", true)) << Screen();
  Answer("Open Periods");
  EXPECT_TRUE(ShowsText("02/10/25", kInvoice)) << Joined(kInvoice);
  Click("Cancel", kInvoice);
  ASSERT_TRUE(WaitUntilGone(kInvoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(CurrentPeriodEnd(), "02/28/25");
  ExpectSoundBooks();
}

TEST_F(PeriodOpeningJourney, AStatementLineInTheNextPeriodOpensItAndIsAccepted) {
  const std::string statement =
      WriteHomeFile("february.qif", "!Type:Bank\nD02/10/2025\nT-45.00\nNFEB-1\nPBank\nMFees\n^\n");
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Command", "Load Bank Statement..."});
  ASSERT_TRUE(WaitForWindow(kCoding));
  Keys("Escape");  // the calendar of the first date field
  ClickField(kCoding, 1);
  Keys("Escape ctrl+a");
  Type("02/28/25");
  Keys("Tab");
  Click("Load Statement\u2026", kCoding);
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog(FrontTitle(), statement));
  ASSERT_TRUE(ShowsText("Open new periods to allow these transactions to be imported?", "", true)) << Screen();
  Answer("Open Periods");
  ASSERT_TRUE(ShowsText("FEB-1", kCoding)) << Screen();
  Click("Accept", kCoding);
  ASSERT_TRUE(WaitUntilGone(kCoding)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(CurrentPeriodEnd(), "02/28/25");
  EXPECT_EQ(Answer1("=Find(\"Transaction.TransDate\", \"OurRef = `FEB-1`\")"), "02/10/25");
  ExpectSoundBooks();
}

}  // namespace
