// SumSelection and SumDetail on a real document: sums of a field or an expression over the
// records a search finds, over detail lines, and over the lines of the transactions a
// search finds; nothing while a record list computes its rows; the errors for bad searches
// and expressions.
#include "script/builtins/selection_builtins.h"

#include <gtest/gtest.h>

#include "script/builtins/book_builtin_args.h"
#include "script/builtins/book_document_test_util.h"

namespace {

class SelectionBuiltinsTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    book_test::AddName("ABC", "Acme Ltd", 30, true, 12.5, MakeDate(3, 2, 2024));
    book_test::AddName("CDE", "Cable Works", 45, false, 0, 0);
  }
};

TEST_F(SelectionBuiltinsTest, SumsOverDetailLinesAndSelections) {
  book_test::AddTransaction("T1", 201, {{"1000-", 10}, {"4000-", 20}});
  book_test::AddTransaction("T2", 202, {{"1000-", 5}});
  ExpectCases({
      {"SumSelection(\"Name.DebtorTerms\", \"1\")", "75"},
      {"SumSelection(\"Name.DebtorTerms * 2\", \"Hold\")", "60"},
      {"SumDetail(\"Detail.Debit\", \"1\")", "35"},
      {"SumDetail(\"Detail.Debit * 2\", \"Detail.Account = \\\"1000-\\\"\")", "30"},
      {"SumDetail(\"Detail.Debit\", \"1\", \"Period = 202\")", "5"},  // lines of the transactions found
      {"SumDetail(\"Detail.Debit\", \"Detail.Account = \\\"4000-\\\"\", \"OurRef = \\\"T1\\\"\")", "20"},
  });
  gListCalculationInProgress = true;  // a record list computing its rows: 0 at once
  EXPECT_EQ(Shown("SumSelection(\"Name.DebtorTerms\", \"1\")"), "0");
  EXPECT_EQ(Shown("SumDetail(\"Detail.Debit\", \"1\")"), "0");
  gListCalculationInProgress = false;
  EXPECT_EQ(Error("SumDetail(\"Detail.Debit\", \"Detail.Account =\")"), 21);
  EXPECT_EQ(Error("SumDetail(\"Detail.Debit\", \"1\", \"OurRef =\")"), 21);
  EXPECT_EQ(Error("SumDetail(\"Detail.Debit +\", \"1\")"), 30);
}

}  // namespace
