// Refunds over a real record book: a debtor's overpayment and credit note paid back by one
// posted payment, a creditor's credit note reimbursed by a receipt, a partial choice, and
// the refusals, each leaving the book as it was; the settled book's invariants after each.
#include "accounting/refunds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "accounting/cancel_transaction.h"
#include "accounting/settlement_test_util.h"
#include "records/privileges.h"

namespace {

using namespace settlement_test;

class RefundTest : public SettlementTest {
 protected:
  void TearDown() override {
    SetCheckPrivilegeHook(nullptr);
    SettlementTest::TearDown();
  }
  // A receipt of amount applying `applied` to the invoice: the rest is held as an overpayment.
  std::int32_t Overpaid(std::int32_t invoice, double amount, double applied) {
    const std::int32_t receipt = Receipt(amount, true, 2503, "R" + std::to_string(int(amount)));
    Pending(receipt, invoice, applied);
    EXPECT_TRUE(Post(receipt)) << ::testing::PrintToString(services.alerts);
    return receipt;
  }
  static SRefundResult Refund(const std::string& code, bool debtor, const SRefundChoice* choice) {
    Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, code);
    return debtor ? RefundToDebtor(*name->Selection(), choice) : RefundFromCreditor(*name->Selection(), choice);
  }
  static SRefundChoice Bank() {
    SRefundChoice choice;
    choice.bankAccount = "1000";
    choice.reference = "CHQ1";
    return choice;
  }
  static std::int32_t NameSequence(const std::string& code) {
    Owned<CRecord> name = posting_books::FindByText(kNameTable, NameFields::Code, code);
    return std::int32_t(name->Selection()->CurrentSequenceNumber());
  }
  static std::int32_t TransactionCount() { return posting_books::AllTransactions()->Count(); }
};

// An overpayment of 50 and a credit note of -30, nothing allocated: two rows, 80 in all,
// paid back by one payment that leaves the debtor owing nothing.
TEST_F(RefundTest, ADebtorsOverpaymentAndCreditNoteArePaidBackTogether) {
  const std::int32_t invoice = Invoice("DI", "INV1", 100);  // 115 with tax
  Overpaid(invoice, 165, 115);
  const std::int32_t note = Invoice("DI", "CN1", -30, false);
  ExpectInvariants("before the refund");
  ASSERT_NEAR(NameBalances().first, -80, 0.005);

  SRefundChoice choice = Bank();
  const SRefundResult result = Refund("C1", true, &choice);
  ASSERT_TRUE(result) << result.refusal << ::testing::PrintToString(services.alerts);
  ASSERT_EQ(result.rows.size(), 2u);
  EXPECT_EQ(result.rows[0].kind, CCreditRec::kOverpayment);
  EXPECT_NEAR(result.rows[0].amount, 50, 0.005);
  EXPECT_EQ(result.rows[0].reference, "R165");  // the receipt that left it
  EXPECT_EQ(result.rows[1].kind, CCreditRec::kCreditNote);
  EXPECT_EQ(result.rows[1].seq, note);
  EXPECT_NEAR(result.rows[1].amount, 30, 0.005);

  EXPECT_EQ(TypeOf(result.refund), "CPD");
  EXPECT_TRUE(posting_books::IsPosted(result.refund));
  EXPECT_EQ(posting_books::TransactionText(result.refund, TransactionFields::OurRef), "CHQ1");
  EXPECT_EQ(posting_books::TransactionText(result.refund, TransactionFields::Description), "Return Overpayment");
  EXPECT_NEAR(Number(result.refund, TransactionFields::Gross), 80, 0.005);
  EXPECT_EQ(posting_books::TransactionText(result.refund, TransactionFields::DueDate),
            posting_books::TransactionText(result.refund, TransactionFields::TransDate));
  EXPECT_EQ(TypeOf(note), "DIC");
  EXPECT_NEAR(Number(note, TransactionFields::AmtPaid), -30, 0.005);
  EXPECT_NEAR(NameBalances().first, 0, 0.005);
  EXPECT_NEAR(posting_books::LedgerBalance("1000-", 2503), 165 - 80, 0.005);
  std::vector<CCreditRec> left;
  EXPECT_NEAR(GatherDebtorCredits("C1", NameSequence("C1"), left), 0, 0.005);
  EXPECT_TRUE(left.empty());
  ExpectInvariants("after the refund");

  // Nothing is left to refund; cancelling the refund holds the overpayment again.
  EXPECT_EQ(Refund("C1", true, &choice).refusal.rfind("The Debtor “C1” does not have a credit balance.", 0), 0u);
  Owned<CSelection> one = posting_books::TransactionsOf({result.refund});
  one->GoToFirst();
  const SCancelResult cancelled = CancelPostedTransaction(*one, nullptr);
  ASSERT_TRUE(cancelled) << cancelled.refusal;
  left.clear();
  EXPECT_NEAR(GatherDebtorCredits("C1", NameSequence("C1"), left), 80, 0.005);
  EXPECT_NEAR(NameBalances().first, -80, 0.005);
  ExpectInvariants("after cancelling the refund");
}

