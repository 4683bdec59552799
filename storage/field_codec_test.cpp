#include "storage/field_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/dates.h"
#include "foundation/failure.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring_test_util.h"
#include "platform/locale_settings.h"
#include "storage/test_schema.h"

namespace {

FieldDescriptor Field(std::int16_t type, std::int16_t length, std::uint16_t flags = 0) {
  FieldDescriptor field;
  field.type = type;
  field.length = length;
  field.flags = flags;
  return field;
}

// A stored value of up to 1024 bytes.
struct Value {
  unsigned char bytes[1024] = {};
  template <class T>
  static Value Of(T number) {
    Value v;
    std::memcpy(v.bytes, &number, sizeof number);
    return v;
  }
  static Value Text(const std::string& text) {
    Value v;
    v.bytes[0] = static_cast<unsigned char>(text.size());
    std::memcpy(v.bytes + 1, text.data(), text.size());
    return v;
  }
  static Value Money(std::int64_t cents) {
    Value v;
    Money48 money;
    EXPECT_TRUE(CentsToMoney(cents, money));
    StoreMoneyValue(v.bytes, money);
    return v;
  }
  template <class T>
  T As() const {
    T out;
    std::memcpy(&out, bytes, sizeof out);
    return out;
  }
  std::int64_t Cents() const { return MoneyToCents(LoadMoneyValue(bytes)); }
};

Value Bytes(std::initializer_list<unsigned char> list) {
  Value v;
  std::copy(list.begin(), list.end(), v.bytes);
  return v;
}

std::string Wire(const FieldDescriptor& field, const Value& value) {
  Str255 out;
  schm_print_wire(field, out, value.bytes);
  return ::Text(out);
}

std::string Display(const FieldDescriptor& field, const Value& value) {
  Str255 out;
  schm_print(field, out, value.bytes);
  return ::Text(out);
}

// 1 March 2024 at midnight (a function: the calendar is not ready during static set-up).
Date1904 March1() { return MakeDate(1, 3, 2024); }

class FieldCodecTest : public testing::Test {
 protected:
  void SetUp() override { UseEnglish(); }
  void TearDown() override { UseEnglish(); }
  static void UseEnglish() {
    SetCurrentLocale(LocaleSettings::EnglishMonthFirst());
    StartNumFormatter().INumFormatter();
  }
};

TEST_F(FieldCodecTest, WireTexts) {
  struct Case {
    FieldDescriptor field;
    Value value;
    const char* text;
  } cases[] = {
      {Field(kLongField, 4), Value::Of<std::int32_t>(-5), "-5"},
      {Field(kLongField, 4, kFieldUnsigned), Value::Of<std::uint32_t>(0xFFFFFFFF), "4294967295"},
      {Field(kShortField, 2), Value::Of<std::int16_t>(-2), "-2"},
      {Field(kShortField, 2, kFieldUnsigned), Value::Of<std::uint16_t>(65535), "65535"},
      {Field(kByteField, 1), Value::Of<std::uint8_t>(255), "-1"},
      {Field(kByteField, 1, kFieldUnsigned), Value::Of<std::uint8_t>(255), "255"},
      {Field(kDateField, 4), Value::Of<Date1904>(March1()), "20240301"},
      {Field(kDateField, 4), Value::Of<Date1904>(March1() + 37230), "20240301102030"},
      {Field(kDateField, 4), Value::Of<Date1904>(0), ""},
      {Field(kDateTimeField, 4), Value::Of<Date1904>(March1()), "2024-03-01 00:00:00"},
      {Field(kDateTimeField, 4), Value::Of<Date1904>(March1() + 37230), "2024-03-01 10:20:30"},
      {Field(kDateTimeField, 4), Value::Of<Date1904>(0), ""},
      {Field(kMoneyField, 6), Value::Money(123456), "1234.56"},
      {Field(kMoneyField, 6), Value::Money(-1), "-0.01"},
      {Field(kMoneyField, 6), Value::Money(0), "0.00"},
      {Field(kMoneyField, 6), Value::Money(kMoney48Min), "-1407374883553.28"},
      {Field(kDoubleField, 8), Value::Of(2.5), "2.5"},
      {Field(kDoubleField, 8), Value::Of(3.0), "3"},
      {Field(kDoubleField, 8), Value::Of(-0.125), "-0.125"},
      {Field(kDoubleField, 8), Value::Of(1e21), "1e+21"},
      {Field(kDoubleField, 8), Value::Of(1.0 / 3), "0.3333333333"},
      {Field(kFloatField, 4), Value::Of(0.5f), "0.5"},
      {Field(kBooleanField, 2), Value::Of<std::uint16_t>(7), "True"},
      {Field(kBooleanField, 2), Value::Of<std::uint16_t>(0), "False"},
      {Field(kFourCharField, 4), Value::Of<std::uint32_t>(MakeFourCharCode("AB  ")), "AB  "},
      {Field(kTwoCharField, 2), Value::Of<std::uint16_t>(0x2020), ""},
      {Field(kTwoCharField, 2), Value::Of<std::uint16_t>(0x4120), "A "},
      {Field(kCharField, 1), Value::Of<char>('q'), "q"},
      {Field(kTextField, 32), Value::Text("Brantovale"), "Brantovale"},
      {Field(kBinaryField, 2), Bytes({0x0A, 0xFF}), "0x0AFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Wire(c.field, c.value), c.text) << "type " << c.field.type;
}

// Every wire text reads back into the stored value it came from.
TEST_F(FieldCodecTest, WireTextsReadBack) {
  struct Case {
    FieldDescriptor field;
    Value value;
  } cases[] = {
      {Field(kLongField, 4), Value::Of<std::int32_t>(-2147483647)},
      {Field(kShortField, 2), Value::Of<std::int16_t>(-32768)},
      {Field(kByteField, 1), Value::Of<std::int8_t>(-128)},
      {Field(kDateField, 4), Value::Of<Date1904>(March1())},
      {Field(kDateField, 4), Value::Of<Date1904>(March1() + 37230)},
      {Field(kDateTimeField, 4), Value::Of<Date1904>(March1() + 86399)},
      {Field(kDateTimeField, 4), Value::Of<Date1904>(0)},
      {Field(kMoneyField, 6), Value::Money(123456)},
      {Field(kMoneyField, 6), Value::Money(-1)},
      {Field(kMoneyField, 6), Value::Money(-(std::int64_t(1) << 40))},
      {Field(kDoubleField, 8), Value::Of(2.5)},
      {Field(kDoubleField, 8), Value::Of(-0.125)},
      {Field(kDoubleField, 8), Value::Of(1e21)},
      {Field(kDoubleField, 8), Value::Of(std::numeric_limits<double>::infinity())},
      {Field(kFloatField, 4), Value::Of(-0.75f)},
      {Field(kBooleanField, 2), Value::Of<std::uint16_t>(1)},
      {Field(kFourCharField, 4), Value::Of<std::uint32_t>(MakeFourCharCode("AB  "))},
      {Field(kTwoCharField, 2), Value::Of<std::uint16_t>(0x4349)},
      {Field(kCharField, 1), Value::Of<char>('z')},
      {Field(kTextField, 32), Value::Text("caf\xC3\xA9 & co")},
      {Field(kBinaryField, 3), Bytes({0x00, 0x80, 0xFF})},
  };
  for (const Case& c : cases) {
    Value back;
    std::memset(back.bytes, 0x55, sizeof back.bytes);
    Str255 text;
    schm_print_wire(c.field, text, c.value.bytes);
    EXPECT_TRUE(schm_scan_safe(c.field, text, back.bytes)) << ::Text(text);
    const std::size_t compared = c.field.type == kTextField ? c.value.bytes[0] + 1u : std::size_t(c.field.length);
    EXPECT_EQ(std::memcmp(back.bytes, c.value.bytes, compared), 0) << "type " << c.field.type << " " << ::Text(text);
  }
}

TEST_F(FieldCodecTest, WireNumbers) {
  const FieldDescriptor dbl = Field(kDoubleField, 8);
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"1.5", 1.5},    {"-2.25", -2.25}, {"1.5e3", 1500}, {"2e2", 200},   {"inf", HUGE_VAL},
      {"-inf", -HUGE_VAL}, {"1,234.5", 1234.5}, {"", 0},   {"12.", 12},   {"-0.5 ", -0.5},
      // 40 bytes: read from the first 31.
      {"1234567890123456789012345678901234567890", 1234567890123456789012345678901.0},
  };
  for (const Case& c : cases) {
    Value v;
    EXPECT_TRUE(schm_scan_safe(dbl, P(c.text), v.bytes));
    EXPECT_DOUBLE_EQ(v.As<double>(), c.expected) << c.text;
  }
  // Decimal texts read back as the nearest double, exactly what was written.
  for (double written : {0.12, 0.1, 123.456, -7.0000000001, 1e-5}) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10f", written);
    Value exact;
    EXPECT_TRUE(schm_scan_safe(dbl, P(text), exact.bytes));
    EXPECT_EQ(exact.As<double>(), std::strtod(text, nullptr)) << text;
  }
  Value v;
  EXPECT_THROW(schm_scan_safe(dbl, P(std::string(62, '1')), v.bytes), FatalExit);
  EXPECT_TRUE(schm_scan_safe(dbl, P(std::string(61, '0')), v.bytes));

