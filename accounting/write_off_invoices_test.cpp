// Writing off invoices over a real record book: the outstanding part of a partly paid
// invoice becomes a posted credit note with the tax share reversed, invoice and note end
// complete and paired; accounts without tax write off no tax; every refusal leaves the book
// untouched; after each case the book's invariants hold.
#include "accounting/write_off_invoices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/allocation_posting.h"
#include "accounting/cancel_transaction.h"
#include "accounting/settlement_test_util.h"
#include "records/account.h"
#include "records/privileges.h"

namespace {

using namespace settlement_test;
using posting_books::LedgerBalance;
using posting_books::TransactionText;

class WriteOffTest : public SettlementTest {
 protected:
  void TearDown() override {
    SetCheckPrivilegeHook(nullptr);
    SetAccountServices(nullptr);
    SettlementTest::TearDown();
  }
  static WriteOffDetails Details(const std::string& debtorAccount = "6000", const std::string& creditorAccount = "6000") {
    WriteOffDetails details;
    details.period = 2503;
    details.date = DateOf(2503);
    details.analysis = "BAD";
    details.debtorAccount = debtorAccount;
    details.creditorAccount = creditorAccount;
    return details;
  }
  static SWriteOffResult WriteOff(const std::vector<std::int32_t>& invoices, const WriteOffDetails& details = Details()) {
    Owned<CSelection> selection = posting_books::TransactionsOf(invoices);
    return WriteOffTransactions(*selection, details);
  }
  // The receipt applies amount to the invoice through allocation posting.
  void Pay(std::int32_t invoice, double amount, bool debtor = true) {
    SAllocationRequest request;
    request.amount = amount;
    request.entries = {{invoice, amount}};
    request.nameCode = debtor ? "C1" : "S1";
    request.date = DateOf(2503);
    SAllocationOptions options;
    options.bankAccount = "1000";
    options.period = 2503;
    ASSERT_EQ(CreateInvoicePaymentDetails(Receipt(amount, debtor), request, options, debtor), "");
  }
  static std::vector<SRow> RowsOf(std::int32_t invoice) {
    std::vector<SRow> out;
    for (const SRow& row : Rows()) {
      if (row.invoice == invoice) out.push_back(row);
    }
    return out;
  }
};

// The invoice of 115 (tax 15) with 57.50 paid: the credit note of -57.50 reverses 7.50 of
// tax, the write-off account takes 50.00 and the customer owes nothing.
TEST_F(WriteOffTest, APartlyPaidInvoiceIsWrittenOffWithItsTaxShare) {
  const std::int32_t invoice = Invoice("DI", "INV1", 100);
  Pay(invoice, 57.50);
  const double gst = LedgerBalance("2200-", 2503), expense = LedgerBalance("6000-", 2503);

  const SWriteOffResult result = WriteOff({invoice});
  ASSERT_TRUE(result) << result.refusal;
  ASSERT_EQ(result.creditNotes.size(), 1u);
  const std::int32_t note = result.creditNotes[0];
  EXPECT_TRUE(posting_books::IsPosted(note));
  EXPECT_EQ(TypeOf(note), "DIC");
  EXPECT_EQ(TypeOf(invoice), "DIC");
  EXPECT_NEAR(Number(note, TransactionFields::Gross), -57.50, 0.005);
  EXPECT_NEAR(Number(note, TransactionFields::TaxAmount), -7.50, 0.005);
  EXPECT_NEAR(Number(note, TransactionFields::AmtPaid), -57.50, 0.005);
  EXPECT_EQ(TransactionText(note, TransactionFields::OurRef), "INV1-");
  EXPECT_EQ(TransactionText(note, TransactionFields::Description), "Write-off");
  EXPECT_EQ(TransactionText(note, TransactionFields::Analysis), "BAD");
  EXPECT_EQ(TransactionText(note, TransactionFields::Contra), "1100");
  EXPECT_NEAR(Number(invoice, TransactionFields::AmtPaid), 115, 0.005);
  EXPECT_NEAR(Number(invoice, TransactionFields::AmtWrittenOff), 57.50, 0.005);
  EXPECT_EQ(FlagsOf(invoice) & 0x4, 0x4u);
  // GST received falls by 7.50 (a credit balance is negative), the expense rises by 50.
  EXPECT_NEAR(LedgerBalance("2200-", 2503) - gst, 7.50, 0.005);
  EXPECT_NEAR(LedgerBalance("6000-", 2503) - expense, 50, 0.005);
  EXPECT_NEAR(NameBalances().first, 0, 0.005);
  // Invoice and note settle each other under one negative CashTrans.
  const std::vector<SRow> paired = RowsOf(note);
  ASSERT_EQ(paired.size(), 1u);
  EXPECT_LT(paired[0].cashTrans, 0);
  EXPECT_NEAR(paired[0].amount, -57.50, 0.005);
  int matches = 0;
  for (const SRow& row : RowsOf(invoice)) {
    if (row.cashTrans == paired[0].cashTrans) {
      EXPECT_NEAR(row.amount, 57.50, 0.005);
      ++matches;
    }
  }
  EXPECT_EQ(matches, 1);
  ExpectInvariants("after the write-off");
}

// One run writes off a customer's and a supplier's invoice and a customer's credit note,
// each on its own side's account, each pair with a CashTrans of its own.
TEST_F(WriteOffTest, BothSidesAndCreditNotesAreWrittenOffInOneRun) {
  const std::int32_t sale = Invoice("DI", "INV1", 200);
  const std::int32_t purchase = Invoice("CI", "BILL1", 80);
  const std::int32_t credit = Invoice("DI", "CN1", -40);
  Pay(purchase, 20, false);
  const double payables = LedgerBalance("2000-", 2503), gstPaid = LedgerBalance("2210-", 2503);

  const SWriteOffResult result = WriteOff({sale, purchase, credit}, Details("6000", "6100"));
  ASSERT_TRUE(result) << result.refusal;
  ASSERT_EQ(result.creditNotes.size(), 3u);
  EXPECT_NEAR(Number(result.creditNotes[0], TransactionFields::Gross), -230, 0.005);
  EXPECT_NEAR(Number(result.creditNotes[1], TransactionFields::Gross), -72, 0.005);  // 92 less 20 paid
  EXPECT_NEAR(Number(result.creditNotes[1], TransactionFields::TaxAmount), -9.39, 0.005);
  EXPECT_NEAR(Number(result.creditNotes[2], TransactionFields::Gross), 46, 0.005);
  EXPECT_EQ(TypeOf(result.creditNotes[1]), "CIC");
  for (std::int32_t invoice : {sale, purchase, credit}) EXPECT_EQ(TypeOf(invoice).substr(2), "C");
  // The supplier is owed nothing more; GST paid falls by the note's tax.
  EXPECT_NEAR(LedgerBalance("2000-", 2503) - payables, 72, 0.005);
  EXPECT_NEAR(LedgerBalance("2210-", 2503) - gstPaid, -9.39, 0.005);
  std::vector<std::int32_t> cashTrans;
  for (std::int32_t note : result.creditNotes) cashTrans.push_back(RowsOf(note).at(0).cashTrans);
  EXPECT_NE(cashTrans[0], cashTrans[1]);
  EXPECT_NE(cashTrans[1], cashTrans[2]);
  ExpectInvariants("after the write-off");
}

// A write-off account without tax codes (the document has none) writes off no tax: the
// whole outstanding amount goes to the account.
TEST_F(WriteOffTest, WithoutTaxCodesNoTaxIsWrittenOff) {
  struct SNoTaxCodes : MAccountServices {
    bool NoAccountTaxCodes() override { return true; }
  } noTaxCodes;
  const std::int32_t invoice = Invoice("DI", "INV1", 100);
  SetAccountServices(&noTaxCodes);
  const double gst = LedgerBalance("2200-", 2503);
  const SWriteOffResult result = WriteOff({invoice}, Details("6010"));
  ASSERT_TRUE(result) << result.refusal;
  EXPECT_NEAR(Number(result.creditNotes[0], TransactionFields::TaxAmount), 0, 0.005);
  EXPECT_NEAR(LedgerBalance("2200-", 2503), gst, 0.005);
  EXPECT_NEAR(LedgerBalance("6010-", 2503), 115, 0.005);
  ExpectInvariants("after the write-off");
}

TEST_F(WriteOffTest, ARefusalLeavesTheBookUntouched) {
  const std::int32_t open = Invoice("DI", "INV1", 100);
  const std::int32_t paid = Invoice("DI", "INV2", 100);
  Pay(paid, 115);
  const std::int32_t unposted = Invoice("DI", "INV3", 100, true, 2503, false);
  const std::int32_t receipt = Receipt(10);
  ASSERT_TRUE(Post(receipt));
  const std::int32_t count = posting_books::AllTransactions()->Count();
  const auto before = books_test::AllBalances();
  const std::size_t rows = Rows().size();

  WriteOffDetails closedPeriod = Details();
  closedPeriod.period = 2411;
  struct SCase {
    const char* name;
    std::vector<std::int32_t> selection;
    WriteOffDetails details;
    const char* refusal;
  };
  const std::vector<SCase> cases = {
      {"unposted", {open, unposted}, Details(),
       "Some of the highlighted transactions have not been posted. You cannot perform this operation on unposted "
       "transactions."},
      {"complete and outstanding", {open, paid}, Details(),
       "Some of the highlighted invoices have been completed. You cannot write off completed invoices."},
      {"only complete", {paid}, Details(), "The highlighted invoices are not incomplete. There is nothing to write off."},
      {"only a receipt", {receipt}, Details(), "The highlighted invoices are not incomplete. There is nothing to write off."},
      {"an account without tax", {open}, Details("6010"),
       "The account “6010” has a “*” tax code. You cannot use this account for writeoffs because this will prevent the "
       "GST component from being written off."},
      {"no such account", {open}, Details("6999"), "The write-off account “6999” does not exist."},
      {"a closed period", {open}, closedPeriod, "The period of the write-off is not open."},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteOff(c.selection, c.details).refusal, c.refusal);
  }
  // Without the Adjustments privilege nothing happens.
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != kAdjustmentsPrivilege; });
  EXPECT_EQ(WriteOff({open}).refusal, "privilege violation");

  EXPECT_EQ(posting_books::AllTransactions()->Count(), count);
  EXPECT_EQ(books_test::AllBalances(), before);
  EXPECT_EQ(Rows().size(), rows);
  EXPECT_EQ(TypeOf(open), "DII");
}

}  // namespace
