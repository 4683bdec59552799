// Refunds over a real record book: a debtor's overpayment and credit note paid back by one
// posted payment, a creditor's credit note reimbursed by a receipt, a partial choice, and
// the refusals, each leaving the book as it was; the settled book's invariants after each.
#include "accounting/refunds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "accounting/cancel_transaction.h"
#include "accounting/gst_cycle.h"
#include "accounting/gst_return.h"
#include "accounting/settlement_test_util.h"
#include "records/privileges.h"
#include "records/transaction_services.h"

namespace {

using namespace settlement_test;

class RefundTest : public SettlementTest {
 protected:
  void TearDown() override {
    SetCheckPrivilegeHook(nullptr);
    SetTransactionServices(nullptr);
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
  // The name or account with that code kept in euros; holding: a receipts holding account.
  static void KeepInEuros(std::int16_t table, const std::string& code, bool holding) {
    const bool name = table == kNameTable;
    OwnedRecord record = posting_books::FindByText(table, name ? std::int16_t(NameFields::Code) : std::int16_t(AccountFields::Code), code);
    ASSERT_TRUE(record) << code;
    record->ReadWithLock();
    SetTextField(*record, name ? std::int16_t(NameFields::Currency) : std::int16_t(AccountFields::Currency), "EUR");
    if (holding) SetField16(*record, AccountFields::Flags, 0x2);
    record->Write();
    record->Selection()->UnlockCurrentRecord();
  }
  static std::int32_t TransactionCount() { return posting_books::AllTransactions()->Count(); }
  // The allocation records of a receipt or refund: InvoiceID, Amount and GSTCycle.
  struct SHeld {
    std::int32_t invoice;
    double amount;
    std::int16_t cycle;
  };
  static std::vector<SHeld> HeldBy(std::int32_t cashTrans) {
    std::vector<SHeld> held;
    OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
    row->Selection()->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(cashTrans));
    for (std::int32_t i = 0; i < row->Selection()->Count(); ++i) {
      if (!row->LoadAt(i)) continue;
      held.push_back({RawValue<std::int32_t>(*row, PaymentsFields::InvoiceID), row->GetNumber(PaymentsFields::Amount),
                      RawValue<std::int16_t>(*row, PaymentsFields::GSTCycle)});
    }
    return held;
  }
  static double HeldSum(std::int32_t cashTrans) {
    double sum = 0;
    for (const SHeld& held : HeldBy(cashTrans)) sum += held.amount;
    return sum;
  }
  static SCancelResult CancelRefund(std::int32_t refund) {
    Owned<CSelection> one = posting_books::TransactionsOf({refund});
    one->GoToFirst();
    return CancelPostedTransaction(*one, nullptr);
  }
  // The GST the payments-basis return counts from the rows of one reference (all rows, both
  // sides), over every transaction of the book.
  static double PaymentsBasisGST(const std::string& reference) {
    SGSTReturnSettings settings;
    settings.incomeInvoiceBasis = settings.expensesInvoiceBasis = false;
    Owned<CSelection> all = posting_books::AllTransactions();
    const SGSTReturn computed = ComputeGSTReturn(*all, settings);
    double gst = 0;
    for (const SGSTSide& side : computed.sides) {
      for (const SGSTTransactionRow& row : side.cash) {
        if (row.reference == reference) gst += side.side == kGSTReceived ? row.gst : -row.gst;
      }
    }
    return gst;
  }
  static void SetTaxCycle(std::int32_t transaction, std::int16_t cycle) {
    OwnedRecord record = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, transaction);
    record->ReadWithLock();
    SetField16(*record, TransactionFields::TaxCycle, std::uint16_t(cycle));
    record->Write();
    record->Selection()->UnlockCurrentRecord();
  }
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

// The overpayment a refund returns stays with the receipt that left it, used (InvoiceID 0),
// so that receipt's records still make up its Gross; one record of the refund holds what it
// returned. Cancelling the refund holds the overpayment for the debtor again exactly once:
// the refund's own record of it is not counted a second time.
TEST_F(RefundTest, AReturnedOverpaymentStaysWithItsReceiptAndIsHeldAgainOnceOnCancelling) {
  references.Globals().gstCycleNum = 4;
  const std::int32_t invoice = Invoice("DI", "INV1", 100);
  const std::int32_t receipt = Overpaid(invoice, 165, 115);
  Invoice("DI", "CN1", -30, false);
  SRefundChoice choice = Bank();
  const SRefundResult result = Refund("C1", true, &choice);
  ASSERT_TRUE(result) << result.refusal;

  EXPECT_NEAR(HeldSum(receipt), 165, 0.005);
  for (const SHeld& held : HeldBy(receipt)) {
    if (held.invoice == invoice) continue;
    EXPECT_EQ(held.invoice, 0);  // no longer held for the name
    EXPECT_EQ(held.cycle, 4);    // no tax to report on it
  }
  bool summed = false;
  for (const SHeld& held : HeldBy(result.refund)) {
    if (held.invoice != 0) continue;
    summed = true;
    EXPECT_NEAR(held.amount, 50, 0.005);
    EXPECT_EQ(held.cycle, 4);
  }
  EXPECT_TRUE(summed);
  ExpectInvariants("after the refund");
  // On the payments basis the receipt counts as reported once its records make up its Gross
  // with nothing held for the name: now, its overpayment being used.
  Owned<CSelection> paid = posting_books::TransactionsOf({receipt});
  StampGSTCycle(*paid, 1, 4);  // 1: receipts and payments on the payments basis
  OwnedRecord stamped = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, receipt);
  EXPECT_EQ(RawValue<std::int16_t>(*stamped, TransactionFields::TaxCycle), 4);

