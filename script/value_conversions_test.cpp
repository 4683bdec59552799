#include "script/value_conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/memory.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/sub_file_test_util.h"
#include "script/identifier.h"
#include "script/fast_paths.h"
#include "script/name_table.h"
#include "script/script_table.h"
#include "script/script_value_test_util.h"

namespace {

using namespace sub_test;
using namespace value_test;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The text that ValueToText makes of the value, or "error N"; the value is cleared.
std::string AsText(ScriptValue&& value, std::int32_t numberFormat, std::int32_t dateFormat = 0,
                   ValueTextModes modes = {}) {
  const bool text = ValueToText(modes, value, numberFormat, dateFormat);
  EXPECT_EQ(text, value.kind == kValueText);
  std::string result = text ? std::string(value.Text()) : "error " + std::to_string(value.payload.code);
  value.Clear();
  return result;
}

std::string AsCString(const ScriptValue& value, ValueTextModes modes = {}, std::size_t size = 1021) {
  std::string buffer(size, '\x7F');
  ValueToCString(modes, value, buffer.data(), size);
  return buffer.c_str();
}

TEST(ValueToText, WritesNumbersInTheHexadecimalCodesFromTheirIntegerPart) {
  struct Case {
    double number;
    std::int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {255, kFormatHex16, "00ff"},
      {255, kFormatHex32, "000000ff"},
      {255, kFormatHex16Swapped, "ff00"},
      {255.9, kFormatHex16, "00ff"},
      {4660, kFormatHex32Swapped, "34120000"},
      {0x12345678, kFormatHex16, "5678"},
      {-1, kFormatHex16, "ffff"},
      {-1, kFormatHex32, "ffffffff"},
      // Beyond the integers and NaN: defined results (saturated, NaN 0), not undefined ones.
      {std::nan(""), kFormatHex32, "00000000"},
      {1e30, kFormatHex32, "ffffffff"},
      {-1e30, kFormatHex16, "0000"},
      {kInfinity, kFormatHex32Swapped, "ffffffff"},
  };
  for (const Case& c : cases) EXPECT_EQ(AsText(Number(c.number), c.code), c.text) << c.number << " " << c.code;
}

TEST(ValueToText, ChoosesFormatsByTheModes) {
  ValueTextModes raw;
  raw.rawFormats = true;
  ScriptValue date;
  date.SetDate(MakeDate(9, 3, 2021) + 3600);
  EXPECT_EQ(AsText(Number(2.5), kFormatDefault, 0, raw), "2.5");
  EXPECT_EQ(AsText(date.Bits(), kFormatDefault, 0, raw), "20210309");
  EXPECT_EQ(AsText(std::move(date), kFormatDefault, -13), "2021-03-09 01:00:00");
  EXPECT_EQ(AsText(Number(1.0 / 3), 19), "0.33333333");
  EXPECT_EQ(AsText(Number(kInfinity), 19), "-");
}

TEST(ValueToText, ConvertsEachKindInPlace) {
  EXPECT_EQ(AsText(Text("as is"), 9), "as is");
  EXPECT_EQ(AsText(OfKind(kValueHandle, 0), kFormatDefault), "00000000000000000000");
  EXPECT_EQ(AsText(OfKind(kValueHandle, 0x1ABCD0000ULL), kFormatHex32), "abcd0000");
  EXPECT_EQ(AsText(OfKind(kValueHandle, 0xFFFFFFFFFFFFFFFFULL), 9), "18446744073709551615");

  ScriptTable* table = NewScriptTable();
  table->valueColumns = {{"x", {1.5}}};
  ScriptValue tableValue;
  tableValue.SetTable(table);
  EXPECT_EQ(AsText(std::move(tableValue), 9), "\tx\n");  // no key column: the header row only

  CVariable* holder = NewIdentifier(PStrConstant("parr"), kValueArray, static_cast<void*>(new CAssociativeArray));
  holder->ElementForText("k")->SetText("v");
  holder->ElementForNumber(3)->SetNumber(4);
  ScriptValue array;
  holder->mValue.CopyTo(array);
  holder->Dispose();
  const std::string dump = AsText(std::move(array), 9);
  // The name-table dump: elements holding values are "ident"s, number keys zero-padded.
  EXPECT_EQ(dump, "00000000000003\tident\t4\nk\tident\tv\n");

  // A reference to a variable converts the variable's value.
  CVariable* variable = NewIdentifier(PStrConstant("pthree"), kValueNumber, 3.0);
  EXPECT_EQ(AsText(OfKind(kValueVar, reinterpret_cast<std::uintptr_t>(static_cast<CIdentifier*>(variable))), 19),
            "3");
  // A variable that refers to itself is a failed conversion, not an endless one.
  variable->mValue.Clear();
  variable->mValue = OfKind(kValueVar, reinterpret_cast<std::uintptr_t>(static_cast<CIdentifier*>(variable)));
  EXPECT_EQ(AsText(variable->mValue.Bits(), 19), "error 17");
  variable->mValue.kind = kValueEmpty;
  variable->Dispose();
}

TEST(ValueToText, LeavesErrorsAndRefusesKindsWithoutText) {
  ScriptValue error;
  error.SetError(kErrUnknownIdentifier);
  EXPECT_EQ(AsText(std::move(error), 9), "error 9");

  ScriptValue formula = Text("1+2");
  formula.kind = kValueUneval;
  EXPECT_EQ(AsText(std::move(formula), 9), "error 17");  // its text is released (sanitizer build)

  ScriptValue list = OfKind(kValueList);
  list.payload.handle = NewHandle(sizeof(ScriptValue));
  new (*list.payload.handle) ScriptValue(Text("element"));
  EXPECT_EQ(AsText(std::move(list), 9), "error 17");

  for (std::int32_t kind : {0, 4, 5, 6, 10, 13, 14, 17, 18, 19, 20, 21, 22, 24})
    EXPECT_EQ(AsText(OfKind(kind, 8), 9), "error 17") << kind;
}

TEST(ValueToCString, WritesEachKindWithoutChangingIt) {
  ScriptValue error;
  error.SetError(kErrUnknownIdentifier);
  ValueTextModes failing;
  const unsigned char foo[] = {3, 'F', 'o', 'o'};
  failing.failingName = foo;
  EXPECT_EQ(AsCString(error, failing), "Unknown identifier Foo");
  EXPECT_EQ(AsCString(error), "Unknown identifier");
  error.SetError(520);
  EXPECT_EQ(AsCString(error), "");
  EXPECT_EQ(error.kind, kValueError);

  EXPECT_EQ(AsCString(OfKind(kValueHandle, 0)), "NULL");
  EXPECT_EQ(AsCString(OfKind(kValueHandle, 0x7700000042ULL)), "0000000000000042");
  EXPECT_EQ(AsCString(OfKind(kValueKeyword, 18)), "");

  ScriptValue text = Text("h\xC3\xA9llo");
  EXPECT_EQ(AsCString(text, {}, 3), "h");  // no half character in a small buffer
  EXPECT_EQ(AsCString(text, {}, 7), "h\xC3\xA9llo");
  EXPECT_EQ(text.Text(), "h\xC3\xA9llo");
  text.Clear();

  ScriptValue date;
  date.SetDate(0);
  EXPECT_EQ(AsCString(date), "");  // the default date text of no date
}

TEST(ValueToCString, LimitsPStringsAndNotStdStringsOfTexts) {
  ScriptValue text = Text(std::string(254, 'a') + "\xC3\xA9" + std::string(2000, 'b'));
  Str255 out;
  ValueToPString({}, text, out);
  EXPECT_EQ(PStrToString(out), std::string(254, 'a'));
  EXPECT_EQ(ValueToStdString({}, text).size(), 2256u);
  text.Clear();
  EXPECT_EQ(ValueToStdString({}, OfKind(kValueHandle, 0)), "NULL");
}

class SelectionConversionTest : public SubRecordTest {};

TEST_F(SelectionConversionTest, NamesASelectionAnewAtEachConversionAndReleasesItAsText) {
  ScriptValue selection;
  selection.SetSelection(NewSelection(kChildren));
  const std::string first = AsCString(selection), second = AsCString(selection);
  EXPECT_EQ(first.size(), 27u);
  EXPECT_EQ(first[0], '_');
  EXPECT_NE(first, second);
  EXPECT_EQ(PStrToString(selection.payload.selection->Name()), second);  // reachable by name
  EXPECT_EQ(AsText(std::move(selection), 9), "");  // the selection is released (sanitizer build)

  selection.SetSelection(NewSelection(kChildren));
  ValueToNumber(selection);
  EXPECT_EQ(selection.kind, kValueNumber);
  EXPECT_EQ(selection.payload.number, 1);
}

TEST(ValueToNumber, ConvertsEachKindInPlace) {
  struct Case {
    ScriptValue value;
    double number;
  };
  const Date1904 firstDay = MakeDate(1, 1, 1904);
  Case cases[] = {
      {Text("-"), kInfinity},
      {Text("inf"), kInfinity},
      {Text("-inf"), -kInfinity},
      {Text("12.5"), 12.5},
      {Text(std::string(40, '1')), 1111111111111111111111111111111.0},  // 31 digits read
      {[&] { ScriptValue v; v.SetDate(firstDay + 23 * 3600 + 59 * 60); return v; }(), 0},
      {[&] { ScriptValue v; v.SetDate(firstDay + 86400 + 23 * 3600); return v; }(), 1},
      {OfKind(kValueHandle, 0), 0},
      {OfKind(kValueHandle, 5), 5},
      {OfKind(kValueTable, 0), 0},  // objects: 0 for none, 1 for any (not its address)
      {OfKind(kValueSelection, 0), 0},
      {OfKind(kValueArray, 0), 0},
      {Number(-2.25), -2.25},
  };
  for (Case& c : cases) {
    ValueToNumber(c.value);
    ASSERT_EQ(c.value.kind, kValueNumber);
    EXPECT_EQ(c.value.payload.number, c.number);
  }
}

// Texts of digits are read without the number reader; every text reads as the reader
// reads it, with separators that are digits too.
TEST(ValueToNumber, ReadsTextsOfDigitsAsTheNumberReaderDoes) {
  const char* const texts[] = {"0",    "7",     "0012",  "123456789012345", "1234567890123456", "999999999999999",
                               "12a",  "1 2",   "-5",    "+5",              "1.5",              "1,000",
                               "(12)", "12 CR", "1e3",   "\xC3\xA9" "12",    "00000000000000000"};
  const auto read = [](const char* text, bool fast) {
    StScriptFastPaths paths(fast);
    ScriptValue value = Text(text);
    ValueToNumber(value);
    EXPECT_EQ(value.kind, kValueNumber) << text;
    return value.payload.number;
  };
  const auto readAll = [&] {
    for (const char* text : texts) {
      const double general = read(text, false);
      const double fast = read(text, true);
      EXPECT_TRUE(fast == general && std::signbit(fast) == std::signbit(general)) << text << " " << fast;
    }
  };
  readAll();
  const unsigned char decimal = DecimalSeparator;
  const unsigned char thousands = ThousandsSeparator[1];
  const unsigned char thousandsLength = ThousandsSeparator[0];
  DecimalSeparator = '2';
  readAll();
  DecimalSeparator = decimal;
  ThousandsSeparator[0] = 1;
  ThousandsSeparator[1] = '0';
  readAll();
  EXPECT_EQ(read("1002", true), 12);  // the digit separator is left out
  ThousandsSeparator[0] = thousandsLength;
  ThousandsSeparator[1] = thousands;
}

TEST(ValueToNumber, ReleasesWhatTheValueHeldAndRefusesOtherKinds) {
  ScriptTable* table = NewScriptTable();
  ScriptValue shared, other;
  shared.SetTable(table);
  shared.CopyTo(other);
  ValueToNumber(other);
  EXPECT_EQ(other.kind, kValueNumber);
  EXPECT_EQ(other.payload.number, 1);
  EXPECT_EQ(table->refCount, 1);  // the converted value gave its reference back
  shared.Clear();

  ScriptValue array;
  array.SetArray(new CAssociativeArray);
  ValueToNumber(array);  // the only reference: the array is freed (sanitizer build)
  EXPECT_EQ(array.kind, kValueNumber);
  EXPECT_EQ(array.payload.number, 1);

  ScriptValue error;
  error.SetError(kErrDivideByZero);
  ValueToNumber(error);
  EXPECT_EQ(error.kind, kValueError);
  EXPECT_EQ(error.payload.code, kErrDivideByZero);

  ScriptValue formula = Text("x");
  formula.kind = kValueExpr;
  for (ScriptValue* v : {&formula}) {
    ValueToNumber(*v);
    EXPECT_EQ(v->kind, kValueError);
    EXPECT_EQ(v->payload.code, kErrBadResultType);
  }
  for (std::int32_t kind : {0, 4, 5, 6, 10, 11, 17, 18, 21, 24}) {
    ScriptValue v = OfKind(kind, 1);
    ValueToNumber(v);
    EXPECT_EQ(v.kind, kValueError) << kind;
    EXPECT_EQ(v.payload.code, kErrBadResultType) << kind;
  }
}

TEST(ValueToNumber, ReadsALoopVariableThroughItsIdentifier) {
  struct Case {
    CVariable* variable;
    double number;
  };
  const unsigned char text[] = {5, '1', '2', 'a', 'b', 'c'};
  Case cases[] = {
      {NewIdentifier(PStrConstant("pn"), kValueNumber, 6.5), 6.5},
      {NewIdentifier(PStrConstant("pt"), kValueText, text), 12},
      {NewIdentifier(PStrConstant("pe"), kValueError, std::int32_t(3)), 0},
  };
  for (Case& c : cases) {
    ScriptValue loop = OfKind(kValueLoopControl, reinterpret_cast<std::uintptr_t>(static_cast<CIdentifier*>(c.variable)));
    ValueToNumber(loop);
    EXPECT_EQ(loop.kind, kValueNumber);
    EXPECT_EQ(loop.payload.number, c.number);
    c.variable->Dispose();
  }
}

TEST(ValueConversions, SaturatesDoublesToIntegers) {
  struct Case {
    double value;
    std::int32_t int32;
    std::int64_t int64;
  };
  const Case cases[] = {
      {std::nan(""), 0, 0},
      {-2.9, -2, -2},
      {2147483647.5, 2147483647, 2147483647},
      {-2147483649.0, -2147483647 - 1, -2147483649LL},
      {1e300, 2147483647, std::numeric_limits<std::int64_t>::max()},
      {-kInfinity, -2147483647 - 1, std::numeric_limits<std::int64_t>::min()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SaturatingInt32(c.value), c.int32) << c.value;
    EXPECT_EQ(SaturatingInt64(c.value), c.int64) << c.value;
  }
}

}  // namespace
