// Allocation posting over a real record book: receipts and payments settle their invoices
// through the posting command and through the allocation operations, with overpayments,
// write-offs, discounts, existing credits and foreign receipts; every refusal leaves the
// book as it was; after each case the book's invariants hold and the ledgers agree with an
// SQLite aggregate of the posted lines.
#include "accounting/allocation_posting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/settlement_test_util.h"
#include "records/off_ledger.h"

namespace {

using namespace settlement_test;
using posting_books::LedgerBalance;

// Supplies the default options and request, so that a test states just the values it is about and
// changes single fields on the returned copy.
class AllocationTest : public SettlementTest {
 protected:
  // The exchange rate stays 0 here, so the foreign cases must set it themselves before they call
  // the multi-currency operation.
  SAllocationOptions Options() const {
    SAllocationOptions options;
    options.bankAccount = "1000";
    options.period = 2503;
    options.analysis = "ADJ";
    options.writeOffAccount = "6000";
    options.discountAccount = "6100";
    return options;
  }
  // existingCredit stays -1 and currency stays empty, which means cash from the receipt itself in
  // the home currency. The debtor flag picks the name and must match the flag later passed to the
  // operation.
  SAllocationRequest Request(double amount, std::vector<SAllocationEntry> entries, bool debtor = true) const {
    SAllocationRequest request;
    request.amount = amount;
    request.entries = std::move(entries);
    request.nameCode = debtor ? "C1" : "S1";
    request.date = DateOf(2503);
    return request;
  }
};

// The posting command's road: pending allocations of a receipt settle two invoices.
TEST_F(AllocationTest, PostingAReceiptWithPendingAllocationsSettlesItsInvoices) {
  const std::int32_t first = Invoice("DI", "INV1", 100);   // 115.00
  const std::int32_t second = Invoice("DI", "INV2", 200);  // 230.00
  const std::int32_t receipt = Receipt(200);
  // 115 and 85 use up the 200 exactly, so no overpayment arises. The first invoice is settled in
  // full and the second keeps 230 - 85 = 145 open.
  Pending(receipt, first, 115);
  Pending(receipt, second, 85);
  Owned<CSelection> one = posting_books::TransactionsOf({receipt});
  ASSERT_TRUE(PostSelectedTransactions(*one, kPostInteractively, -1)) << ::testing::PrintToString(services.alerts);

  EXPECT_EQ(TypeOf(receipt), "CRD");
  // The type follows what is still owed: the invoice paid in full becomes "DIC", while the
  // part-paid one remains "DII".
  EXPECT_EQ(TypeOf(first), "DIC");
  EXPECT_EQ(TypeOf(second), "DII");
  EXPECT_NEAR(Number(first, TransactionFields::AmtPaid), 115, 0.005);
  EXPECT_NEAR(Number(second, TransactionFields::AmtPaid), 85, 0.005);
  EXPECT_EQ(posting_books::TransactionText(first, TransactionFields::DatePaid),
            posting_books::TransactionText(receipt, TransactionFields::TransDate));
  // Both allocations go to the same control account and arrive as one line of 115 + 85 = 200, not
  // one line per invoice.
  EXPECT_EQ(LinesOf(receipt), (std::vector<std::string>{"1000- Dr 200.00", "1100- Cr 200.00"}));
  // Posting leaves one Payments row per invoice; the pending rows do not stay behind beside new
  // ones.
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_NEAR(LedgerBalance("1100-", 2503), 345 - 200, 0.005);
  ExpectInvariants("after the receipt");

  // The ledgers agree with an independent aggregate of every posted line.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bv_allocation_sqlite";
  std::filesystem::create_directories(folder);
  {
    // The enclosing block ends the stream's life, which flushes and closes the file before sqlite3
    // reads it.
    std::ofstream csv(folder / "lines.csv");
    // The import creates the table from this header row, so these names must match the columns
    // used in the query below.
    csv << "account,debit,credit\n";
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Selection()->SelectAll();
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i) {
      ASSERT_TRUE(line->LoadAt(i));
      const std::int32_t parent = RawValue<std::int32_t>(*line, DetailFields::ParentSeq);
      // Lines of an unposted transaction are not in the ledgers, so counting them would make the
      // two totals disagree.
      if (!posting_books::IsPosted(parent)) continue;
      csv << TextOf(*line, DetailFields::Account) << "," << line->GetNumber(DetailFields::Debit) << ","
          << line->GetNumber(DetailFields::Credit) << "\n";
    }
  }
  // The shell changes to the folder first because the import and the output use relative names.
  // Error text goes to the same output file, and sqlite3 must be on the path for the test to run.
  const std::string command = "cd " + folder.string() +
                              " && sqlite3 :memory: -cmd '.mode csv' -cmd '.import lines.csv lines' "
                              "'SELECT account, printf(\"%.2f\", SUM(debit - credit)) FROM lines GROUP BY account' "
                              "> sums.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::ifstream sums(folder / "sums.txt");
  std::string row;
  int checked = 0;
  while (std::getline(sums, row)) {
    const std::size_t comma = row.find(',');
    ASSERT_NE(comma, std::string::npos) << row;
    std::string account = row.substr(0, comma), amount = row.substr(comma + 1);
    // CSV output may put a field in quotes; taking size - 2 characters from position 1 drops both
    // quote marks, so the account matches its ledger name and the amount can be parsed.
    for (std::string* text : {&account, &amount}) {
      if (!text->empty() && text->front() == '"') *text = text->substr(1, text->size() - 2);
    }
    // The query sums debit minus credit, so a debit balance is positive on both sides: account
    // 1100- gives 345 - 200 = 145.
    EXPECT_NEAR(LedgerBalance(account, 2503), std::stod(amount), 0.005) << account;
    ++checked;
  }
  // Guards against an empty result, with which the loop would compare nothing and the test would
  // still pass.
  EXPECT_GE(checked, 4);
  std::filesystem::remove_all(folder);
}