  const SCancelResult cancelled = CancelRefund(result.refund);
  ASSERT_TRUE(cancelled) << cancelled.refusal;
  std::vector<CCreditRec> left;
  EXPECT_NEAR(GatherDebtorCredits("C1", NameSequence("C1"), left), 80, 0.005);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0].kind, CCreditRec::kOverpayment);
  EXPECT_NEAR(left[0].amount, 50, 0.005);
  EXPECT_NEAR(NameBalances().first, -80, 0.005);
  ExpectInvariants("after cancelling the refund");
}

// On the payments basis a refunded credit note's GST counts once, through the refund's
// record of it, and its cancellation takes it back; a credit note already reported (on the
// invoice basis, in cycle 3) is not counted again when it is refunded later, nor when that
// refund is cancelled.
TEST_F(RefundTest, ARefundedCreditNotesGSTCountsOnceBeforeAndAfterCancelling) {
  references.Globals().gstCycleNum = 4;
  struct SCase {
    const char* name;
    std::int16_t noteCycle;  // TaxCycle of the credit note when refunded
    bool counted;
  };
  const SCase cases[] = {{"not yet reported", 0, true}, {"reported in cycle 3", -3, false}};
  int made = 0;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ref = "CN" + std::to_string(++made);
    const std::int32_t note = Invoice("DI", ref, -30);  // 34.50 with its tax of 4.50
    SetTaxCycle(note, c.noteCycle);
    SRefundChoice choice = Bank();
    choice.reference = "CHQ" + std::to_string(made);
    std::vector<CCreditRec> rows;
    GatherDebtorCredits("C1", NameSequence("C1"), rows);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].seq == note) choice.rows = {i};
    }
    const SRefundResult result = Refund("C1", true, &choice);
    ASSERT_TRUE(result) << result.refusal;
    ASSERT_EQ(HeldBy(result.refund).size(), 1u);
    EXPECT_EQ(HeldBy(result.refund)[0].cycle, -c.noteCycle);
    const std::string row = choice.reference + " (" + ref + ")";
    const std::string reversed = choice.reference + "- (" + ref + ")";
    const double counted = PaymentsBasisGST(row);
    EXPECT_NEAR(std::fabs(counted), c.counted ? 4.5 : 0, 0.005);

    const SCancelResult cancelled = CancelRefund(result.refund);
    ASSERT_TRUE(cancelled) << cancelled.refusal;
    EXPECT_NEAR(PaymentsBasisGST(reversed), -counted, 0.005);
    ExpectInvariants("after cancelling the refund");
  }
}

