// A refund each way on the sample: a customer's overpayment paid back by a cheque ("CPD") and a
// supplier's credit note reimbursed by a receipt ("CRC"), made through the two refund windows;
// the cheque number comes from the manual cheque sequence and goes back on Cancel; the books
// balance afterwards.
#include "banking/refund_window.h"

#include <gtest/gtest.h>

#include "accounting/overpayment_notes.h"
#include "accounting/record_rewrite.h"
#include "accounting/reference_numbers.h"
#include "dialogs/sample_books_test_util.h"
#include "books/payment_under_construction.h"
#include "documents/global.h"
#include "records/selection.h"

namespace {

using banking_test::SampleBooksTest;

// Tests that need a credit create it before Setup, because the window gathers the credits there
// once and does not look again.
class RefundWindowTest : public SampleBooksTest {
 protected:
  // The cursor is left on the match, which the tests rely on when they ask for
  // CurrentSequenceNumber. The caller owns the selection and must keep it alive while a
  // CRefundWindow refers to it.
  static Owned<CSelection> NameSelection(const std::string& code) {
    Owned<CSelection> names(NewSelection(kNameTable));
    SearchText(*names, kSearchNew, NameFields::Code, code);
    names->GoToFirst();
    return names;
  }
  // ALPINE pays 4,000.00 against INV1031 (3,593.75): 406.25 is held as an overpayment.
  void Overpay() {
    CTempChqInfo payment;
    payment.Init();
    payment.reference = "R9100";
    payment.nameCode = "ALPINE";
    payment.SetAmount(4000);
    // Allocations name the invoice by sequence number, so the reference is looked up first.
    payment.AddInvoice(std::uint32_t(TransactionByRef("INV1031")), 3593.75);
    ReceiveInto(payment, "BANK1", MakeDate(29, 1, 2025));
  }
};

TEST_F(RefundWindowTest, ADebtorsOverpaymentIsPaidBackByCheque) {
  Overpay();
  // The sequence is stored before Setup because that is when the window takes the bank's next
  // number to offer.
  StoreChequeNumber(RefCode("CP"), "BANK1", "000040");
  Owned<CSelection> names = NameSelection("ALPINE");
  CRefundWindow window(true, *names);
  ASSERT_TRUE(window.Setup());
  EXPECT_EQ(window.Heading(), "Refund Debtor “ALPINE”…");
  ASSERT_EQ(window.Rows().size(), 1u);
  // These are RowText's own column numbers (3 amount, 4 reference), not the positions shown in the
  // credits list.
  EXPECT_EQ(window.RowText(0, 0), "Overpayment");
  EXPECT_EQ(window.RowText(0, 3), "406.25");
  EXPECT_EQ(window.RowText(0, 4), "R9100");
  EXPECT_EQ(window.Description(), "Return Overpayment");
  // The date is already set by Setup, so the zero total alone keeps OK disabled here.
  EXPECT_FALSE(window.OKEnabled()) << "nothing highlighted";
  EXPECT_EQ(window.ChequeNumber(), "000040") << "the bank's next manual cheque";
  window.Highlight({0});
  EXPECT_NEAR(window.Total(), 406.25, 0.005);
  ASSERT_TRUE(window.OKEnabled());
  window.ChequeNumberTyped("C7001");  // typed over: 000040 goes back
  window.AnalysisTyped("REFUNDS");
  const SRefundResult result = window.After();
  ASSERT_TRUE(result) << result.refusal;
  EXPECT_EQ(Text(kTransactionTable, result.refund, TransactionFields::Type), "CPD");
  EXPECT_EQ(Text(kTransactionTable, result.refund, TransactionFields::OurRef), "C7001");
  EXPECT_EQ(Text(kTransactionTable, result.refund, TransactionFields::Analysis), "REFUNDS");
  EXPECT_EQ(Text(kTransactionTable, result.refund, TransactionFields::Status), "P");
  EXPECT_NEAR(Number(kTransactionTable, result.refund, TransactionFields::Gross), 406.25, 0.005);
  // Nothing is left in credit.
  std::vector<CCreditRec> left;
  // The credits are gathered afresh from the books; window.Rows() still holds the list made in
  // Setup.
  EXPECT_NEAR(GatherDebtorCredits("ALPINE", std::int32_t(names->CurrentSequenceNumber()), left), 0, 0.005);
  std::string next;
  ReadReferenceSequence(RefCode("CP"), next, "BANK1");
  EXPECT_EQ(next, "000040") << "the offered number was not used";
  ExpectBooksBalance();
}

TEST_F(RefundWindowTest, ASuppliersCreditNoteIsReimbursedByAReceipt) {
  gGlobal->SetText("contraSuspense", "6400");
  CreateDebitCreditPair("CI", "POWERCO", 50, "Overcharged", period, MakeDate(20, 1, 2025), "");
  Owned<CSelection> names = NameSelection("POWERCO");
  CRefundWindow window(false, *names);
  // No cheque number sequence is prepared, as Setup binds the allocator for debtors only.
  ASSERT_TRUE(window.Setup());
  EXPECT_EQ(window.Heading(), "Receive Refund from Creditor “POWERCO”…");
  ASSERT_EQ(window.Rows().size(), 1u);
  EXPECT_EQ(window.RowText(0, 0), "Credit Note");
  EXPECT_EQ(window.Description(), "Reimbursement");
  window.Highlight({0});
  EXPECT_NEAR(window.Total(), 50, 0.005);
  const SRefundResult result = window.After();
  ASSERT_TRUE(result) << result.refusal;
  EXPECT_EQ(Text(kTransactionTable, result.refund, TransactionFields::Type), "CRC");
  EXPECT_EQ(Text(kTransactionTable, result.refund, TransactionFields::OurRef), "POWERCO") << "the creditor's code";
  EXPECT_NEAR(Number(kTransactionTable, result.refund, TransactionFields::Gross), 50, 0.005);
  std::vector<CCreditRec> left;
  EXPECT_NEAR(GatherCreditorCredits("POWERCO", left), 0, 0.005);
  ExpectBooksBalance();
}

TEST_F(RefundWindowTest, CancelHandsTheChequeNumberBack) {
  Overpay();
  StoreChequeNumber(RefCode("CP"), "BANK1", "000050");
  const std::string before = "000050";
  Owned<CSelection> names = NameSelection("ALPINE");
  {
    // The inner block destroys the window before the sequence is read, so the check also covers
    // anything its destruction does.
    CRefundWindow window(true, *names);
    ASSERT_TRUE(window.Setup());
    EXPECT_EQ(window.ChequeNumber(), before);
    // Cancel is called with the offered number untouched, the case in which HandBackIfUnchanged
    // returns it.
    window.Cancel();
  }
  std::string after;
  ReadReferenceSequence(RefCode("CP"), after, "BANK1");
  EXPECT_EQ(after, before) << "handed back";
  // A name with nothing in credit has nothing to highlight.
  Owned<CSelection> none = NameSelection("BAYSIDE");
  CRefundWindow empty(true, *none);
  // Setup still succeeds, since it fails only for an empty selection or when no bank account fits;
  // Highlight({}) inside it leaves the total at zero.
  ASSERT_TRUE(empty.Setup());
  EXPECT_TRUE(empty.Rows().empty());
  EXPECT_FALSE(empty.OKEnabled());
}

}  // namespace
