/*
 * Feeds the field codec descriptors and raw byte buffers built by hand, then checks the flag it
 * returns, the bytes it stores or the text it prints. Small tables of cases cover the wire form,
 * the display form, comparison and copying. Two longer tests run the same texts through the fast
 * and the general reading and demand equal results, and the last test compares the wire form with
 * python3 and date. The codec depends on process-wide state: locale, number formatter, date form,
 * rounding mode and switches. The fixture therefore sets English before and after each test, and
 * scoped guards put the switches back.
 */
#include "storage/field_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <utility>
#include <vector>

#include "foundation/dates.h"
#include "foundation/document_settings.h"
#include "foundation/failure.h"
#include "foundation/num_formatter.h"
#include "foundation/path_switches.h"
#include "foundation/pstring_test_util.h"
#include "platform/locale_settings.h"
#include "platform/testing/run_tool.h"
#include "storage/storage_fast_paths.h"
#include "storage/test_schema.h"

namespace {

// Sets the type, length and flags, the three members by which schm_cmp is documented to work. Type
// and length are given separately, so a test can also build a mismatched pair, such as an 8-byte
// money field, to see it declined.
FieldDescriptor Field(std::int16_t type, std::int16_t length, std::uint16_t flags = 0) {
  FieldDescriptor field;
  field.type = type;
  field.length = length;
  field.flags = flags;
  return field;
}

// A stored value of up to 1024 bytes.
struct Value {
  // Room for the longest text used here, four slots of 256 bytes. The zero fill means that a
  // reader wider than the stored value sees zeros after it, and that the unused slots of a long
  // text are empty.
  unsigned char bytes[1024] = {};
  template <class T>
  static Value Of(T number) {
    // The number's bytes go in as they lie in memory, so T must have the width of the field under
    // test. A bare literal such as 5 would deduce int and fill four bytes, hence the explicit
    // types in the tables.
    Value v;
    std::memcpy(v.bytes, &number, sizeof number);
    return v;
  }
  // Builds a Str255: the length byte, then the characters, with no terminator. The length byte
  // holds 0 to 255, so a longer text would get a wrong length. The length is not checked against
  // any field, which lets a test store "abcdef" for a 4-byte field and watch it being cut.
  static Value Text(const std::string& text) {
    Value v;
    v.bytes[0] = static_cast<unsigned char>(text.size());
    std::memcpy(v.bytes + 1, text.data(), text.size());
    return v;
  }
  // Takes hundredths, so 123456 stands for 1234.56. A count outside the range of money fails the
  // calling test through the EXPECT. The high half is signed and the low half is not: -1 is stored
  // as high -1 and low 4294967295, since -4294967296 + 4294967295 = -1.
  static Value Money(std::int64_t cents) {
    Value v;
    Money48 money;
    EXPECT_TRUE(CentsToMoney(cents, money));
    StoreMoneyValue(v.bytes, money);
    return v;
  }
  template <class T>
  T As() const {
    // Copied out with memcpy because the byte array promises no alignment for T, and reading it
    // through a cast pointer would break the aliasing rules.
    T out;
    std::memcpy(&out, bytes, sizeof out);
    return out;
  }
  std::int64_t Cents() const { return MoneyToCents(LoadMoneyValue(bytes)); }
};

// For binary fields, whose bytes have no number or text form in C++. The bytes after the list stay
// zero.
Value Bytes(std::initializer_list<unsigned char> list) {
  Value v;
  std::copy(list.begin(), list.end(), v.bytes);
  return v;
}

// The flag returned by schm_print_wire is dropped, so tests that use this helper judge the text
// alone.
std::string Wire(const FieldDescriptor& field, const Value& value) {
  Str255 out;
  schm_print_wire(field, out, value.bytes);
  return ::Text(out);
}

// Here too the flag is dropped. It matters, because schm_print fills in the text of a text field
// and still returns false; DisplayTexts checks that case with a direct call.
std::string Display(const FieldDescriptor& field, const Value& value) {
  Str255 out;
  schm_print(field, out, value.bytes);
  return ::Text(out);
}

// 1 March 2024 at midnight (a function: the calendar is not ready during static set-up).
Date1904 March1() { return MakeDate(1, 3, 2024); }

class FieldCodecTest : public testing::Test {
 protected:
  // English is set on the way in as well as on the way out, so a test neither depends on what ran
  // before it nor leaves a foreign locale behind when it ends halfway through its modes.
  void SetUp() override { UseEnglish(); }
  void TearDown() override { UseEnglish(); }
  static void UseEnglish() {
    // The locale is set first and the formatter initialised after it. Every change of locale in
    // these tests keeps this order, so that the formatter starts under the new separators.
    SetCurrentLocale(LocaleSettings::EnglishMonthFirst());
    StartNumFormatter().INumFormatter();
  }
};

// The offset 37230 is 10:20:30 in seconds: 36000 + 1200 + 30. The rows fix the difference between
// the two date types: a date at midnight prints eight digits and otherwise fourteen, while a
// date-time prints its time even at midnight. Zero is an empty text for both. The same byte 255
// prints as -1 or 255 depending on the Unsigned flag.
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
  // Several rows share a type, so on a failure the printed text, together with the type number in
  // the message, is what identifies the row.
  for (const Case& c : cases) EXPECT_EQ(Wire(c.field, c.value), c.text) << "type " << c.field.type;
}

// Every wire text reads back into the stored value it came from.
TEST_F(FieldCodecTest, WireTextsReadBack) {
  // Unlike the table above, this one leaves out values whose wire text loses something. A third,
  // for instance, prints as 0.3333333333 and would not read back to the same double.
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
    // The target is filled with a pattern first, so a value that happens to be zero, such as the
    // empty date-time, passes only if the scan really writes its zero bytes.
    std::memset(back.bytes, 0x55, sizeof back.bytes);
    Str255 text;
    schm_print_wire(c.field, text, c.value.bytes);
    EXPECT_TRUE(schm_scan_safe(c.field, text, back.bytes)) << ::Text(text);
    // For a text the comparison covers the length byte and the characters it counts, because
    // nothing is promised about the bytes after them. The accented sample has 10 bytes, so 11 of
    // the field's 32 are compared. Other types are compared over their full width.
    const std::size_t compared = c.field.type == kTextField ? c.value.bytes[0] + 1u : std::size_t(c.field.length);
    EXPECT_EQ(std::memcmp(back.bytes, c.value.bytes, compared), 0) << "type " << c.field.type << " " << ::Text(text);
  }
}

