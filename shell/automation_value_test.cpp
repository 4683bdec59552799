// Automation values: VARIANT arguments in, typed reads, results out, the date arithmetic.
#include "shell/automation_value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/log.h"
#include "script/script_value.h"

namespace {

// Shared by the tests because the message callback is a plain function and cannot carry a pointer
// to the fixture.
std::vector<std::string> gLogged;
// The log line as written: errors carry their "[ERROR] " mark.
void Collect(bool isError, const char* text) { gLogged.emplace_back(std::string(isError ? "[ERROR] " : "") + text); }

// Redirects the log into gLogged for the length of one test. The previous callback is put back
// afterwards, so later tests in the same program do not write into this list.
class AutomationValueTest : public testing::Test {
 protected:
  void SetUp() override {
    gLogged.clear();
    mBefore = InstallMessageCallback(&Collect);
  }
  void TearDown() override { InstallMessageCallback(mBefore); }
  MessageCallbackProc mBefore = nullptr;
};

Variant Of(std::uint16_t type, std::int64_t integer = 0, double real = 0, std::u16string text = {}) {
  Variant v;
  v.type = type;
  v.integer = integer;
  v.real = real;
  v.text = std::move(text);
  return v;
}

// The base type and the pointee's own type are given separately: with VT_VARIANT as base the
// pointee is read by its own type, otherwise by the base.
Variant Reference(Variant pointee, std::uint16_t base) {
  Variant v;
  v.type = std::uint16_t(base | VT_BYREF);
  v.pointee = std::make_shared<Variant>(std::move(pointee));
  return v;
}

TEST_F(AutomationValueTest, VariantsBecomeValuesOfTheirKind) {
  struct Case {
    const char* what;
    Variant in;
    std::int32_t kind;
    std::string asText;
  } cases[] = {
      {"I2", Of(VT_I2, -7), kAutomationInteger, "-7"},
      {"I4", Of(VT_I4, 123456), kAutomationInteger, "123456"},
      {"R4 widened", Of(VT_R4, 0, 0.5), kAutomationNumber, "0.500000"},
      {"R8 with six decimals", Of(VT_R8, 0, 1.5), kAutomationNumber, "1.500000"},
      {"BOOL true is 1", Of(VT_BOOL, -1), kAutomationInteger, "1"},
      {"BOOL false is 0", Of(VT_BOOL, 0), kAutomationInteger, "0"},
      {"BSTR", Of(VT_BSTR, 0, 0, u"caf\u00e9"), kAutomationText, "caf\xc3\xa9"},
      {"I4 by reference", Reference(Of(VT_I4, 42), VT_I4), kAutomationInteger, "42"},
      {"VARIANT by reference holding text", Reference(Of(VT_BSTR, 0, 0, u"x"), VT_VARIANT), kAutomationText, "x"},
  };
  for (const Case& c : cases) {
    const Value value = Value::FromVARIANT(c.in);
    EXPECT_EQ(value.Kind(), c.kind) << c.what;
    EXPECT_EQ(value.GetString(), c.asText) << c.what;
  }
  // Every conversion in the table must succeed quietly, so a stray log line fails the test even
  // when the values match.
  EXPECT_TRUE(gLogged.empty());
}

TEST_F(AutomationValueTest, TypesNotTakenBecomeErrorValuesNamedInTheLog) {
  for (const std::uint16_t type : {VT_CY, VT_DISPATCH}) {
    gLogged.clear();
    // No pointee is set, so the null reference is what gets refused. The log shows the type
    // without the by-reference bit: 0x4006 is reported as 6.
    const Value value = Value::FromVARIANT(Of(std::uint16_t(type | VT_BYREF)));
    EXPECT_EQ(value.Kind(), kAutomationError);
    EXPECT_EQ(value.IntegerValue(), kAutomationErrorInteger);
    ASSERT_EQ(gLogged.size(), 1u);
    EXPECT_EQ(gLogged[0], "[ERROR] unimplemented VARIANT type " + std::to_string(type));
  }
  // A reference to nothing is not followed.
  Variant dangling;
  dangling.type = std::uint16_t(VT_I4 | VT_BYREF);
  EXPECT_EQ(Value::FromVARIANT(dangling).Kind(), kAutomationError);
}

TEST_F(AutomationValueTest, TypedReadsConvertOrLogAndGiveTheNeutralAnswer) {
  EXPECT_EQ(Value::Text("42abc").GetLong(), 42);
  EXPECT_EQ(Value::Text("  -17 apples").GetLong(), -17);
  EXPECT_EQ(Value::Text("letters").GetLong(), 0);
  EXPECT_EQ(Value::Number(2.9).GetLong(), 2);
  EXPECT_EQ(Value::Number(-2.9).GetLong(), -2);
  // 0x100000005 is 2^32 + 5, and only the low 32 bits are printed.
  EXPECT_EQ(Value::Integer(0x100000005LL).GetString(), "5");
  EXPECT_TRUE(gLogged.empty()) << "a text without digits reads as 0 quietly";

  const Value error = Value::Error();
  EXPECT_EQ(error.GetLong(), 0);
  EXPECT_EQ(error.GetString(), "");
  EXPECT_EQ(error.GetDate(), 0u);
  // Compares the whole list, which fixes both the order and the count: one line for each failed
  // read and none from the reads before.
  EXPECT_EQ(gLogged, (std::vector<std::string>{"[ERROR] Value::GetLong: illegal conversion",
                                               "[ERROR] Value::GetString: illegal conversion",
                                               "[ERROR] Value::GetDate: illegal conversion"}));
  EXPECT_EQ(Value::Date(0).GetString(), "");
}

TEST_F(AutomationValueTest, AutomationDatesCountFrom1899) {
  // Half a day after the 1904 starting point is 0.5 x 86400 = 43200 seconds.
  EXPECT_EQ(OLEDateToSeconds1904(1462.5), 43200);
  EXPECT_EQ(OLEDateToSeconds1904(1462), 0);
  EXPECT_EQ(OLEDateToSeconds1904(1461), -86400);
  // The same date is checked along both paths: a VT_DATE is converted when it arrives, a plain
  // number only when GetDate reads it.
  const Value date = Value::FromVARIANT(Of(VT_DATE, 0, 1462.5));
  EXPECT_EQ(date.Kind(), kAutomationDate);
  EXPECT_EQ(date.GetDate(), 43200u);
  // A number read as a date is an automation date too.
  EXPECT_EQ(Value::Number(1462.5).GetDate(), 43200u);
  EXPECT_EQ(Value::Number(1463.25).GetDate(), 86400u + 21600u);
  // A text goes through the date parser and comes back as the same date.
  const Date1904 parsed = Value::Text(Value::Date(3'800'000'000u).GetString()).GetDate();
  // Only the day numbers are compared, both 43981, because the formatted text need not carry the
  // time of day.
  EXPECT_EQ(parsed / 86400, 3'800'000'000u / 86400);
}

TEST_F(AutomationValueTest, ResultsLeaveAsTextUnlessPassedThrough) {
  const Variant text = Value::Number(1.5).ToVARIANT();
  EXPECT_EQ(text.type, VT_BSTR);
  EXPECT_EQ(VariantTextToUTF8(text), "1.500000");
  EXPECT_EQ(VariantTextToUTF8(Value::Integer(12).ToVARIANT()), "12");
  // The type shows that the VARIANT was not turned into text; any other kind of Value would have
  // left as VT_BSTR.
  const Variant kept = Value::Passed(Of(VT_BOOL, -1)).ToVARIANT();
  EXPECT_EQ(kept.type, VT_BOOL);
  // A BSTR of one two-byte letter holds one UTF-16 character (byte length 2).
  const Variant accented = NewWideStringCopy("\xc3\xa9");
  EXPECT_EQ(accented.text.size() * sizeof(char16_t), 2u);
}

TEST_F(AutomationValueTest, ScriptValuesTakeTheKindAndErrorsGetError17) {
  ScriptValue out;
  Value::Text("abc").ToScriptValue(out);
  EXPECT_TRUE(out.IsText());
  Value::Integer(9).ToScriptValue(out);
  // Integers reach the script as handles, not as numbers.
  EXPECT_EQ(out.kind, kValueHandle);
  Value::Error().ToScriptValue(out);
  EXPECT_TRUE(out.IsError());
  // The text and integer conversions log nothing, so the last line belongs to the error value.
  EXPECT_EQ(gLogged.back(), "[ERROR] Value: illegal conversion");
  out.Clear();
}

TEST_F(AutomationValueTest, ArgumentsAreKeptLastFirst) {
  const AutomationArguments arguments = ArgumentsFromCallOrder({Of(VT_I4, 1), Of(VT_I4, 2), Of(VT_I4, 3)});
  ASSERT_EQ(arguments.size(), 3u);
  // Both ends are checked, since a list left in call order would still have the right size.
  EXPECT_EQ(arguments[0].GetLong(), 3);
  EXPECT_EQ(arguments[2].GetLong(), 1);
}

}  // namespace
