// Contra of invoices over a real record book: an invoice of 100 against a credit note of
// -60 in either order, with and without a contra transaction, for customers and suppliers;
// the refusals leave the book untouched; the bank account a contra names; after each case
// the book's invariants hold.
#include "accounting/contra_invoices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "accounting/cancel_transaction.h"
#include "accounting/detail_lines.h"
#include "accounting/settlement_test_util.h"
#include "records/off_ledger.h"
#include "records/privileges.h"
#include "records/transaction_services.h"

namespace {

using namespace settlement_test;
using posting_books::TransactionText;

class ContraTest : public SettlementTest {
 protected:
  void TearDown() override {
    SetCheckPrivilegeHook(nullptr);
    SetTransactionServices(nullptr);
    SettlementTest::TearDown();
  }
  static SContraResult Contra(std::int32_t first, std::int32_t second) {
    return ContraTransactions(*Pair(first, second));
  }
  static void SetText(std::int32_t sequence, std::int16_t field, const std::string& text) {
    OwnedRecord record = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence);
    record->ReadWithLock();
    SetTextField(*record, field, text);
    ASSERT_EQ(record->Write(), noErr);
    record->Selection()->UnlockCurrentRecord();
  }
  static std::vector<SRow> RowsOf(std::int32_t invoice) {
    std::vector<SRow> out;
    for (const SRow& row : Rows()) {
      if (row.invoice == invoice) out.push_back(row);
    }
    return out;
  }
};

// Untaxed 100 and -60 of a customer: the tax shares cancel, so no contra transaction; both
// are paid by 60, the credit note is complete and the invoice owes 40.
TEST_F(ContraTest, AnInvoiceOf100AgainstACreditNoteOf60) {
  for (bool creditNoteFirst : {false, true}) {
    SCOPED_TRACE(creditNoteFirst ? "credit note first" : "invoice first");
    const std::int32_t invoice = Invoice("DI", "INV", 100, false);
    const std::int32_t credit = Invoice("DI", "CN", -60, false);
    const auto before = books_test::AllBalances();
    const std::int32_t count = posting_books::AllTransactions()->Count();

    const SContraResult result = creditNoteFirst ? Contra(credit, invoice) : Contra(invoice, credit);
    ASSERT_TRUE(result) << result.refusal;
    EXPECT_NEAR(result.amount, creditNoteFirst ? -60 : 60, 0.005);
    EXPECT_EQ(result.contraTransaction, 0);
    EXPECT_LT(result.cashTrans, 0);
    EXPECT_EQ(posting_books::AllTransactions()->Count(), count);
    EXPECT_EQ(books_test::AllBalances(), before);
    EXPECT_NEAR(Number(invoice, TransactionFields::AmtPaid), 60, 0.005);
    EXPECT_NEAR(Number(credit, TransactionFields::AmtPaid), -60, 0.005);
    EXPECT_EQ(TypeOf(invoice), "DII");
    EXPECT_EQ(TypeOf(credit), "DIC");
    const std::vector<SRow> invoiceRows = RowsOf(invoice), creditRows = RowsOf(credit);
    ASSERT_EQ(invoiceRows.size(), 1u);
    ASSERT_EQ(creditRows.size(), 1u);
    EXPECT_EQ(invoiceRows[0].cashTrans, result.cashTrans);
    EXPECT_EQ(creditRows[0].cashTrans, result.cashTrans);
    EXPECT_NEAR(invoiceRows[0].amount, 60, 0.005);
    EXPECT_NEAR(creditRows[0].amount, -60, 0.005);
    ExpectInvariants("after the contra");
  }
}

