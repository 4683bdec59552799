// The sales and purchases of names and items by period on a copy of the sample, checked
// against SQLite sums over the exported Transaction and Detail tables.
#include "books/enquiries/sales_figures.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "accounting/currency.h"
#include "books/enquiries/enquiry_sample_test_util.h"
#include "records/field_numbers.h"
#include "records/selection.h"

namespace {

using enquiry_test::EnquirySampleTest;

// Rows of "code<TAB>period<TAB>first<TAB>value" from a query.
struct Row {
  std::string code;
  int period = 0;
  // Queries that select four columns leave cost at 0, as the name figures do.
  double first = 0, value = 0, cost = 0;
};

// A missing cell leaves its string empty, and atoi and strtod turn an empty string into 0, so
// queries of different widths can share this reader. The strings are declared inside the loop, so
// no value carries over from the row before.
std::vector<Row> Rows(const std::string& text) {
  std::vector<Row> rows;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream cells(line);
    Row row;
    std::string period, first, value, cost;
    std::getline(cells, row.code, '\t');
    std::getline(cells, period, '\t');
    std::getline(cells, first, '\t');
    std::getline(cells, value, '\t');
    std::getline(cells, cost, '\t');
    row.period = std::atoi(period.c_str());
    row.first = std::strtod(first.c_str(), nullptr);
    row.value = std::strtod(value.c_str(), nullptr);
    row.cost = std::strtod(cost.c_str(), nullptr);
    rows.push_back(row);
  }
  return rows;
}

class SalesFiguresTest : public EnquirySampleTest {
 protected:
  // Every (code, period) row of the oracle equals the figures' bucket, and the buckets hold
  // nothing the oracle lacks.
  void ExpectNameFigures(const std::string& where, const SalesCount& count) {
    // The condition is put in parentheses because callers pass OR terms, which would otherwise
    // bind more loosely than the AND terms after it. Names with a transaction in a currency of
    // their own are left out entirely, so that a plain sum of gross less tax can be compared
    // without any exchange rate.
    const std::vector<Row> oracle = Rows(Query(
        "SELECT \"transaction\".namecode, \"transaction\".period, count(*), "
        "sum(\"transaction\".gross - \"transaction\".taxamount) FROM \"transaction\" WHERE (" +
        where + ") AND coalesce(namecode, '') <> '' AND namecode NOT IN (SELECT namecode FROM \"transaction\" WHERE coalesce(currency, '') <> '') "
        "GROUP BY 1, 2 ORDER BY 1, 2;"));
    // Guards against a query that returns next to nothing, which would let the loop below pass
    // without comparing much. A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_GT(oracle.size(), 3u);
    std::string code;
    PeriodTotalsArray expected{};
    // Compares the group gathered so far, then clears it for the next code. It works on code and
    // expected by reference, so it has to run before either is overwritten with the next group's
    // data. The empty code at the start means that no group has been gathered yet.
    auto check = [&]() {
      if (code.empty()) return;
      Owned<CSelection> transactions = TransactionsOfNameCode(code);
      const EnquiryFigures figures = CountNameTransactions(*transactions, count);
      // All buckets are compared, also those without an oracle row, so an amount put in the wrong
      // period shows up twice: missing in one bucket and surplus in another.
      for (int b = 0; b < kBalanceSlots; ++b) {
        EXPECT_EQ(figures.Totals()[b].first, expected[b].first) << code << " bucket " << b;
        EXPECT_NEAR(figures.Totals()[b].value, expected[b].value, 0.005) << code << " bucket " << b;
      }
      expected = {};
    };
    for (const Row& row : oracle) {
      // The rows are ordered by code, so a change of code means that the previous group is
      // complete. With rows A/1, A/2, B/1 the call does nothing at the first A, checks both
      // periods of A at B, and leaves B to the call after the loop.
      if (row.code != code) check();
      code = row.code;
      const int bucket = PeriodBucket(std::int16_t(row.period));
      // A negative bucket is a period outside the window. The row is skipped, but its code is
      // already set, so the name is still checked and must show zeros there.
      if (bucket < 0) continue;
      expected[bucket].first = row.first;
      expected[bucket].value = row.value;
    }
    // The last code has no following row to trigger its check.
    check();
  }
};