  const FieldDescriptor money = Field(kMoneyField, 6);
  EXPECT_TRUE(schm_scan_safe(money, P("-0.01"), v.bytes));
  EXPECT_EQ(v.Cents(), -1);
  EXPECT_TRUE(schm_scan_safe(money, P("1e3"), v.bytes));
  EXPECT_EQ(v.Cents(), 100000);
  // An amount that money cannot hold is refused and leaves the field as it was.
  EXPECT_FALSE(schm_scan_safe(money, P("1e20"), v.bytes));
  EXPECT_EQ(v.Cents(), 100000);
}

TEST_F(FieldCodecTest, WireDates) {
  struct Case {
    const char* text;
    Date1904 expected;
  } cases[] = {
      {"20240301", March1()},
      {"20240301102030", March1() + 37230},
      {"2024-03-01 10:20:30", March1() + 37230},
      {"2024-03-01T10:20:30", March1() + 37230},
      {"2024-03-01", March1()},
      {"", 0},
      {"2024030", 0},
      {"20241301", 0},
      {"20240230", 0},
      {"2024-03-01 25:00:00", 0},
      {"tomorrow", 0},
  };
  const FieldDescriptor date = Field(kDateTimeField, 4);
  for (const Case& c : cases) {
    Value v = Value::Of<Date1904>(123);
    EXPECT_TRUE(schm_scan_safe(date, P(c.text), v.bytes));
    EXPECT_EQ(v.As<Date1904>(), c.expected) << c.text;
  }
}

