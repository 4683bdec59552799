// The built program on an X display: a receipt (Shift+Alt+2) from ALPINE of 25.00 more
// than the debtor's outstanding invoices pays them all in full as its amount is left; OK
// opens Debtor Overpayment, where "Record as a credit with a debit/credit note pair", the
// suspense account 6400 and Record Credit save the receipt with a debit and credit note of
// the excess: the receipt pays the debit note, the credit note stays open as the debtor's
// credit, and the books stay sound. A receipt 5.00 short of ALPINE's oldest invoice, whose W/O
// cell is clicked, asks the write-off account in "Confirm additional information" and saves
// the invoice paid and written off.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "accounting/allocation_records.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "app/composition_root.h"
#include "dialogs/invoice_allocation.h"
#include "documents/document_open.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

using InvoicePaymentOnDisplayTest = ProgramOnDisplayTest;

// The W/O cell of the invoice grid's first row, on the frame (the toolbar above the lines).
constexpr int kWriteOffX = 1053, kFirstRowY = 417;

TEST_F(InvoicePaymentOnDisplayTest, AReceiptAboveItsInvoicesRecordsTheExcessAsANotePair) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  // What ALPINE owes, read from the program's copy of the sample.
  CRunningProgram first;
  const Window firstFrame = StartOnSample(first);
  ASSERT_NE(firstFrame, 0u);
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(first, firstFrame, path));
  double owed = 0;
  Owned<CRecord> invoices = posting_books::FindByText(kTransactionTable, TransactionFields::NameCode, "ALPINE");
  for (std::int32_t i = 0; i < invoices->Selection()->Count(); ++i)
    if (invoices->LoadAt(i) && posting_records::ShortText(*invoices, TransactionFields::Type).rfind("DI", 0) == 0 &&
        static_cast<CTransaction&>(*invoices).IsPosted())
      owed += invoices->GetNumber(TransactionFields::Gross) - invoices->GetNumber(TransactionFields::AmtPaid);
  invoices.reset();
  ASSERT_TRUE(CloseDocument(false));
  ASSERT_GT(owed, 0);
  char amount[32];
  std::snprintf(amount, sizeof amount, "%.2f", owed + 25);

  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  const Rect window{200, 150, 1080, 780};
  EXPECT_TRUE(ChangesAfter(
      frame, [] { return XdoTool({"key", "--clearmodifiers", "shift+alt+2"}); }, window, 100000))
      << "the receipt window did not open";
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "ALPINE"}));
  EXPECT_TRUE(ChangesAfter(
      frame, [] { return XdoTool({"key", "Tab"}); }, {206, 425, 1075, 640}, 200))
      << "the invoices were not listed";
  // The amount, left by Tab, pays the invoices oldest first.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "972", "624", "click", "1"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", amount}));
  Keys({"Tab"});
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "1029", "725", "click", "1"}));  // OK
  const Window dialog = WaitForWindow("Debtor Overpayment");
  ASSERT_NE(dialog, 0u) << "Debtor Overpayment did not show";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", dialog, "debtor-overpayment");
  ASSERT_TRUE(ClickInForm(dialog, 30, 109));  // Record as a credit with a debit/credit note pair
  ASSERT_TRUE(ClickInForm(dialog, 200, 137));  // the suspense account
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "6400"}));
  Keys({"Tab"});
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", dialog, "debtor-overpayment-note");
  ASSERT_TRUE(ClickInForm(dialog, 384, 275));  // Record Credit
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Debtor Overpayment") == 0; }))
      << "Debtor Overpayment did not close";
  ASSERT_TRUE(XdoTool({"sleep", "1"}));  // the receipt saved and closed
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));

  Owned<CRecord> receipt = posting_books::FindByText(kTransactionTable, TransactionFields::NameCode, "ALPINE");
  std::string reference;
  bool found = false;
  for (std::int32_t i = 0; i < receipt->Selection()->Count(); ++i)
    if (receipt->LoadAt(i) && posting_records::ShortText(*receipt, TransactionFields::Type) == "CRD" &&
        std::fabs(receipt->GetNumber(TransactionFields::Gross) - (owed + 25)) < 0.005) {
      found = true;
      reference = posting_records::ShortText(*receipt, TransactionFields::OurRef);
    }
  ASSERT_TRUE(found) << "no receipt of " << amount;
  double gross = 0, paid = 0;
  std::int32_t notes = 0;
  Owned<CRecord> all = posting_books::FindByText(kTransactionTable, TransactionFields::NameCode, "ALPINE");
  for (std::int32_t i = 0; i < all->Selection()->Count(); ++i)
    if (all->LoadAt(i) &&
        posting_records::ShortText(*all, TransactionFields::Description).rfind("Overpayment " + reference + "; ", 0) == 0) {
      ++notes;
      gross += all->GetNumber(TransactionFields::Gross);
      paid += all->GetNumber(TransactionFields::AmtPaid);
    }
  EXPECT_EQ(notes, 2) << "the debit and the credit note";
  EXPECT_NEAR(gross, 0, 0.005);
  EXPECT_NEAR(paid, 25, 0.005) << "the receipt pays the debit note";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