// Only the credit note is chosen: the overpayment stays held for a later refund; cancelling
// the refund reopens the credit note.
TEST_F(RefundTest, AChosenRowIsRefundedAloneAndTheRefundCanBeCancelled) {
  const std::int32_t invoice = Invoice("DI", "INV1", 100);
  Overpaid(invoice, 140, 115);
  const std::int32_t note = Invoice("DI", "CN1", -30, false);
  SRefundChoice choice = Bank();
  choice.rows = {1};
  choice.description = "Credit returned";
  const SRefundResult result = Refund("C1", true, &choice);
  ASSERT_TRUE(result) << result.refusal << ::testing::PrintToString(services.alerts);
  EXPECT_NEAR(Number(result.refund, TransactionFields::Gross), 30, 0.005);
  EXPECT_EQ(posting_books::TransactionText(result.refund, TransactionFields::Description), "Credit returned");
  EXPECT_NEAR(NameBalances().first, -25, 0.005);
  std::vector<CCreditRec> left;
  EXPECT_NEAR(GatherDebtorCredits("C1", NameSequence("C1"), left), 25, 0.005);  // the overpayment stays
  ExpectInvariants("after the refund");

  Owned<CSelection> one = posting_books::TransactionsOf({result.refund});
  one->GoToFirst();
  const SCancelResult cancelled = CancelPostedTransaction(*one, nullptr);
  ASSERT_TRUE(cancelled) << cancelled.refusal;
  EXPECT_EQ(TypeOf(note), "DII");
  EXPECT_NEAR(Number(note, TransactionFields::AmtPaid), 0, 0.005);
  EXPECT_NEAR(NameBalances().first, -55, 0.005);
  ExpectInvariants("after cancelling the refund");
}

TEST_F(RefundTest, ACreditorsCreditNoteIsReimbursedByAReceipt) {
  Invoice("CI", "BILL1", 200);
  const std::int32_t note = Invoice("CI", "CN1", -40, false);
  ASSERT_NEAR(NameBalances().second, 190, 0.005);
  references.Globals().cr = "RC7";  // the receipt sequence names the reimbursement
  SRefundChoice choice = Bank();
  choice.reference = "";
  const SRefundResult result = Refund("S1", false, &choice);
  ASSERT_TRUE(result) << result.refusal << ::testing::PrintToString(services.alerts);
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(TypeOf(result.refund), "CRC");
  EXPECT_EQ(posting_books::TransactionText(result.refund, TransactionFields::OurRef).rfind("RC", 0), 0u);
  EXPECT_EQ(posting_books::TransactionText(result.refund, TransactionFields::Description), "Reimbursement");
  EXPECT_EQ(TypeOf(note), "CIC");
  EXPECT_NEAR(NameBalances().second, 230, 0.005);
  EXPECT_NEAR(posting_books::LedgerBalance("1000-", 2503), 40, 0.005);
  ExpectInvariants("after the reimbursement");
}

