// The stock enquiry's figures and tab lines on a copy of the sample, checked against SQLite
// counts over the exported Detail and Transaction tables.
#include "books/enquiries/stock_figures.h"

#include <gtest/gtest.h>

#include <sstream>

#include "books/enquiries/enquiry_sample_test_util.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "storage/field_codec.h"

namespace {

using enquiry_test::EnquirySampleTest;

// Each expected count comes from SQL over the exported tables, so the C++ selection code is
// checked against a separate reading of the same books.
class StockFiguresTest : public EnquirySampleTest {
 protected:
  // The count comes back as text, which is why callers put their own Count() through
  // std::to_string before comparing. The status and type tests in the condition need the join,
  // since they name columns of the parent transaction.
  std::string LinesOf(const std::string& code, const std::string& where) {
    return Query(
        "SELECT count(*) FROM detail JOIN \"transaction\" ON \"detail.parentseq\" = \"transaction\".sequencenumber "
        "WHERE \"detail.stockcode\" = '" + code + "' AND " + where + ";");
  }
};

// Historic mode: Outgoing lists the posted lines of invoices and receipts, Incoming those of
// purchases and payments, Transfers those of journals; the effective stock is on hand less
// committed plus on order plus in transfer.
TEST_F(StockFiguresTest, TabsListTheLinesOfTheirTransactions) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  // Takes the four item codes with the most detail lines, one per row, leaving out lines that
  // carry no item.
  std::istringstream codes(Query(
      "SELECT \"detail.stockcode\" FROM detail WHERE coalesce(\"detail.stockcode\", '') <> '' GROUP BY 1 "
      "ORDER BY count(*) DESC LIMIT 4;"));
  int items = 0;
  for (std::string code; std::getline(codes, code); ++items) {
    std::optional<StockFigures> historic = StockOfItem(code, true, false);
    ASSERT_TRUE(historic.has_value()) << code;
    const std::string posted = " AND \"transaction\".status = 'P'";
    // All the tab calls for an item draw on the same source selection, so these counts also show
    // that listing one tab does not narrow the source for the next.
    EXPECT_EQ(std::to_string(StockTabLines(*historic->lines, true, false, StockTab::kOut)->Count()),
              LinesOf(code, "(\"transaction\".type LIKE 'DI%' OR \"transaction\".type = 'CR')" + posted))
        << code;
    EXPECT_EQ(std::to_string(StockTabLines(*historic->lines, true, false, StockTab::kIn)->Count()),
              LinesOf(code, "(\"transaction\".type LIKE 'CI%' OR \"transaction\".type = 'CP')" + posted))
        << code;
    Owned<CSelection> outgoing = StockTabLines(*historic->lines, true, false, StockTab::kOut);
    const StockLinesSum sum = SumStockLines(*outgoing, true, StockTab::kOut);
    EXPECT_EQ(sum.lines, outgoing->Count());
    // Historic mode sums StockQty alone, without BackorderQty, so the plain column total is the
    // match. The coalesce gives 0 instead of an empty result when no row qualifies.
    EXPECT_NEAR(sum.quantity,
                QueryNumber("SELECT coalesce(sum(\"detail.stockqty\"), 0) FROM detail JOIN \"transaction\" ON "
                            "\"detail.parentseq\" = \"transaction\".sequencenumber WHERE \"detail.stockcode\" = '" +
                            code + "' AND (\"transaction\".type LIKE 'DI%' OR \"transaction\".type = 'CR')" + posted +
                            ";"),
                1e-6);
    // Journals are picked by the type held on the detail line itself; only the posted status comes
    // from the joined transaction.
    EXPECT_EQ(std::to_string(StockTabLines(*historic->lines, true, false, StockTab::kTransfer)->Count()),
              LinesOf(code, "\"detail.transactiontype\" = 'JN'" + posted))
        << code;

    std::optional<StockFigures> pending = StockOfItem(code, false, true);
    ASSERT_TRUE(pending.has_value());
    EXPECT_DOUBLE_EQ(pending->Effective(),
                     pending->onHand - pending->committed + pending->onOrder + pending->inTransfer);
    EXPECT_NEAR(pending->onHand,
                QueryNumber("SELECT product.stockonhand FROM product WHERE product.code = '" + code + "';"),
                1e-6);
    // Without unposted transactions Committed lists sales order lines only, On Order
    // purchase order lines only.
    std::optional<StockFigures> orders = StockOfItem(code, false, false);
    ASSERT_TRUE(orders.has_value());
    // Pairs each tab with the one line type it may list when unposted transactions are left out.
    for (const auto& [tab, type] : {std::pair{StockTab::kOut, TwoCharCode('S', 'O')},
                                    std::pair{StockTab::kIn, TwoCharCode('P', 'O')}}) {
      Owned<CSelection> lines = StockTabLines(*orders->lines, false, false, tab);
      // One record is reused for every line, LoadAt filling it from the attached selection by
      // 0-based position. It is declared after the selection and so destroyed before it.
      Owned<CRecord> line(NewRecordForTable(kDetailTable));
      line->AttachSelection(lines.get());
      for (std::int32_t i = 0; i < lines->Count(); ++i) {
        ASSERT_TRUE(line->LoadAt(i));
        EXPECT_EQ(RawField16(*line, DetailFields::TransactionType), type);
      }
    }
  }
  // Guards against an empty code query, which would skip the loop and let the test pass without
  // checking anything.
  EXPECT_EQ(items, 4);
  EXPECT_FALSE(StockOfItem("no such item", false, false).has_value());
  EXPECT_FALSE(StockOfItem("", false, false).has_value());
}

}  // namespace
