// Accepting a coded statement on a real document: coded, split and skipped lines become
// unposted receipts and payments (or nothing), repeats mark their bank lines, lines that pay
// invoices become allocated receipts and payments or held ones, every failed check leaves
// nothing created, and the created transactions post into sound books.
#include "import/statement_accept.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/posting_command.h"
#include "import/statement_invoice_matcher.h"
#include "import/statement_test_util.h"
#include "records/transaction.h"

namespace {

using statement_test::StatementTest;

// Fixture for a real test document: it builds statement lines by hand, without a reader, and finds
// the resulting transactions again by their reference. The bank account is 1000, and uncoded money
// falls to 4000 when received and 5000 when paid.
class StatementAcceptTest : public StatementTest {
 protected:
  // A positive amount is money received, a negative one money paid. Without an account the line
  // keeps the default one that MakeStatementLine gives it. It asks for reconciliation, so a test
  // that wants an unmarked bank line must clear that flag.
  static CQIFLine Line(const std::string& ref, double amount, const std::string& account = "") {
    CQIFLine line = MakeStatementLine(ref, MakeDate(10, 2, 2024), "Bank", "Statement " + ref, amount, Defaults());
    if (!account.empty()) line.account = account;
    line.reconcile = true;
    return line;
  }
  // Copies the first line, so date, reference and the amount of the whole transaction stay equal;
  // just the split index, the account and this line's share differ. The share is positive even for
  // a payment. The index is fixed at 1, so this serves transactions of two lines.
  static CQIFLine Continuation(const CQIFLine& first, const std::string& account, double amount) {
    CQIFLine line = first;
    line.splitIndex = 1;
    line.account = account;
    line.lineAmount = amount;
    return line;
  }
  static StatementDefaults Defaults() {
    StatementDefaults defaults;
    defaults.incomeAccount = "4000";
    defaults.expenseAccount = "5000";
    return defaults;
  }
  static StatementAcceptOptions Options() {
    StatementAcceptOptions options;
    options.bankAccount = "1000";
    options.defaults = Defaults();
    return options;
  }
  // Gives 0 when no transaction has the reference, which the tests use to show that nothing was
  // created.
  std::uint32_t ByReference(const std::string& ref) {
    Owned<CRecord> trans = FindRecordByText(kTransactionTable, TransactionFields::OurRef, ref);
    return trans ? trans->Selection()->CurrentSequenceNumber() : 0;
  }
  // Accepting leaves coded transactions unposted, so tests of balances or of the reconciliation
  // list post them here first.
  static void PostAll() {
    Owned<CSelection> all(NewSelection(kTransactionTable));
    all->SelectAll();
    EXPECT_TRUE(PostSelectedTransactions(*all, kPostSilently, -1));
  }
};

TEST_F(StatementAcceptTest, CodedSplitAndSkippedLinesBecomeWhatTheySay) {
  CQIFLine split = Line("R1", 115, "4000");
  // The two shares must add up to the transaction: 69 here and 46 on the continuation make 115.
  // This and the coded flag are set before Continuation copies the line, so both lines count as
  // coded.
  split.lineAmount = 69;
  split.coded = true;
  CQIFLine skipped = Line("S1", -10);
  skipped.skip = true;
  // A continuation has to stand directly behind the first line of its transaction.
  StatementLines lines = {Line("P1", -23), split, Continuation(split, "4100", 46), skipped};
  const StatementAcceptResult result = CreateTransactions(lines, Options());
  ASSERT_EQ(result.failedLine, 0) << result.message;
  // Four lines give two transactions: P1, and R1 with its two lines. The skipped S1 gives none.
  EXPECT_EQ(result.created, 2);
  EXPECT_EQ(ByReference("S1"), 0u);

  OwnedRecord fee = Stored(ByReference("P1"));
  EXPECT_EQ(TextOf(*fee, TransactionFields::Type), "CP");
  EXPECT_EQ(TextOf(*fee, TransactionFields::Flag), "?");  // the default account, whole: not yet coded
  EXPECT_EQ(TextOf(*fee, TransactionFields::Contra), "1000");
  EXPECT_NE(RawField32(*fee, TransactionFields::Flags) & kTransactionFromStatement, 0u);
  EXPECT_FALSE(static_cast<CTransaction&>(*fee).IsPosted());
  // Statement amounts include tax. At 15 % the 23.00 paid is 20.00 net and 3.00 tax; below, 69.00
  // splits into 60.00 and 9.00, and 46.00 into 40.00 and 6.00.
  EXPECT_EQ(Lines(ByReference("P1")), (std::vector<std::string>{"5000- D20.00 C0.00 T3.00 G23.00"}));

  const std::uint32_t receipt = ByReference("R1");
  EXPECT_EQ(TextOf(*Stored(receipt), TransactionFields::Flag), "");
  EXPECT_EQ(Lines(receipt), (std::vector<std::string>{"4000- D0.00 C60.00 T9.00 G69.00",
                                                       "4100- D0.00 C40.00 T6.00 G46.00"}));
  // The bank line is marked while the receipt is still unposted, so this is checked before
  // PostAll.
  EXPECT_EQ(BankStatement(receipt), kStatementMarkedForLater);
  PostAll();
  ExpectSoundBooks();
  // The balance is 92. Had the skipped payment of 10 been created as well, it would be 82.
  EXPECT_NEAR(Balances()["1000-"], 115 - 23, 0.005);
}

TEST_F(StatementAcceptTest, AFailedCheckNamesItsLineAndLeavesNothingCreated) {
  AddAccount("1010", "BK", "BK");
  AddAccount("1020", "BK", "BK");
  // Makes 1020 a bank account in another currency, for the refused transfer below. The record is
  // locked for the write and unlocked again before the cases run.
  OwnedRecord foreign = FindRecordByText(kAccountTable, AccountFields::Code, "1020");
  ASSERT_TRUE(foreign && foreign->LoadWithLock());
  SetTextField(*foreign, AccountFields::Currency, "AUD");
  ASSERT_EQ(foreign->Write(), noErr);
  foreign->Selection()->UnlockCurrentRecord();

  CQIFLine unbalanced = Line("U1", -100, "5000");
  unbalanced.lineAmount = 60;
  CQIFLine undated = Line("D1", -5);
  undated.date = 0;
  // The expected line number counts from 1 and runs over statement lines, continuations included,
  // not over transactions.
  const struct {
    StatementLines lines;
    std::int32_t failed;
    const char* message;
  } cases[] = {
      {{Line("A", 10), Line("B", -10, "9999")}, 2, "Bad account."},
      {{Line("A", 10), Line("B", -10, "1100")}, 2, "Control account not allowed."},
      {{Line("A", -10, "1000")}, 1, "Can't code a transaction to the same bank account the statement is for!"},
      {{Line("A", -10, "1020")}, 1,
       "Can't use statement import to effect foreign currency transfer. Use Transfer Funds command"},
      {{unbalanced, Continuation(unbalanced, "5100", 30)}, 2, "Transaction does not balance."},
      // A transfer to another bank account is checked like any line, and so are the lines after it.
      {{Line("T", -10, "1010"), Line("B", -10, "9999")}, 2, "Bad account."},
      {{Line("T", -10, "1010"), Continuation(Line("T", -10, "1010"), "5000", 1)}, 2, "Transaction does not balance."},
      {{undated}, 1, "Invalid transaction date."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // CreateTransactions sets the error flag in the list it is given, so the case is copied into a
    // list that can be changed.
    StatementLines lines = c.lines;
    // Several cases put a good line before the bad one. An unchanged count shows that the good
    // line was not written before the later one failed.
    const std::size_t before = Transactions().size();
    const StatementAcceptResult result = CreateTransactions(lines, Options());
    EXPECT_EQ(result.failedLine, c.failed);
    EXPECT_EQ(result.message, c.message);
    EXPECT_TRUE(lines[std::size_t(c.failed - 1)].error);
    EXPECT_EQ(Transactions().size(), before);
  }
  // A missing bank account belongs to no line, so the result is -1 and must not be used as an
  // index.
  StatementAcceptOptions gone = Options();
  gone.bankAccount = "1999";
  StatementLines one = {Line("A", 10)};
  EXPECT_EQ(CreateTransactions(one, gone).failedLine, -1);
}

TEST_F(StatementAcceptTest, RepeatsMarkTheirOpenBankLinesOnlyWhenTheStatementIsAccepted) {
  StatementLines first = {Line("P7", -50)};
  // Without this the first accept would mark the bank line itself, and the test could not tell
  // what the repeat does.
  first[0].reconcile = false;
  ASSERT_EQ(CreateTransactions(first, Options()).failedLine, 0);
  const std::uint32_t existing = ByReference("P7");
  PostAll();
  ASSERT_EQ(BankStatement(existing), 0);

  CQIFLine repeat = Line("P7", -50);
  repeat.skip = true;
  // A repeat names the detail line of the books that it matches, by sequence number. The lambda
  // walks the lines of the posted payment and takes the one on the bank account, whose stored code
  // ends in a dash: "1000-".
  repeat.matchedDetail = [&] {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(existing));
    for (std::int32_t i = 0; i < line->Selection()->Count(); ++i)
      if (line->LoadAt(i) && TextOf(*line, DetailFields::Account) == "1000-")
        return std::int32_t(line->Selection()->CurrentSequenceNumber());
    return 0;
  }();
  // The repeat stands before the bad line, so marking during the checking pass would show up here.
  StatementLines failing = {repeat, Line("X", -1, "9999")};
  EXPECT_EQ(CreateTransactions(failing, Options()).failedLine, 2);
  EXPECT_EQ(BankStatement(existing), 0);  // a failed accept marks nothing
  StatementLines accepted = {repeat};
  const StatementAcceptResult result = CreateTransactions(accepted, Options());
  EXPECT_EQ(result.marked, 1);
  EXPECT_EQ(result.created, 0);
  EXPECT_EQ(BankStatement(existing), kStatementMarkedForLater);
  // The mark is what brings the payment into the next reconciliation, so the list must hold this
  // one line and still carry the mark.
  const std::vector<ReconciliationLine> next = ReconciliationCandidates("1000", MakeDate(29, 2, 2024));
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].statement, kStatementMarkedForLater);
}

