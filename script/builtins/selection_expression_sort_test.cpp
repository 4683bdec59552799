// SortSelectionByExpression over names of a real document: text, number and date keys in
// both directions, a computed key, and expressions that do not parse or give no sortable
// value, which leave the order as it was.
#include "script/builtins/selection_expression_sort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/record_factory.h"
#include "script/builtins/book_document_test_util.h"
#include "storage/file_test_util.h"

namespace {

using book_test::AddName;

class ExpressionSortTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    // code, name, terms, hold, discount, date of last sale
    AddName("BETA", "zeta", 30, false, 2.5, MakeDate(3, 1, 2024));
    AddName("ALPHA", "Yankee", 7, false, 10, MakeDate(1, 2, 2024));
    AddName("DELTA", "xray", 14, true, -1, MakeDate(15, 12, 2023));
    AddName("CHARLIE", "whisky", 0, false, 0, 0);
    names.reset(NewSelection(kNameTable));
    names->SelectAll();
  }

  // The codes of the selection in its order.
  std::string Codes() {
    Owned<CRecord> record(NewRecordForTable(kNameTable));
    record->AttachSelection(names.get());
    std::string codes;
    for (std::int32_t i = 0; i < names->Count(); ++i) {
      if (!record->LoadAt(i)) continue;
      if (!codes.empty()) codes += " ";
      codes += record_test::FieldText(*record, NameFields::Code);
    }
    return codes;
  }

  Owned<CSelection> names;
};

TEST_F(ExpressionSortTest, SortsByTextNumberAndDateKeys) {
  struct Case {
    const char* expression;
    std::int16_t direction;
    const char* codes;
  };
  const Case cases[] = {
      {"Code", 999, "ALPHA BETA CHARLIE DELTA"},
      {"Code", 1000, "DELTA CHARLIE BETA ALPHA"},
      {"Name", 999, "CHARLIE DELTA ALPHA BETA"},  // letter case folded
      {"Discount*2", 999, "DELTA CHARLIE BETA ALPHA"},
      {"0 - DebtorTerms", 999, "BETA DELTA ALPHA CHARLIE"},
      {"DateOfLastSale", 999, "CHARLIE DELTA BETA ALPHA"},
      {"DateOfLastSale", 1000, "ALPHA BETA DELTA CHARLIE"},
  };
  for (const Case& c : cases) {
    SortSelectionByExpression(*names, c.expression, c.direction);
    EXPECT_EQ(Codes(), c.codes) << c.expression << " " << c.direction;
  }
}

TEST_F(ExpressionSortTest, ExpressionsThatCannotSortLeaveTheOrder) {
  SortSelectionByExpression(*names, "Code", 1000);
  const std::string before = Codes();
  {
    LogRecorder log;
    SortSelectionByExpression(*names, "NoSuchField", 999);
    EXPECT_EQ(log.Count("[ERROR] error in column calc - not sorting"), 1);
    SortSelectionByExpression(*names, "Code +* 2", 999);
    EXPECT_EQ(log.Count("[ERROR] error in column calc - not sorting"), 2);
  }
  EXPECT_EQ(Codes(), before);
}

}  // namespace
