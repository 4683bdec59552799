// Sums of an expression over a selection, checked against SQLite over the same book.
#include "selection/selection_sum.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/object.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_book_test_util.h"

namespace {

using namespace search_book;
using SelectionSumTest = SearchBookTest;

double SqlNumber(sqlite3* db, const char* query) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, query, -1, &statement, nullptr);
  const double value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_double(statement, 0) : -1;
  sqlite3_finalize(statement);
  return value;
}

TEST_F(SelectionSumTest, SumsAnExpressionOverTheSelectedRecords) {
  Owned<CSelection> selection(NewSelection(kTransactionTable));
  selection->Search(kSearchNew, TransactionFields::Period, kRelationEqual, std::intptr_t(7));
  ASSERT_GT(selection->Count(), 0);
  double sum = -1;
  ASSERT_TRUE(DoSum("Gross * 2 + Period", selection.get(), sum, nullptr));
  EXPECT_NEAR(sum, SqlNumber(sBook->sql.get(), "SELECT sum(gross) / 50.0 + sum(period) FROM trans WHERE period = 7"),
              1e-6);
  // An evaluation that fails stops the sum; an empty selection sums to 0.
  EXPECT_FALSE(DoSum("Gross +", selection.get(), sum, nullptr));
  selection->Clear();
  sum = -1;
  EXPECT_TRUE(DoSum("Gross", selection.get(), sum, nullptr));
  EXPECT_EQ(sum, 0);
}

// Values that cancel out sum to 0, not to the -2.8e-17 per record of their binary forms
// (which would print as "-0" and fail "= 0"); a sum of amounts in cents is whole cents.
TEST_F(SelectionSumTest, SumsAreAsExactAsTheValues) {
  Owned<CSelection> selection(NewSelection(kTransactionTable));
  selection->SelectAll();
  ASSERT_GT(selection->Count(), 2);
  double sum = -1;
  ASSERT_TRUE(DoSum("0.3 - 0.1 - 0.2", selection.get(), sum, nullptr));
  EXPECT_EQ(sum, 0.0);
  EXPECT_FALSE(std::signbit(sum));
  ASSERT_TRUE(DoSum("Gross + 0.1 + 0.2 - 0.3", selection.get(), sum, nullptr));
  EXPECT_EQ(sum, SqlNumber(sBook->sql.get(), "SELECT sum(gross) / 100.0 FROM trans"));
}

}  // namespace
