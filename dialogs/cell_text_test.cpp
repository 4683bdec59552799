// Cell texts of record lists on the sample's records: field texts, calculated columns with
// and without a format part, the language's globals and the record's methods in reach of
// every built-in calculated column, number formatting by kind, and the time budget that
// stops slow columns until the next burst of drawing.
#include "dialogs/cell_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/pstring.h"
#include "dialogs/column_declarations.h"
#include "dialogs/list_test_books.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/name_table_scope.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "script/script_value.h"
#include "selection/record_field_names.h"

namespace {

RecordListColumn Calculated(const char* expression, char kind) {
  return RecordListColumn{80, kCalculatedField, kind, 0, std::string("Calc"), expression};
}

class CellTextTest : public list_test::SampleListTest {
 protected:
  StTestParser parser;  // the program's parser, made afresh for each test
};

}  // namespace

TEST(CellTextRulesTest, TextPredicatesAndSplitting) {
  for (const char* yes : {"1", "-12.5", "0.125", "1234567890123456"}) EXPECT_TRUE(IsNumericText(yes)) << yes;
  for (const char* no : {"", "1-2", "12a", "12345678901234567", "+1"}) EXPECT_FALSE(IsNumericText(no)) << no;
  EXPECT_TRUE(IsTimestampText("20250131235959"));
  EXPECT_FALSE(IsTimestampText("30250131235959"));
  EXPECT_FALSE(IsTimestampText("20250131335959"));
  EXPECT_FALSE(IsTimestampText("2025013123595"));
  EXPECT_EQ(NthTabField("a\tb\tc\nd", 2), "c");
  EXPECT_EQ(NthTabField("a\tb", 5), "");
  std::string value, format;
  EXPECT_TRUE(SplitFormatPart("Balance;NumToText(_value, 9)", value, format));
  EXPECT_EQ(value, "Balance");
  EXPECT_EQ(format, "NumToText(_value, 9)");
  EXPECT_FALSE(SplitFormatPart("if(a, \";\", `;`)", value, format));
  EXPECT_TRUE(format.empty());
  EXPECT_EQ(FormatColumnNumber(12.5, 'D'), "12.50");
  EXPECT_EQ(FormatColumnNumber(0.125, 'D'), "0.125");
  EXPECT_EQ(FormatColumnNumber(3, 'R'), "3");
}

TEST_F(CellTextTest, FieldsAndCalculatedColumnsOfARecord) {
  OwnedRecord names = AllOf(10);
  ASSERT_TRUE(names->LoadAt(0));
  EXPECT_FALSE(FieldCellText(*names, 4).empty());
  EXPECT_EQ(FieldCellText(*names, 300), "bad field # 300");
  // A payment method shows its name.
  SetField16(*names, NameFields::ReceiptMethod, 4);
  EXPECT_EQ(FieldCellText(*names, NameFields::ReceiptMethod), "Credit Card");
  CColumnCalculator calculator(names.get());
  EXPECT_EQ(calculator.CellText(0, Calculated("12.5", 'D')), "12.50");
  EXPECT_EQ(calculator.CellText(1, Calculated("0.125", 'D')), "0.125");
  EXPECT_EQ(calculator.CellText(2, Calculated("\"text\"", 'D')), "text");
  EXPECT_EQ(calculator.CellText(3, Calculated("Code", 'L')), FieldCellText(*names, 4));
  EXPECT_EQ(calculator.CellText(4, Calculated("2 * 3;\"n=\" + _value", 'L')), "n=6");
  EXPECT_EQ(calculator.CellText(5, Calculated("", 'L')), "calculation missing");
  // Built-ins that reach outside the document refuse to run in a column.
  EXPECT_NE(calculator.CellText(6, Calculated("FileExists(\"/etc/passwd\")", 'L')), "1");
}

// A column compiled while a script's own table is current names the language's globals,
// never the script's variables: the script's table goes when the script ends and the
// column's names stay.
TEST_F(CellTextTest, AColumnCompiledInsideAScriptDoesNotHangOnTheScriptsNames) {
  OwnedRecord names = AllOf(10);
  ASSERT_TRUE(names->LoadAt(0));
  CColumnCalculator calculator(names.get());
  {
    OwnedNames script(new CNameTable(GlobalNameTable(), "script"));
    script->Insert(NewIdentifier(PStrConstant("onlyInTheScript"), kValueNumber, 7.0));
    StNameTableScope scope(script.get());
    EXPECT_EQ(calculator.CellText(0, Calculated("Code", 'L')), FieldCellText(*names, 4));
    EXPECT_NE(calculator.CellText(1, Calculated("onlyInTheScript", 'R')), "7");
  }
  EXPECT_EQ(calculator.CellText(2, Calculated("Today() > 0", 'R')), "1");
}

