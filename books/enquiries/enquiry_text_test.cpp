// The shell's enquiry texts on a copy of the sample: each kind answers, its figures agree with
// SQLite sums over the exported tables, and bad requests are refused with a reason.
#include "books/enquiries/enquiry_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "books/enquiries/enquiry_sample_test_util.h"
#include "documents/privileges.h"
#include "foundation/associative_list.h"

namespace {

using enquiry_test::EnquirySampleTest;

// Splits the text into lines and each line at its tabs. An empty cell between tabs is kept, but
// one after the last tab is lost, because getline gives nothing more at the end of its input:
// "a<tab><tab>b" makes three cells and "a<tab>" makes one. Rows can therefore be shorter than the
// heading, so check the size before indexing.
std::vector<std::vector<std::string>> Cells(const std::string& text) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    std::istringstream row(line);
    for (std::string cell; std::getline(row, cell, '\t');) cells.push_back(cell);
    lines.push_back(cells);
  }
  return lines;
}

class EnquiryTextTest : public EnquirySampleTest {
 protected:
  // Sends the pairs as a shell command's parameters. The error is cleared first, so a reason left
  // by an earlier refused request cannot satisfy a later check.
  std::optional<std::string> Run(std::initializer_list<std::pair<const char*, std::string>> pairs) {
    AssociativeList parameters;
    for (const auto& [name, value] : pairs) parameters.Add(std::string(name), value);
    error.clear();
    return EnquiryText(parameters, error);
  }
  std::string error;
};

TEST_F(EnquiryTextTest, AccountBalancesAndMovementsAgreeWithTheLines) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  // Picks the account with the most detail lines, so that there are figures to compare. The
  // department is cut off at the first "-", which makes "1000-HQ" and "1000-" both count towards
  // "1000".
  const std::string account = Query(
      "SELECT substr(\"detail.account\", 1, instr(\"detail.account\", '-') - 1) FROM detail GROUP BY 1 "
      "ORDER BY count(*) DESC LIMIT 1;");
  const std::optional<std::string> balances = Run({{"kind", "account"}, {"code", account}});
  ASSERT_TRUE(balances) << error;
  const auto rows = Cells(*balances);
  ASSERT_GT(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Period", "Opening", "Movement", "Closing", "Budget"}));
  // The grid's first row must be the current period. Its period text is then used as both from and
  // to below, so the two requests cover the same single period.
  EXPECT_EQ(rows[1][0], std::to_string(current));
  // The movements list holds every line of the account in the period, unposted ones too.
  const std::optional<std::string> lines =
      Run({{"kind", "account"}, {"code", account}, {"from", rows[1][0]}, {"to", rows[1][0]}});
  ASSERT_TRUE(lines) << error;
  double net = 0;
  // Cells 3 and 4 are the debit and the credit. The size test comes first, and the heading is
  // passed over by its first cell, because std::stod throws on text that is not a number.
  for (const auto& cells : Cells(*lines))
    if (cells.size() >= 5 && cells[0] != "Sequence") net += std::stod(cells[3]) - std::stod(cells[4]);
  // The "-" before the "%" holds the sum to this one account: "1000-%" takes in every department
  // of 1000 but not "10001-HQ". The tolerance of 0.005 absorbs the rounding of amounts added up
  // from text.
  EXPECT_NEAR(net,
              QueryNumber("SELECT coalesce(sum(\"detail.debit\" - \"detail.credit\"), 0) FROM detail WHERE "
                          "\"detail.account\" LIKE '" + account + "-%' AND \"detail.account\" NOT LIKE '%-~~DEL' AND "
                          "\"detail.period\" = " + rows[1][0] + ";"),
              0.005);
}

TEST_F(EnquiryTextTest, EveryKindAnswersAndBadRequestsAreRefused) {
  if (!ExportToSqlite()) GTEST_SKIP() << "sqlite3 is not installed";
  // The name code with the most transactions of a DI type, so the sales and history requests have
  // something to show.
  const std::string customer = Query(
      "SELECT \"transaction\".namecode FROM \"transaction\" WHERE \"transaction\".type LIKE 'DI%' GROUP BY 1 "
      "ORDER BY count(*) DESC LIMIT 1;");
  const std::string item = Query(
      "SELECT \"detail.stockcode\" FROM detail WHERE coalesce(\"detail.stockcode\", '') <> '' GROUP BY 1 "
      "ORDER BY count(*) DESC LIMIT 1;");
  const std::optional<std::string> sales = Run({{"kind", "customer"}, {"code", customer}, {"breakdown", "Category1"}});
  ASSERT_TRUE(sales) << error;
  EXPECT_EQ(Cells(*sales)[0], (std::vector<std::string>{"Period", "Count", "Value"}));
  EXPECT_NE(sales->find("Series\t"), std::string::npos);
  const std::optional<std::string> itemSales = Run({{"kind", "item"}, {"code", item}});
  ASSERT_TRUE(itemSales) << error;
  // Sales of an item fill six columns, while the purchases request below has only three, so the
  // heading also shows which of the two forms was answered.
  EXPECT_EQ(Cells(*itemSales)[0].size(), 6u);
  const std::optional<std::string> itemPurchases = Run({{"kind", "item"}, {"code", item}, {"purchases", "1"}});
  ASSERT_TRUE(itemPurchases) << error;
  EXPECT_EQ(Cells(*itemPurchases)[0], (std::vector<std::string>{"Period", "Qty", "Cost $"}));
  const std::optional<std::string> stock = Run({{"kind", "stock"}, {"code", item}});
  ASSERT_TRUE(stock) << error;
  EXPECT_NE(stock->find("Effective Stock:\t"), std::string::npos);
  const std::optional<std::string> history = Run({{"kind", "history"}, {"code", customer}});
  ASSERT_TRUE(history) << error;
  EXPECT_NE(history->find("major\tDI"), std::string::npos);

  const std::optional<std::string> groups =
      Run({{"kind", "account"}, {"type", "EX"}, {"breakdown", "Account"}, {"merge", "1"}});
  ASSERT_TRUE(groups) << error;
  EXPECT_NE(groups->find("Series\t"), std::string::npos) << *groups;
  // The type is the one accepted just above, so only the breakdown can be the cause of the
  // refusal. The exact reason is compared in each of these cases, since a request can fail for
  // several causes.
  EXPECT_FALSE(Run({{"kind", "account"}, {"type", "EX"}, {"breakdown", "Colour"}}));
  EXPECT_EQ(error, "unknown breakdown");

  EXPECT_FALSE(Run({{"kind", "nonsense"}}));
  EXPECT_EQ(error, "unknown kind");
  EXPECT_FALSE(Run({{"kind", "account"}, {"code", "no such account"}}));
  EXPECT_EQ(error, "no such account");
  EXPECT_FALSE(Run({{"kind", "customer"}, {"code", customer}, {"breakdown", "NoSuchField"}}));
  EXPECT_EQ(error, "unknown field");
  EXPECT_FALSE(Run({{"kind", "stock"}, {"code", "no such item"}}));
  EXPECT_EQ(error, "no such item");
}

}  // namespace
