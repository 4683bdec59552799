// A creditor payment run on the sample document through its three steps - Pay Creditors,
// the Creditor Cheque Run and the preview - as their windows drive them: the open purchase
// invoices marked, the payments built one per supplier with consecutive cheque numbers, the
// remittance advices and payment summary printed, the payments created and posted; the books
// balance afterwards and the cheque sequence has neither gaps nor reused numbers.
#include "banking/payment_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/overpayment_notes.h"
#include "accounting/reference_numbers.h"
#include "banking/cheque_run.h"
#include "banking/payment_run_preview.h"
#include "banking/remittance_printing.h"
#include "dialogs/sample_books_test_util.h"
#include "documents/global.h"
#include "forms/form_print_test_util.h"
#include "forms/form_printer.h"
#include "forms/list_item.h"
#include "output/pdf_test_util.h"
#include "platform/testing/run_tool.h"
#include "storage/file_test_util.h"
#include "records/record_factory.h"
#include "records/selection.h"

namespace {

using banking_test::SampleBooksTest;

// The helpers keep nothing of their own. What one step decides stays in the run's settings, so the
// marks made by MarkAll are still there for a CProcessPay built later on the same settings, and
// the payments that one builds are there for the preview.
class PaymentRunTest : public SampleBooksTest {
 protected:
  // Marks every home-currency invoice listed for payment in full.
  static void MarkAll(PaymentRunSettings& settings) {
    // This object lives only as long as the helper, while the pay amounts it sets outlast it and
    // are what the cheque run counts afterwards.
    CMarkForPayment marking(settings);
    EXPECT_EQ(marking.LoadInvoices(1, ""), "");
    std::vector<std::int32_t> rows;
    for (std::int32_t i = 0; i < marking.Invoices().Count(); ++i) rows.push_back(i);
    EXPECT_EQ(marking.SetPayAmounts(rows, true), 0);
    EXPECT_NEAR(marking.Total(), 6152.50 + 248.40, 0.005) << "KM012 and CP012; WUS11 is in dollars";
    EXPECT_TRUE(marking.NextEnabled());
  }
  // The cheque run's window over the marked invoices, paying from BANK1.
  static void OpenChequeRun(CProcessPay& chequeRun) {
    // An ASSERT macro needs a function returning void and leaves this helper only, not the test
    // that called it.
    ASSERT_EQ(chequeRun.Before(), CProcessPay::Opening::kOpen);
    // BankChosen takes a position in Banks(), not a code, so BANK1 is looked up instead of relying
    // on the order of the list.
    for (std::size_t i = 0; i < chequeRun.Banks().size(); ++i) {
      if (chequeRun.Banks()[i].code == "BANK1") chequeRun.BankChosen(i);
    }
  }
  // Reads the BANK1 sequence without taking a number. The first test calls it before and after
  // posting and gets the same answer both times.
  static std::string NextChequeNumber() {
    std::string next;
    ReadReferenceSequence(RefCode("CQ"), next, "BANK1");
    return next;
  }
};

// Drives the whole run as one test because each step needs what the step before left in the
// settings. BeginStep and EndStep(true) bracket each window, and EndStep(true) is what moves
// Current() on, from marking to the cheque run, to the preview and to kEnded.
TEST_F(PaymentRunTest, MarkedInvoicesArePaidOnePaymentPerSupplierWithConsecutiveNumbers) {
  // The sequence numbers are taken before the run, so that the same two invoice records can be
  // read again after posting, when their type has changed.
  const std::int32_t km012 = TransactionByRef("KM012"), cp012 = TransactionByRef("CP012");
  ASSERT_NE(km012, 0);
  CPaymentRun run;
  run.BeginStep();
  MarkAll(run.settings);
  run.EndStep(true);
  ASSERT_EQ(run.Current(), PaymentRunStep::kChequeRun);

  run.BeginStep();
  CProcessPay chequeRun(run.settings);
  OpenChequeRun(chequeRun);
  EXPECT_EQ(chequeRun.PayeeCount(), 2);
  EXPECT_NE(chequeRun.Summary().find("2 invoices are marked for processing"), std::string::npos) << chequeRun.Summary();
  EXPECT_NE(chequeRun.Summary().find("2 invoices will be processed: 2 cheques"), std::string::npos);
  // 6,152.50 + 248.40 = 6,400.90, written as its digits without the point.
  EXPECT_EQ(chequeRun.Analysis(), "640090") << "the run's total in cents";
  // Two payees need two numbers, so a first number of 000101 gives 000102 as the last.
  chequeRun.FirstNumberLeft("000101");
  EXPECT_EQ(chequeRun.LastNumber(), "000102");
  ASSERT_TRUE(chequeRun.NextEnabled());
  // After builds the payments into the settings. The preview shows those payments, so it has to be
  // constructed after this call.
  ASSERT_TRUE(chequeRun.After());
  run.EndStep(true);
  ASSERT_EQ(run.Current(), PaymentRunStep::kPreview);

  run.BeginStep();
  CChqPreview preview(run.settings);
  ASSERT_EQ(preview.PaymentCount(), 2u);
  EXPECT_EQ(preview.Payment(0).reference, "000101");
  EXPECT_EQ(preview.Payment(0).nameCode, "KIWIMET");
  EXPECT_NEAR(preview.Payment(0).Amount(), 6152.50, 0.005);
  EXPECT_EQ(preview.Payment(1).reference, "000102");
  EXPECT_EQ(preview.Payment(1).FieldText(1), "City Power");
  EXPECT_EQ(preview.LastNumber(), "000102");
  // The run's numbers are already taken here, although no payment has been created yet. That is
  // why leaving the preview by Back or Cancel has to return them, which the next test checks.
  EXPECT_EQ(NextChequeNumber(), "000103") << "the sequence continues after the run's numbers";

  // The remittance data: each payment's advice and the summary of the run.
  std::string remittances, summary;
  // This destination puts the report's text into the string passed with it, so the wording can be
  // searched without a file or a printer.
  ASSERT_TRUE(PrintPlainRemittances(run.settings, {kReportTextInMemory, "", &remittances}));
  EXPECT_NE(remittances.find("Remittance Advice"), std::string::npos) << remittances;
  EXPECT_NE(remittances.find("Kiwi Metalworks Ltd"), std::string::npos);
  EXPECT_NE(remittances.find("This is to advise that your invoice(s) listed below have been paid"), std::string::npos);
  EXPECT_NE(remittances.find("on payment reference number 000101"), std::string::npos);
  EXPECT_NE(remittances.find("6,152.50"), std::string::npos);
  ASSERT_TRUE(PrintPaymentSummary(run.settings, {kReportTextInMemory, "", &summary}));
  EXPECT_NE(summary.find("000102"), std::string::npos) << summary;
  EXPECT_NE(summary.find("City Power, PO Box 100, Wellington"), std::string::npos) << summary;
  // This part reads a PDF back with an outside tool, so it is skipped where pdftotext is not
  // installed. The rest of the test does not depend on it.
  EXPECT_NE(summary.find("6,400.90"), std::string::npos) << "the total";
  // On a remittance layout: a form per payment with the invoice it pays.
  if (HaveTool("pdftotext")) {
    const std::string folder = MakeScratchFolder();
    FormLayout advice = form_test::Layout("REMT");
    advice.sections[0].push_back(form_test::Text("Payment <<Cheque.OurRef>> to <<Cheque.NameCode>>", 10));
    auto* invoices = new CListItem;
    invoices->rect = Rect{10, 60, 490, 400};
    for (const char* expression : {"OurRef", "Transaction.PayAmount"}) {
      // The reference from emplace_back holds until the vector grows again, so each column is
      // filled within its own turn of the loop.
      CListColumn& column = invoices->columns.emplace_back();
      column.expression = expression;
      column.width = 150;
    }
    // The section takes ownership of the list item here. Its rectangle and columns were set
    // through the plain pointer first.
    advice.sections[0].push_back(Owned<CFormItem>(invoices));
    form_test::WriteLayoutFile(folder + "/Advice.remt", advice);
    const std::string pdf = folder + "/run.pdf";
    std::string error;
    ASSERT_TRUE(PrintRemittanceLayout(run.settings, folder + "/Advice.remt", kFormOutputPDF, pdf, error)) << error;
    EXPECT_EQ(PdfPages(pdf), 2);
    const std::string text = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
    // Each search starts where the previous match was found, so the six texts must come in this
    // order: the first payment's heading, its invoice and amount, then the second's. An invoice
    // printed under the wrong payment would fail the test.
    std::size_t at = 0;
    for (const char* wanted : {"Payment 000101 to Kiwi", "KM012", "6,152.50", "Payment 000102 to City", "CP012", "248.40"}) {
      at = text.find(wanted, at);
      ASSERT_NE(at, std::string::npos) << wanted << "\n" << text;
    }
  }
  preview.NotePrinted();

  ASSERT_TRUE(preview.Finish());
  run.EndStep(true);
  EXPECT_EQ(run.Current(), PaymentRunStep::kEnded);

  // Each entry holds a payment's number, the invoice it pays and the amount. The loop checks both
  // sides of the allocation: the payment is posted against BANK1 for that amount, and the invoice
  // has changed its type and has no pay amount left.
  for (const auto& [ref, invoice, amount] : {std::tuple{"000101", km012, 6152.50}, std::tuple{"000102", cp012, 248.40}}) {
    const std::int32_t payment = TransactionByRef(ref);
    ASSERT_NE(payment, 0) << ref;
    EXPECT_EQ(Text(kTransactionTable, payment, TransactionFields::Type), "CPC");
    EXPECT_EQ(Text(kTransactionTable, payment, TransactionFields::Status), "P") << "posted";
    EXPECT_EQ(Text(kTransactionTable, payment, TransactionFields::Contra), "BANK1");
    EXPECT_NEAR(Number(kTransactionTable, payment, TransactionFields::Gross), amount, 0.005);
    EXPECT_EQ(Text(kTransactionTable, invoice, TransactionFields::Type), "CIC") << "paid in full";
    EXPECT_NEAR(Number(kTransactionTable, invoice, TransactionFields::PayAmount), 0, 0.005);
  }
  // Posting takes no further number, so the sequence stands where it stood in the preview.
  EXPECT_EQ(NextChequeNumber(), "000103");
  ExpectBooksBalance();

  // The next run finds nothing marked and nothing left to pay in the home currency.
  CPaymentRun next;
  CMarkForPayment marking(next.settings);
  // This is the same home-currency list that MarkAll loads. WUS11 is in dollars, so it does not
  // appear here even though this run left it unpaid.
  marking.LoadInvoices(1, "");
  EXPECT_EQ(marking.Invoices().Count(), 0);
}

// Opens several windows in turn over one settings object and expects each cheque run to offer
// 000501 again, whichever way the one before was left. The step calls of CPaymentRun are not used,
// so the test does the resetting between windows itself.
TEST_F(PaymentRunTest, BackAndCancelHandEveryNumberBack) {
  // A known starting number makes the comparison independent of what the sample books hold.
  StoreChequeNumber(RefCode("CQ"), "BANK1", "000501");
  CPaymentRun run;
  MarkAll(run.settings);
  CProcessPay first(run.settings);
  OpenChequeRun(first);
  const std::string offered = first.FirstNumber();
  EXPECT_EQ(offered, "000501");
  ASSERT_TRUE(first.After());
  CChqPreview preview(run.settings);
  // Back empties the payments and sets goBack. The flag stays set until the test clears it below.
  preview.Back();
  EXPECT_TRUE(run.settings.goBack);
  EXPECT_TRUE(run.settings.payments.empty());
  run.settings.ReleaseLockedInvoices();

  // The cheque run offers the same first number again.
  run.settings.goBack = false;
  CProcessPay again(run.settings);
  OpenChequeRun(again);
  EXPECT_EQ(again.FirstNumber(), offered);
  // Cancelling the window hands it back too; Cancel in the preview asks first.
  again.Cancel();
  run.settings.ReleaseLockedInvoices();
  CProcessPay third(run.settings);
  OpenChequeRun(third);
  EXPECT_EQ(third.FirstNumber(), offered);
  ASSERT_TRUE(third.After());
  CChqPreview discard(run.settings);
  // One answer is queued for two calls. The first CancelAndClose uses it up, returns false and
  // leaves both payments in place; the second finds no queued answer and discards them.
  TheHeadlessUIPort().QueueAnswer(2);  // "Go Back"
  EXPECT_FALSE(discard.CancelAndClose());
  EXPECT_EQ(run.settings.payments.size(), 2u);
  EXPECT_TRUE(discard.CancelAndClose());  // "Discard"
  EXPECT_TRUE(run.settings.payments.empty());
  std::string next;
  ReadReferenceSequence(RefCode("CQ"), next, "BANK1");
  EXPECT_EQ(next, offered) << "no number was used";
  // TransactionByRef gives 0 when no transaction carries the reference.
  EXPECT_EQ(TransactionByRef(offered), 0) << "nothing was written";
}

// Checks that a last number limits the run. From 000201 to 000201 there is one number, so only the
// first supplier, KIWIMET with 6,152.50, is paid and POWERCO is left out.
TEST_F(PaymentRunTest, AStopNumberPaysOnlyTheSuppliersThatFit) {
  CPaymentRun run;
  MarkAll(run.settings);
  CProcessPay chequeRun(run.settings);
  OpenChequeRun(chequeRun);
  chequeRun.FirstNumberLeft("000201");
  // The cut-off is switched on before a last number is typed. Without a cut-off the last number
  // follows from the count of payees, as in the first test.
  chequeRun.CutOffSwitched(true);
  chequeRun.LastNumberTyped("000201");
  EXPECT_EQ(chequeRun.MaxPayments(), 1);
  EXPECT_NEAR(chequeRun.RunTotal(), 6152.50, 0.005);
  // A last number beyond the payments needed is pulled back.
  chequeRun.LastNumberTyped("000299");
  // Two payees starting at 000201 can use no number after 000202, so 000299 becomes 000202.
  EXPECT_EQ(chequeRun.LastNumber(), "000202");
  // The stop is typed again because the check above widened the range to two payments.
  chequeRun.LastNumberTyped("000201");
  ASSERT_TRUE(chequeRun.After());
  ASSERT_EQ(run.settings.payments.size(), 1u);
  EXPECT_EQ(run.settings.payments[0]->nameCode, "KIWIMET");
}

// Numbers belong to places in the list, not to suppliers. After the move POWERCO stands first and
// has 000301, and KIWIMET has 000302.
TEST_F(PaymentRunTest, ReorderedPaymentsKeepTheirNumbersInListOrder) {
  CPaymentRun run;
  MarkAll(run.settings);
  CProcessPay chequeRun(run.settings);
  OpenChequeRun(chequeRun);
  chequeRun.FirstNumberLeft("000301");
  ASSERT_TRUE(chequeRun.After());
  CChqPreview preview(run.settings);
  preview.MovePayment(1, 0);
  EXPECT_EQ(preview.Payment(0).nameCode, "POWERCO");
  EXPECT_EQ(preview.Payment(0).reference, "000301");
  EXPECT_EQ(preview.Payment(1).reference, "000302");
  // Cheques confirmed printed up to the first: the second payment leaves the run.
  ChequePrintResult printed{"000301", "000302", 3};
  // The confirmation works on the same printed object that goes to the preview below, so its After
  // has to run before ChequesPrinted reads the outcome.
  CChqPrtConfirm confirm(printed);
  confirm.Choose(6);
  confirm.NumberLeft("000399");
  EXPECT_EQ(confirm.Number(), "000302") << "pulled back to the last cheque";
  // Confirming 000301 as the last good cheque keeps POWERCO's payment and drops KIWIMET's 000302.
  confirm.NumberLeft("000301");
  EXPECT_TRUE(confirm.OKEnabled());
  confirm.After();
  preview.ChequesPrinted(printed);
  EXPECT_EQ(preview.PaymentCount(), 1u);
  // Once cheques carry their numbers on paper, the list can neither be reordered nor given up by
  // going back.
  EXPECT_FALSE(preview.ReorderAllowed());
  EXPECT_FALSE(preview.BackAllowed());
  ASSERT_FALSE(preview.After().empty());
  EXPECT_EQ(Text(kTransactionTable, TransactionByRef("000301"), TransactionFields::NameCode), "POWERCO");
  EXPECT_NEAR(Number(kTransactionTable, TransactionByRef("KM012"), TransactionFields::PayAmount), 6152.50, 0.005)
      << "the invoice left out keeps its pay amount for a later run";
  ExpectBooksBalance();
}

// The credit note turns KIWIMET's balance round: 6,152.50 - 7,000.00 = -847.50, so there is
// nothing to pay. The number it would have had goes to POWERCO, which leaves no gap in the
// sequence.
TEST_F(PaymentRunTest, ASupplierInCreditGetsNoPaymentAndItsNumberGoesOn) {
  // KIWIMET's credit note of 7,000.00 outweighs KM012; its twin debit note is not paid.
  gGlobal->SetText("contraSuspense", "6400");
  CreateDebitCreditPair("CI", "KIWIMET", 7000, "Returned blanks", period, MakeDate(20, 1, 2025), "");
  CPaymentRun run;
  CMarkForPayment marking(run.settings);
  marking.LoadInvoices(1, "");
  std::vector<std::int32_t> rows, debitNote;
  OwnedRecord invoice(NewRecordForTable(kTransactionTable));
  // Attached to the window's own selection, the record loads by the same positions that
  // SetPayAmounts takes, so i serves for both.
  invoice->AttachSelection(&marking.Invoices());
  for (std::int32_t i = 0; i < marking.Invoices().Count(); ++i) {
    rows.push_back(i);
    // Only the debit note of 7,000.00 lies above 6,999. The size check after the loop makes sure
    // that exactly one was found.
    if (invoice->LoadAt(i) && invoice->GetNumber(TransactionFields::Gross) > 6999) debitNote.push_back(i);
  }
  marking.SetPayAmounts(rows, true);
  ASSERT_EQ(debitNote.size(), 1u);
  // Left marked, the debit note would cancel the credit note (7,000.00 - 7,000.00 + 6,152.50) and
  // KIWIMET would be paid after all.
  marking.SetPayAmounts(debitNote, false);
  CProcessPay chequeRun(run.settings);
  OpenChequeRun(chequeRun);
  // KM012, the credit note and CP012 count as invoices, but only POWERCO counts as a payee.
  EXPECT_EQ(chequeRun.InvoiceCount(), 3);
  EXPECT_EQ(chequeRun.PayeeCount(), 1);
  EXPECT_NE(chequeRun.Summary().find("1 credit note is included in invoices to be processed."), std::string::npos)
      << chequeRun.Summary();
  EXPECT_NE(chequeRun.Summary().find("1 creditor(s) will remain unprocessed because of credit notes."),
            std::string::npos);
  chequeRun.FirstNumberLeft("000401");
  EXPECT_EQ(chequeRun.LastNumber(), "000401");
  ASSERT_TRUE(chequeRun.After());
  ASSERT_EQ(run.settings.payments.size(), 1u);
  EXPECT_EQ(run.settings.payments[0]->nameCode, "POWERCO");
  EXPECT_EQ(run.settings.payments[0]->reference, "000401") << "KIWIMET's number went on";
  EXPECT_EQ(NextChequeNumber(), "000402");
}

// ResolveHeadOfficeCode rewrites the code in place and returns true only when it changed it. Each
// refusal is therefore checked together with the code, which must come back as it was.
TEST_F(PaymentRunTest, BranchesArePaidToTheirHeadOffice) {
  const auto addSupplier = [](const std::string& code) {
    Owned<CRecord> name = posting_books::NewRecord(kNameTable);
    name->Clear();
    SetTextField(*name, NameFields::Code, code);
    // The name has to be marked as a supplier, because the lookup distinguishes suppliers from
    // customers.
    SetField16(*name, NameFields::SupplierType, 2);
    ASSERT_EQ(name->Write(), noErr);
  };
  addSupplier("WEST.NTH");
  std::string code = "WEST.NTH";
  EXPECT_FALSE(ResolveHeadOfficeCode(code, kResolveSupplier)) << "no head office yet";
  EXPECT_EQ(code, "WEST.NTH");
  // The head office of WEST.NTH is the name whose code is the part up to and including the point.
  // The same call that failed above succeeds once that name exists.
  addSupplier("WEST.");
  EXPECT_TRUE(ResolveHeadOfficeCode(code, kResolveSupplier));
  EXPECT_EQ(code, "WEST.");
  code = "WEST.STH";
  EXPECT_FALSE(ResolveHeadOfficeCode(code, kResolveCustomer)) << "not a customer's head office";
  // These cover a code that is already a head office's, a single letter, and an ordinary code
  // without a point.
  for (const char* unchanged : {"WEST.", "W", "KIWIMET"}) {
    code = unchanged;
    EXPECT_FALSE(ResolveHeadOfficeCode(code, kResolveSupplier)) << unchanged;
    EXPECT_EQ(code, unchanged);
  }
}

// Needs no sample books, so it is a plain TEST without the fixture. Each line ends with a newline
// of its own.
TEST(RemittanceMethodLineTest, TheRunsMethodNamesHowThePaymentWasMade) {
  EXPECT_EQ(RemittanceMethodLine(0, "", "000123"), "on payment reference number 000123\n");
  EXPECT_EQ(RemittanceMethodLine(2, "", "000123"), "by Cheque with reference number 000123\n");
  // The account is masked down to its last four digits with the hyphens left out:
  // 12-3456-7890123-00 ends in 3-00 preceded by 2, which gives ****2300.
  EXPECT_EQ(RemittanceMethodLine(3, "12-3456-7890123-00", "AP0007"),
            "by Electronic [Direct Debit] into account ****2300 with reference number AP0007\n");
}

}  // namespace