// The table shows how forgiving the wire reader of doubles is: the comma in "1,234.5" is skipped,
// a stray letter after "1.5" does no harm, and an empty text is an accepted 0. An exponent too
// large gives infinity and one too small gives 0, both accepted.
TEST_F(FieldCodecTest, WireNumbers) {
  const FieldDescriptor dbl = Field(kDoubleField, 8);
  struct Case {
    const char* text;
    double expected;
  } cases[] = {
      {"1.5", 1.5},    {"-2.25", -2.25}, {"1.5e3", 1500}, {"2e2", 200},   {"inf", HUGE_VAL},
      {"-inf", -HUGE_VAL}, {"1,234.5", 1234.5}, {"", 0},   {"12.", 12},   {"-0.5 ", -0.5},
      {"1.5i", 1.5}, {"1e5000", HUGE_VAL}, {"-2e-5000", 0},
      // 40 bytes: read from the first 31.
      {"1234567890123456789012345678901234567890", 1234567890123456789012345678901.0},
  };
  for (const Case& c : cases) {
    Value v;
    EXPECT_TRUE(schm_scan_safe(dbl, P(c.text), v.bytes));
    // This comparison allows a few units in the last place and treats both zeros as equal, so it
    // suits the table's rounded values. The check of exact reading further down uses EXPECT_EQ
    // instead.
    EXPECT_DOUBLE_EQ(v.As<double>(), c.expected) << c.text;
  }
  // A numeric text longer than the wire allows (a damaged record) is refused as zero.
  for (const FieldDescriptor& field : {dbl, Field(kMoneyField, 6), Field(kLongField, 4)}) {
    Value v;
    // The text of 62 digits is one byte over the limit of 61. The fill makes the zeros below
    // meaningful: the refusal has to write a zero value, not just leave the field alone as it does
    // for an amount beyond the range of money.
    std::memset(v.bytes, 0xAB, sizeof v.bytes);
    EXPECT_FALSE(schm_scan_safe(field, P(std::string(62, '7').c_str()), v.bytes)) << field.type;
    for (int i = 0; i < field.length; ++i) EXPECT_EQ(v.bytes[i], 0) << field.type;
  }
  // Decimal texts read back as the nearest double, exactly what was written.
  for (double written : {0.12, 0.1, 123.456, -7.0000000001, 1e-5}) {
    // Ten decimals is the precision of the wire form, so these are texts the codec itself could
    // have sent. The expected value is the C library's reading of the same text, and it must be
    // the identical double.
    char text[64];
    std::snprintf(text, sizeof text, "%.10f", written);
    Value exact;
    EXPECT_TRUE(schm_scan_safe(dbl, P(text), exact.bytes));
    EXPECT_EQ(exact.As<double>(), std::strtod(text, nullptr)) << text;
  }
  Value v;
  // The longest numeric text that is still read: 61 bytes, one fewer than the refused text above.
  EXPECT_TRUE(schm_scan_safe(dbl, P(std::string(61, '0')), v.bytes));

  // Integers refuse wire text beyond their range as the display scan does.
  EXPECT_FALSE(schm_scan_safe(Field(kLongField, 4), P("99999999999"), v.bytes));
  // 4294967295 is the largest 32-bit value and fits only because of the Unsigned flag. The line
  // after it refuses 200 for a signed byte, whose range ends at 127. These calls check the flag
  // alone; the bytes left in v do not matter.
  EXPECT_TRUE(schm_scan_safe(Field(kLongField, 4, kFieldUnsigned), P("4294967295"), v.bytes));
  EXPECT_FALSE(schm_scan_safe(Field(kByteField, 1), P("200"), v.bytes));

  const FieldDescriptor money = Field(kMoneyField, 6);
  EXPECT_TRUE(schm_scan_safe(money, P("-0.01"), v.bytes));
  EXPECT_EQ(v.Cents(), -1);
  // This step also prepares the next one: the 100000 hundredths stored here must still be there
  // after the refused "1e20". Moving or removing it would change what that check proves.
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
    // Starts from a nonzero date, so the rows that expect 0 show that the scan stored it. A text
    // without a valid date is still accepted, with 0 as its value. The wire reader does not carry
    // either: 30 February gives 0, whereas the display reader turns 29/02/2025 into 1 March.
    Value v = Value::Of<Date1904>(123);
    EXPECT_TRUE(schm_scan_safe(date, P(c.text), v.bytes));
    EXPECT_EQ(v.As<Date1904>(), c.expected) << c.text;
  }
}

