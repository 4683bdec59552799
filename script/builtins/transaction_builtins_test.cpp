// The transaction built-ins on a document opened the way the command-line shell opens one:
// a script posts two invoices and a receipt that pays them, then cancels the receipt; the
// argument rules and the lines logged for transactions that cannot be cancelled.
#include "script/builtins/transaction_builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/posting_test_util.h"
#include "foundation/helper_script.h"
#include "foundation/log.h"
#include "script/builtins/book_document_test_util.h"

namespace {

// Every test starts from the same three unposted transactions. SetUp leaves their sequence numbers
// in the fields, and the tests splice those numbers into script text, so none is hard-coded.
class TransactionBuiltinsTest : public book_test::BookDocumentTest {
 protected:
  // A customer's invoices of 100 and 200 and a receipt of 150 allocated 100 and 50 to them,
  // all unposted, in the current period.
  void SetUp() override {
    BookDocumentTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that method; without this return the lines
    // below would go on with a document that may not be open.
    if (HasFatalFailure()) return;
    using namespace posting_books;
    period = periods->Current();
    AddSalesBook();
    STransaction invoice;
    invoice.type = "DII";
    invoice.period = period;
    invoice.name = "C1";
    invoice.contra = "1100";
    // One STransaction serves both invoices: type, period, name and contra carry over, while
    // ourRef, gross and lines are replaced each time round. Comparing the pointer with &first
    // picks the values.
    for (std::int32_t* sequence : {&first, &second}) {
      const double amount = sequence == &first ? 100 : 200;
      invoice.ourRef = sequence == &first ? "INV1" : "INV2";
      invoice.gross = amount;
      invoice.lines = {{"4000", 0, amount}, {"1100", amount, 0}};
      *sequence = AddTransaction(invoice);
    }
    // This local hides the member of the same name, hence this->receipt where the sequence number
    // is stored.
    STransaction receipt;
    receipt.type = "CRX";
    receipt.ourRef = "R1";
    receipt.period = period;
    receipt.name = "C1";
    receipt.contra = "1000";
    receipt.gross = 150;
    this->receipt = AddTransaction(receipt);
    // Allocation rows refer to both sides by sequence number, so they can be written only after
    // all three transactions exist. 100 + 50 uses up the receipt's 150, paying the first invoice
    // in full and leaving 150 of the second open.
    for (auto [invoiceSequence, amount] : {std::pair{first, 100.0}, std::pair{second, 50.0}}) {
      Owned<CRecord> row = NewRecord(kPaymentsTable);
      SetField32(*row, PaymentsFields::InvoiceID, std::uint32_t(invoiceSequence));
      SetField32(*row, PaymentsFields::CashTrans, std::uint32_t(this->receipt));
      SetMoneyField(*row, PaymentsFields::Amount, amount);
      ASSERT_EQ(row->Write(), noErr);
    }
  }
  void TearDown() override {
    // Cleared here rather than in the test that sets it, so that a failed assertion cannot leave
    // later tests inside a restricted handler.
    gEventInProgress = nullptr;
    BookDocumentTest::TearDown();
  }
  // A script variable holding a selection of the transactions.
  void KeepSelection(const char* variable, std::int16_t table, const std::vector<std::int32_t>& sequences) {
    // The sequences count only for the transaction table; another table gets a new selection and
    // ignores them.
    Owned<CSelection> selection =
        table == kTransactionTable ? posting_books::TransactionsOf(sequences) : Owned<CSelection>(NewSelection(table));
    CVariable* kept = Local(variable, kValueSelection);
    kept->mValue.kind = kValueSelection;
    // release() hands the selection to the variable; otherwise it would be freed on return while
    // the script still refers to it.
    kept->mValue.payload.selection = selection.release();
  }
  static double AmtPaid(std::int32_t sequence) {
    return posting_books::Find(kTransactionTable, TransactionFields::SequenceNumber, sequence)
        ->GetNumber(TransactionFields::AmtPaid);
  }

