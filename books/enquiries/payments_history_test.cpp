// The payments history's rows: the pairing of invoices and payments through the Payments
// records on a copy of the sample (checked against SQLite counts), and the reading of the
// history report's output.
#include "books/enquiries/payments_history.h"

#include <gtest/gtest.h>

#include "books/enquiries/enquiry_sample_test_util.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/selection.h"

namespace {

using enquiry_test::EnquirySampleTest;

// The fixture gives the tests the sample data; the expected figures come from SQL run on an export
// of it, so rows are checked by a route that shares none of the pairing code.
class PaymentsHistoryTest : public EnquirySampleTest {
 protected:
  // Finds the transactions of the code, then narrows them to the type. Only the second search
  // carries the pattern flag, so the code is matched as it stands while "DI@" takes in each type
  // beginning with DI. The stored values are passed by address and must outlive the searches.
  // Failures use EXPECT because ASSERT cannot be used in a function that returns a value.
  Owned<CSelection> Of(const std::string& code, const std::string& typePattern) {
    Owned<CSelection> found(NewSelection(kTransactionTable));
    const auto name = StoredTextValue(kTransactionTable, TransactionFields::NameCode, code);
    const auto type = StoredTextValue(kTransactionTable, TransactionFields::Type, typePattern);
    EXPECT_EQ(found->Search(kSearchNew, TransactionFields::NameCode, kRelationEqual, std::intptr_t(name.data())),
              noErr);
    EXPECT_EQ(found->Search(kSearchNarrow | kSearchPatternFlag, TransactionFields::Type, kRelationEqual,
                            std::intptr_t(type.data())),
              noErr);
    return found;
  }
  // Major() adds 0 or 1 per row; the tests get the minor rows as the size less this count.
  static std::size_t Majors(const HistoryRows& rows) {
    std::size_t n = 0;
    for (const HistoryRow& row : rows.Rows()) n += row.Major();
    return n;
  }
};

TEST_F(PaymentsHistoryTest, InvoicesAndPaymentsPairThroughTheirAllocations) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  // Picks the name whose receipts have the most Payments records, so there are allocations to
  // pair.
  const std::string code = Query(
      "SELECT \"transaction\".namecode FROM \"transaction\" JOIN payments ON payments.cashtrans = "
      "\"transaction\".sequencenumber WHERE \"transaction\".type LIKE 'CR%' GROUP BY 1 ORDER BY count(*) DESC "
      "LIMIT 1;");
  ASSERT_FALSE(code.empty());
  // Neither query ends in a semicolon, since both are spliced into others as subqueries.
  const std::string invoices = "SELECT \"transaction\".sequencenumber FROM \"transaction\" WHERE "
                               "\"transaction\".namecode = '" + code + "' AND \"transaction\".type LIKE 'DI%'";
  const std::string receipts = "SELECT \"transaction\".sequencenumber FROM \"transaction\" WHERE "
                               "\"transaction\".namecode = '" + code + "' AND \"transaction\".type LIKE 'CR%'";

  HistoryRows byInvoice;
  Owned<CSelection> sales = Of(code, "DI@");
  InvoiceMajorRows(*sales, byInvoice);
  // One major row is expected per invoice, whether or not it has been paid.
  EXPECT_EQ(std::to_string(Majors(byInvoice)), Query("SELECT count(*) FROM (" + invoices + ");"));
  EXPECT_EQ(std::to_string(byInvoice.Rows().size() - Majors(byInvoice)),
            Query("SELECT count(*) FROM payments WHERE payments.invoiceid IN (" + invoices + ");"));
  ASSERT_TRUE(byInvoice.Rows().front().Major());

  HistoryRows byPayment;
  Owned<CSelection> cash = Of(code, "CR@");
  PaymentMajorRows(*cash, false, byPayment);
  EXPECT_EQ(std::to_string(byPayment.Rows().size() - Majors(byPayment)),
            Query("SELECT count(*) FROM payments WHERE payments.cashtrans IN (" + receipts + ");"));

  // Incomplete only: the allocations to paid invoices go, and a payment left with none goes too.
  HistoryRows incomplete;
  // Searched afresh, as PaymentMajorRows takes its selection by non-const reference and the first
  // one is not assumed unchanged.
  Owned<CSelection> cashAgain = Of(code, "CR@");
  PaymentMajorRows(*cashAgain, true, incomplete);
  // The inner join drops allocations whose invoiceid matches no transaction, so the expected count
  // covers only those to an existing invoice whose type does not end in C.
  EXPECT_EQ(std::to_string(incomplete.Rows().size() - Majors(incomplete)),
            Query("SELECT count(*) FROM payments JOIN \"transaction\" ON payments.invoiceid = "
                  "\"transaction\".sequencenumber WHERE payments.cashtrans IN (" + receipts +
                  ") AND \"transaction\".type NOT LIKE '%C';"));
}