TEST_F(SalesFiguresTest, NameSalesAndPurchasesByPeriodEqualSqliteSums) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  const std::string sales = "(\"transaction\".type LIKE 'DI%' OR \"transaction\".type = 'CR')";
  const std::string purchases = "(\"transaction\".type LIKE 'CI%' OR \"transaction\".type = 'CP')";
  ExpectNameFigures(sales + " AND \"transaction\".status = 'P'", {false, false, 0});
  ExpectNameFigures(purchases + " AND \"transaction\".status = 'P'", {true, false, 0});
  // Without the status condition the oracle takes unposted sales too, which matches the second
  // flag.
  ExpectNameFigures(sales, {false, true, 0});
}

// Only the counted transactions stay in the selection; the breakdown series add up to the
// totals; a code ending in "." counts every code that begins with it.
TEST_F(SalesFiguresTest, CountingKeepsTheCountedTransactionsAndSeriesAddUpToTheTotals) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  // Takes the name with the most "DI" transactions, so that there is plenty to count.
  const std::string code = Query(
      "SELECT \"transaction\".namecode FROM \"transaction\" WHERE \"transaction\".type LIKE 'DI%' "
      "GROUP BY 1 ORDER BY count(*) DESC LIMIT 1;");
  ASSERT_FALSE(code.empty());
  Owned<CSelection> transactions = TransactionsOfNameCode(code);
  const EnquiryFigures figures = CountNameTransactions(*transactions, {false, false, 0});
  // Has to follow the count above, which is what narrows the selection; before it, the selection
  // would still hold all the name's transactions.
  EXPECT_EQ(std::to_string(transactions->Count()),
            Query("SELECT count(*) FROM \"transaction\" WHERE \"transaction\".namecode = '" + code +
                  "' AND \"transaction\".status = 'P' AND (\"transaction\".type LIKE 'DI%' OR "
                  "\"transaction\".type = 'CR');"));
  // Sum Selection over them: their net, whatever their period.
  EXPECT_NEAR(SumTransactionsNet(*transactions),
              QueryNumber("SELECT sum(gross - taxamount) FROM \"transaction\" WHERE namecode = '" + code +
                          "' AND status = 'P' AND (type LIKE 'DI%' OR type = 'CR') AND coalesce(currency, '') = '';"),
              0.005);

  // A fresh selection is needed here, since the one above has been cut down to a single name's
  // counted transactions.
  Owned<CSelection> all(NewSelection(kTransactionTable));
  all->SelectAll();
  const EnquiryFigures everyone = CountNameTransactions(*all, {false, false, NameFields::Category1});
  ASSERT_FALSE(everyone.AllSeries().empty());
  // The series must add up in each bucket, not just overall, so a transaction that reaches the
  // totals but no series, or a series under another period, is noticed.
  for (int b = 0; b < kBalanceSlots; ++b) {
    double value = 0, first = 0;
    for (const auto& series : everyone.AllSeries()) {
      value += series.totals[b].value;
      first += series.totals[b].first;
    }
    EXPECT_NEAR(value, everyone.Totals()[b].value, 0.005) << b;
    // Counts are whole numbers, which a double holds exactly, so they are compared without the
    // tolerance the amounts need.
    EXPECT_EQ(first, everyone.Totals()[b].first) << b;
  }
  // The totals hold 92 periods, the current one and the 91 before it, so the SQL starts at the
  // current period less 91. Older transactions stay in the selection but reach no bucket.
  const std::string counted =
      "FROM \"transaction\" WHERE \"transaction\".status = 'P' AND (\"transaction\".type LIKE 'DI%' OR "
      "\"transaction\".type = 'CR') AND \"transaction\".period >= " + std::to_string(periods->AddPeriods(current, -91));
  // Home currency rows can be summed in one query. The coalesce treats a null currency like an
  // empty one.
  double sql = QueryNumber("SELECT sum(gross - taxamount) " + counted + " AND coalesce(currency, '') = '';");
  // Foreign amounts at the period's rate.
  std::istringstream foreign(Query("SELECT currency, period, gross - taxamount " + counted +
                                   " AND coalesce(currency, '') <> '';"));
  // Foreign rows are converted one at a time, because the rate depends on both currency and
  // period: a net of 120 at a rate of 1.5 adds 80.
  for (std::string line; std::getline(foreign, line);) {
    std::istringstream cells(line);
    std::string currency, period, net;
    std::getline(cells, currency, '\t');
    std::getline(cells, period, '\t');
    std::getline(cells, net, '\t');
    sql += NetInBaseCurrency(std::stod(net), currency, std::int16_t(std::stoi(period)));
  }
  double total = 0;
  for (const PeriodTotals& t : everyone.Totals()) total += t.value;
  EXPECT_NEAR(total, sql, 0.005);
}