  std::int16_t period = 0;
  std::int32_t first = 0, second = 0, receipt = 0;
};

TEST_F(TransactionBuiltinsTest, AScriptPostsAReceiptAndCancelsIt) {
  KeepSelection("sel", kTransactionTable, {first, second, receipt});
  ASSERT_EQ(Number("PostTransactions(sel)"), 1);
  // Paid in full (100 of 100), the first invoice turns from DII to DIC; the second has 50 of its
  // 200 paid.
  ASSERT_EQ(posting_books::TransactionText(first, TransactionFields::Type), "DIC");
  ASSERT_NEAR(AmtPaid(second), 50, 0.005);
  // Posting them again posts none of them.
  EXPECT_EQ(Number("PostTransactions(sel)"), 0);

  // Dates count in seconds, so this is one day before the period's end, and the cancellation is
  // expected to stay in the same period.
  const Date1904 date = periods->EndDate(period) - 86400;
  // The date goes in through a variable because CancelTransaction ignores a third argument of any
  // kind but kValueDate.
  CVariable* d = Local("d", kValueDate);
  d->mValue.kind = kValueDate;
  d->mValue.payload.date = date;
  EXPECT_EQ(Number("CancelTransaction(" + std::to_string(receipt) + ", \"Bounced\", d)"), 1);
  for (std::int32_t invoice : {first, second}) {
    EXPECT_EQ(posting_books::TransactionText(invoice, TransactionFields::Type), "DII");
    EXPECT_NEAR(AmtPaid(invoice), 0, 0.005);
  }
  Owned<CRecord> reversal = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, "R1-");
  // Exactly one reversal must exist before its current record is read below.
  ASSERT_EQ(reversal->Selection()->Count(), 1);
  EXPECT_EQ(posting_books::TransactionText(std::int32_t(reversal->Selection()->CurrentSequenceNumber()),
                                           TransactionFields::Description),
            "Bounced");
  EXPECT_EQ(RawValue<std::uint32_t>(*reversal, TransactionFields::TransDate), date);
  EXPECT_EQ(RawValue<std::int16_t>(*reversal, TransactionFields::Period), period);
  // The invoices put 100 + 200 on 1100; the receipt's 150 and its reversal cancel out, leaving 300
  // there and nothing on 1000.
  EXPECT_NEAR(posting_books::LedgerBalance("1100-", period), 300, 0.005);
  EXPECT_NEAR(posting_books::LedgerBalance("1000-", period), 0, 0.005);
  EXPECT_NEAR(posting_books::TrialBalance(period), 0, 0.005);

  // A second cancellation is refused by the cancellation itself and answers 0.
  EXPECT_EQ(Number("CancelTransaction(" + std::to_string(receipt) + ")"), 0);
}

TEST_F(TransactionBuiltinsTest, TransactionsThatCannotBeCancelledAreLoggedAndLeftAlone) {
  struct SCase {
    std::string expression;
    std::string logged;
  };
  // Text is not converted, so a quoted number looks up transaction 0, while a fraction is
  // truncated: with first = 1, 1.7 finds transaction 1. DuplicateTransaction accepts an unposted
  // transaction and so gets as far as its last message.
  const std::vector<SCase> cases = {
      {"CancelTransaction(99999)", "CancelTransaction(): Transaction 99999 not found"},
      {"CancelTransaction(\"" + std::to_string(first) + "\")", "CancelTransaction(): Transaction 0 not found"},
      {"CancelTransaction(" + std::to_string(first) + ".7)",
       "CancelTransaction(): Transaction " + std::to_string(first) + " not posted"},
      {"DuplicateTransaction(99999)", "DuplicateTransaction(): Transaction 99999 not found"},
      {"DuplicateTransaction(" + std::to_string(first) + ", 0)",
       "DuplicateTransaction(): Cannot open transaction right now"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.expression);
    // These refusals are logged without raising an error, so the script runs on. The message is
    // read straight after each call, before another can replace it.
    EXPECT_EQ(Error(c.expression), 0);
    EXPECT_NE(GetLastMessage().find(c.logged), std::string::npos) << GetLastMessage();
  }
  EXPECT_EQ(Number("CancelTransaction(99999)"), 0);
  EXPECT_FALSE(posting_books::IsPosted(first));
  // Still three: no reversal and no copy was added.
  EXPECT_EQ(posting_books::AllTransactions()->Count(), 3);
}

TEST_F(TransactionBuiltinsTest, ArgumentsFollowTheBuiltInConventions) {
  // One selection is of the wrong table, the other of the right table but empty, so passing "none"
  // twice can fail only on the count.
  KeepSelection("names", kNameTable, {});
  KeepSelection("none", kTransactionTable, {});
  ExpectErrors({{"CancelTransaction()", 6},
                {"CancelTransaction(1, 2, 3, 4)", 6},
                {"PostTransactions()", 6},
                {"PostTransactions(none, none)", 6},
                {"PostTransactions(\"x\")", 17},
                {"PostTransactions(names)", 17},
                {"DuplicateTransaction()", 6}});
  // Set after the count checks, because DuplicateTransaction tests for a running handler first and
  // would answer 24 instead of 6.
  gEventInProgress = "ValidateField";
  EXPECT_EQ(Error("DuplicateTransaction(1)"), 24);
  EXPECT_NE(GetLastMessage().find("Cannot call DuplicateTransaction from ValidateField"), std::string::npos);
}

// Without a document the built-ins fail with error 20.
using TransactionBuiltinsWithoutDocumentTest = builtin_test::BuiltinTest;
// PostTransactions(1) would give 17 with a document open; 20 shows that the document is checked
// before the argument.
TEST_F(TransactionBuiltinsWithoutDocumentTest, NeedADocument) {
  ExpectErrors({{"CancelTransaction(1)", 20}, {"PostTransactions(1)", 20}, {"DuplicateTransaction(1)", 20}});
}

}  // namespace
