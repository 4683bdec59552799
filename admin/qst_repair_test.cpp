// The Q tax code repair on a real document: the code becomes a G.S.T. type and the tax a
// posted purchase expensed is taken back out of the expense account and claimed by a
// posted correction, the books checking clean after; unposted purchases stop it first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/gst_test_util.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/tax_table.h"
#include "admin/diagnostic.h"
#include "admin/diagnostic_test_util.h"
#include "records/tax_rate.h"
#include "storage/file_test_util.h"

namespace {

using diagnostic_test::BooksDocumentTest;
using diagnostic_test::BothChecks;
using diagnostic_test::CheckLines;
using diagnostic_test::kClean;
using record_test::SetCode;
using record_test::SetMoney;
using record_test::SetText;

// Each test starts from one posted payment in period 202 whose 7.5 of tax was expensed while Q was
// of type 2, with the ledger reposted and both checks clean.
class QSTRepairTest : public BooksDocumentTest {
 protected:
  void SetUp() override {
    BooksDocumentTest::SetUp();
    AddAccount("2210", "CA", "GP");
    ASSERT_NO_FATAL_FAILURE(gst_test::WriteTaxRate("Q", 9.975, 2));
    // The correction puts code "*" on the lines that take tax back out of the expense accounts, so
    // the table has to hold it as well as Q.
    ASSERT_NO_FATAL_FAILURE(gst_test::WriteTaxRate("*", 0, 0));
    table.reset(new CTaxTab);
    table->Load();
    SetDocumentTaxTable(table.get());
    Payment("P", 202, 57.5, 7.5);
    ASSERT_TRUE(TryRepostAll());
    ASSERT_EQ(BothChecks(), kClean);
  }
  void TearDown() override {
    // The document's pointer is cleared before the table it points to is destroyed.
    SetDocumentTaxTable(nullptr);
    table.reset();
    BooksDocumentTest::TearDown();
  }

  // A payment (status as given) from bank 1000 of gross to expense 5000, of which expensed
  // was tax the line expensed.
  static void Payment(const char* status, std::int16_t period, double gross, double expensed) {
    OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
    transaction->Clear();
    SetText(*transaction, TransactionFields::Type, "CP");
    SetText(*transaction, TransactionFields::Status, status);
    SetText(*transaction, TransactionFields::Contra, "1000");
    transaction->SetField(TransactionFields::Period, &period);
    SetMoney(*transaction, TransactionFields::Gross, gross);
    ASSERT_EQ(transaction->Write(), noErr);
    // ExpensedTaxByPeriod finds a line's purchase through ParentSeq, so the transaction is written
    // first to have its sequence number.
    const auto parent = std::int32_t(transaction->Selection()->CurrentSequenceNumber());
    for (const char* account : {"5000-", "1000-"}) {
      OwnedRecord line = NewRecordOnSelection(kDetailTable);
      line->Clear();
      line->SetField(DetailFields::ParentSeq, &parent);
      line->SetField(DetailFields::Period, &period);
      SetCode(*line, DetailFields::TransactionType, "CP");
      SetText(*line, DetailFields::Account, account);
      // Both lines carry the full gross, so debit equals credit; the expensed tax is part of that
      // gross and sits on the expense line alone.
      const bool expense = std::string(account) == "5000-";
      SetMoney(*line, expense ? DetailFields::Debit : DetailFields::Credit, gross);
      if (expense) SetMoney(*line, DetailFields::ExpensedTax, expensed);
      ASSERT_EQ(line->Write(), noErr);
    }
  }

  // Reads the stored record and not the loaded table, so it shows whether the repair saved the new
  // type. EXPECT is used because gtest's fatal assertions need a function returning void.
  static std::int16_t TypeOfQ() {
    OwnedRecord rate = NewRecordOnSelection(kTaxRateTable);
    EXPECT_GE(posting_records::SelectText(*rate, TaxRateFields::TaxCode, "Q"), 1);
    EXPECT_TRUE(rate->LoadAt(0));
    return std::int16_t(RawField16(*rate, TaxRateFields::Type));
  }

  Owned<CTaxTab> table;
};

TEST_F(QSTRepairTest, ExpensedTaxIsClaimedBackAndTheBooksCheckClean) {
  // January's expensed tax nets to zero: no correction for it.
  Payment("P", 201, 20, 3);
  // Both payments fall on account 5000, whose total is 3 - 3 = 0 before FixQSTCode sums absolute
  // values, so the period is passed over.
  Payment("P", 201, 20, -3);
  ASSERT_TRUE(TryRepostAll());
  Str255 name = {0};
  const std::string period = PStrToString(CPeriods::Installed()->GetPeriodName(202, name));

  EXPECT_EQ(CheckLines([](MDiagnosticFeedback& f) { EXPECT_TRUE(CDiagnostic::FixQSTCode(f)); }),
            (std::vector<std::string>{"Q code changed from Sales Tax type to G.S.T. type",
                                      "Corrected " + period + " by 7.50, posted into " + period}));
  EXPECT_EQ(TypeOfQ(), 1);
  // The correction debits 5000 by -7.5, leaving 50 of the 57.5, and its claim line with code Q
  // sends 7.5 to 2210.
  EXPECT_DOUBLE_EQ(Balance("5000-", 202), 30 + 40 + 57.5 - 7.5);
  EXPECT_DOUBLE_EQ(Balance("2210-", 202), 7.5);
  EXPECT_EQ(BothChecks(), kClean);
}

TEST_F(QSTRepairTest, UnpostedPurchasesStopTheRepairBeforeAnyChange) {
  Payment("U", 202, 10, 1);
  LogRecorder log;
  // FixQSTCode returns before loading the tax table and reports by alert, not through feedback,
  // hence the empty list.
  EXPECT_EQ(CheckLines([](MDiagnosticFeedback& f) { EXPECT_FALSE(CDiagnostic::FixQSTCode(f)); }),
            std::vector<std::string>{});
  EXPECT_EQ(TypeOfQ(), 2);
  EXPECT_EQ(log.Count("Please post or remove unposted transactions QST repair can not proceed while there are "
                      "unposted transactions"),
            1);
}

}  // namespace
