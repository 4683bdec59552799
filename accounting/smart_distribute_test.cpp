// SmartDistribute over grids of invoices and credits: the three methods, rows above the
// current row, refused claims and the prompt-payment discount flag.
#include "accounting/smart_distribute.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

DistributionRow Row(double gross, double paid = 0) {
  DistributionRow row;
  row.gross = gross;
  row.amtPaid = paid;
  return row;
}

std::vector<double> Pays(const std::vector<DistributionRow>& rows) {
  std::vector<double> pays;
  for (const DistributionRow& row : rows) pays.push_back(row.payAmount);
  return pays;
}

const Date1904 kDay = MakeDate(15, 1, 2025);

struct Case {
  const char* name;
  int method;
  double amount;
  std::vector<DistributionRow> rows;
  std::vector<double> expected;
};

TEST(SmartDistributeTest, EachMethodSpreadsTheAmountAsItsRulesSay) {
  const std::vector<Case> cases = {
      // Smart: enough for every invoice leaves the credit alone.
      {"smart, all invoices paid", kDistributeSmart, 300, {Row(100), Row(-50), Row(200)}, {100, 0, 200}},
      // Smart: less than the invoices but more than the net uses only what credit is needed.
      {"smart, part of the credit", kDistributeSmart, 280, {Row(100), Row(-50), Row(200)}, {100, -20, 200}},
      // Smart: less than the net uses every credit and fills invoices from the top.
      {"smart, every credit", kDistributeSmart, 100, {Row(100), Row(-50), Row(200)}, {100, -50, 50}},
      // Strict top-down: the credit above is taken whole and raises what the invoice gets.
      {"top-down, credit first", kDistributeTopDown, 100, {Row(-50), Row(200)}, {-50, 150}},
      {"top-down, stops when spent", kDistributeTopDown, 120, {Row(100), Row(50), Row(30)}, {100, 20, 0}},
      // Ignore credits: a credit row always ends at 0.
      {"ignore credits", kDistributeIgnoreCredits, 100, {Row(-50), Row(200)}, {0, 100}},
      // An overpaid invoice counts as a credit.
      {"overpaid invoice", kDistributeTopDown, 10, {Row(100, 110), Row(50)}, {-10, 20}},
  };
  for (Case c : cases) {
    SmartDistribute(c.method, c.amount, c.rows, 0, kDay);
    EXPECT_EQ(Pays(c.rows), c.expected) << c.name;
  }
}

TEST(SmartDistributeTest, RowsAboveTheCurrentRowKeepTheirAmounts) {
  std::vector<DistributionRow> rows = {Row(100), Row(100), Row(100)};
  rows[0].payAmount = 60;
  rows[2].payAmount = 99;  // below the current row: cleared first
  SmartDistribute(kDistributeTopDown, 150, rows, 1, kDay);
  EXPECT_EQ(Pays(rows), (std::vector<double>{60, 90, 0}));
  // Rows above that already take more than the amount leave nothing to distribute.
  rows[0].payAmount = 200;
  SmartDistribute(kDistributeTopDown, 150, rows, 1, kDay);
  EXPECT_EQ(Pays(rows), (std::vector<double>{200, 0, 0}));
}

TEST(SmartDistributeTest, ARefusedClaimGetsNothingAndTheRestGoesOn) {
  std::vector<DistributionRow> rows = {Row(100), Row(100), Row(100)};
  const int refused = SmartDistribute(kDistributeTopDown, 150, rows, 0, kDay, [](std::size_t row) { return row != 0; });
  EXPECT_EQ(refused, 1);
  EXPECT_EQ(Pays(rows), (std::vector<double>{0, 100, 50}));
}

TEST(SmartDistributeTest, PayingThePromptPaymentAmountInTimeTakesTheDiscount) {
  DistributionRow offered = Row(115);
  offered.promptAmount = 110;
  offered.promptDate = kDay;
  std::vector<DistributionRow> rows = {offered, Row(50)};
  SmartDistribute(kDistributeTopDown, 200, rows, 0, kDay);
  EXPECT_EQ(rows[0].payAmount, 110);
  EXPECT_TRUE(rows[0].discountTaken);
  EXPECT_FALSE(rows[1].discountTaken);
  // After the prompt-payment date the whole gross is owed and no discount is taken.
  SmartDistribute(kDistributeTopDown, 200, rows, 0, kDay + 86400);
  EXPECT_EQ(rows[0].payAmount, 115);
  EXPECT_FALSE(rows[0].discountTaken);
}

}  // namespace