// Taxed amounts of a supplier: the shares (15 and -9) do not cancel, so a zero-value
// payment "Contra" on the bank carries the settlement; the later invoice's date and period.
TEST_F(ContraTest, UncancelledTaxSharesMakeAZeroValueContraTransaction) {
  const std::int32_t invoice = Invoice("CI", "BILL", 100, true, 2502);
  const std::int32_t credit = Invoice("CI", "CN", -60, true, 2503);
  const auto before = books_test::AllBalances();

  const SContraResult result = Contra(invoice, credit);
  ASSERT_TRUE(result) << result.refusal;
  EXPECT_NEAR(result.amount, 69, 0.005);
  ASSERT_NE(result.contraTransaction, 0);
  EXPECT_EQ(result.cashTrans, result.contraTransaction);
  const std::int32_t contra = result.contraTransaction;
  EXPECT_TRUE(posting_books::IsPosted(contra));
  EXPECT_EQ(TypeOf(contra), "CPC");
  EXPECT_EQ(TransactionText(contra, TransactionFields::OurRef), "Contra");
  EXPECT_EQ(TransactionText(contra, TransactionFields::Description), "Contra");
  EXPECT_EQ(TransactionText(contra, TransactionFields::Contra), "1000");
  EXPECT_EQ(TransactionText(contra, TransactionFields::NameCode), "S1");
  EXPECT_EQ(RawValue<std::int16_t>(*posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, contra),
                                   TransactionFields::Period),
            2503);
  EXPECT_EQ(TransactionText(contra, TransactionFields::TransDate), TransactionText(credit, TransactionFields::TransDate));
  EXPECT_EQ(Number(contra, TransactionFields::Gross), 0);
  EXPECT_EQ(FlagsOf(contra) & 0x80080u, 0x80080u);
  // A contra transaction can not be cancelled.
  Owned<CSelection> one = posting_books::TransactionsOf({contra});
  one->GoToFirst();
  EXPECT_FALSE(CancelPostedTransaction(*one, nullptr));
  EXPECT_EQ(books_test::AllBalances(), before);
  EXPECT_EQ(TypeOf(credit), "CIC");
  EXPECT_NEAR(Number(invoice, TransactionFields::AmtPaid), 69, 0.005);
  for (std::int32_t sequence : {invoice, credit}) {
    ASSERT_EQ(RowsOf(sequence).size(), 1u);
    EXPECT_EQ(RowsOf(sequence)[0].cashTrans, contra);
  }
  ExpectInvariants("after the contra");
}

// A foreign pair at rates 0.5 and 0.4: the contra transaction moves the difference of the
// 60 settled, 60 x (1/0.5 - 1/0.4) = -30, from the unrealised to the realised account.
TEST_F(ContraTest, AForeignPairMovesTheExchangeDifference) {
  ASSERT_NO_FATAL_FAILURE(AddEuro(0.5));
  std::vector<std::int32_t> pair;
  for (auto [ourRef, gross, rate] : {std::tuple{"E1", 100.0, 0.5}, std::tuple{"E2", -60.0, 0.4}}) {
    const std::int32_t sequence = Invoice("DI", ourRef, gross, false);
    SetText(sequence, TransactionFields::Currency, "EUR");
    OwnedRecord record = posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence);
    record->ReadWithLock();
    SetDoubleField(*record, TransactionFields::ExchangeRate, rate);
    ASSERT_EQ(record->Write(), noErr);
    record->Selection()->UnlockCurrentRecord();
    pair.push_back(sequence);
  }
  const SContraResult result = Contra(pair[0], pair[1]);
  ASSERT_TRUE(result) << result.refusal;
  ASSERT_NE(result.contraTransaction, 0);
  EXPECT_TRUE(posting_books::IsPosted(result.contraTransaction));
  EXPECT_EQ(TypeOf(result.contraTransaction), "CRD");
  EXPECT_NEAR(posting_books::LedgerBalance("3850-", 2503), -30, 0.005);
  EXPECT_NEAR(posting_books::LedgerBalance("3860-", 2503), 30, 0.005);
  for (std::int16_t p : {2501, 2502, 2503}) EXPECT_NEAR(posting_books::TrialBalance(p), 0, 0.005) << p;
  EXPECT_EQ(TypeOf(pair[1]), "DIC");
}

