// The list functions while a form prints: SubTotal of a list that runs over two pages totals
// the rows printed so far on each page; ExpandList and ExpandDetail collect a range of rows;
// references to a missing list or column are errors, which the field shows.
#include "forms/list_functions.h"

#include <gtest/gtest.h>

#include "forms/field_item.h"
#include "forms/kind_printer_test_util.h"

namespace {

using kind_test::T;

class ListFunctionsTest : public kind_test::KindPrinterTest {
 protected:
  void SetUp() override {
    KindPrinterTest::SetUp();
    book_test::AddTransaction("INV1", 202, {{"1000", 1}, {"1000", 2}, {"1000", 3}, {"1000", 4}});
    invoice = kind_test::Select(kTransactionTable, "OurRef = \"INV1\"");
  }
  // A calculated list "L" of rows 1..count: "label" the text "zq<n>;", "n" the number n.
  static Owned<CFormItem> Rows(int count, std::int16_t top, std::int16_t height) {
    Owned<CFormItem> item = kind_test::List({"\"zq\" + (index + 1) + \";\"", "index + 1"}, top);
    auto& list = static_cast<CListItem&>(*item);
    list.listName = "L";
    list.calculatedRows = 1;
    list.sourceTable = kCalculatedRowsTable;
    list.searchFunction = std::to_string(count);
    list.columns[0].name = "label";
    list.columns[1].name = "n";
    list.rect.bottom = std::int16_t(top + height);
    return item;
  }
  // An Always Calculate field of the expression, printed as "<prefix><value>|".
  static Owned<CFormItem> Always(const std::string& prefix, const std::string& expression, std::int16_t top) {
    Owned<CFormItem> item = form_test::Field("", "\"" + prefix + "\" + (" + expression + ") + \"|\"", top);
    static_cast<CFieldItem*>(item.get())->alwaysCalculate = 1;
    return item;
  }

  Owned<CSelection> invoice;
};

TEST_F(ListFunctionsTest, SubTotalTotalsTheRowsPrintedSoFarOnEachPage) {
  FormLayout layout = form_test::Layout("INVC");
  layout.sections[0].push_back(Always("Total ", "SubTotal(\"L.n\")", 10));
  layout.sections[0].push_back(Rows(40, 40, 300));
  const std::vector<std::string> pages = Spool(layout, invoice.get());
  ASSERT_EQ(pages.size(), 2u);
  int first = 0;
  for (std::size_t at = pages[0].find("zq"); at != std::string::npos; at = pages[0].find("zq", at + 1)) ++first;
  ASSERT_GT(first, 0);
  ASSERT_LT(first, 40);
  EXPECT_NE(pages[0].find("Total " + std::to_string(first * (first + 1) / 2) + "|"), std::string::npos) << pages[0];
  EXPECT_NE(pages[1].find("Total 820|"), std::string::npos) << pages[1];
}

// An array prints one line per element: the number of lines printed after the label.
int Elements(const std::string& page, const std::string& label) {
  const std::size_t start = page.find(label);
  if (start == std::string::npos) return -1;
  const std::size_t end = page.find('|', start);
  int lines = 0;
  for (std::size_t at = page.find("&#10;", start); at < end; at = page.find("&#10;", at + 1)) ++lines;
  return lines;
}

TEST_F(ListFunctionsTest, ExpandListAndExpandDetailCollectARangeOfRows) {
  FormLayout layout = form_test::Layout("INVC");
  layout.sections[0].push_back(Rows(5, 300, 200));
  const std::pair<const char*, const char*> fields[] = {
      {"All:", "ExpandList(\"l\", \"n\")"},
      {"Some:", "ExpandList(\"L\", \"n * 2\", 2, 4)"},
      {"Lines:", "ExpandDetail(\"Detail.Debit\")"},
      {"Two:", "ExpandDetail(\"Detail.Debit\", \"\", 2, 3)"},
      {"Big:", "ExpandDetail(\"Detail.Debit\", \"Detail.Debit > 2.5\")"}};
  std::int16_t top = 10;
  for (const auto& [label, expression] : fields) {
    layout.sections[0].push_back(Always(label, expression, top));
    top = std::int16_t(top + 50);
  }
  const std::vector<std::string> pages = Spool(layout, invoice.get());
  ASSERT_EQ(pages.size(), 1u);
  const std::pair<const char*, int> expected[] = {{"All:", 5}, {"Some:", 3}, {"Lines:", 4}, {"Two:", 2}, {"Big:", 2}};
  for (const auto& [label, count] : expected) EXPECT_EQ(Elements(pages[0], label), count) << label << "\n" << pages[0];
}

TEST_F(ListFunctionsTest, AMissingListOrColumnIsAnError) {
  struct Case {
    const char* expression;
    const char* error;
  } cases[] = {{"SubTotal(\"Ln\")", "List not found"},
               {"SubTotal(\"M.n\")", "List not found"},
               {"SubTotal(\"L.zz\")", "Column not found"},
               {"ExpandList(\"M\", \"n\")", "List not found"}};
  for (const Case& c : cases) {
    FormLayout layout = form_test::Layout("INVC");
    layout.sections[0].push_back(Rows(3, 100, 200));
    layout.sections[0].push_back(Always("x", c.expression, 10));
    const std::vector<std::string> pages = Spool(layout, invoice.get());
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].find(c.error), std::string::npos) << c.expression << "\n" << pages[0];
  }
}

}  // namespace