// A refusal here still stores something: the low bits of the number. 4294967297 is 2^32 + 1 and
// leaves 1, and 300 is 256 + 44 and leaves 44 in a byte. A minus sign counts only at the front, so
// "1-2" reads as 12, and decimals are dropped. A boolean is false for "0" but true for "00", so
// the zero is matched as a whole text and not as a number.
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
      // Beyond its 32 bits a long is refused (the low bits are stored).
      {Field(kLongField, 4), "4294967297", 1, false},
      {Field(kLongField, 4), "2147483648", std::int32_t(0x80000000u), false},
      {Field(kLongField, 4), "-2147483648", std::int32_t(0x80000000u), true},
      {Field(kLongField, 4, kFieldUnsigned), "4294967295", -1, true},
      {Field(kLongField, 4, kFieldUnsigned), "-1", -1, false},
      {Field(kShortField, 2), "'CI'", 0x4349, true},
      {Field(kShortField, 2), "40000", std::int16_t(40000 - 65536), false},
      {Field(kShortField, 2), "-32768", -32768, true},
      {Field(kShortField, 2, kFieldUnsigned), "65535", -1, true},
      {Field(kByteField, 1), "-3", -3, true},
      {Field(kByteField, 1), "70000", std::int8_t(70000 & 0xFF), false},
      // A byte checks its own 8-bit range: 300 would otherwise be stored as 44.
      {Field(kByteField, 1), "300", 44, false},
      {Field(kByteField, 1), "128", -128, false},
      {Field(kByteField, 1, kFieldUnsigned), "255", -1, true},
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
    // Numbers are read back through signed types whatever the field's flag, so an accepted
    // unsigned 4294967295 appears in the table as -1. Byte and character fields share the default
    // branch.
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
  // A short code is padded with blanks on the right. A code that is too long is refused, yet its
  // first four characters are stored, which the check of "ABCD" fixes.
  EXPECT_TRUE(schm_scan(Field(kFourCharField, 4), P("AB"), v.bytes));
  EXPECT_EQ(v.As<std::uint32_t>(), MakeFourCharCode("AB  "));
  EXPECT_FALSE(schm_scan(Field(kFourCharField, 4), P("ABCDE"), v.bytes));
  EXPECT_EQ(v.As<std::uint32_t>(), MakeFourCharCode("ABCD"));
  EXPECT_TRUE(schm_scan(Field(kTwoCharField, 2), P("A"), v.bytes));
  // 0x41 is the letter and 0x20 the blank that fills the second place; the first character sits in
  // the high byte.
  EXPECT_EQ(v.As<std::uint16_t>(), 0x4120);

  // Texts are cut to the field, never splitting a UTF-8 sequence.
  EXPECT_TRUE(schm_scan(Field(kTextField, 5), P("ab\xC3\xA9xyz"), v.bytes));
  EXPECT_EQ(::Text(v.bytes), "ab\xC3\xA9");
  EXPECT_TRUE(schm_scan(Field(kTextField, 4), P("ab\xC3\xA9xyz"), v.bytes));
  EXPECT_EQ(::Text(v.bytes), "ab");

  // A long text takes the whole new value: no chunk of an earlier one survives.
  Value chunks;
  std::memset(chunks.bytes, 'x', sizeof chunks.bytes);
  // Marks each of the four 256-byte slots as full. Storing "short" must then set the length bytes
  // at 256, 512 and 768 to 0, or a reader joining the chunks would append the old text.
  for (int i = 0; i < 4; ++i) chunks.bytes[i * 256] = 255;
  EXPECT_TRUE(schm_scan(Field(kTextField, 1024), P("short"), chunks.bytes));
  EXPECT_EQ(::Text(chunks.bytes), "short");
  for (int i = 1; i < 4; ++i) EXPECT_EQ(chunks.bytes[i * 256], 0) << i;

  // A 2-byte field needs "0x" and exactly four hexadecimal digits, in either case. Conversion
  // writes directly into the field, so a text that ends early leaves the bytes done so far
  // changed. "AB0000" has the right number of characters and fails for its missing prefix.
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
  // In the English month-first setting this is 1 March, not 3 January.
  EXPECT_TRUE(schm_scan(date, P("3/1/2024"), v.bytes));
  EXPECT_EQ(v.As<Date1904>(), March1());
  {
    // The guard lives to the end of the block, so the check just after the block shows that its
    // destructor put the old value back. Inside, the same stored date is parsed from eight digits
    // and shown as fourteen, time included.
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
  // Point and comma now swap roles, so "1.234,5" is 1234.5. The test does not restore the locale
  // itself; TearDown does.
  SetCurrentLocale(german);
  StartNumFormatter().INumFormatter();
  EXPECT_TRUE(schm_scan(dbl, P("1.234,5"), v.bytes));
  EXPECT_DOUBLE_EQ(v.As<double>(), 1234.5);
  {
    // With the German locale still in force, the point that has just grouped thousands must now be
    // read as the decimal point. That shows the switch overrides the locale, for doubles and for
    // money.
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
  // The display form groups digits in thousands, which the wire form does not. The unsigned row
  // uses 3000000000 because it lies above 2147483647 and would print as negative if the flag were
  // ignored.
  EXPECT_EQ(Display(Field(kLongField, 4), Value::Of<std::int32_t>(-1234)), "-1,234");
  EXPECT_EQ(Display(Field(kLongField, 4, kFieldUnsigned), Value::Of<std::uint32_t>(3000000000u)), "3,000,000,000");
  EXPECT_EQ(Display(Field(kDateField, 4), Value::Of<Date1904>(March1())), "3/1/2024");
  EXPECT_EQ(Display(Field(kDateTimeField, 4), Value::Of<Date1904>(March1())), "2024-03-01 00:00:00");
  Str255 out;
  // False does not mean an empty result for a text field: the text is still written, cut to the
  // three characters that fit beside the length byte.
  EXPECT_FALSE(schm_print(Field(kTextField, 4), out, Value::Text("abcdef").bytes));
  EXPECT_EQ(::Text(out), "abc");
  // 128 bytes would need 2 + 2 * 128 = 258 characters, more than the 255 a Str255 can hold, so
  // printing stops as a broken invariant. The two lines below expect the same for type numbers the
  // codec does not know.
  EXPECT_THROW(schm_print(Field(kBinaryField, 128), out, Value().bytes), FatalExit);
  EXPECT_THROW(schm_print(Field(15, 4), out, Value().bytes), FatalExit);
  EXPECT_THROW(schm_scan(Field(0, 4), P("1"), Value().bytes), FatalExit);
}

// The rows pair values whose order depends on how the bytes are read. 0x80000000 against 1 is
// smaller for a four-character code, which compares signed, and larger for a date, which compares
// unsigned. The money pair 2^32 and 2^32 - 1 has halves (1, 0) and (0, 4294967295), so comparing
// the low halves alone would get it wrong. Booleans 3 and 9 are equal because both are simply
// true.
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
      // NaN sorts after every number and equals NaN, so sorts see a consistent order.
      {Field(kDoubleField, 8), Value::Of(std::nan("")), Value::Of(1.0), 1},
      {Field(kDoubleField, 8), Value::Of(1.0), Value::Of(std::nan("")), -1},
      {Field(kDoubleField, 8), Value::Of(std::nan("")), Value::Of(-std::nan("")), 0},
      {Field(kFloatField, 4), Value::Of(HUGE_VALF), Value::Of(std::nanf("")), -1},
      {Field(kFloatField, 4), Value::Of(-2.0f), Value::Of(1.0f), -1},
      {Field(kBooleanField, 2), Value::Of<std::uint16_t>(0), Value::Of<std::uint16_t>(9), -1},
      {Field(kBooleanField, 2), Value::Of<std::uint16_t>(3), Value::Of<std::uint16_t>(9), 0},
      {Field(kBinaryField, 2), Bytes({1, 0x80}), Bytes({1, 0x7F}), 1},
      {Field(kTextField, 32), Value::Text("Apple"), Value::Text("APPLE"), 0},
      {Field(kTextField, 32), Value::Text("ab"), Value::Text("abc"), -1},
      // Letters fold to upper case, so a letter sorts before '[' in either case.
      {Field(kTextField, 32), Value::Text("a"), Value::Text("["), -1},
      // A length byte beyond the field: the text is cut to the field, in place or not.
      {Field(kTextField, 4), Value::Text("abcdef"), Value::Text("ABC"), 0},
      {Field(kMoneyField, 6), Value::Money(kMoney48Min), Value::Money(kMoney48Max), -1},
  };
  // The order a key resolves once from its field compares as schm_cmp does, both ways round.
  for (const Case& c : cases) {
    EXPECT_EQ(schm_cmp(c.field, c.a.bytes, c.b.bytes, 256, true), c.expected) << "type " << c.field.type;
    const StoredOrder order = StoredOrderOf(c.field);
    EXPECT_EQ(CompareStored(order, c.field, c.a.bytes, c.b.bytes, 256, true), c.expected) << "type " << c.field.type;
    // With the operands swapped the sign must flip. An order that failed this would not be usable
    // for sorting or for a key index.
    EXPECT_EQ(CompareStored(order, c.field, c.b.bytes, c.a.bytes, 256, true), -c.expected) << "type " << c.field.type;
  }
  EXPECT_EQ(StoredOrderOf(Field(kLongField, 4)), StoredOrder::kSigned32);
  EXPECT_EQ(StoredOrderOf(Field(kTextField, 32)), StoredOrder::kText);
  // A text longer than 256 bytes is stored in chunks and cannot be compared as one Str255, so it
  // has no order of its own and goes through schm_cmp.
  EXPECT_EQ(StoredOrderOf(Field(kTextField, 1024)), StoredOrder::kGeneral);
  // In the text order a pattern is matched as schm_cmp matches it.
  const FieldDescriptor text = Field(kTextField, 32);
  for (const char* pattern : {"duvi@", "Duvi Widgets", "Duvi Widgetz", "@Wid@"}) {
    const Value a = Value::Text("Duvi Widgets"), b = Value::Text(pattern);
    // With exact off, CompareStored leaves its text branch and calls schm_cmp. The expected value
    // is therefore schm_cmp's own answer; whether the patterns match correctly is the subject of
    // the next test.
    EXPECT_EQ(CompareStored(StoredOrder::kText, text, a.bytes, b.bytes, 256, false),
              schm_cmp(text, a.bytes, b.bytes, 256, false))
        << pattern;
  }
  EXPECT_THROW(schm_cmp(Field(99, 4), Value().bytes, Value().bytes, 256, true), FatalExit);
}

// '@' in a pattern stands for any run of characters: "ap@" asks for a beginning and "@PP@" for a
// part, both without regard to case.
TEST_F(FieldCodecTest, CompareTextPatterns) {
  const FieldDescriptor text = Field(kTextField, 32);
  auto match = [&](const char* a, const char* pattern) {
    return schm_cmp(text, Value::Text(a).bytes, Value::Text(pattern).bytes, 256, false);
  };
  EXPECT_EQ(match("Apple", "@PP@"), 0);
  EXPECT_EQ(match("Apple", "ap@"), 0);
  EXPECT_NE(match("Apple", "@xx@"), 0);
  // Without the switch '?' is an ordinary character and does not match the 'p'. The same pattern
  // matches inside the block below, where the guard turns the wildcard on.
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
  // Buffers of exactly the field's four bytes, because the 1024 bytes of a Value would hide an
  // overrun. The length byte claims 200, the field leaves room for 3, so the text compares as
  // "abc" and equals "ABC" from either side.
  std::vector<unsigned char> a = {200, 'a', 'b', 'c'};
  std::vector<unsigned char> b = {3, 'A', 'B', 'C'};
  EXPECT_EQ(schm_cmp(text, a.data(), b.data(), 256, true), 0);
  EXPECT_EQ(schm_cmp(text, b.data(), a.data(), 256, true), 0);
  EXPECT_EQ(schm_cmp(text, a.data(), Value::Text("ab@").bytes, 256, false), 0);
}

