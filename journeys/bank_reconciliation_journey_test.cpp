// Journeys of Command > Bank Reconciliation... on the sample, whose last statement (December
// and January, page 11) was imported and set up for the user to finish: its own lines (two
// interest credits, a terminal rental) wait unposted for the reconciliation to post them.
//
// journey: command 2014 "Ban&k Reconciliation..."
#include <string>

#include "journeys/journey.h"

namespace {

constexpr char kWindow[] = "Bank Reconciliation";
constexpr char kNavigator[] = "Duvi Widgets Ltd Navigator";  // the window behind, from the start

}  // namespace

class BankReconciliationJourney : public CJourney {
 protected:
  // The set-up dialog taken as it comes (the statement's date, number and balances), with the
  // unposted lines included when asked, then the reconciliation window.
  void OpenReconciliation(bool unposted) {
    Choose({"Command", "Bank Reconciliation..."});
    ASSERT_TRUE(WaitForWindow(kWindow));
    Keys("Tab");  // past the date, whose calendar opened with the dialog
    if (unposted) Click("Include Unposted Transactions", kWindow);
    Click("Reconcile...", kWindow);
    ASSERT_TRUE(ShowsText("Finish Later", kWindow));
  }
};

// The month is reconciled: with the unposted lines in, the difference is zero; the lower list
// scrolls (wheel and arrows) to the statement's last lines, the divider gives the upper list
// more rows; Finish posts the unposted lines and finalises page 11.
TEST_F(BankReconciliationJourney, TheSampleStatementIsReconciledToADifferenceOfZero) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenReconciliation(true));
  EXPECT_TRUE(ShowsText("0.00", kWindow));
  // The list's last rows lie below its frame until it scrolls.
  EXPECT_FALSE(ShowsText("Interest to 31 January", kWindow));
  Wheel("Receipt from Corner", -360, kWindow);
  EXPECT_TRUE(ShowsText("Interest to 31 January", kWindow));
  Wheel("Receipt from Corner", 360 * 4, kWindow);
  EXPECT_TRUE(ShowsText("Warehouse rent", kWindow));
  EXPECT_FALSE(ShowsText("Interest to 31 January", kWindow));
  Click("Warehouse rent", kWindow);  // unticked, and the keys are the list's
  for (int row = 0; row < 23; ++row) Keys("Down");
  EXPECT_TRUE(ShowsText("Interest to 31 January", kWindow));
  for (int row = 0; row < 23; ++row) Keys("Up");
  Keys("space");  // ticked again
  EXPECT_TRUE(ShowsText("0.00", kWindow));
  // The upper list shows the newest ticks; a taller one shows older ones too.
  const int before = int(Texts(kWindow).size());
  DragBy("\u22EF", {0, 120}, kWindow);
  EXPECT_GT(int(Texts(kWindow).size()), before);
  Click("Finish", kWindow);
  Answer("Finalise");
  Answer("Proceed");
  EXPECT_TRUE(WaitUntilGone(kWindow));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
  EXPECT_EQ(Answer1("=Find(\"Transaction.Status\", \"OurRef = \\\"INT0125\\\"\", 1, \",\")"), "P");
  EXPECT_EQ(Answer1("=Find(\"BankRecs.Closing\", \"Statement = 11 and ReconciledTime > 0\", 1, \",\")"), "22417.08");
}

// Finish Later keeps the ticks for the next time and closes; Cancel after a change asks, and
// Save there keeps them and closes too.
TEST_F(BankReconciliationJourney, FinishLaterAndSaveOnCancelKeepTheTicksAndClose) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenReconciliation(false));
  ASSERT_TRUE(ShowsText("-12.75", kWindow));
  Click("Warehouse rent", kWindow);  // unticked: the difference grows by the rent
  EXPECT_TRUE(ShowsText("-2,082.75", kWindow));
  Click("Finish Later", kWindow);
  EXPECT_TRUE(WaitUntilGone(kWindow));
  EXPECT_EQ(FrontTitle(), kNavigator);

  ASSERT_NO_FATAL_FAILURE(OpenReconciliation(false));
  EXPECT_TRUE(ShowsText("-2,082.75", kWindow));
  Click("Warehouse rent", kWindow);  // ticked again
  Click("Cancel", kWindow);
  ASSERT_TRUE(ShowsText("Do you want to save the changes to Bank Reconciliation before closing?", "", true));
  Answer("Save");
  EXPECT_TRUE(WaitUntilGone(kWindow));

  ASSERT_NO_FATAL_FAILURE(OpenReconciliation(false));
  EXPECT_TRUE(ShowsText("-12.75", kWindow));
  Click("Cancel", kWindow);
  EXPECT_TRUE(WaitUntilGone(kWindow));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  ExpectSoundBooks();
}