// The aging panel sums the names' aged balances; a code ending in "." sums every name that
// begins with it.
TEST_F(PaymentsHistoryTest, AgingSumsTheNamesBalances) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  // The name with the largest current balance, so a zero result cannot pass by accident when
  // balances exist.
  const std::string code = Query("SELECT name.code FROM name ORDER BY name.dcurrent DESC LIMIT 1;");
  ASSERT_FALSE(code.empty());
  for (const std::string& asked : {code, code.substr(0, 1) + "."}) {  // "E." matches codes beginning "E."
    const std::string where = asked.back() == '.' ? "name.code LIKE '" + asked + "%'"
                                                  : "name.code = '" + code + "'";
    const NameAging aging = AgingOfNames(asked);
    EXPECT_EQ(std::to_string(aging.names), Query("SELECT count(*) FROM name WHERE " + where + ";")) << asked;
    // The sum over no names is NULL in SQL; coalesce turns it into 0, which matters when no code
    // begins with the prefix. The tolerance is needed because the doubles may be added in another
    // order.
    EXPECT_NEAR(aging.TheyOwe(),
                QueryNumber("SELECT coalesce(sum(name.d90plus + name.d60plus + name.d30plus + name.dcurrent), 0) "
                            "FROM name WHERE " + where + ";"),
                0.005)
        << asked;
    EXPECT_NEAR(aging.creditor, QueryNumber("SELECT coalesce(sum(name.ccurrent), 0) FROM name WHERE " + where + ";"), 0.005);
  }
  EXPECT_EQ(AgingOfNames("").names, 0);
}

TEST(HistoryReportTextTest, LinesAddRowsAndMinusThreeRemovesTheLastOne) {
  HistoryRows rows;
  // Traced: 12 is a major row, the blank line is skipped, 13 is added, -2 adds a missing row and
  // -3 takes it off again, 14 is added, and "bad line" ends the reading before 15. That leaves 12,
  // 13 and 14.
  ReadHistoryReportText("12\t-1\t01/02/2025\r\n\r\n13\t40\t02/02/2025\n-2\t41\t03/02/2025\r\n-3\t0\tx\n"
                        "14\t42\t04/02/2025\nbad line\n15\t43\t05/02/2025\n",
                        rows);
  ASSERT_EQ(rows.Rows().size(), 3u);
  EXPECT_EQ(rows.Rows()[0].transactionSlot, 12);
  EXPECT_TRUE(rows.Rows()[0].Major());
  EXPECT_EQ(rows.Rows()[1].allocationSlot, 40);
  EXPECT_EQ(rows.Rows()[2].transactionSlot, 14);
  // Shows that 14 stands where the removed missing row had been, without inheriting its flag.
  EXPECT_FALSE(rows.Rows()[2].missing);
  rows.Clear();
  ReadHistoryReportText("-2\t41\t03/02/2025\n", rows);
  ASSERT_EQ(rows.Rows().size(), 1u);
  EXPECT_TRUE(rows.Rows()[0].missing);
  EXPECT_EQ(rows.Rows()[0].transactionSlot, -1);
  rows.Clear();
  // Removing from an empty list must do nothing.
  ReadHistoryReportText("-3\t0\tx\n", rows);
  EXPECT_TRUE(rows.Rows().empty());
  // A line whose fields are not each after a tab ends the reading.
  ReadHistoryReportText("1\t0\tx\r2\t2/\n3\t1\t01/02/2025\n", rows);
  // The CR ends the first line, whose date field "x" is accepted as text. The second line has only
  // one tab, so it stops the reading and the valid third line is not reached.
  EXPECT_EQ(rows.Rows().size(), 1u);
}

TEST(HistoryRowTextsTest, RowsWithoutATransactionNameWhatTheyStandFor) {
  HistoryRows rows;
  // Add takes the allocation slot first, the reverse of the order in a report line. This row has
  // neither slot, and its -2 sets the missing flag; the next has allocation 0 and no transaction.
  rows.Add(-1, -2);
  rows.Add(0, -1);
  const HistoryRowTexts missing = TextsOfRowWithoutTransaction(rows.Rows()[0]);
  EXPECT_EQ(missing.type, "??");
  EXPECT_EQ(missing.description, "Missing!");
  EXPECT_FALSE(missing.hasAmount);
  const HistoryRowTexts over = TextsOfRowWithoutTransaction(rows.Rows()[1]);
  EXPECT_EQ(over.type, "++");
  EXPECT_EQ(over.description, "Overpayment");
}

}  // namespace