TEST_F(CellTextTest, SlowColumnsStopUntilTheNextBurstOfDrawing) {
  OwnedRecord names = AllOf(10);
  ASSERT_TRUE(names->LoadAt(0));
  double now = 0;
  bool slow = true;
  // While slow, time moves 40 ms at every read of the clock: each evaluation overruns.
  CColumnCalculator calculator(names.get(), [&] { return slow ? now += 40 : now; });
  const RecordListColumn column = Calculated("1 + 1", 'L');
  EXPECT_EQ(calculator.CellText(0, column), "2");  // measured slow, shown this once
  EXPECT_EQ(calculator.CellText(0, column), kCalcTooSlow);
  slow = false;
  EXPECT_EQ(calculator.CellText(1, column), "2");  // another column is still tried
  for (int i = 2; i < 11; ++i) {
    slow = true;
    calculator.CellText(i, column);
  }
  slow = false;
  EXPECT_EQ(calculator.SlowCount(), 10);
  EXPECT_EQ(calculator.CellText(20, column), kCalcTooSlow);  // never marked, still stopped
  now += 100;  // 6 ticks: the same burst
  calculator.StartDrawing();
  EXPECT_EQ(calculator.CellText(20, column), kCalcTooSlow);
  now += 100;  // 12 ticks after the last mark
  calculator.StartDrawing();
  EXPECT_EQ(calculator.CellText(20, column), "2");
  EXPECT_EQ(calculator.CellText(0, column), "2");
  calculator.SetTimingOff(true);
  slow = true;
  calculator.CellText(0, column);
  EXPECT_EQ(calculator.SlowCount(), 0);
}

// The built-in calculated columns name the language's globals (preferredContactRole,
// stocktakeLocation), its built-ins (Today(), and) and the record's own methods
// (GetContactForRole): each must compile against a record of its table.
TEST_F(CellTextTest, EveryBuiltInCalculatedColumnCompilesForItsTable) {
  int seen = 0;
  for (const ListDeclaration& declaration : BuiltInListDeclarations()) {
    if (declaration.table < 0) continue;
    for (const ListDeclarationColumn& column : declaration.columns) {
      if (column.field != kCalculatedField) continue;
      OwnedRecord record = AllOf(declaration.table);
      record->LoadAt(0);  // a table the sample leaves empty evaluates over a blank record
      CColumnCalculator calculator(record.get());
      calculator.SetTimingOff(true);
      EXPECT_NE(calculator.CellText(0, Calculated(column.expression.c_str(), column.kind)), "error in column expr")
          << declaration.id << " " << column.title << ": " << column.expression;
      ++seen;
    }
  }
  EXPECT_GE(seen, 11);
}

TEST_F(CellTextTest, TheNamesContactColumnShowsTheChosenContactsAddress) {
  const ListDeclaration& declaration = FindListDeclaration(803);
  const ListDeclarationColumn* contact = nullptr;
  for (const ListDeclarationColumn& column : declaration.columns)
    if (column.field == kCalculatedField) contact = &column;
  ASSERT_NE(contact, nullptr);
  OwnedRecord names = AllOf(10);
  CColumnCalculator calculator(names.get());
  calculator.SetTimingOff(true);
  int withAddress = 0;
  for (std::int32_t row = 0; names->LoadAt(row); ++row) {
    auto* name = dynamic_cast<CName*>(names.get());
    ASSERT_NE(name, nullptr);
    const std::string text = calculator.CellText(0, Calculated(contact->expression.c_str(), contact->kind));
    EXPECT_EQ(text, name->ContactEmails(0x10000)) << row;
    if (text.find('@') != std::string::npos) ++withAddress;
  }
  EXPECT_GT(withAddress, 0) << "no sample name shows an address";
}

// The Stocktake view's columns name "stocktakeLocation": bound to the list's location, the
// columns read it here and send it to a server as a text, so that both work the figures
// out for that location (the sample keeps its stock at MAIN).
TEST_F(CellTextTest, TheStocktakeColumnsFollowTheBoundLocation) {
  OwnedRecord items = AllOf(13);
  std::int32_t row = 0;
  while (items->LoadAt(row) && items->GetFieldString(ProductFields::Code) != "W100") ++row;
  ASSERT_TRUE(items->LoadAt(row));
  const RecordListColumn stock = Calculated("SOHForLocation(stocktakeLocation)", 'R');
  CColumnCalculator calculator(items.get());
  calculator.SetTimingOff(true);
  std::vector<std::string> shown;
  for (const char* location : {"MAIN", ""}) {
    SCOPED_TRACE(location);
    calculator.SetStocktakeLocation(location);
    shown.push_back(calculator.CellText(0, stock));
    EXPECT_EQ(calculator.ServerExpression(stock), std::string("SOHForLocation(\"") + location + "\")");
  }
  EXPECT_GT(std::atof(shown[0].c_str()), 0) << "W100's stock at MAIN";
  EXPECT_NE(shown[0], shown[1]) << "the default location's share is another";
}

// What a server sends for a calculated column goes through the column's format part, as
// the column's own evaluation would; without one a number is formatted by the kind.
TEST_F(CellTextTest, SentTextsAreFormattedAsTheColumnFormatsItsValue) {
  OwnedRecord items = AllOf(13);
  CColumnCalculator calculator(items.get());
  calculator.SetTimingOff(true);
  const RecordListColumn difference =
      Calculated("0;if(_value=0, \"\", if(_value < 0, NumToText(_value, 11), \"+\"+NumToText(_value, 11)))", 'D');
  const RecordListColumn plain = Calculated("0", 'D');
  const RecordListColumn year = Calculated("Today();Year(_value)", 'R');
  const struct {
    const RecordListColumn* column;
    const char* sent;
    const char* shown;
  } cases[] = {{&difference, "0", ""},    {&difference, "5", "+5"},  {&difference, "-2", "-2"},
               {&plain, "12.5", "12.50"}, {&plain, "W100", "W100"}, {&plain, "", ""},
               {&year, "20250131235959", "2025"}};
  for (const auto& c : cases) EXPECT_EQ(calculator.FormatSentText(1, *c.column, c.sent), c.shown) << c.sent;
}