// Item sales and purchases by period: quantity, net (the line's Credit for sales, Debit for
// purchases) and cost (quantity times cost price), summed by SQLite over the posted lines.
TEST_F(SalesFiguresTest, ItemFiguresByPeriodEqualSqliteSums) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  for (const bool purchases : {false, true}) {
    const std::string types = purchases ? "'CI', 'CP', 'PO'" : "'CR', 'DI', 'SO'";
    // The exported detail columns have a dot in their names, so the whole name stands in one pair
    // of quotes. In "transaction".type the dot separates table and column instead.
    const std::string net = purchases ? "\"detail.debit\"" : "\"detail.credit\"";
    // Type, status and period come from the parent transaction, joined by its sequence number,
    // while the item and the figures come from the line.
    const std::vector<Row> oracle = Rows(Query(
        "SELECT \"detail.stockcode\", \"transaction\".period, sum(\"detail.stockqty\"), sum(" + net +
        "), sum(\"detail.stockqty\" * \"detail.costprice\") FROM detail JOIN \"transaction\" ON "
        "\"detail.parentseq\" = \"transaction\".sequencenumber WHERE substr(\"transaction\".type, 1, 2) IN (" +
        types + ") AND \"transaction\".status = 'P' AND coalesce(\"detail.stockcode\", '') <> '' "
        "GROUP BY 1, 2 ORDER BY 1, 2;"));
    ASSERT_GT(oracle.size(), 2u) << purchases;
    std::map<std::string, PeriodTotalsArray> expected;
    for (const Row& row : oracle) {
      const int bucket = PeriodBucket(std::int16_t(row.period));
      // The entry is made before the bucket is tested, so an item whose lines all lie outside the
      // window is still checked, against zeros.
      auto& totals = expected[row.code];
      if (bucket >= 0) totals[bucket] = PeriodTotals{row.first, row.value, row.cost};
    }
    for (const auto& [code, totals] : expected) {
      Owned<CSelection> lines = DetailsOfItemCode(code);
      const EnquiryFigures figures = CountItemLines(*lines, {purchases, false, 0});
      for (int b = 0; b < kBalanceSlots; ++b) {
        // Quantities need a much finer tolerance than the amounts, where half a cent is enough.
        EXPECT_NEAR(figures.Totals()[b].first, totals[b].first, 1e-6) << code << " " << b;
        EXPECT_NEAR(figures.Totals()[b].value, totals[b].value, 0.005) << code << " " << b;
        EXPECT_NEAR(figures.Totals()[b].cost, totals[b].cost, 0.005) << code << " " << b;
      }
    }
  }
}