TEST_F(StatementAcceptTest, LinesThatPayInvoicesAreAllocatedOrHeld) {
  const std::uint32_t sale = PostedInvoice("DI", "INV1", 100);   // 115.00
  const std::uint32_t bill = PostedInvoice("CI", "BILL1", 40);   // 46.00
  StatementLines lines = {Line("R9", 115), Line("P9", -50)};
  lines[0].nameCode = "CUST";
  // The receipt equals the total of INV1, so the matcher is expected to give one entry for the
  // full 115.
  lines[0].payment = AllocateAmountToInvoices("CUST", 115, lines[0].date, "CR", 0, lines);
  ASSERT_TRUE(lines[0].payment);
  ASSERT_EQ(lines[0].payment->entries.size(), 1u);
  EXPECT_EQ(std::uint32_t(lines[0].payment->entries[0].invoice), sale);
  // A payment of 50 cannot be placed on a bill of 46: the matcher gives none, and a
  // payment record made to pay 50 on it is held.
  EXPECT_FALSE(AllocateAmountToInvoices("SUPP", 50, lines[1].date, "CP", 0, lines));
  lines[1].nameCode = "SUPP";
  // Built by hand because the matcher refuses it: the entry places 50 on a bill of 46, which is 4
  // too much.
  SAllocationRequest over;
  over.nameCode = "SUPP";
  over.amount = 50;
  over.entries.push_back({std::int32_t(bill), 50, false, false});
  lines[1].payment = over;

  const StatementAcceptResult result = CreateTransactions(lines, Options());
  ASSERT_EQ(result.failedLine, 0) << result.message;
  // A held transaction is written too, so it counts in created as well as in held.
  EXPECT_EQ(result.created, 2);
  EXPECT_EQ(result.held, 1);
  OwnedRecord receipt = Stored(ByReference("R9"));
  EXPECT_EQ(TextOf(*receipt, TransactionFields::Type), "CRD");
  EXPECT_TRUE(static_cast<CTransaction&>(*receipt).IsPosted());
  EXPECT_NEAR(Stored(sale)->GetNumber(TransactionFields::AmtPaid), 115, 0.005);
  EXPECT_EQ(BankStatement(ByReference("R9")), kStatementMarkedForLater);

  // The held payment keeps the plain type "CP" instead of "CPC", and the bill stays unpaid. The
  // money is recorded without being allocated.
  const std::uint32_t heldSequence = ByReference("P9");
  OwnedRecord held = Stored(heldSequence);
  EXPECT_EQ(TextOf(*held, TransactionFields::Type), "CP");
  EXPECT_EQ(TextOf(*held, TransactionFields::Flag), "!!!!!");
  EXPECT_EQ(RawField16(*held, TransactionFields::Hold), 1);
  EXPECT_NEAR(Stored(bill)->GetNumber(TransactionFields::AmtPaid), 0, 0.005);
  OwnedRecord reminder = FindRecordByText(kMessageTable, MessageFields::Message,
                                          "Imported transaction would have resulted in unsupported overpayment");
  ASSERT_TRUE(reminder);
  // The reminder carries the sequence number of the held payment, which ties the message to the
  // transaction it is about.
  EXPECT_EQ(RawField32(*reminder, MessageFields::Ref), heldSequence);
  ExpectSoundBooks();
}

}  // namespace