TEST_F(ContraTest, ARefusalLeavesTheBookUntouched) {
  const std::int32_t invoice = Invoice("DI", "INV", 100, false);
  const std::int32_t credit = Invoice("DI", "CN", -60, false);
  const std::int32_t other = Invoice("DI", "INV2", 50, false);
  const std::int32_t bill = Invoice("CI", "BILL", -30, false);
  const std::int32_t unposted = Invoice("DI", "CN2", -20, false, 2503, false);
  const std::int32_t paidCredit = Invoice("DI", "CN3", -10, false);
  ASSERT_TRUE(Contra(other, paidCredit));  // CN3 is now complete
  // A credit note of another customer, and one in another currency.
  Name("C2", true);
  const std::int32_t otherName = Invoice("DI", "CN4", -20, false, 2503, false);
  SetText(otherName, TransactionFields::NameCode, "C2");
  ASSERT_TRUE(Post(otherName));
  const std::int32_t foreign = Invoice("DI", "CN5", -20, false);
  SetText(foreign, TransactionFields::Currency, "USD");
  const std::int32_t count = posting_books::AllTransactions()->Count();
  const auto before = books_test::AllBalances();
  const std::size_t rows = Rows().size();
  const std::string wrong =
      "To contra invoices, you must select two incomplete, posted invoices of the same type, one of which must have a "
      "negative value.";
  struct SCase {
    const char* name;
    std::int32_t first, second;
    std::string refusal;
  };
  const std::vector<SCase> cases = {
      {"the same sign", invoice, other, wrong},
      {"a debtor's and a creditor's", invoice, bill, wrong},
      {"an unposted credit note", invoice, unposted, wrong},
      {"a completed credit note", invoice, paidCredit, wrong},
      {"only one transaction", invoice, invoice, wrong},
      {"another customer's", invoice, otherName, wrong},
      {"another currency", invoice, foreign, "Invoice and credit note must be the same currency"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Contra(c.first, c.second).refusal, c.refusal);
  }
  // The confirmation declined.
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_EQ(Contra(invoice, credit).refusal, "The contra was cancelled.");
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != kAdjustmentsPrivilege; });
  EXPECT_EQ(Contra(invoice, credit).refusal, "privilege violation");
  SetCheckPrivilegeHook(nullptr);

  EXPECT_EQ(posting_books::AllTransactions()->Count(), count);
  EXPECT_EQ(books_test::AllBalances(), before);
  EXPECT_EQ(Rows().size(), rows);
  EXPECT_EQ(TypeOf(invoice), "DII");
  EXPECT_EQ(TypeOf(credit), "DII");
}

// The bank account of a contra: the document's preferred one when it qualifies, else the
// first plain bank account by code.
TEST_F(ContraTest, TheContraBankAccount) {
  struct SPreferred : MTransactionServices {
    void DefaultBankAccount(bool payments, StringPtr code) override {
      const std::string text = payments ? payments_ : receipts_;
      code[0] = static_cast<unsigned char>(text.size());
      std::copy(text.begin(), text.end(), code + 1);
    }
    std::string payments_, receipts_;
  } preferred;
  SetTransactionServices(&preferred);
  Account("0900", "BK", "BK");
  Account("~800", "BK", "BK");
  {
    // 0900 may not carry contras (Flags 0x2); 0950 is in a foreign currency.
    OwnedRecord record = posting_books::FindByText(kAccountTable, AccountFields::Code, "0900");
    record->ReadWithLock();
    SetField16(*record, AccountFields::Flags, 0x2);
    record->Write();
    record->Selection()->UnlockCurrentRecord();
  }
  Account("0950", "BK", "BK");
  {
    OwnedRecord record = posting_books::FindByText(kAccountTable, AccountFields::Code, "0950");
    record->ReadWithLock();
    SetTextField(*record, AccountFields::Currency, "USD");
    record->Write();
    record->Selection()->UnlockCurrentRecord();
  }
  struct SCase {
    const char* payments;
    const char* receipts;
    std::uint16_t type;
    const char* expected;
  };
  const std::vector<SCase> cases = {
      {"", "", kTransCR, "1000"},          // none preferred: the first plain one, past ~800, 0900 and 0950
      {"0900", "", kTransCP, "0900"},      // payments ignore Flags 0x2
      {"", "0900", kTransCR, "1000"},      // receipts do not
      {"0950", "0950", kTransCP, "1000"},  // a foreign account never
      {"", "0950", kTransCR, "1000"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.payments) + "/" + c.receipts);
    preferred.payments_ = c.payments;
    preferred.receipts_ = c.receipts;
    EXPECT_EQ(DefaultBankAccountFor(c.type), c.expected);
  }
}

}  // namespace