// The Movements tab leaves out orders and the allocation types and keeps the chosen periods;
// the Orders tab keeps the open orders; the item lists keep their periods.
TEST_F(SalesFiguresTest, TabListsKeepTheirTransactionsAndLines) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  const std::string code = Query(
      "SELECT \"transaction\".namecode FROM \"transaction\" WHERE \"transaction\".type LIKE 'DI%' "
      "GROUP BY 1 ORDER BY count(*) DESC LIMIT 1;");
  // Eleven periods back up to the current one makes twelve, both ends included.
  const std::int16_t from = periods->AddPeriods(current, -11);
  // This selection is the source for both passes below and for the orders list, so the test also
  // relies on those calls leaving it as it was.
  Owned<CSelection> working = TransactionsOfNameCode(code);
  for (const bool unposted : {false, true}) {
    Owned<CSelection> listed = NameMovementTransactions(*working, from, current, unposted);
    EXPECT_EQ(std::to_string(listed->Count()),
              Query("SELECT count(*) FROM \"transaction\" WHERE \"transaction\".namecode = '" + code +
                    "' AND substr(\"transaction\".type, 1, 2) NOT IN ('PO', 'SO') AND \"transaction\".type NOT IN "
                    "('CRD', 'CPC', 'CRC', 'CPD') AND \"transaction\".period BETWEEN " + std::to_string(from) + " AND " +
                    std::to_string(current) + (unposted ? "" : " AND \"transaction\".status <> 'U'") + ";"))
        << unposted;
  }
  // No period range applies here: an open order is listed however old it is.
  Owned<CSelection> orders = NameOrderTransactions(*working, false);
  EXPECT_EQ(std::to_string(orders->Count()),
            Query("SELECT count(*) FROM \"transaction\" WHERE \"transaction\".namecode = '" + code +
                  "' AND \"transaction\".type = 'SOI';"));

  const std::string item = Query(
      "SELECT \"detail.stockcode\" FROM detail WHERE coalesce(\"detail.stockcode\", '') <> '' GROUP BY 1 "
      "ORDER BY count(*) DESC LIMIT 1;");
  Owned<CSelection> lines = DetailsOfItemCode(item);
  // The period compared here is the line's own field, not that of its parent transaction.
  Owned<CSelection> recent = ItemTabLines(*lines, from, current);
  EXPECT_EQ(std::to_string(recent->Count()),
            Query("SELECT count(*) FROM detail WHERE \"detail.stockcode\" = '" + item + "' AND \"detail.period\" "
                  "BETWEEN " + std::to_string(from) + " AND " + std::to_string(current) + ";"));
  // SQL gives null for a sum over no rows; the coalesce makes it 0, as an empty list should sum
  // to.
  EXPECT_NEAR(SumBaseCurrencyNet(*recent),
              QueryNumber("SELECT coalesce(sum(\"detail.basecurrencynet\"), 0) FROM detail WHERE \"detail.stockcode\" "
                          "= '" + item + "' AND \"detail.period\" BETWEEN " + std::to_string(from) + " AND " +
                          std::to_string(current) + ";"),
              0.005);
}

// The Find mode: the customers a search finds, and all their transactions; the items a
// search finds and all their lines; a bad search finds nothing to count.
TEST_F(SalesFiguresTest, FoundNamesAndItemsCountAllTheirRecords) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  Owned<CSelection> names = NamesFound("Code >= \"A\" and Code < \"D\"", false);
  ASSERT_TRUE(names);
  Owned<CSelection> transactions = TransactionsOfNames(*names);
  // The customer type condition mirrors the false passed to NamesFound. The comparison comes
  // before the figures are counted, since counting drops transactions from the selection.
  EXPECT_EQ(std::to_string(transactions->Count()),
            Query("SELECT count(*) FROM \"transaction\" WHERE namecode IN (SELECT code FROM name WHERE code >= 'A' "
                  "AND code < 'D' AND customertype <> 0);"));
  const EnquiryFigures figures = CountNameTransactions(*transactions, {false, false, 0});
  double value = 0;
  for (const PeriodTotals& t : figures.Totals()) value += t.value;
  // The figures cover just the 92 periods of the window, so the SQL needs the same lower limit.
  EXPECT_NEAR(value,
              QueryNumber("SELECT sum(gross - taxamount) FROM \"transaction\" WHERE status = 'P' AND (type LIKE 'DI%' "
                          "OR type = 'CR') AND namecode IN (SELECT code FROM name WHERE code >= 'A' AND code < 'D' AND "
                          "customertype <> 0) AND period >= " + std::to_string(periods->AddPeriods(current, -91)) + ";"),
              0.005);
  // The "@" is the search's wildcard, the counterpart of "%" in the LIKE below.
  Owned<CSelection> items = ItemsFound("Code = \"W@\"");
  ASSERT_TRUE(items);
  Owned<CSelection> lines = DetailsOfItems(*items);
  EXPECT_EQ(std::to_string(lines->Count()),
            Query("SELECT count(*) FROM detail WHERE \"detail.stockcode\" IN (SELECT code FROM product WHERE code "
                  "LIKE 'W%');"));
  // A malformed expression yields an empty pointer rather than an empty selection, so callers have
  // to test it before use.
  EXPECT_FALSE(NamesFound("Code = = 3", false));
}

TEST_F(SalesFiguresTest, NetInBaseCurrencyLeavesTheHomeCurrencyAlone) {
  // Exact equality is right here, as the amount comes back without passing through a division.
  EXPECT_EQ(NetInBaseCurrency(12.5, "", current), 12.5);
  EXPECT_EQ(NetInBaseCurrency(12.5, Currencies().homeCode, current), 12.5);
}

}  // namespace
