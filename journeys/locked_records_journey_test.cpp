// Journeys of records another user holds on a server document: the alerts that refuse
// the work name that user, as the server told. A customer's record opens only to be
// viewed, and Cancel Transaction on a posted invoice is refused with nothing cancelled;
// posting, aging to a date, a creditor cheque run and finalising GST are refused with
// nothing changed; a saved filter opens only to be viewed.
#include <string>
#include <vector>

#include "journeys/server_journey.h"

namespace {

constexpr char kList[] = "Transactions for Books";
constexpr char kNames[] = "Names";
constexpr char kHeldBy[] = "user is bert)";  // "(the user is bert)", wrapped where the alert wraps it

class LockedRecordsJourney : public CServerJourney {
 protected:
  // The front window is an alert of that message naming bert; answered OK.
  void ExpectAlertNamingBert(const std::string& message) {
    ASSERT_TRUE(ShowsText(message, "", true)) << Screen();
    EXPECT_TRUE(ShowsText(kHeldBy, "", true)) << Joined();
    Answer("OK");
  }
};

TEST_F(LockedRecordsJourney, TheAlertsOfARecordAnotherUserHoldsNameThatUser) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheServersSample());
  Choose({"Show", "Names"});
  ASSERT_TRUE(WaitForWindow(kNames)) << Screen();
  server->LockEverythingAs("bert");
  DoubleClick("ALPINE", kNames);
  ASSERT_NO_FATAL_FAILURE(ExpectAlertNamingBert("Record is locked"));
  Wait(500);
  const std::string name = FrontTitle();
  ASSERT_NE(name, kNames) << "the record opens to be viewed: " << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitUntilGone(name)) << Screen();
  CloseWindow(kNames);

  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(kList)) << Screen();
  Click("Sales Invoices", kList);
  Click("INV1001", kList);
  Choose({"Command", "Adjustments", "Cancel Transaction..."});
  ASSERT_NO_FATAL_FAILURE(ExpectAlertNamingBert("Records are locked"));
  EXPECT_FALSE(Shows("Cancel Transaction")) << "the cancellation went on";
  server->LockEverythingAs("");
  CloseWindow(kList);
  ASSERT_NO_FATAL_FAILURE(Exit());
  ASSERT_TRUE(server->Quit()) << "the stand-in saves its copy";
  const std::string copy = Home() + "/server/Books.brantovale";
  EXPECT_EQ(Shell({"=RecordsSelected(CreateSelection(\"Transaction\", \"OurRef = `INV1001-`\"))"}, copy),
            std::vector<std::string>{"0"})
      << "the invoice has a reversal";
  ExpectSoundBooks(copy);
}

// Each command another user's locks refuse: its alert names bert, and the server's copy
// is the sample's still, its books sound.
TEST_F(LockedRecordsJourney, WorkOverRecordsAnotherUserHoldsIsRefusedNamingThatUser) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheServersSample());
  const std::string copy = Home() + "/server/Books.brantovale";
  const std::string unposted = "=Find(\"Transaction.OurRef\", \"Status = \\\"U\\\"\", 1000, \",\")";
  const std::vector<std::string> before = Shell({unposted});  // the sample's, which the server serves

  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(kList)) << Screen();
  Click("Unposted", kList);
  Click("MTF0125", kList);
  server->LockEverythingAs("bert");
  Choose({"Command", "Post Transactions"});
  ASSERT_NO_FATAL_FAILURE(ExpectAlertNamingBert("Sorry, You can not post the transactions at this time"));
  CloseWindow(kList);

  Choose({"Command", "Age Debtor Balances..."});
  ASSERT_TRUE(WaitForWindow("Age Debtor Balances")) << Screen();
  Click(" Do not age invoices dated after:", "Age Debtor Balances");
  Click("Age", "Age Debtor Balances");
  ASSERT_NO_FATAL_FAILURE(ExpectAlertNamingBert("Transactions are locked"));
  ASSERT_TRUE(WaitUntilGone("Age Debtor Balances")) << Screen();

  // The invoices are marked while nobody holds them; bert takes them before the run.
  server->LockEverythingAs("");
  Keys("ctrl+y");
  ASSERT_TRUE(WaitForWindow("Pay Creditors")) << Screen();
  Click("KM012", "Pay Creditors");
  Keys("shift+Down");
  Click("Full", "Pay Creditors");
  server->LockEverythingAs("bert");
  Click("Next", "Pay Creditors");
  ASSERT_NO_FATAL_FAILURE(ExpectAlertNamingBert("Records are locked"));
  EXPECT_FALSE(Shows("Creditor Cheque Run")) << "the run went on";
  if (Shows("Pay Creditors")) Click("Cancel", "Pay Creditors");
  ASSERT_TRUE(WaitUntilGone("Pay Creditors")) << Screen();

  // A server document's reports are in the Index to Reports.
  Keys("ctrl+i");
  ASSERT_TRUE(WaitForWindow("Index to Reports")) << Screen();
  Click("GST Return.hrep", "Index to Reports");
  Click("Do It\u2026", "Index to Reports");
  ASSERT_TRUE(WaitForWindow("Settings for \u201CGST Return\u201D")) << Screen();
  Click("Preview", "Settings for \u201CGST Return\u201D");
  Click("PDF");
  Click("Print", "Settings for \u201CGST Return\u201D");
  ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
  AnswerFileDialog("Please name the PDF file", Home() + "/GST Return.pdf");
  ASSERT_TRUE(WaitForWindow("Finalise GST")) << Screen();
  Click("Finalise", "Finalise GST");     // the choice; the button then says Finalise too
  Click("Finalise", "Finalise GST", 1);
  ASSERT_NO_FATAL_FAILURE(ExpectAlertNamingBert("Can't finalise now"));

  server->LockEverythingAs("");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ASSERT_TRUE(server->Quit()) << "the stand-in saves its copy";
  EXPECT_EQ(Shell({unposted}, copy), before)
      << "nothing was posted";
  ExpectSoundBooks(copy);
}

// A saved filter another user holds: the alert names bert and the filter opens only to be
// viewed, the server's copy of it unchanged.
TEST_F(LockedRecordsJourney, ASavedFilterAnotherUserHoldsOpensOnlyToBeViewed) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheServersSample());
  Keys("ctrl+t");
  ASSERT_TRUE(WaitForWindow(kList)) << Screen();
  ClickField(kList, 0, -12);  // the filter popup
  Click("Edit Filters...");
  ASSERT_TRUE(WaitForWindow("Filter Functions")) << Screen();
  server->LockEverythingAs("bert");
  DoubleClick("This Period", "Filter Functions");
  ASSERT_NO_FATAL_FAILURE(ExpectAlertNamingBert("Record is locked"));
  Wait(500);
  const std::string filter = FrontTitle();
  ASSERT_NE(filter, "Filter Functions") << "the filter opens to be viewed: " << Screen();
  Keys("Escape");
  ASSERT_TRUE(WaitUntilGone(filter)) << Screen();
  server->LockEverythingAs("");
  CloseWindow("Filter Functions");
  CloseWindow(kList);
  ASSERT_NO_FATAL_FAILURE(Exit());
  ASSERT_TRUE(server->Quit()) << "the stand-in saves its copy";
  ExpectSoundBooks(Home() + "/server/Books.brantovale");
}

}  // namespace
