// Journeys of records another user holds on a server document: the alerts that refuse
// the work name that user, as the server told. A customer's record opens only to be
// viewed, and Cancel Transaction on a posted invoice is refused with nothing cancelled.
#include <string>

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

}  // namespace