TEST_F(InvoicePaymentOnDisplayTest, AReceiptWritingOffAnInvoicesRestAsksTheWriteOffAccount) {
  const std::string path = data + "/Duvi Widgets Zint.brantovale";
  CRunningProgram first;
  const Window firstFrame = StartOnSample(first);
  ASSERT_NE(firstFrame, 0u);
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(first, firstFrame, path));
  const std::vector<AllocationRow> open = OutstandingInvoiceRows("ALPINE", "CR");
  ASSERT_FALSE(open.empty());
  const double owed = open[0].money.gross - open[0].money.amtPaid;
  const std::int32_t invoice = std::int32_t(open[0].invoiceSeq);
  ASSERT_TRUE(CloseDocument(false));
  ASSERT_GT(owed, 5);
  char amount[32];
  std::snprintf(amount, sizeof amount, "%.2f", owed - 5);

  CRunningProgram program;
  const Window frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);
  EXPECT_TRUE(ChangesAfter(
      frame, [] { return XdoTool({"key", "--clearmodifiers", "shift+alt+2"}); }, {200, 150, 1080, 780}, 100000))
      << "the receipt window did not open";
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "ALPINE"}));
  EXPECT_TRUE(ChangesAfter(
      frame, [] { return XdoTool({"key", "Tab"}); }, {206, 425, 1075, 640}, 200))
      << "the invoices were not listed";
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "972", "624", "click", "1"}));
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", amount}));
  Keys({"Tab"});  // the oldest invoice takes it all
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", frame, "write-off-receipt");
  EXPECT_TRUE(ChangesAfter(
      frame,
      [&] {
        return XdoTool({"mousemove", "--window", std::to_string(frame), std::to_string(kWriteOffX),
                        std::to_string(kFirstRowY), "click", "1"});
      },
      {206, 425, 1075, 640}, 20))
      << "the W/O cell did not change";
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", frame, "write-off-ticked");
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(frame), "1029", "725", "click", "1"}));  // OK
  const Window confirm = WaitForWindow("Confirm additional information");
  ASSERT_NE(confirm, 0u) << "the write-off account was not asked";
  XdoTool({"sleep", "1"});
  KeepScreenshot("BV_TRNENTRY_SCREENSHOT", confirm, "write-off-confirm");
  ASSERT_TRUE(XdoTool({"type", "--delay", "50", "6400"}));
  Keys({"Tab"});
  ClickIn(confirm, 434, 100);  // OK
  EXPECT_TRUE(Within(std::chrono::seconds(30),
                     [&] { return FindByTitle(display, "Confirm additional information") == 0; }))
      << "the confirmation did not close";
  ASSERT_TRUE(XdoTool({"sleep", "1"}));  // the receipt saved and closed
  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, path));

  OwnedRecord paid = FindBySequence(kTransactionTable, invoice);
  ASSERT_TRUE(paid);
  EXPECT_NEAR(paid->GetNumber(TransactionFields::AmtPaid), paid->GetNumber(TransactionFields::Gross), 0.005)
      << "paid and written off";
  paid.reset();
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

}  // namespace