// The unallocated credit of the name (0 when none).
std::int32_t NameCredit() {
  // Scans the Payments table for the first row whose InvoiceID has the credit bit. It returns that
  // row's own SequenceNumber, which is what existingCredit expects, not the number of the name.
  OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
  row->Selection()->SelectAll();
  for (std::int32_t i = 0; i < row->Selection()->Count(); ++i) {
    row->LoadAt(i);
    if (RawField32(*row, PaymentsFields::InvoiceID) & kNameCreditBit) return std::int32_t(row->Selection()->CurrentSequenceNumber());
  }
  return 0;
}

// Answers -1 for a row that does not exist, so a missing credit cannot be mistaken for one with an
// amount of 0.
double PaymentAmount(std::int32_t sequence) {
  OwnedRecord row = NewRecordOnSelection(kPaymentsTable);
  if (!posting_records::FindFirst(*row, PaymentsFields::SequenceNumber, sequence)) return -1;
  return row->GetNumber(PaymentsFields::Amount);
}

TEST_F(AllocationTest, AnOverpaymentBecomesTheNamesCreditThatLaterAllocationsConsume) {
  const std::int32_t invoice = Invoice("DI", "INV1", 100);  // 115.00
  const std::int32_t receipt = Receipt(100);
  // 60 of the 100 received goes to the invoice, and the other 40 has no invoice to settle and
  // becomes the credit.
  ASSERT_EQ(CreateInvoicePaymentDetails(receipt, Request(100, {{invoice, 60}}), Options(), true), "");
  EXPECT_EQ(TypeOf(receipt), "CRD");
  // The overpayment keeps a control line of its own: 40 and 60 are not merged, unlike allocations
  // to several invoices.
  EXPECT_EQ(LinesOf(receipt), (std::vector<std::string>{"1000- Dr 100.00", "1100- Cr 40.00", "1100- Cr 60.00"}));
  const std::int32_t credit = NameCredit();
  ASSERT_NE(credit, 0);
  EXPECT_NEAR(PaymentAmount(credit), 40, 0.005);
  EXPECT_NEAR(Number(invoice, TransactionFields::AmtPaid), 60, 0.005);
  ExpectInvariants("after the overpayment");

  // More than the credit holds is refused; then it is spent in two steps, without lines.
  SAllocationRequest apply = Request(0, {{invoice, 41}});
  // From here the credit's 40 is the limit, not the request's amount of 0. The invoice still owes
  // 115 - 60 = 55, so 41 is refused because of the credit and not because of the invoice.
  apply.existingCredit = credit;
  EXPECT_EQ(CreateInvoicePaymentDetails(receipt, apply, Options(), true),
            "The allocations are more than the credit being applied.");
  // The refused request can be used again because nothing changed: 40 - 30 leaves 10 on the
  // credit, and the invoice rises from 60 to 90.
  apply.entries = {{invoice, 30}};
  ASSERT_EQ(CreateInvoicePaymentDetails(receipt, apply, Options(), true), "");
  EXPECT_NEAR(PaymentAmount(credit), 10, 0.005);
  EXPECT_NEAR(Number(invoice, TransactionFields::AmtPaid), 90, 0.005);
  apply.entries = {{invoice, 10}};
  ASSERT_EQ(CreateInvoicePaymentDetails(receipt, apply, Options(), true), "");
  EXPECT_EQ(NameCredit(), 0) << "a spent credit is deleted";
  // Applying a credit moves no cash, so the posted receipt keeps the three lines it had.
  EXPECT_EQ(LinesOf(receipt).size(), 3u);
  ExpectInvariants("after the credit is spent");
}

