// Remittances: a run of payments, each with the cheque variables, its payee as the current
// name and the invoices it settles with the amount it applied to each; a layout on cheque
// stationery asks for it to be loaded first.
#include "forms/remt_form_printer.h"

#include <gtest/gtest.h>

#include "forms/kind_printer_test_util.h"
#include "records/name.h"
#include "platform/ui_port.h"

namespace {

using kind_test::L;
using kind_test::M;
using kind_test::S;
using kind_test::T;

class RemittancePrinterTest : public kind_test::KindPrinterTest {
 protected:
  // Returns the sequence number by which the runs below refer to the invoice. The pay amount is
  // the one stored on the invoice itself, which the printed list should replace with the amount
  // applied.
  std::uint32_t AddInvoice(const char* ref, const char* theirRef, double payAmount) {
    return kind_test::Write(kTransactionTable,
                            {T(TransactionFields::OurRef, ref), T(TransactionFields::TheirRef, theirRef),
                             T(TransactionFields::Type, "CII"), T(TransactionFields::NameCode, "SUP"),
                             M(TransactionFields::PayAmount, payAmount)});
  }
};

TEST_F(RemittancePrinterTest, EachPaymentListsTheInvoicesItSettlesWithTheAmountsItApplied) {
  kind_test::Write(kNameTable, {T(NameFields::Code, "SUP"), T(NameFields::Name, "Supplies Ltd"),
                                T(NameFields::eMail, "sup@example.com")});
  // The 999 on these invoices is applied by no payment, so finding it on a page would mean that
  // the stored amount had been printed.
  const std::uint32_t a = AddInvoice("BILL1", "S-101", 999);
  const std::uint32_t b = AddInvoice("BILL2", "S-102", 999);
  const std::uint32_t c = AddInvoice("BILL3", "S-103", 999);
  // Belongs to neither payment; it is there to show that the list holds only the invoices of the
  // run.
  AddInvoice("BILL4", "S-104", 999);
  ChequeRun run;
  run.contra = "BANK";
  // The third invoice is in both payments, with 0 here and 7 in the next, so its amount must
  // follow the current payment. The zero also separates the two rules: the invoice is missing from
  // the description but present in the list.
  run.payments.push_back({"1234", 150, "SUP", "", {{a, 100}, {b, 50}, {c, 0}}});
  run.payments.push_back({"1235", 7, "SUP", "Deposit", {{c, 7}}});
  FormLayout layout = form_test::Layout("REMT");
  layout.sections[0].push_back(form_test::Text("Cheque <<Cheque.OurRef>> to <<Cheque.NameCode>> for <<Cheque.Gross>>", 10));
  layout.sections[0].push_back(form_test::Text("For <<Cheque.Description>> from <<Cheque.Contra>> code <<Code>>", 40));
  layout.sections[0].push_back(kind_test::List({"OurRef", "Transaction.PayAmount"}));
  // No selection is passed, so the run set here is the only source of payments.
  const std::vector<std::string> pages = Spool(layout, nullptr, [&](CFormPrinter& printer) {
    static_cast<CREMTFormPrinter&>(printer).SetChequeRun(&run);
    // The mailto lines expected below depend on this contact mask.
    printer.contactRoles = std::int32_t(kFirstContactMask);
  });
  // One page for each payment; asserted because both pages are indexed below.
  ASSERT_EQ(pages.size(), 2u);
  // Each form addressed to its payee for e-mail.
  EXPECT_TRUE(InOrder(pages[0], {"mailto:sup@example.com", "job:Remittance 1234"})) << pages[0];
  EXPECT_TRUE(InOrder(pages[1], {"mailto:sup@example.com", "job:Remittance 1235"})) << pages[1];
  // The description of a payment without one: its invoices' references, those it applies
  // nothing to left out.
  EXPECT_TRUE(InOrder(pages[0], {"Cheque 1234 to Supplies Ltd for 150", "For S-101, S-102 from BANK code SUP", "BILL1",
                                 "100", "BILL2", "50", "BILL3", "0"}))
      << pages[0];
  // InOrder only shows that the right amounts are there, so the stored ones are ruled out
  // separately.
  EXPECT_EQ(pages[0].find("999"), std::string::npos) << "the invoices' own pay amounts";
  EXPECT_EQ(pages[0].find("BILL4"), std::string::npos);
  EXPECT_TRUE(InOrder(pages[1], {"Cheque 1235", "for 7", "For Deposit", "BILL3", "7"})) << pages[1];
  // The first payment's invoices must be gone from the second page, which holds only if the list's
  // selection is cleared between payments.
  EXPECT_EQ(pages[1].find("BILL1"), std::string::npos);
}

// The prompt names the run's first and last cheques; anything but OK prints nothing. A layout
// without the cheque flag, and a spool (no paper), print without asking.
TEST_F(RemittancePrinterTest, AChequeLayoutAsksForTheStationeryBeforeItPrints) {
  kind_test::Write(kNameTable, {T(NameFields::Code, "SUP"), T(NameFields::Name, "Supplies Ltd")});
  ChequeRun run;
  run.payments.push_back({"1234", 150, "SUP", "", {}});
  run.payments.push_back({"1236", 7, "SUP", "Deposit", {}});
  const std::string prompt = "Please ensure that cheque stationery is loaded in your printer.";
  // Each case sets the cheque flag, the output kind and the queued answer, and expects a page
  // count and whether the prompt appeared. With the flag set on a preview, answer 1 prints both
  // payments, while 2, or no answer at all, prints nothing. Clearing the flag or spooling gives
  // both pages with no answer queued.
  struct Case {
    bool cheque;
    std::int32_t kind;
    int answer;  // 0: none queued (a run without windows)
    std::size_t pages;
    bool asked;
  } const cases[] = {
      {true, kFormOutputPreview, 1, 2, true},   {true, kFormOutputPreview, 2, 0, true},
      {true, kFormOutputPreview, 0, 0, true},   {false, kFormOutputPreview, 0, 2, false},
      {true, kFormOutputSpool, 0, 2, false},
  };
  for (const Case& c : cases) {
    // The check below looks at the first alert, so one left over from the case before would spoil
    // it.
    TheHeadlessUIPort().Reset();
    if (c.answer) TheHeadlessUIPort().QueueAnswer(c.answer);
    FormLayout layout = form_test::Layout("REMT");
    layout.chequeStationery = c.cheque;
    layout.sections[0].push_back(form_test::Text("Cheque <<Cheque.OurRef>>", 10));
    const std::vector<std::string> pages = Spool(
        layout, nullptr, [&](CFormPrinter& printer) { static_cast<CREMTFormPrinter&>(printer).SetChequeRun(&run); },
        c.kind);
    const auto& alerts = TheHeadlessUIPort().Alerts();
    // Compares the message as well, so that some other alert doesn't count as the stationery
    // prompt.
    const bool asked = !alerts.empty() && alerts.front().message == prompt;
    EXPECT_EQ(pages.size(), c.pages) << c.cheque << " " << c.kind << " " << c.answer;
    // Stops the test on a mismatch, before the details of the alert are looked at.
    ASSERT_EQ(asked, c.asked) << c.cheque << " " << c.kind;
    if (asked) {
      // The payments are numbered 1234 and 1236: the prompt takes the references of the first and
      // last payments and doesn't count on from the first.
      EXPECT_EQ(alerts.front().detail, "Cheque numbers 1234 through to 1236.");
      EXPECT_EQ(alerts.front().buttons, (std::vector<std::string>{"OK", "Cancel"}));
    }
  }
}

// Covers the run built from stored records: first by calling ChequeRunOfPayments directly, then by
// printing over the same selection.
TEST_F(RemittancePrinterTest, PaymentsEnteredMakeTheRunAndNameTheOutput) {
  // Its own pay amount is 0, so the 80 printed for it can only come from the allocation written
  // below.
  const std::uint32_t bill = AddInvoice("BILL1", "S-101", 0);
  kind_test::Write(kTransactionTable,
                   {T(TransactionFields::OurRef, "P0001"), T(TransactionFields::Type, "CPC"),
                    T(TransactionFields::NameCode, "SUP"), M(TransactionFields::Gross, 80),
                    T(TransactionFields::Contra, "BANK1"), S(TransactionFields::Period, 202)});
  const auto payment = kind_test::Select(kTransactionTable, "OurRef = \"P0001\"");
  // Moves to the payment before its sequence number is read for the allocation.
  payment->GoToFirst();
  // This row ties the payment to the invoice: both sequence numbers, and the 80 that ends up as
  // the entry's amount in the run.
  kind_test::Write(kPaymentsTable, {L(PaymentsFields::CashTrans, std::int32_t(payment->CurrentSequenceNumber())),
                                    L(PaymentsFields::InvoiceID, std::int32_t(bill)), M(PaymentsFields::Amount, 80)});
  const ChequeRun run = ChequeRunOfPayments(*payment);
  ASSERT_EQ(run.payments.size(), 1u);
  EXPECT_EQ(run.contra, "BANK1");
  EXPECT_EQ(run.period, 202);
  EXPECT_EQ(run.payments[0].reference, "P0001");
  EXPECT_EQ(run.payments[0].amount, 80);
  ASSERT_EQ(run.payments[0].invoices.size(), 1u);
  EXPECT_EQ(run.payments[0].invoices[0].sequence, bill);
  EXPECT_EQ(run.payments[0].invoices[0].amount, 80);

  // Printed over the payment itself, without a run given: the same run.
  FormLayout layout = form_test::Layout("REMT");
  layout.sections[0].push_back(form_test::Text("Paid <<Cheque.Gross>>", 10));
  layout.sections[0].push_back(kind_test::List({"TheirRef", "Transaction.PayAmount"}));
  // SetChequeRun isn't called here, so BindSelection has to make the run from the selection passed
  // in.
  const std::vector<std::string> pages = Spool(layout, payment.get());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(InOrder(pages[0], {"Paid 80", "S-101", "80"})) << pages[0];
}

TEST_F(RemittancePrinterTest, WithoutANameTemplateTheOutputIsNamedByTheReference) {
  ChequeRun run;
  // The slash in the reference shows that both ways of naming the output turn it into a dash:
  // 12/34 becomes 12-34.
  run.payments.push_back({"12/34", 1, "", "", {}});
  for (const char* nameTemplate : {"", "Paid <<Cheque.OurRef>>"}) {
    FormLayout layout = form_test::Layout("REMT");
    layout.attachmentName = nameTemplate;
    layout.sections[0].push_back(form_test::Text("x"));
    Spool(layout, nullptr, [&](CFormPrinter& printer) { static_cast<CREMTFormPrinter&>(printer).SetChequeRun(&run); });
    // A run of one payment gives exactly one title, and the template, when it has text, takes the
    // place of the Remittance wording.
    EXPECT_EQ(titles, std::vector<std::string>{*nameTemplate ? "Paid 12-34" : "Remittance 12-34"});
  }
}

}  // namespace