TEST_F(RefundTest, ARefusalLeavesTheBookUntouched) {
  Invoice("DI", "INV1", 100);
  const std::int32_t creditorNote = Invoice("CI", "CN1", -40, false);
  Invoice("DI", "CN2", -20, false);
  const std::int32_t count = TransactionCount();
  const auto before = books_test::AllBalances();
  const std::size_t rows = Rows().size();
  SRefundChoice bank = Bank();
  SRefundChoice noBank = Bank();
  noBank.bankAccount = "9999";
  SRefundChoice badRow = Bank();
  badRow.rows = {5};
  SRefundChoice farPeriod = Bank();
  farPeriod.period = 3001;  // posting refuses it: the refund is deleted again

  struct SCase {
    const char* name;
    const char* code;
    bool debtor;
    const SRefundChoice* choice;
    const char* refusal;  // its beginning
  };
  const std::vector<SCase> cases = {
      {"a creditor as debtor", "S1", true, &bank, "The Return Cheque to Debtor command is for writing cheques"},
      {"a debtor as creditor", "C1", false, &bank, "You must select a creditor to use this command."},
      {"an unknown bank", "C1", true, &noBank, "No bank account"},
      {"a row not listed", "C1", true, &badRow, "Nothing to refund"},
      {"a refund that does not post", "C1", true, &farPeriod, "The refund could not be posted"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SRefundResult result = Refund(c.code, c.debtor, c.choice);
    EXPECT_EQ(result.refund, 0);
    EXPECT_EQ(result.refusal.rfind(c.refusal, 0), 0u) << result.refusal;
  }
  // A creditor whose credit note is settled has nothing in credit.
  {
    OwnedRecord record = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, creditorNote);
    record->ReadWithLock();
    SetMoneyField(*record, TransactionFields::AmtPaid, -40);
    record->Write();
    record->Selection()->UnlockCurrentRecord();
  }
  EXPECT_EQ(Refund("S1", false, &bank).refusal.rfind("The Creditor “S1” does not have a credit balance.", 0), 0u);
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != kAdjustmentsPrivilege; });
  EXPECT_EQ(Refund("C1", true, &bank).refusal, "privilege violation");

  EXPECT_EQ(TransactionCount(), count);
  EXPECT_EQ(books_test::AllBalances(), before);
  EXPECT_EQ(Rows().size(), rows);
}

// Random runs: invoices and credit notes of both sides, receipts that pay more than an
// invoice owes, refunds of random choices of what a name has in credit, and cancellations
// of refunds; the book's invariants after every step, and a refund always pays exactly what
// it chose. BV_REFUND_STEPS and BV_REFUND_SEED change the run.
TEST_F(RefundTest, RandomRefundsKeepTheInvariants) {
  const char* stepsText = std::getenv("BV_REFUND_STEPS");
  const char* seedText = std::getenv("BV_REFUND_SEED");
  const int steps = stepsText ? std::atoi(stepsText) : 40;
  const unsigned seed = seedText ? unsigned(std::atoi(seedText)) : 4402u;
  std::mt19937 random(seed);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  std::vector<std::int32_t> invoices, refunds;
  int made = 0, cancelled = 0;
  for (int step = 0; step < steps; ++step) {
    const std::string trace = "seed " + std::to_string(seed) + " step " + std::to_string(step);
    SCOPED_TRACE(trace);
    const int action = pick(5);
    const bool debtor = pick(3) != 0;
    if (action == 0) {
      invoices.push_back(Invoice("DI", "I" + std::to_string(step), double(20 + pick(200))));
    } else if (action == 1) {
      Invoice(debtor ? "DI" : "CI", "N" + std::to_string(step), -double(5 + pick(60)), pick(2) == 0);
    } else if (action == 2 && !invoices.empty()) {
      const std::int32_t invoice = invoices[std::size_t(pick(int(invoices.size())))];
      const double owing = Number(invoice, TransactionFields::Gross) - Number(invoice, TransactionFields::AmtPaid);
      if (owing < 0.01) continue;
      Overpaid(invoice, owing + double(1 + pick(50)), owing);
    } else if (action == 3) {
      std::vector<CCreditRec> rows;
      const double total =
          debtor ? GatherDebtorCredits("C1", NameSequence("C1"), rows) : GatherCreditorCredits("S1", rows);
      if (total < 0.01) continue;
      SRefundChoice choice = Bank();
      double chosen = 0;
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (pick(2) == 0) continue;
        choice.rows.push_back(i);
        chosen += rows[i].amount;
      }
      if (choice.rows.empty()) chosen = total;
      const SRefundResult result = Refund(debtor ? "C1" : "S1", debtor, &choice);
      ASSERT_TRUE(result) << result.refusal;
      EXPECT_NEAR(Number(result.refund, TransactionFields::Gross), chosen, 0.005);
      refunds.push_back(result.refund);
      ++made;
    } else if (action == 4 && !refunds.empty()) {
      const std::size_t at = std::size_t(pick(int(refunds.size())));
      Owned<CSelection> one = posting_books::TransactionsOf({refunds[at]});
      one->GoToFirst();
      const SCancelResult result = CancelPostedTransaction(*one, nullptr);
      ASSERT_TRUE(result) << result.refusal;
      refunds.erase(refunds.begin() + std::ptrdiff_t(at));
      ++cancelled;
    }
    ExpectInvariants(trace);
    if (HasFailure()) return;
  }
  EXPECT_GT(made, 0);
  EXPECT_GT(cancelled, 0);
}

}  // namespace