TEST_F(FieldCodecTest, DisplayScanOfNumbersAndBooleans) {
  struct Case {
    FieldDescriptor field;
    const char* text;
    std::int64_t expected;
    bool accepted;
  } cases[] = {
      {Field(kLongField, 4), "1,234.5", 1234, true},
      {Field(kLongField, 4), "-12", -12, true},
      {Field(kLongField, 4), "1-2", 12, true},
      {Field(kLongField, 4), "4294967297", 1, true},  // wraps without a check
      {Field(kShortField, 2), "'CI'", 0x4349, true},
      {Field(kShortField, 2), "40000", std::int16_t(40000 - 65536), false},
      {Field(kShortField, 2), "-32768", -32768, true},
      {Field(kByteField, 1), "-3", -3, true},
      {Field(kByteField, 1), "70000", std::int8_t(70000 & 0xFF), false},
      {Field(kBooleanField, 2), "no", 0, true},
      {Field(kBooleanField, 2), "False", 0, true},
      {Field(kBooleanField, 2), "f", 0, true},
      {Field(kBooleanField, 2), "0", 0, true},
      {Field(kBooleanField, 2), "", 0, true},
      {Field(kBooleanField, 2), "yes", 1, true},
      {Field(kBooleanField, 2), "true", 1, true},
      {Field(kBooleanField, 2), "00", 1, true},
      {Field(kCharField, 1), "xy", 'x', true},
      {Field(kCharField, 1), "", 0, true},
  };
  for (const Case& c : cases) {
    Value v;
    EXPECT_EQ(schm_scan(c.field, P(c.text), v.bytes), c.accepted) << c.text;
    std::int64_t got = 0;
    switch (c.field.type) {
      case kLongField: got = v.As<std::int32_t>(); break;
      case kShortField: got = v.As<std::int16_t>(); break;
      case kBooleanField: got = v.As<std::uint16_t>(); break;
      default: got = v.As<std::int8_t>(); break;
    }
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST_F(FieldCodecTest, DisplayScanOfCodesTextsAndBinary) {
  Value v;
  // Digits beyond 32 bits never wrap back into the 16-bit range.
  EXPECT_FALSE(schm_scan(Field(kShortField, 2), P("4294967296"), v.bytes));
  EXPECT_TRUE(schm_scan(Field(kFourCharField, 4), P("AB"), v.bytes));
  EXPECT_EQ(v.As<std::uint32_t>(), MakeFourCharCode("AB  "));
  EXPECT_FALSE(schm_scan(Field(kFourCharField, 4), P("ABCDE"), v.bytes));
  EXPECT_EQ(v.As<std::uint32_t>(), MakeFourCharCode("ABCD"));
  EXPECT_TRUE(schm_scan(Field(kTwoCharField, 2), P("A"), v.bytes));
  EXPECT_EQ(v.As<std::uint16_t>(), 0x4120);

  // Texts are cut to the field, never splitting a UTF-8 sequence.
  EXPECT_TRUE(schm_scan(Field(kTextField, 5), P("ab\xC3\xA9xyz"), v.bytes));
  EXPECT_EQ(::Text(v.bytes), "ab\xC3\xA9");
  EXPECT_TRUE(schm_scan(Field(kTextField, 4), P("ab\xC3\xA9xyz"), v.bytes));
  EXPECT_EQ(::Text(v.bytes), "ab");

  // A long text takes the whole new value: no chunk of an earlier one survives.
  Value chunks;
  std::memset(chunks.bytes, 'x', sizeof chunks.bytes);
  for (int i = 0; i < 4; ++i) chunks.bytes[i * 256] = 255;
  EXPECT_TRUE(schm_scan(Field(kTextField, 1024), P("short"), chunks.bytes));
  EXPECT_EQ(::Text(chunks.bytes), "short");
  for (int i = 1; i < 4; ++i) EXPECT_EQ(chunks.bytes[i * 256], 0) << i;

  const FieldDescriptor binary = Field(kBinaryField, 2);
  Value b = Bytes({1, 2});
  EXPECT_TRUE(schm_scan(binary, P("0x0aFF"), b.bytes));
  EXPECT_EQ(b.bytes[0], 0x0A);
  EXPECT_EQ(b.bytes[1], 0xFF);
  b = Bytes({1, 2});
  EXPECT_FALSE(schm_scan(binary, P("0x0A"), b.bytes));  // too few digits: first byte stays converted
  EXPECT_EQ(b.bytes[0], 0x0A);
  EXPECT_EQ(b.bytes[1], 2);
  EXPECT_FALSE(schm_scan(binary, P("0xZZ00"), b.bytes));
  EXPECT_FALSE(schm_scan(binary, P("AB0000"), b.bytes));
}

TEST_F(FieldCodecTest, DisplayScanFollowsTheSwitches) {
  Value v;
  const FieldDescriptor date = Field(kDateField, 4);
  EXPECT_TRUE(schm_scan(date, P("3/1/2024"), v.bytes));
  EXPECT_EQ(v.As<Date1904>(), March1());
  {
    StInvariantDates invariant;
    EXPECT_TRUE(schm_scan(date, P("20240301"), v.bytes));
    EXPECT_EQ(v.As<Date1904>(), March1());
    EXPECT_EQ(Display(date, v), "20240301000000");
  }
  EXPECT_FALSE(InvariantDates);

  const FieldDescriptor dbl = Field(kDoubleField, 8);
  LocaleSettings german;
  german.decimalSeparator = ",";
  german.thousandsSeparator = ".";
  german.monetaryThousandsSeparator = ".";
  SetCurrentLocale(german);
  StartNumFormatter().INumFormatter();
  EXPECT_TRUE(schm_scan(dbl, P("1.234,5"), v.bytes));
  EXPECT_DOUBLE_EQ(v.As<double>(), 1234.5);
  {
    StInvariantNumbers invariant;
    EXPECT_TRUE(schm_scan(dbl, P("1234.5"), v.bytes));
    EXPECT_DOUBLE_EQ(v.As<double>(), 1234.5);
    EXPECT_TRUE(schm_scan(Field(kMoneyField, 6), P("12.34"), v.bytes));
    EXPECT_EQ(v.Cents(), 1234);
  }
  EXPECT_FALSE(InvariantNumbers);
}

TEST_F(FieldCodecTest, DisplayTexts) {
  EXPECT_EQ(Display(Field(kBinaryField, 2), Bytes({0x0A, 0xFF})), "0x0AFF");
  EXPECT_EQ(Display(Field(kTwoCharField, 2), Value::Of<std::uint16_t>(0x2020)), "");
  EXPECT_EQ(Display(Field(kLongField, 4), Value::Of<std::int32_t>(-1234)), "-1,234");
  EXPECT_EQ(Display(Field(kLongField, 4, kFieldUnsigned), Value::Of<std::uint32_t>(3000000000u)), "3,000,000,000");
  EXPECT_EQ(Display(Field(kDateField, 4), Value::Of<Date1904>(March1())), "3/1/2024");
  EXPECT_EQ(Display(Field(kDateTimeField, 4), Value::Of<Date1904>(March1())), "2024-03-01 00:00:00");
  Str255 out;
  EXPECT_FALSE(schm_print(Field(kTextField, 4), out, Value::Text("abcdef").bytes));
  EXPECT_EQ(::Text(out), "abc");
  EXPECT_THROW(schm_print(Field(kBinaryField, 128), out, Value().bytes), FatalExit);
  EXPECT_THROW(schm_print(Field(15, 4), out, Value().bytes), FatalExit);
  EXPECT_THROW(schm_scan(Field(0, 4), P("1"), Value().bytes), FatalExit);
}

TEST_F(FieldCodecTest, CompareByType) {
  struct Case {
    FieldDescriptor field;
    Value a, b;
    int expected;
  } cases[] = {
      {Field(kLongField, 4), Value::Of<std::int32_t>(-1), Value::Of<std::int32_t>(1), -1},
      {Field(kLongField, 4, kFieldUnsigned), Value::Of<std::int32_t>(-1), Value::Of<std::int32_t>(1), 1},
      {Field(kFourCharField, 4), Value::Of<std::uint32_t>(0x80000000u), Value::Of<std::uint32_t>(1), -1},
      {Field(kDateField, 4), Value::Of<std::uint32_t>(0x80000000u), Value::Of<std::uint32_t>(1), 1},
      {Field(kDateTimeField, 4), Value::Of<std::uint32_t>(5), Value::Of<std::uint32_t>(5), 0},
      {Field(kShortField, 2), Value::Of<std::int16_t>(-1), Value::Of<std::int16_t>(0), -1},
      {Field(kTwoCharField, 2, kFieldUnsigned), Value::Of<std::int16_t>(-1), Value::Of<std::int16_t>(0), 1},
      {Field(kByteField, 1), Value::Of<std::uint8_t>(0x80), Value::Of<std::uint8_t>(0x7F), -1},
      {Field(kCharField, 1, kFieldUnsigned), Value::Of<std::uint8_t>(0x80), Value::Of<std::uint8_t>(0x7F), 1},
      {Field(kMoneyField, 6), Value::Money(-1), Value::Money(0), -1},
      {Field(kMoneyField, 6), Value::Money(std::int64_t(1) << 32), Value::Money(0xFFFFFFFFLL), 1},
      {Field(kMoneyField, 6), Value::Money(-(std::int64_t(1) << 32)), Value::Money(-1), -1},
      {Field(kDoubleField, 8), Value::Of(1.5), Value::Of(1.5), 0},
      {Field(kDoubleField, 8), Value::Of(std::nan("")), Value::Of(1.0), 1},
      {Field(kDoubleField, 8), Value::Of(1.0), Value::Of(std::nan("")), 1},
      {Field(kFloatField, 4), Value::Of(-2.0f), Value::Of(1.0f), -1},
      {Field(kBooleanField, 2), Value::Of<std::uint16_t>(0), Value::Of<std::uint16_t>(9), -1},
      {Field(kBooleanField, 2), Value::Of<std::uint16_t>(3), Value::Of<std::uint16_t>(9), 0},
      {Field(kBinaryField, 2), Bytes({1, 0x80}), Bytes({1, 0x7F}), 1},
      {Field(kTextField, 32), Value::Text("Apple"), Value::Text("APPLE"), 0},
      {Field(kTextField, 32), Value::Text("ab"), Value::Text("abc"), -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(schm_cmp(c.field, c.a.bytes, c.b.bytes, 256, true), c.expected) << "type " << c.field.type;
  EXPECT_THROW(schm_cmp(Field(99, 4), Value().bytes, Value().bytes, 256, true), FatalExit);
}

TEST_F(FieldCodecTest, CompareTextPatterns) {
  const FieldDescriptor text = Field(kTextField, 32);
  auto match = [&](const char* a, const char* pattern) {
    return schm_cmp(text, Value::Text(a).bytes, Value::Text(pattern).bytes, 256, false);
  };
  EXPECT_EQ(match("Apple", "@PP@"), 0);
  EXPECT_EQ(match("Apple", "ap@"), 0);
  EXPECT_NE(match("Apple", "@xx@"), 0);
  EXPECT_NE(match("Apple", "A?ple"), 0);
  {
    StWildcardMatch wildcard;
    EXPECT_EQ(match("Apple", "A?ple"), 0);
  }
  EXPECT_FALSE(WildcardMatch);
}

// A stored text whose length byte claims more than its field holds is read only as far as
// the field goes (AddressSanitizer catches a read past the 4 bytes).
TEST_F(FieldCodecTest, CompareStaysInsideTheField) {
  const FieldDescriptor text = Field(kTextField, 4);
  std::vector<unsigned char> a = {200, 'a', 'b', 'c'};
  std::vector<unsigned char> b = {3, 'A', 'B', 'C'};
  EXPECT_EQ(schm_cmp(text, a.data(), b.data(), 256, true), 0);
  EXPECT_EQ(schm_cmp(text, b.data(), a.data(), 256, true), 0);
  EXPECT_EQ(schm_cmp(text, a.data(), Value::Text("ab@").bytes, 256, false), 0);
}

TEST_F(FieldCodecTest, CompareLongTexts) {
  const FieldDescriptor notes = Field(kTextField, 1024);
  Value text;
  std::memset(text.bytes + 1, 'a', 255);
  text.bytes[0] = 255;
  std::memset(text.bytes + 257, 'b', 255);
  text.bytes[256] = 255;
  std::memcpy(text.bytes + 513, "NeedleZ", 7);
  text.bytes[512] = 7;
  auto compare = [&](const Value& pattern, std::int32_t n) { return schm_cmp(notes, text.bytes, pattern.bytes, n, false); };
  EXPECT_EQ(compare(Value::Text("@needle@"), 1024), 0);
  EXPECT_EQ(compare(Value::Text("@aab@"), 1024), 0);  // across the chunk boundary
  EXPECT_EQ(compare(Value::Text("@haystack@"), 1024), 1);
  // Chunk by chunk: the pattern's slots match the text's chunks in turn.
  Value pattern = text;
  std::memcpy(pattern.bytes + 513, "need@", 5);
  pattern.bytes[512] = 5;
  EXPECT_EQ(compare(pattern, 1024), 0);
  pattern.bytes[300] = 'c';
  EXPECT_NE(compare(pattern, 1024), 0);
  // A short compare buffer matches the first chunk only.
  EXPECT_EQ(compare(Value::Text("a@"), 256), 0);
}

TEST_F(FieldCodecTest, CopyFieldValueCutsToTheBuffer) {
  Value out;
  CopyFieldValue(Field(kTextField, 32), Value::Text("abcdef").bytes, out.bytes, 4);
  EXPECT_EQ(::Text(out.bytes), "abc");
  CopyFieldValue(Field(kTextField, 32), Value::Text("ab").bytes, out.bytes, 256);
  EXPECT_EQ(::Text(out.bytes), "ab");
  Value chunks;
  chunks.bytes[700] = 42;
  CopyFieldValue(Field(kTextField, 1024), chunks.bytes, out.bytes, 1024);
  EXPECT_EQ(out.bytes[700], 42);
  CopyFieldValue(Field(kMoneyField, 6), Value::Money(-5).bytes, out.bytes, 0);
  EXPECT_EQ(out.Cents(), -5);
}

}  // namespace
