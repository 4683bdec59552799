// Journeys of entering a transaction in its window: the debtor's name comes into To and the
// address area (its disclosure) shows where the invoice is mailed; with Ctrl and Shift held,
// a double click below the last detail line starts a new line, as Add Line does.
#include "journeys/journey.h"

#include <optional>

class TransactionEntryJourney : public CJourney {
 protected:
  static constexpr const char* kInvoice = "New Sales Invoice";
  // Show > Transactions, Sales Invoices, New: the new invoice's window for the debtor.
  void NewInvoiceFor(const std::string& debtor) {
    ASSERT_NO_FATAL_FAILURE(NewTransaction("Sales Invoices", kInvoice));
    Type(debtor);
    Keys("Tab");
  }
  // A place in the detail grid rows below its Account heading (empty in a new invoice).
  Point BelowTheLines(int rows) const {
    for (const DrawnText& t : DrawnTexts(kInvoice))
      if (t.text == "Account") return {(t.rect.left + t.rect.right) / 2, t.rect.bottom + rows * t.rect.Height()};
    ADD_FAILURE() << "no Account heading: " << Joined(kInvoice);
    return {};
  }
};

TEST_F(TransactionEntryJourney, ToNamesTheDebtorAndTheAddressAreaShowsTheMailingAddress) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewInvoiceFor("ALPINE"));
  EXPECT_TRUE(ShowsText("Alpine Hardware Ltd", kInvoice)) << Joined(kInvoice);
  Click(">", kInvoice);
  for (const char* line : {"12 Summit Road", "Queenstown", "Mail to", "Deliver to"})
    EXPECT_TRUE(ShowsText(line, kInvoice, true)) << line << ": " << Joined(kInvoice);
  Click("Cancel", kInvoice);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

TEST_F(TransactionEntryJourney, ACtrlShiftDoubleClickBelowTheLinesStartsALine) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewInvoiceFor("ALPINE"));
  ClickBeside("Description:", 40, kInvoice);
  Type("Widgets by a click");
  ClickAt(BelowTheLines(3), 2, "ctrl+shift");
  Type("4000");
  Keys("Tab");
  ASSERT_TRUE(ShowsText("Widget Sales", kInvoice)) << "no line was started: " << Joined(kInvoice);
  Type("Widgets");
  Keys("Tab");
  Type("100");
  Keys("Tab");
  EXPECT_TRUE(ShowsText("115.00", kInvoice)) << Joined(kInvoice);
  Click("OK", kInvoice);
  // The sample's debtor goes over its credit limit.
  Answer("Don't Hold");
  ASSERT_TRUE(WaitUntilGone(kInvoice)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Shell({"=Find(\"Transaction.Gross\", \"Description = `Widgets by a click`\")"}),
            (std::vector<std::string>{"115"}));
  ExpectSoundBooks();
}