TEST_F(FieldCodecTest, CompareLongTexts) {
  const FieldDescriptor notes = Field(kTextField, 1024);
  Value text;
  // Lays out a long text by hand: length bytes at 0, 256 and 512, characters from the byte after
  // each. The first two chunks are full and the third holds seven characters. The fourth stays
  // empty through the zero fill.
  std::memset(text.bytes + 1, 'a', 255);
  text.bytes[0] = 255;
  std::memset(text.bytes + 257, 'b', 255);
  text.bytes[256] = 255;
  std::memcpy(text.bytes + 513, "NeedleZ", 7);
  text.bytes[512] = 7;
  auto compare = [&](const Value& pattern, std::int32_t n) { return schm_cmp(notes, text.bytes, pattern.bytes, n, false); };
  EXPECT_EQ(compare(Value::Text("@needle@"), 1024), 0);
  // "aab" takes the last two characters of the first chunk and the first of the second. It is
  // found only if the chunks are joined without the length byte that lies between them at 256.
  EXPECT_EQ(compare(Value::Text("@aab@"), 1024), 0);  // across the chunk boundary
  EXPECT_EQ(compare(Value::Text("@haystack@"), 1024), 1);
  // Chunk by chunk: the pattern's slots match the text's chunks in turn.
  Value pattern = text;
  // Only the pattern's third slot is changed, to a beginning that matches "NeedleZ" without regard
  // to case. The full slots before it still equal the text's chunks, so the whole comparison gives
  // 0.
  std::memcpy(pattern.bytes + 513, "need@", 5);
  pattern.bytes[512] = 5;
  EXPECT_EQ(compare(pattern, 1024), 0);
  // Byte 300 lies in the second slot, which starts at 256. One changed character there must spoil
  // the match although the first and third slots still fit.
  pattern.bytes[300] = 'c';
  EXPECT_NE(compare(pattern, 1024), 0);
  // A short compare buffer matches the first chunk only.
  EXPECT_EQ(compare(Value::Text("a@"), 256), 0);
}

TEST_F(FieldCodecTest, CopyFieldValueCutsToTheBuffer) {
  Value out;
  // The smaller of field and buffer counts, here 4 bytes: the length byte and three characters. In
  // the next copy the field's 32 bytes are the limit and the text fits whole.
  CopyFieldValue(Field(kTextField, 32), Value::Text("abcdef").bytes, out.bytes, 4);
  EXPECT_EQ(::Text(out.bytes), "abc");
  CopyFieldValue(Field(kTextField, 32), Value::Text("ab").bytes, out.bytes, 256);
  EXPECT_EQ(::Text(out.bytes), "ab");
  Value chunks;
  chunks.bytes[700] = 42;
  // At 1024 bytes the copy takes the plain byte move and not the Str255 copy, which would stop
  // after the first chunk. Byte 700 lies in the third slot and so proves that the later chunks
  // arrive.
  CopyFieldValue(Field(kTextField, 1024), chunks.bytes, out.bytes, 1024);
  EXPECT_EQ(out.bytes[700], 42);
  CopyFieldValue(Field(kMoneyField, 6), Value::Money(-5).bytes, out.bytes, 6);
  EXPECT_EQ(out.Cents(), -5);
  // Other values never spill past the buffer either.
  std::memset(out.bytes, 0x55, 8);
  // A double cut to 3 bytes is no usable number; what counts is that byte 3 keeps its pattern, so
  // nothing was written past the buffer.
  CopyFieldValue(Field(kDoubleField, 8), Value::Of(1.5).bytes, out.bytes, 3);
  EXPECT_EQ(std::memcmp(out.bytes, Value::Of(1.5).bytes, 3), 0);
  EXPECT_EQ(out.bytes[3], 0x55);
  std::memset(out.bytes, 0x55, 8);
  // A buffer of no bytes makes CopyFieldValue return before any move, and the pattern stays.
  CopyFieldValue(Field(kLongField, 4), Value::Of<std::int32_t>(7).bytes, out.bytes, 0);
  EXPECT_EQ(out.bytes[0], 0x55);
}