// A receipt's write-off or prompt-payment discount of the invoice's rest: a credit note
// born posted and paid, its tax reversed in proportion.
struct SRestCase {
  // One way to settle the rest of an invoice. The account replaces the write-off or the discount
  // account according to writeOff, and the note amounts are negative because the note reduces the
  // invoice.
  const char* name;
  bool writeOff;
  const char* account;
  double paid;
  double noteGross, noteTax;
  std::vector<std::string> noteLines;
};

TEST_F(AllocationTest, WriteOffsAndDiscountsSettleTheRestThroughPaidCreditNotes) {
  // The note takes tax in the invoice's proportion of 15 in 115: a rest of 57.50 holds 7.50 tax
  // and 50.00 net, and 11.50 holds 1.50 and 10.00. With account 6010 no tax is reversed and the
  // whole 57.50 goes to that account. The lines keep the invoice's debit and credit sides with
  // negative amounts.
  const std::vector<SRestCase> cases = {
      {"write-off of half", true, "6000", 57.50, -57.50, -7.50,
       {"1100- Dr -57.50", "2200- Cr -7.50", "6000- Cr -50.00"}},
      {"write-off without tax", true, "6010", 57.50, -57.50, 0, {"1100- Dr -57.50", "6010- Cr -57.50"}},
      {"discount of 11.50", false, "6100", 103.50, -11.50, -1.50,
       {"1100- Dr -11.50", "2200- Cr -1.50", "6100- Cr -10.00"}},
  };
  for (const SRestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh book, because the balances checked below are absolute and would
    // otherwise include the case before.
    TearDown();
    SetUp();
    const std::int32_t invoice = Invoice("DI", "INV1", 100);  // 115.00 with 15.00 GST
    const std::int32_t receipt = Receipt(c.paid);
    SAllocationOptions options = Options();
    (c.writeOff ? options.writeOffAccount : options.discountAccount) = c.account;
    // The amount is the cash part alone; the flag settles what remains. Exactly one of the two
    // flags is set in each case.
    SAllocationEntry entry{invoice, c.paid, c.writeOff, !c.writeOff};
    ASSERT_EQ(CreateInvoicePaymentDetails(receipt, Request(c.paid, {entry}), options, true), "");
    EXPECT_EQ(TypeOf(invoice), "DIC");
    EXPECT_NEAR(Number(invoice, TransactionFields::AmtPaid), 115, 0.005);
    // A discount is recorded in AmtWrittenOff too: 115 - 103.50 gives 11.50.
    EXPECT_NEAR(Number(invoice, TransactionFields::AmtWrittenOff), 115 - c.paid, 0.005);
    // The mask covers both bits, so the check also proves that the flag of the other kind is not
    // set.
    EXPECT_EQ(FlagsOf(invoice) & 0x8004, c.writeOff ? 0x4u : 0x8000u);
    // Relies on consecutive numbers: another transaction written between the invoice and the note
    // would shift this, which the OurRef check that follows would reveal.
    const std::int32_t note = invoice + 2;  // the receipt, then the note
    ASSERT_EQ(posting_books::TransactionText(note, TransactionFields::OurRef), "INV1-");
    EXPECT_EQ(TypeOf(note), "DIC");
    EXPECT_TRUE(posting_books::IsPosted(note));
    EXPECT_NEAR(Number(note, TransactionFields::Gross), c.noteGross, 0.005);
    EXPECT_NEAR(Number(note, TransactionFields::TaxAmount), c.noteTax, 0.005);
    // The note counts as paid to its full negative gross, so it leaves nothing open for a later
    // allocation.
    EXPECT_NEAR(Number(note, TransactionFields::AmtPaid), c.noteGross, 0.005);
    EXPECT_EQ(LinesOf(note), c.noteLines);
    EXPECT_NEAR(LedgerBalance("1100-", 2503), 0, 0.005);
    // The invoice credited 15.00 of tax and the note takes its part back: -15 + 7.50 = -7.50 in
    // the first case.
    EXPECT_NEAR(LedgerBalance("2200-", 2503), -15 - c.noteTax, 0.005);
    ExpectInvariants(c.name);
  }
}