// A name kept in euros at the period's rate of 0.5 is refunded a credit of 100.00 that came
// into the books at its own rate: the bank and the control account move by 100.00 and
// their delta ledgers by 100.00 more (200.00 at home), and a credit booked at 0.4 (250.00 at
// home) leaves 50.00 realised against the unrealised account; the books balance.
TEST_F(RefundTest, AForeignNamesCreditIsRefundedWithItsDeltaAndExchangeLines) {
  struct SCase {
    const char* name;
    bool debtor;
    double creditRate;
    std::vector<std::string> lines;
  };
  const std::vector<SCase> cases = {
      {"a customer's credit note at 0.4", true, 0.4,
       {"1000- Cr 100.00", "1000-~~DEL Cr 100.00", "1100- Dr 100.00", "1100-~~DEL Dr 100.00", "3850- Cr -50.00",
        "3860- Dr -50.00"}},
      {"a supplier's credit note at 0.5", false, 0.5,
       {"1000- Dr 100.00", "1000-~~DEL Dr 100.00", "2000- Cr 100.00", "2000-~~DEL Cr 100.00"}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    ASSERT_NO_FATAL_FAILURE(EuroBook(0.5));
    const std::string code = c.debtor ? "C1" : "S1";
    struct SKept {
      std::int16_t table, field;
      std::string key;
      std::int16_t currency;
    };
    for (const SKept& kept : {SKept{kAccountTable, AccountFields::Code, "1000", AccountFields::Currency},
                              SKept{kNameTable, NameFields::Code, code, NameFields::Currency}}) {
      OwnedRecord record = posting_books::FindByText(kept.table, kept.field, kept.key);
      record->ReadWithLock();
      SetTextField(*record, kept.currency, "EUR");
      record->Write();
      record->Selection()->UnlockCurrentRecord();
    }
    PostedEuroInvoice(c.debtor ? "DII" : "CII", "EC1", c.creditRate, -100);

    // A bank in another currency than the name's is refused before anything is written.
    const std::int32_t count = TransactionCount();
    Account("1010", "BK", "BK");
    SRefundChoice choice = Bank();
    choice.bankAccount = "1010";
    EXPECT_EQ(Refund(code, c.debtor, &choice).refusal.rfind("No bank account", 0), 0u);
    EXPECT_EQ(TransactionCount(), count);

    choice.bankAccount = "1000";
    const SRefundResult result = Refund(code, c.debtor, &choice);
    ASSERT_TRUE(result) << result.refusal << ::testing::PrintToString(services.alerts);
    EXPECT_TRUE(posting_books::IsPosted(result.refund));
    EXPECT_EQ(posting_books::TransactionText(result.refund, TransactionFields::Currency), "EUR");
    EXPECT_EQ(LinesOf(result.refund), c.lines);
    for (std::int16_t p : {2501, 2502, 2503}) EXPECT_NEAR(posting_books::TrialBalance(p), 0, 0.005) << p;
    EXPECT_NEAR(posting_books::LedgerBalance("1000-", 2503), c.debtor ? -100 : 100, 0.005);
    EXPECT_NEAR(posting_books::LedgerBalance("1000-~~DEL", 2503), c.debtor ? -100 : 100, 0.005);

  }
}

// With no bank chosen a euro name is refunded from a bank kept in euros, never from the
// document's home bank: a debtor's cheque from the first real one (not the receipts holding
// account), a creditor's receipt into the first of any kind; with none in euros the refund
// is refused as the window is, with nothing written.
TEST_F(RefundTest, WithNoBankChosenAForeignNameIsRefundedFromABankOfItsCurrency) {
  struct SHomeBank : MTransactionServices {
    void DefaultBankAccount(bool, StringPtr code) override { CToPStr("1000", code, 255); }
  } home;
  struct SCase {
    const char* name;
    bool debtor;
    bool euroBanks;
    const char* bank;  // the refund's Contra; null: refused
  };
  const std::vector<SCase> cases = {
      {"a customer", true, true, "1010"},
      {"a supplier", false, true, "1005"},
      {"a customer with no euro bank", true, false, nullptr},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    SetTransactionServices(&home);
    ASSERT_NO_FATAL_FAILURE(EuroBook(0.5));
    const std::string code = c.debtor ? "C1" : "S1";
    if (c.euroBanks) {
      for (const char* bank : {"1005", "1010"}) {
        Account(bank, "BK", "BK");
        Ledger(bank, "~~DEL", "BK", "BK");
      }
    }
    KeepInEuros(kNameTable, code, false);
    if (c.euroBanks) {
      KeepInEuros(kAccountTable, "1005", true);
      KeepInEuros(kAccountTable, "1010", false);
    }
    PostedEuroInvoice(c.debtor ? "DII" : "CII", "EC1", 0.5, -100);
    const std::int32_t count = TransactionCount();
    const SRefundResult result = Refund(code, c.debtor, nullptr);
    if (!c.bank) {
      EXPECT_EQ(result.refusal, "No bank accounts available");
      EXPECT_EQ(TransactionCount(), count);
      continue;
    }
    ASSERT_TRUE(result) << result.refusal << ::testing::PrintToString(services.alerts);
    EXPECT_EQ(posting_books::TransactionText(result.refund, TransactionFields::Contra), c.bank);
    EXPECT_NEAR(posting_books::LedgerBalance(std::string(c.bank) + "-", 2503), c.debtor ? -100 : 100, 0.005);
    for (std::int16_t p : {2501, 2502, 2503}) EXPECT_NEAR(posting_books::TrialBalance(p), 0, 0.005) << p;
  }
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