// The edge cases of the codec in one table: each case runs one operation and reports its
// outcome as text.
TEST_F(FieldCodecTest, EdgeCases) {
  // Each helper returns a closure that holds its field and value by copy. The calls run later from
  // the table, when the helper's own parameters no longer exist, so capturing by reference would
  // leave them dangling.
  auto wire = [](FieldDescriptor field, Value value) { return [=] { return Wire(field, value); }; };
  auto display = [](FieldDescriptor field, Value value) { return [=] { return Display(field, value); }; };
  // "accepted/refused value" of a display scan into a long or boolean.
  auto scan = [](FieldDescriptor field, const char* text) {
    return [=] {
      Value v;
      const bool accepted = schm_scan(field, P(text), v.bytes);
      // A boolean fills two bytes and is read as such; the other fields scanned here are four
      // bytes wide. That also serves the code " ABC", whose characters 0x20414243 make the number
      // 541147715.
      const long long number = field.type == kBooleanField ? v.As<std::uint16_t>() : v.As<std::int32_t>();
      return std::string(accepted ? "accepted " : "refused ") + std::to_string(number);
    };
  };
  auto shortText = [](const char* text) {
    return [=] {
      std::int16_t out = 0;
      const bool accepted = ParseShortText(P(text), out);
      // Shown unsigned so that the refused 40000 appears as itself and not as -25536.
      return std::string(accepted ? "accepted " : "refused ") + std::to_string(std::uint16_t(out));
    };
  };
  auto wireNumber = [](std::string text) {
    return [=] {
      Value v;
      try {
        schm_scan_safe(Field(kDoubleField, 8), P(text), v.bytes);
      } catch (const FatalExit&) {
        return std::string("broken invariant");
      }
      char out[64];
      std::snprintf(out, sizeof out, "%.12g", v.As<double>());
      return std::string(out);
    };
  };
  auto compare = [](const char* a, const char* b, bool exact) {
    return [=] {
      return std::to_string(schm_cmp(Field(kTextField, 32), Value::Text(a).bytes, Value::Text(b).bytes, 256, exact));
    };
  };
  const FieldDescriptor date = Field(kDateField, 4), dateTime = Field(kDateTimeField, 4);
  const FieldDescriptor dbl = Field(kDoubleField, 8), longField = Field(kLongField, 4);
  const FieldDescriptor boolean = Field(kBooleanField, 2);
  // In the 40-byte row, 27 zeros and "12.5" make exactly 31 bytes and nine 9s follow. Only the
  // first 31 bytes are read, so the result is 12.5; reading one more would change it.
  struct Case {
    const char* what;
    std::function<std::string()> run;
    std::string expected;
  } cases[] = {
      {"date at midnight", wire(date, Value::Of<Date1904>(March1())), "20240301"},
      {"date-time at midnight", wire(dateTime, Value::Of<Date1904>(March1())), "2024-03-01 00:00:00"},
      {"zero date", wire(date, Value::Of<Date1904>(0)), ""},
      {"zero date-time", wire(dateTime, Value::Of<Date1904>(0)), ""},
      {"double 2.5", wire(dbl, Value::Of(2.5)), "2.5"},
      {"double 3.0", wire(dbl, Value::Of(3.0)), "3"},
      {"double 1e21", wire(dbl, Value::Of(1e21)), "1e+21"},
      {"money 123456", wire(Field(kMoneyField, 6), Value::Money(123456)), "1234.56"},
      {"long 1,234.5", scan(longField, "1,234.5"), "accepted 1234"},
      {"long -12", scan(longField, "-12"), "accepted -12"},
      {"long 1-2", scan(longField, "1-2"), "accepted 12"},
      {"boolean no", scan(boolean, "no"), "accepted 0"},
      {"boolean False", scan(boolean, "False"), "accepted 0"},
      {"boolean f", scan(boolean, "f"), "accepted 0"},
      {"boolean 0", scan(boolean, "0"), "accepted 0"},
      {"boolean empty", scan(boolean, ""), "accepted 0"},
      {"boolean yes", scan(boolean, "yes"), "accepted 1"},
      {"boolean true", scan(boolean, "true"), "accepted 1"},
      {"boolean 00", scan(boolean, "00"), "accepted 1"},
      {"short 'CI'", shortText("'CI'"), "accepted 17225"},  // 0x4349
      {"short 40000", shortText("40000"), "refused 40000"},
      {"wire number of 62 bytes", wireNumber(std::string(62, '1')), "0"},
      {"wire number of 40 bytes", wireNumber(std::string(27, '0') + "12.5" + std::string(9, '9')), "12.5"},
      {"Apple contains PP", compare("Apple", "@PP@", false), "0"},
      {"Apple starts ap", compare("Apple", "ap@", false), "0"},
      {"Apple exactly APPLE", compare("Apple", "APPLE", true), "0"},
      {"binary 0A FF", display(Field(kBinaryField, 2), Bytes({0x0A, 0xFF})), "0x0AFF"},
      {"blank two-character code", display(Field(kTwoCharField, 2), Value::Of<std::uint16_t>(0x2020)), ""},
      // A code that begins with blanks is shown whole: its blanks and its last characters
      // survive the wire form of a packed record and a scan of the display text.
      {"two-character code ' A'", wire(Field(kTwoCharField, 2), Value::Of<std::uint16_t>(0x2041)), " A"},
      {"four-character code ' ABC'", wire(Field(kFourCharField, 4), Value::Of<std::uint32_t>(0x20414243)), " ABC"},
      {"four-character code 'A B '", display(Field(kFourCharField, 4), Value::Of<std::uint32_t>(0x41204220)), "A B "},
      {"scan of ' ABC'", scan(Field(kFourCharField, 4), " ABC"), "accepted 541147715"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

// Text that is no number never reaches a money, double or float field as garbage: it is
// refused and 0 is stored, in both text forms and with either number switch.
TEST_F(FieldCodecTest, NonNumbersAreRefused) {
  const FieldDescriptor fields[] = {Field(kMoneyField, 6), Field(kDoubleField, 8), Field(kFloatField, 4)};
  const char* texts[] = {"abc", "nan", "NaN", "-nan", "nane", "--"};
  for (const FieldDescriptor& field : fields) {
    for (const char* text : texts) {
      for (bool invariant : {false, true}) {
        StInvariantNumbers numbers(invariant);
        // The two scanners have the same signature, so one loop can drive both through a function
        // pointer, and the message tells them apart by comparing that pointer.
        for (auto scanner : {&schm_scan, &schm_scan_safe}) {
          Value v;
          // The fill covers eight bytes, the widest of the three fields, so the zeros checked
          // below must have been stored by the refusal.
          std::memset(v.bytes, 0x41, 8);
          const bool accepted = scanner(field, P(text), v.bytes);
          const std::string where = std::string(text) + " type " + std::to_string(field.type) +
                                    (invariant ? " invariant" : "") + (scanner == &schm_scan ? " display" : " wire");
          Value zero;
          EXPECT_FALSE(accepted) << where;
          EXPECT_EQ(std::memcmp(v.bytes, zero.bytes, std::size_t(field.length)), 0) << where;
        }
      }
    }
  }
  // Digit picking stays: a text with digits in it is a number.
  Value v;
  EXPECT_TRUE(schm_scan_safe(Field(kMoneyField, 6), P("USD 12.50"), v.bytes));
  EXPECT_EQ(v.Cents(), 1250);
  // An empty text is not refused: it is an accepted 0. Only a text that has something in it and no
  // digit counts as no number, and a single blank is accepted further down for the same reason.
  EXPECT_TRUE(schm_scan_safe(Field(kDoubleField, 8), P(""), v.bytes));
  double out = 1;
  EXPECT_FALSE(ParseDoubleText(P("abc"), out));
  EXPECT_EQ(out, 0);
  // An exponent form hands the text to the library reading, which must find a number first.
  out = 1;
  EXPECT_FALSE(ParseDoubleText(P("x1e5"), out));
  EXPECT_EQ(out, 0);
  {
    StInvariantNumbers invariant;
    EXPECT_FALSE(ParseWireNumber(P("x1e5"), out));
    EXPECT_TRUE(ParseWireNumber(P(" "), out));
    EXPECT_EQ(out, 0);
  }
  // Infinity is a double but no amount of money.
  EXPECT_TRUE(schm_scan_safe(Field(kDoubleField, 8), P("1e5000"), v.bytes));
  EXPECT_EQ(v.As<double>(), HUGE_VAL);
  // -1e300 is a finite double but lies beyond the range of a float, so it is stored as negative
  // infinity and accepted.
  EXPECT_TRUE(schm_scan_safe(Field(kFloatField, 4), P("-1e300"), v.bytes));
  EXPECT_EQ(v.As<float>(), -HUGE_VALF);
  // Infinity is treated as no number and stores 0, unlike "1e20" in WireNumbers, which leaves the
  // field alone. The buffer still holds the bytes of the infinities stored just before, so the 0
  // read back was really written.
  EXPECT_FALSE(schm_scan_safe(Field(kMoneyField, 6), P("inf"), v.bytes));
  EXPECT_EQ(v.Cents(), 0);
}

// The float order drives std::sort: with NaNs mixed in it must stay a strict weak order
// (NaN last) rather than crash or scramble the numbers.
// The plain amounts read exactly are the general path's doubles, bit for bit, and every
// other text still reads as the general path reads it: both numeric readers, in the display
// form under separators that keep, drop or take over the point, and in the invariant form.
TEST_F(FieldCodecTest, PlainAmountsReadAsTheGeneralPathReadsThem) {
  // Doubles are compared by their bits, because == calls 0.0 and -0.0 equal and says that a NaN
  // differs from itself.
  const auto bits = [](double value) {
    std::uint64_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
  };
  const auto expectSame = [&bits](const std::string& text, const std::string& mode) {
    for (auto* parse : {&ParseWireNumber, &ParseDoubleText}) {
      double fast = 7, general = 7;
      bool fastRead, generalRead;
      {
        // Each reading has a block of its own, so its guard has put the switch back before the
        // other reading starts.
        StStorageFastPaths on(true);
        fastRead = parse(P(text), fast);
      }
      {
        StStorageFastPaths off(false);
        generalRead = parse(P(text), general);
      }
      EXPECT_EQ(fastRead, generalRead) << mode << " '" << text << "'";
      EXPECT_EQ(bits(fast), bits(general)) << mode << " '" << text << "': " << fast << " against " << general;
    }
    // A money field's scan, its hundredths straight or through the double, in both rounding
    // modes; the field's earlier bytes stand where nothing is read.
    for (const std::int16_t rounding : {0, 1}) {
      const std::int16_t saved = RoundingMode;
      // The rounding mode has no guard here, so it is saved and restored by hand. It has to stay
      // in force for all three scans and is put back before the checks below.
      RoundingMode = rounding;
      // Known, distinct starting bytes: when a scan refuses a text and leaves the field alone,
      // both buffers must still show them.
      unsigned char fast[6] = {1, 2, 3, 4, 5, 6}, general[6] = {1, 2, 3, 4, 5, 6};
      bool fastRead, generalRead;
      {
        StStorageFastPaths on(true);
        fastRead = schm_scan(Field(kMoneyField, 6), P(text), fast);
      }
      {
        StStorageFastPaths off(false);
        generalRead = schm_scan(Field(kMoneyField, 6), P(text), general);
      }
      // The scan specialised for the setting stores what the general scan stores of each
      // text it takes.
      unsigned char special[6] = {1, 2, 3, 4, 5, 6};
      const bool specialRead = CDisplayScan::For(Field(kMoneyField, 6)).Scan(text, special);
      RoundingMode = saved;
      EXPECT_EQ(fastRead, generalRead) << mode << " money '" << text << "'";
      EXPECT_EQ(std::memcmp(fast, general, sizeof fast), 0) << mode << " money '" << text << "' rounding " << rounding;
      EXPECT_TRUE(!specialRead || generalRead) << mode << " money '" << text << "'";
      // If the specialised scan declined the text, general is compared with itself and the check
      // passes. Declining is allowed; taking a text and storing something else is not.
      EXPECT_EQ(std::memcmp(specialRead ? special : general, general, sizeof special), 0)
          << mode << " specialised money '" << text << "' rounding " << rounding;
    }
  };
  // Two literals need care when edited. The text with a zero byte passes its length of 3, since a
  // plain literal would end at that byte. The one with "\xa0" is split in two because a
  // hexadecimal escape would otherwise take in the digits that follow it.
  const std::vector<std::string> cases = {
      "0", "-0", "-0.0", "0.", ".5", "5.", "-.5", "-5.", "-", ".", "-.", "", " ", "12.50", "0.1", "0.3", "2.675",
      "1.005", "509.99", "00000000000000000000000012.5", "0.0000000000000000000001", "0.00000000000000000000001",
      // 15 to 17 significant digits around 2^53 (9007199254740992), the last units read exactly.
      "123456789012345", "999999999999999.9", "0.1234567890123456", "0.12345678901234567", "9007199254740992",
      "9007199254740993", "900719925474099.3", "90071992547409.93", "4503599627370496.5", "1.7976931348623157",
      // Signs, blanks, separators and the forms only the general path reads.
      "+5", "--5", "5-", "1-2", " 5", "5 ", "\t5", "5\t", "1 234.5", "1,234.50", "1.234,50", "12,5", "1..2",
      "1.2.3", "1,2,3", "(12.00)", "$12.00", "12.00 CR", "12.00CR", "1e5", "1E-5", "-1e400", "inf", "-inf", "nan",
      "0x10", "12abc", "\xef\xbc\x91", "1\xc2\xa0" "234,5", std::string("1\0002", 3)};

  struct Mode {
    const char* name;
    const char* decimal;
    const char* thousands;
    bool invariant;
  };
  // The order matters: entries 0, 1, 4 and 6 are picked by index further down, so new modes belong
  // at the end. Two entries are awkward on purpose of the test: a comma serving both roles, and a
  // digit as the thousands separator. The last has German separators with InvariantNumbers on,
  // where the point must win.
  const Mode modes[] = {{"english", ".", ",", false},     {"german", ",", ".", false},
                        {"french", ",", "\xe2\x80\xaf", false}, {"comma both", ",", ",", false},
                        {"quote", "'", ",", false},       {"digit thousands", ".", "0", false},
                        {"invariant", ",", ".", true}};
  const auto useMode = [](const Mode& mode) {
    LocaleSettings locale = LocaleSettings::EnglishMonthFirst();
    locale.decimalSeparator = mode.decimal;
    locale.monetaryThousandsSeparator = mode.thousands;
    SetCurrentLocale(locale);
    StartNumFormatter().INumFormatter();
  };
  // A fixed seed makes the generator repeat its sequence on each run, so a failing text comes up
  // again.
  std::mt19937 random(20251220);
  for (const Mode& mode : modes) {
    useMode(mode);
    StInvariantNumbers invariant(mode.invariant);
    for (const std::string& text : cases) expectSame(text, mode.name);
    // Random amounts of up to 18 digits with the point anywhere, and random texts of the
    // bytes that matter.
    const std::string bytes = "0123456789012345678901234567890123456789--..,, +e(";
    for (int i = 0; i < 20000; ++i) {
      std::string text = random() % 2 ? "-" : "";
      const int digits = 1 + int(random() % 18);
      // Runs from -1 to digits. Position 0 puts the point in front of the first digit, while -1
      // and digits are never reached by the loop and give a whole number. With three digits, two
      // of the five positions leave the point out.
      const int point = int(random() % (digits + 2)) - 1;
      for (int d = 0; d < digits; ++d) {
        if (d == point) text += random() % 4 ? "." : ",";
        text += char('0' + random() % 10);
      }
      expectSame(text, mode.name);
      std::string noise;
      for (int length = int(random() % 12); length > 0; --length) noise += bytes[random() % bytes.size()];
      expectSame(noise, mode.name);
      // Amounts of up to two decimals on either side of 10^12 hundredths.
      const std::uint64_t units = random() % 2 ? random() % 100000 : (std::uint64_t(random()) << 20 | random() % (1 << 20)) % 2000000000000000;
      const int decimals = int(random() % 3);
      std::string amount = std::to_string(units);
      if (decimals > 0) {
        // Pads with zeros so that at least one digit stands before the point: 5 with two decimals
        // becomes "005" and then "0.05". Without the padding, the insert position below could fall
        // before the start of the string.
        amount.insert(0, std::size_t(std::max(0, decimals + 1 - int(amount.size()))), '0');
        amount.insert(amount.size() - std::size_t(decimals), 1, mode.decimal[0] == ',' && i % 3 ? ',' : '.');
      }
      expectSame((random() % 2 ? "-" : "") + amount, mode.name);
    }
    // 9999999999.99 is one hundredth short of 10^12 hundredths and 10000000000.00 is exactly that
    // many, so the list steps across the limit on both sides of zero. It ends with half
    // hundredths, where the rounding mode decides.
    for (const char* edge : {"9999999999.99", "10000000000.00", "10000000000.01", "999999999999", "1000000000000",
                             "-10000000000", "-10000000000.01", "0.01", "-0.01", "1.00", "1.1", "0.005", "1.995"})
      expectSame(edge, mode.name);
  }

  // The specialised scan takes the plain amounts of its setting, and none once the storage
  // switch is off, when it is made.
  struct Taken {
    Mode mode;
    const char* text;
    bool fast;
    std::optional<std::int64_t> cents;  // none: declined
  };
  const Mode english = modes[0], german = modes[1], invariant = modes[6];
  const Mode blank = {"blank", ",", " ", false}, quote = modes[4];
  // Shows when a point is read under a decimal comma. With a blank as thousands separator "12.5"
  // is taken as 12.50, but in the German setting the point separates thousands and the text is
  // declined. Thousands separators, a third decimal and a very long run of zeros are also left to
  // the general scan.
  const Taken taken[] = {
      {english, "12.50", true, 1250},     {english, "-0.5", true, -50},  {english, "7", true, 700},
      {english, "1,234.50", true, {}},    {english, "1.005", true, {}},  {english, "00000000000000000012.5", true, {}},
      {german, "12,5", true, 1250},       {german, "12.5", true, {}},    {blank, "12.5", true, 1250},
      {quote, "12.5", true, {}},          {invariant, "12.5", true, 1250}, {english, "12.50", false, {}},
  };
  for (const Taken& t : taken) {
    useMode(t.mode);
    StInvariantNumbers numbers(t.mode.invariant);
    // Must stand before the scan is made, because CDisplayScan::For looks at the switch at that
    // moment and not when Scan runs.
    StStorageFastPaths paths(t.fast);
    Value v;
    EXPECT_EQ(CDisplayScan::For(Field(kMoneyField, 6)).Scan(t.text, v.bytes), t.cents.has_value())
        << t.mode.name << " '" << t.text << "'";
    if (t.cents) {
      EXPECT_EQ(v.Cents(), *t.cents) << t.text;
    }
  }

  // The values the exact reading gives, sign of a zero included.
  UseEnglish();
  double out = 7;
  EXPECT_TRUE(ParseWireNumber(P("-0"), out));
  // The sign is tested apart from the value because -0.0 == 0 is true and would not notice a lost
  // minus.
  EXPECT_TRUE(std::signbit(out) && out == 0);
  EXPECT_TRUE(ParseWireNumber(P("509.99"), out));
  EXPECT_EQ(out, 509.99);
  EXPECT_TRUE(ParseDoubleText(P("-.5"), out));
  EXPECT_EQ(out, -0.5);
}

// The dates of the common shape read exactly are the general reading's days, and every other
// text still reads as the general reading reads it: in each date order, under separators that
// the reading keeps, takes over from others, or cannot split at (a digit).
TEST_F(FieldCodecTest, PlainDatesReadAsTheGeneralPathReadsThem) {
  const StFastPaths fastPaths(SFastPaths{});  // the ways compared below, whatever the environment says
  const FieldDescriptor fields[] = {Field(kDateField, 4), Field(kDateTimeField, 4)};
  const auto read = [](const FieldDescriptor& field, const std::string& text, bool fast) {
    StStorageFastPaths paths(fast);
    Value v;
    // If a scan stores nothing, the pair carries 0x41414141 as its date, so a difference in what
    // is left untouched shows up just like a difference in what is stored.
    std::memset(v.bytes, 0x41, 4);
    const bool accepted = schm_scan(field, P(text), v.bytes);
    return std::make_pair(accepted, v.As<Date1904>());
  };
  // The scan specialised for the setting, where it takes the text.
  const auto special = [](const FieldDescriptor& field, const std::string& text) {
    Value v;
    std::memset(v.bytes, 0x41, 4);
    const bool taken = CDisplayScan::For(field).Scan(text, v.bytes);
    return std::make_pair(taken, v.As<Date1904>());
  };
  const auto expectSame = [&](const std::string& text, const std::string& mode) {
    for (const FieldDescriptor& field : fields) {
      const auto general = read(field, text, false);
      EXPECT_EQ(read(field, text, true), general) << mode << " '" << text << "'";
      const auto specialised = special(field, text);
      // Only texts the specialised scan takes are compared. The pair includes the flag, so the
      // general reading must have accepted the text too, not merely stored the same date.
      if (specialised.first) {
        EXPECT_EQ(specialised, general) << mode << " specialised '" << text << "'";
      }
    }
  };
  // A date counts seconds from 1904 in 32 bits and runs out during 6 February 2040, so 2040-02-06
  // and 2040-02-07 lie on either side of the limit.
  const std::vector<std::string> cases = {
      // Year first with '-', read so in every setting: leap days, carries, the pivot of a
      // year under 100, the refused year 0 and what lies past the last date.
      "2024-02-29", "2025-02-29", "1900-02-29", "2000-02-29", "2025-00-10", "2025-13-01", "2025-99-99",
      "2025-12-00", "2025-01-32", "0000-01-01", "0041-06-30", "0040-06-30", "0099-12-31", "1903-12-31",
      "1904-01-01", "2040-02-06", "2040-02-07", "9999-12-31", "2025-1-031", "2025-01-1 ", " 2025-01-01",
      "2025-01-01 10:20:30", "2025-01-01T10:20", "+025-01-01", "2025-0a-01", "20250101",
      // Day and month first, with each separator.
      "29/02/2024", "29/02/2025", "02/29/2024", "02/29/2025", "31/12/2025", "12/31/2025", "00/12/2025",
      "12/00/2025", "13/13/2025", "32/01/2025", "01/01/0000", "01/01/0041", "01/01/0040", "01/01/9999",
      "31.12.2025", "31-12-2025", "31 12 2025", "31\\12\\2025", "31,12,2025", "2025/12/31", "2025/02/29",
      "2025.13.01", "0000/01/01", "2025/00/15", "2025/12/00",
      // Shapes the general reading alone takes: two-digit years, short fields, names, blanks.
      "31/12/25", "1/2/2025", "01/2/2025", "31/12/225", "31/12/20255", "1/12/41", "1/12/40", "Dec 31 2025",
      "31 Dec 2025", "31/Dec/2025", "  31/12/2025", "31/12/2025 ", "31//12/2025", "3/12//2025", "", " ", "0",
      "311225", "31122025", "3112", "-1/12/2025", "+1/12/2025", "1x/12/2025", "\xef\xbc\x91/12/2025"};
  struct Mode {
    char order;
    unsigned char separator;
  };
  // Order '0' reads the month first, '1' the day first and '2' the year first. The last two
  // entries leave out the separator and the order in turn, and '7' is a separator that cannot be
  // told from a digit of the date.
  const Mode modes[] = {{'0', '/'}, {'1', '/'}, {'2', '/'}, {'1', '.'}, {'1', '-'}, {'2', '-'},
                        {'0', ' '}, {'1', ','}, {'2', '7'}, {'1', 0},   {0, '/'}};
  std::mt19937 random(20261220);
  const std::string bytes = "0123456789012345678901234567890123456789//--.. ";
  for (const Mode& mode : modes) {
    StDateForm form(mode.order, mode.separator);
    const std::string name = std::string("order ") + (mode.order ? mode.order : '-') + " separator '" +
                             char(mode.separator ? mode.separator : '-') + "'";
    for (const std::string& text : cases) expectSame(text, name);
    // Random dates of the common shapes with the setting's separator or another, and random
    // texts of the bytes that matter.
    const char separators[] = {char(DateSeparator ? DateSeparator : '/'), '/', '-', '.'};
    for (int i = 0; i < 4000; ++i) {
      char text[32];
      // Months and days run from 0 to 99, so many of these dates do not exist. That is wanted:
      // both readings must agree on what they carry over or turn into 0, not just on valid days.
      const int year = int(random() % 10000), month = int(random() % 100), day = int(random() % 100);
      const char s = separators[random() % 4];
      if (random() % 2)
        std::snprintf(text, sizeof text, "%04d%c%02d%c%02d", year, s, month, s, day);
      else
        std::snprintf(text, sizeof text, "%02d%c%02d%c%04d", day, s, month, s, year);
      expectSame(text, name);
      std::string noise;
      for (int length = int(random() % 12); length > 0; --length) noise += bytes[random() % bytes.size()];
      expectSame(noise, name);
    }
  }
  // The days the exact reading gives.
  {
    StDateForm dayFirst('1', '/');
    EXPECT_EQ(read(fields[0], "29/02/2024", true).second, MakeDate(29, 2, 2024));
    // A day past the end of its month carries over, so 29 February 2025 becomes 1 March. A month
    // of 0 does not carry in this order and gives 0.
    EXPECT_EQ(read(fields[0], "29/02/2025", true).second, MakeDate(1, 3, 2025));
    EXPECT_EQ(read(fields[0], "01/00/2025", true).second, Date1904(0));
    EXPECT_EQ(read(fields[0], "2025-12-31", true).second, MakeDate(31, 12, 2025));
  }
  // With the year first, month 0 is the month before January, so 2025.00.15 is 15 December 2024,
  // unlike the day-first case above. Year 41 is read as 1941. This guard lasts to the end of the
  // test, and the later ones nest inside it.
  StDateForm yearFirst('2', '.');
  EXPECT_EQ(read(fields[0], "2025.00.15", true).second, MakeDate(15, 12, 2024));
  EXPECT_EQ(read(fields[0], "0041.01.01", true).second, MakeDate(1, 1, 1941));

  // The shapes the specialised scan takes in each setting; none under InvariantDates for a
  // date, nor once the storage switch is off when it is made.
  struct Taken {
    char order;
    unsigned char separator;
    const char* text;
    // The value 1 can mark a declined text because a date without a time is a multiple of 86400
    // seconds and never 1. Zero could not serve, since some texts are taken and stored as 0.
    Date1904 date;  // 1: declined
  };
  const Taken taken[] = {
      {'1', '/', "29/02/2024", MakeDate(29, 2, 2024)}, {'1', '/', "2025-12-31", MakeDate(31, 12, 2025)},
      {'0', '/', "02/29/2024", MakeDate(29, 2, 2024)}, {'2', '.', "2025.00.15", MakeDate(15, 12, 2024)},
      {'2', '.', "2025-01-02", MakeDate(2, 1, 2025)},  {'1', '.', "0000-01-01", 0},
      {'1', '/', "01/00/2025", 0},                     {'1', '/', "31/12/25", 1},
      {'1', '/', "31.12.2025", 1},                     {'2', '7', "2025-01-02", MakeDate(2, 1, 2025)},
      {'2', '7', "2025701702", 1},                     {0, '/', "01/02/2025", 1},
      {0, '/', "2025-01-02", MakeDate(2, 1, 2025)},
  };
  for (const Taken& t : taken) {
    StDateForm form(t.order, t.separator);
    // For a declined text the expected date is the fill pattern, so this also checks that
    // declining leaves the buffer alone.
    EXPECT_EQ(special(fields[0], t.text), std::make_pair(t.date != 1, t.date != 1 ? t.date : Date1904(0x41414141)))
        << t.order << " '" << t.text << "'";
  }
  StDateForm dayFirst('1', '/');
  {
    StInvariantDates invariant;
    // InvariantDates turns off the specialised scan for a date field only; a date-time field keeps
    // its own, as the next line checks.
    EXPECT_FALSE(CDisplayScan::For(fields[0]).Specialised());
    EXPECT_TRUE(CDisplayScan::For(fields[1]).Specialised());
  }
  // The switch is back off here, so these two are declined for their length alone: 8 bytes in
  // place of the 4 of a date and the 6 of money.
  EXPECT_FALSE(CDisplayScan::For(Field(kDateField, 8)).Specialised());
  EXPECT_FALSE(CDisplayScan::For(Field(kMoneyField, 8)).Specialised());
  StStorageFastPaths off(false);
  EXPECT_FALSE(CDisplayScan::For(fields[0]).Specialised());
}

TEST_F(FieldCodecTest, SortWithNaNs) {
  const FieldDescriptor dbl = Field(kDoubleField, 8);
  std::mt19937 random(7);
  std::vector<double> values;
  // Every fifth value is a NaN, 400 of the 2000, and the rest are whole numbers from -500 to 499
  // with many duplicates.
  for (int i = 0; i < 2000; ++i) values.push_back(i % 5 == 0 ? std::nan("") : double(random() % 1000) - 500);
  // std::sort needs a strict weak order. With a plain < a NaN would count as equivalent to every
  // number while the numbers differ among themselves, which breaks that rule and makes the
  // behaviour undefined.
  std::sort(values.begin(), values.end(), [&](double a, double b) { return schm_cmp(dbl, &a, &b, 8, true) < 0; });
  const auto firstNaN = std::find_if(values.begin(), values.end(), [](double x) { return std::isnan(x); });
  EXPECT_EQ(values.end() - firstNaN, 400);
  EXPECT_TRUE(std::all_of(firstNaN, values.end(), [](double x) { return std::isnan(x); }));
  EXPECT_TRUE(std::is_sorted(values.begin(), firstNaN));
}

// Wire forms against outside oracles: printf-style formatting in python3 for numbers and
// date(1) for dates (seconds since 1904 less 2,082,844,800 are seconds since 1970).
TEST_F(FieldCodecTest, WireFormsMatchOracles) {
  if (!HaveTool("python3") || !HaveTool("date")) GTEST_SKIP() << "python3 or date missing";
  std::mt19937_64 random(20261213);
  std::ostringstream doubles, money;
  std::vector<std::string> ours;
  std::vector<double> doubleValues;
  for (int i = 0; i < 200; ++i) {
    // The power of ten runs from -12 to 17, so the values range from far below the tenth decimal
    // up to about 1e23. That crosses 1e20, where the wire form changes from fixed decimals to the
    // exponent form.
    const double value = (double(random() % 2000001) - 1000000.0) / double(1 + random() % 997) *
                         std::pow(10.0, double(int(random() % 30) - 12));
    doubleValues.push_back(value);
    char text[64];
    std::snprintf(text, sizeof text, "%a", value);  // exact hexadecimal for python's float.fromhex
    doubles << text << "\n";
  }
  std::vector<std::int64_t> cents;
  for (int i = 0; i < 200; ++i) {
    // Counts from -2^46 up to 2^46 - 1, well inside the range of money, so Value::Money accepts
    // each of them.
    cents.push_back(std::int64_t(random() % (std::uint64_t(1) << 47)) - (std::int64_t(1) << 46));
    money << cents.back() << "\n";
  }
  const std::string doublesPath = WriteOracleInput("doubles.txt", doubles.str());
  const std::string moneyPath = WriteOracleInput("money.txt", money.str());
  // Restates the wire rule on its own: ten decimals, trailing zeros removed, then a bare point
  // removed, so 3 goes from "3.0000000000" to "3". The script prints the lines for the doubles
  // first and those for money after them, and the two loops below read them in that order.
  const std::string script =
      "import sys\n"
      "def wire(x):\n"
      "    if abs(x) < 1e20:\n"
      "        t = '%0.10f' % x\n"
      "        t = t.rstrip('0')\n"
      "        return t[:-1] if t.endswith('.') else t\n"
      "    return '%g' % x\n"
      "for line in open(sys.argv[1]): print(wire(float.fromhex(line.strip())))\n"
      "from decimal import Decimal\n"
      "for line in open(sys.argv[2]): print('%0.2f' % (Decimal(int(line)) / 100))\n";
  const auto expected = RunOracle({"python3", "-c", script, doublesPath, moneyPath});
  ASSERT_TRUE(expected.has_value());
  std::istringstream lines(*expected);
  std::string line;
  for (double value : doubleValues) {
    std::getline(lines, line);
    EXPECT_EQ(Wire(Field(kDoubleField, 8), Value::Of(value)), line) << value;
  }
  for (std::int64_t count : cents) {
    std::getline(lines, line);
    EXPECT_EQ(Wire(Field(kMoneyField, 6), Value::Money(count)), line) << count;
  }

  // Dates: one call of date(1) per value, so a few dozen instants.
  for (int i = 0; i < 12; ++i) {
    // The remainder is at most 0xFFFFFFFE, so adding 1 gives the range 1 to 0xFFFFFFFF without
    // wrapping. Zero is kept out because it prints as an empty text and has no counterpart in the
    // tool's output.
    const Date1904 when = Date1904(random() % 0xFFFFFFFFu) + 1;
    const Date1904 midnight = when - when % 86400;
    // Computed in signed 64 bits because an instant before 1970 comes out negative, which unsigned
    // 32-bit arithmetic would wrap to a late date.
    const std::string unixSeconds = "@" + std::to_string(std::int64_t(when) - 2082844800LL);
    const std::string unixMidnight = "@" + std::to_string(std::int64_t(midnight) - 2082844800LL);
    // -u keeps the tool in UTC. Without it the machine's time zone would shift the expected hours,
    // while the codec prints the stored seconds as they are.
    const auto dateTime = RunOracle({"date", "-u", "-d", unixSeconds, "+%Y-%m-%d %H:%M:%S"});
    const auto digits = RunOracle({"date", "-u", "-d", unixSeconds, "+%Y%m%d%H%M%S"});
    const auto day = RunOracle({"date", "-u", "-d", unixMidnight, "+%Y%m%d"});
    ASSERT_TRUE(dateTime && digits && day);
    EXPECT_EQ(Wire(Field(kDateTimeField, 4), Value::Of(when)) + "\n", *dateTime) << when;
    // At midnight a date field prints eight digits, so the comparison with fourteen applies only
    // when there is a time of day. The check after it covers midnight.
    if (when % 86400 != 0) {
      EXPECT_EQ(Wire(Field(kDateField, 4), Value::Of(when)) + "\n", *digits) << when;
    }
    EXPECT_EQ(Wire(Field(kDateField, 4), Value::Of(midnight)) + "\n", *day) << midnight;
  }
}

}  // namespace