// The supplier side mirrors the receipt: the bank is credited and control account 2000- debited.
// The false flag goes to the receipt helper, the request and the operation alike.
TEST_F(AllocationTest, APaymentSettlesASupplierInvoice) {
  const std::int32_t invoice = Invoice("CI", "B1", 100);
  const std::int32_t payment = Receipt(115, false);
  ASSERT_EQ(CreateInvoicePaymentDetails(payment, Request(115, {{invoice, 115}}, false), Options(), false), "");
  EXPECT_EQ(TypeOf(payment), "CPC");
  EXPECT_EQ(TypeOf(invoice), "CIC");
  EXPECT_EQ(LinesOf(payment), (std::vector<std::string>{"1000- Cr 115.00", "2000- Dr 115.00"}));
  EXPECT_NEAR(LedgerBalance("2000-", 2503), 0, 0.005);
  ExpectInvariants("after the payment");
}

// Every refusal comes before anything changes: the invoices, allocations and the receipt
// stay as they were.
TEST_F(AllocationTest, RefusalsLeaveTheBookAsItWas) {
  struct SCase {
    const char* name;
    double receipt;
    std::vector<SAllocationEntry> entries;  // invoice 0: INV1, 1: B1, 2: unposted, 3: none
    const char* refusal;
    bool noWriteOffAccount = false;
  };
  // Each amount isolates one check. Two entries of 60 fit the receipt of 120 but not the 115 owed,
  // so entries for one invoice must be added up; 101 fits the invoice but not the receipt of 100.
  const std::vector<SCase> cases = {
      {"beyond what the invoice owes", 120, {{0, 116}}, "The allocation to invoice \"INV1\" is more than it owes."},
      {"twice beyond it", 120, {{0, 60}, {0, 60}}, "The allocation to invoice \"INV1\" is more than it owes."},
      {"against the invoice's sign", 120, {{0, -5}}, "The allocation to invoice \"INV1\" is more than it owes."},
      {"more than the receipt", 100, {{0, 101}}, "The allocations are more than the amount paid."},
      {"a supplier's invoice", 120, {{1, 10}}, "The transaction \"B1\" is not a posted invoice of this customer receipt."},
      {"an unposted invoice", 120, {{2, 10}}, "The transaction \"INV3\" is not a posted invoice of this customer receipt."},
      {"no such invoice", 120, {{3, 10}}, "An invoice of the allocation (999) does not exist."},
      {"no write-off account", 120, {{0, 100}}, "The account for write-offs or discounts does not exist.", true},
  };
  const std::int32_t sequences[] = {Invoice("DI", "INV1", 100), Invoice("CI", "B1", 100),
                                    Invoice("DI", "INV3", 10, false, 2503, false), 999};
  // Taken after the invoices are posted, since they change the ledgers themselves; unposted
  // receipts written later must not alter it.
  const auto before = books_test::AllBalances();
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int32_t receipt = Receipt(c.receipt);
    std::vector<SAllocationEntry> entries = c.entries;
    for (SAllocationEntry& entry : entries) {
      // The table holds positions, as sequence numbers are not known until the invoices exist;
      // each copy is turned into a real number here.
      entry.invoice = sequences[entry.invoice];
      entry.writeOff = c.noWriteOffAccount;
    }
    SAllocationOptions options = Options();
    if (c.noWriteOffAccount) options.writeOffAccount = "7777";
    EXPECT_EQ(CreateInvoicePaymentDetails(receipt, Request(c.receipt, entries), options, true), c.refusal);
    EXPECT_FALSE(posting_books::IsPosted(receipt));
    // No Payments row at all shows that the refusal came before the first record was written.
    EXPECT_TRUE(Rows().empty());
    EXPECT_NEAR(Number(sequences[0], TransactionFields::AmtPaid), 0, 0.005);
    EXPECT_EQ(books_test::AllBalances(), before);
  }
  // Through the posting command the refusal is the transaction's: it stays unposted with its
  // pending allocation.
  const std::int32_t receipt = Receipt(100, true, 2503, "R9");
  Pending(receipt, sequences[0], 101);
  Owned<CSelection> one = posting_books::TransactionsOf({receipt});
  EXPECT_FALSE(PostSelectedTransactions(*one, kPostSilently, -1));
  EXPECT_FALSE(posting_books::IsPosted(receipt));
  // The direct calls above return their refusal without raising an alert, so the single alert
  // belongs to the posting command.
  ASSERT_EQ(services.alerts.size(), 1u);
  EXPECT_EQ(services.alerts[0],
            "The transaction \"R9\" can not be posted: The allocations are more than the amount paid.");
  EXPECT_EQ(Rows().size(), 1u);
  EXPECT_EQ(books_test::AllBalances(), before);
}

