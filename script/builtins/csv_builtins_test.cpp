// The CSV built-ins through the real parser: the contract's examples as a table, the
// separator argument, and lines made by CSV read back by ParseCSV.
#include "script/builtins/csv_builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "script/builtins/builtin_test_util.h"

namespace {

using builtin_test::BuiltinTest;

using CsvBuiltinsTest = BuiltinTest;

// Each row goes in through script variables, so its text need not be escaped again as a script
// literal. An empty separator selects the call with one argument.
TEST_F(CsvBuiltinsTest, ParseCsvTurnsQuotedFieldsIntoTabularText) {
  struct Row {
    const char* csv;
    std::string separator;  // "" for none
    std::string tabular;
  } rows[] = {
      {"a,\"b,c\",d", "", "a\tb,c\td"},
      {"\"say \"\"hi\"\" \"\"x\"\"\"", "", "say \"hi\" \"x\""},
      {"a,\"two\r\nlines\",b\r\nc,d", "", "a\ttwo\v\vlines\tb\r\nc\td"},
      {"a;b;\"c;d\"", ";", "a\tb\tc;d"},
      {"a;b,c", ";,", "a;b\tc"},
      {"a\tb,c", "", "a b\tc"},
      {"\"in\tquotes\"", "", "in quotes"},
      {"ab\"c,d\"e,f", "", "abc,de\tf"},  // quotes may open inside a field
      {"a,\"open to the end,x", "", "a\topen to the end,x"},
      {"", "", ""},
      {",,", "", "\t\t"},
  };
  for (const Row& row : rows) {
    SetText("csv", row.csv);
    SetText("sep", row.separator);
    const std::string call = row.separator.empty() ? "ParseCSV(csv)" : "ParseCSV(csv, sep)";
    EXPECT_EQ(Text(call), row.tabular) << row.csv;
  }
}

// 1/3 comes out with eight decimals, and a vertical tab as CR LF inside quotes, while a TAB keeps
// its byte and only brings the quotes.
TEST_F(CsvBuiltinsTest, CsvWritesOneQuotedLine) {
  SetText("quote", "a \"b\"");
  SetText("vt", "one\vtwo");
  SetText("tab", "a\tb");
  ExpectCases({
      {"CSV(1.5, \"x\")", "1.5,x"},
      {"CSV(1/3)", "0.33333333"},
      {"CSV(-2, 100)", "-2,100"},
      {"CSV(quote)", "\"a \"\"b\"\"\""},
      {"CSV(\"\", \"x\")", ",x"},
      {"CSV(\"a,b\", \"\", \"\")", "\"a,b\",,"},
      {"CSV(vt)", "\"one\r\ntwo\""},
      {"CSV(tab)", "\"a\tb\""},
      {"CSV()", ""},
  });
}

TEST_F(CsvBuiltinsTest, ALineMadeByCsvReadsBackAsItsFields) {
  SetText("vt", "one\vtwo");
  SetText("quote", "say \"no\", then go");
  // The one vertical tab is written as CR LF, and ParseCSV turns each of these two bytes into a
  // vertical tab, so two come back. The 7 returns as text.
  EXPECT_EQ(Text("ParseCSV(CSV(vt, quote, 7))"), "one\v\vtwo\tsay \"no\", then go\t7");
}

TEST_F(CsvBuiltinsTest, AMissingArgumentRaises17AndAnErrorArgumentItsCode) {
  ExpectErrors({{"ParseCSV()", 17}});
  // Val("1+") yields an error value, and both built-ins must pass on its code 1 rather than 17,
  // the code for a missing argument.
  ExpectErrors({{"ParseCSV(\"a\", Val(\"1+\"))", 1}, {"CSV(\"a\", Val(\"1+\"))", 1}});
}

}  // namespace