// Foreign receipts: each line's difference in its own account's "~~DEL" ledger, the realised
// difference moved from the unrealised to the realised account; the receipt balances at home.
TEST_F(AllocationTest, ForeignReceiptsBalanceAtHomeAndRealiseTheirExchangeDifference) {
  struct SCase {
    const char* name;
    double invoiceRate, receiptRate, applied, received;
    double realised;  // credit of the realised account
    std::vector<std::string> lines;
  };
  // Home value is the amount divided by the rate. For the second case 100 / 0.5 = 200 and 100 /
  // 0.4 = 250, so 50 moves from 3850- to 3860- while the "~~DEL" lines stay at 100. At rate 0.5 a
  // line of 60 needs another 60 in "~~DEL" to reach its home value of 120.
  const std::vector<SCase> cases = {
      {"same rate", 0.5, 0.5, 100, 100, 0,
       {"1000- Dr 100.00", "1000-~~DEL Dr 100.00", "1100- Cr 100.00", "1100-~~DEL Cr 100.00"}},
      {"a rate that rose", 0.5, 0.4, 100, 100, 50,
       {"1000- Dr 100.00", "1000-~~DEL Dr 100.00", "1100- Cr 100.00", "1100-~~DEL Cr 100.00", "3850- Dr 50.00",
        "3860- Cr 50.00"}},
      {"an overpayment", 0.5, 0.5, 60, 100, 0,
       {"1000- Dr 100.00", "1000-~~DEL Dr 100.00", "1100- Cr 40.00", "1100- Cr 60.00", "1100-~~DEL Cr 40.00",
        "1100-~~DEL Cr 60.00"}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    // A fatal failure inside a helper ends just that helper; the wrapper makes it end the test as
    // well, before a half-built book is used.
    ASSERT_NO_FATAL_FAILURE(EuroBook(0.5));
    const std::int32_t invoice = PostedEuroInvoice("DII", "E1", c.invoiceRate, 100);
    const std::int32_t receipt = Receipt(c.received);
    SAllocationRequest request = Request(c.received, {{invoice, c.applied}});
    // A currency must be named, because the multi-currency operation treats a home-currency
    // request as a broken invariant.
    request.currency = "EUR";
    SAllocationOptions options = Options();
    options.exchangeRate = c.receiptRate;
    ASSERT_EQ(CreateInvoicePaymentDetailsMultiCurrency(receipt, request, options, true), "");
    EXPECT_TRUE(posting_books::IsPosted(receipt));
    EXPECT_EQ(LinesOf(receipt), c.lines);
    // A gain is a credit, and credits are negative in a ledger balance.
    EXPECT_NEAR(LedgerBalance("3860-", 2503), -c.realised, 0.005);
    for (std::int16_t p : {2501, 2502, 2503}) EXPECT_NEAR(posting_books::TrialBalance(p), 0, 0.005) << p;
  }
}

TEST_F(AllocationTest, PairedAllocationPeriodIsTheOtherInvoicesPeriodOrTheDates) {
  const std::int32_t first = Invoice("DI", "INV1", 10, false, 2502);
  const std::int32_t second = Invoice("DI", "INV2", -10, false, 2501);
  // Writes a Payments row with nothing but the two fields the lookup needs. A negative CashTrans
  // keeps its bits in the unsigned field, so -7 is stored as 0xFFFFFFF9.
  auto row = [](std::int32_t invoice, std::int32_t cashTrans) {
    OwnedRecord record = NewRecordOnSelection(kPaymentsTable);
    record->Clear();
    SetField32(*record, PaymentsFields::InvoiceID, std::uint32_t(invoice));
    SetField32(*record, PaymentsFields::CashTrans, std::uint32_t(cashTrans));
    record->Write();
  };
  row(first, -7);
  row(second, -7);
  row(first, -8);
  // The two rows under -7 pair the invoices, and each is given the other's period: the first lies
  // in 2502 and gets 2501, and the reverse holds for the second.
  EXPECT_EQ(PairedAllocationPeriod(-7, first, DateOf(2503)), 2501);
  EXPECT_EQ(PairedAllocationPeriod(-7, second, DateOf(2503)), 2502);
  EXPECT_EQ(PairedAllocationPeriod(-8, first, DateOf(2503)), 2503) << "no other record: the date's period";
}

}  // namespace
