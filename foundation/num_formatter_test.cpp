/*
 * Checks formatting, parsing, locale loading and the scope guards against literal texts and
 * values. The formatter and its separators are process-wide, so the fixture loads a known locale
 * before each of its tests and restores it afterwards. Tests switch locale through UseLocale, then
 * go through Format and Parse, which convert between std::string and Str255. The last test calls
 * LocaleFormatNumber directly with a layout of its own.
 */
#include "foundation/num_formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/document_settings.h"
#include "foundation/failure.h"
#include "foundation/pstring_test_util.h"
#include "platform/locale_settings.h"

namespace {

class NumFormatterTest : public testing::Test {
 protected:
  void SetUp() override { UseLocale(LocaleSettings::EnglishMonthFirst()); }
  // The rounding mode and the locale outlive a test, so both are put back; otherwise a test that
  // changes them would alter the results of the next.
  void TearDown() override {
    ResetDocumentSettings();
    UseLocale(LocaleSettings::EnglishMonthFirst());
  }
  // The locale must be set before INumFormatter reads it. The explicit call is needed because
  // StartNumFormatter loads the locale only when it creates the formatter. INumFormatter leaves
  // mUnlocalised alone, so it is cleared here.
  static void UseLocale(const LocaleSettings& locale) {
    SetCurrentLocale(locale);
    StartNumFormatter().INumFormatter();
    gNumFormatter->mUnlocalised = false;
  }
  // Relies on SetUp having created the formatter, as it uses the pointer directly.
  static std::string Format(std::int32_t type, double value) {
    Str255 out;
    return Text(gNumFormatter->FormatNumber(type, value, out));
  }
  static double Parse(const std::string& text, std::int32_t type = 0) {
    return CNumFormatter::ParseNumber(type, P(text));
  }
};

TEST_F(NumFormatterTest, FormatsEveryLocalisedType) {
  struct Case {
    std::int32_t type;
    double value;
    const char* expected;
  };
  // Type 0 turns 1234.5 into "1,234" because printf rounds the exact half to even. Type 1 turns
  // -0.004 into "0.00" because rounding to cents leaves no amount to carry a sign. 257 is 256 + 1
  // and 267 is 256 + 11, the percent flag over types 1 and 11; 21 and -3 lie just outside the
  // known types.
  const Case cases[] = {
      {0, 1234.5, "1,234"},         {0, -1234.6, "-1,235"},        {1, 1234.5, "1,234.50"},
      {1, -0.004, "0.00"},          {2, -3, "(3)"},                {3, -1234.5, "(1,234.50)"},
      {4, 3, "3 DB"},               {4, -3, "3 CR"},               {5, -12, "12.00 CR"},
      {5, 0, "0.00 DB"},            {6, -3, "3 CR"},               {6, 3, "3"},
      {7, 12, "12.00"},             {7, -12, "12.00 CR"},          {8, 1234.5, "1,234.500"},
      {9, 1234.5, "1234.5"},        {9, 5, "5"},                   {9, 1234567.125, "1234567.125"},
      {-1, 2.5, "2.5"},             {-2, 0.123456789, "0.12345679"}, {10, 2.5, "2.5"},
      {10, 3, "3"},                 {11, 2.25, "2.25"},            {11, 1234.5, "1,234.5"},
      {12, 1.5, "1.50"},            {12, 1.23456, "1.2346"},       {13, 1.5, "1.5000"},
      {14, 1.26, "1.3"},            {15, 1, "1.000000"},           {16, 12345.5, "12345.5"},
      {17, 12345.5, "12345.50"},    {18, 1234.5, "1.234500e+03"},  {19, 2.5, "2.5"},
      {19, 3, "3"},                 {20, 100, "100"},              {20, 0.1, "0.10000000000000001"},
      {21, 5, "#.##"},              {-3, 5, "#.##"},               {257, 12.5, "12.50%"},
      {267, 12.5, "12.5%"},         {1, 999999.995, "1,000,000.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.type, c.value), c.expected) << "type " << c.type << " value " << c.value;
}

TEST_F(NumFormatterTest, InfinitiesAndNaNPrintAMinusAndReadBackAsInfinity) {
  for (double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(Format(1, value), "-");
    // Type 20 would print "inf" or "nan" through printf, but the finite test comes before the
    // choice of form.
    EXPECT_EQ(Format(20, value), "-");
  }
  EXPECT_EQ(Parse("-"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Parse("?"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Parse("INF"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Parse("-inf"), -std::numeric_limits<double>::infinity());
}

TEST_F(NumFormatterTest, CurrencySymbolGoesBeforeOrAfterByPlacement) {
  EXPECT_EQ(Format(129, 5), "$5.00");
  // The symbol goes in front of the finished text, so it precedes the minus or the parenthesis.
  EXPECT_EQ(Format(129, -5), "$-5.00");
  EXPECT_EQ(Format(131, -5), "$(5.00)");
  gNumFormatter->SetCurrencySymbol("kr", true);
  EXPECT_EQ(Format(129, 5), "5.00 kr");
  gNumFormatter->SetCurrencySymbol("$", true);
  EXPECT_EQ(Format(129, 5), "5.00$");
  // 385 is 256 + 128 + 1: the symbol is placed first, then the percent sign. "$" is one byte and
  // so gets no space.
  EXPECT_EQ(Format(385, 5), "5.00$%");
  // The symbol is cut to 9 bytes on a character boundary: four 2-byte letters fit.
  gNumFormatter->SetCurrencySymbol("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", false);
  EXPECT_EQ(Text(gNumFormatter->mCurrencySymbol), "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
}

TEST_F(NumFormatterTest, UnlocalisedModeUsesPrintfForms) {
  LocaleSettings german;
  german.decimalSeparator = ",";
  german.monetaryThousandsSeparator = ".";
  UseLocale(german);
  // Has to come after UseLocale, which clears the flag. The German separators are loaded so that a
  // '.' in the results shows they are ignored.
  StUnlocalisedNumbers unlocalised;
  EXPECT_EQ(Format(1, 1234.5), "1234.50");
  EXPECT_EQ(Format(8, 1234.5), "1234.500");
  EXPECT_EQ(Format(11, 2.5), "2.5");
  EXPECT_EQ(Format(9, 3), "3");
  EXPECT_EQ(Format(4, -3), "-3");
  // The unlocalised path returns before the currency step, so the flag adds nothing.
  EXPECT_EQ(Format(129, 5), "5.00");
  EXPECT_EQ(Format(30, 1.5), "1.500000");
  // A negative type matches no case and falls to the six-digit default, where the localised path
  // would give "#.##".
  EXPECT_EQ(Format(-7, 1.5), "1.500000");
}

TEST_F(NumFormatterTest, UnlocalisedGuardRestoresTheFlag) {
  {
    StUnlocalisedNumbers unlocalised;
    EXPECT_TRUE(gNumFormatter->mUnlocalised);
    {
      // The inner guard saves true, not the default, so leaving its block must bring back true and
      // leaving the outer one false.
      StUnlocalisedNumbers localised(false);
      EXPECT_EQ(Format(1, 1234.5), "1,234.50");
    }
    EXPECT_TRUE(gNumFormatter->mUnlocalised);
  }
  EXPECT_FALSE(gNumFormatter->mUnlocalised);
}

TEST_F(NumFormatterTest, LocaleSeparatorsShapeFormattingAndParsing) {
  LocaleSettings german;
  german.decimalSeparator = ",";
  german.monetaryThousandsSeparator = ".";
  german.currencySymbol = "\xE2\x82\xAC";  // euro sign
  german.currencyPlacement = '3';
  UseLocale(german);
  EXPECT_EQ(Format(1, 1234.5), "1.234,50");
  // The euro sign is three bytes, more than one, so a space separates it from the amount.
  EXPECT_EQ(Format(129, 1234.5), "1.234,50 \xE2\x82\xAC");
  EXPECT_EQ(Format(17, 1234.5), "1234,50");
  EXPECT_EQ(Format(10, 3), "3");  // the decimal separator left at the end goes
  // The '.' is skipped as the thousands separator and the ',' becomes the point, so strtod_l sees
  // "1234.5".
  EXPECT_EQ(Parse("1.234,5"), 1234.5);
  EXPECT_EQ(IntegerPartLength("1.234,50", 8), 5);

  LocaleSettings spaced;
  spaced.monetaryThousandsSeparator = "\xC2\xA0";  // no-break space, two bytes
  UseLocale(spaced);
  // The literals are split because a hex escape takes all the hex digits that follow: "\xA0" and
  // "234" in one literal would be read as a single escape.
  EXPECT_EQ(Format(1, 1234567.5), "1\xC2\xA0" "234\xC2\xA0" "567.50");
  // The first byte of each separator matches ThousandsSeparator, and the second goes because it is
  // above 0x7F.
  EXPECT_EQ(Parse("1\xC2\xA0" "234\xC2\xA0" "567.50"), 1234567.5);
}

TEST_F(NumFormatterTest, INumFormatterResetsFromTheLocale) {
  // Values unlike the defaults, so that the checks below show a reset and not an untouched field.
  gNumFormatter->mMoneyFormat = 9;
  gNumFormatter->mDateStyle = -8;
  gNumFormatter->SetCurrencySymbol("kr", true);
  LocaleSettings locale;
  locale.currencySymbol = std::nullopt;
  locale.currencyPlacement = '1';
  locale.dateOrder = std::nullopt;
  locale.monetaryThousandsSeparator = "'''''";  // five units: four are kept
  UseLocale(locale);
  EXPECT_EQ(gNumFormatter->mMoneyFormat, 1);
  EXPECT_EQ(gNumFormatter->mDateStyle, 0);
  EXPECT_EQ(Text(gNumFormatter->mCurrencySymbol), "$");
  EXPECT_TRUE(gNumFormatter->mSymbolAfterAmount);
  // With no date order in the locale, year first is expected.
  EXPECT_EQ(gNumFormatter->mDateOrder, '2');
  EXPECT_EQ(Text(ThousandsSeparator), "''''");
  // A locale without a thousands separator leaves ",".
  locale.monetaryThousandsSeparator = std::nullopt;
  UseLocale(locale);
  EXPECT_EQ(Text(ThousandsSeparator), ",");
}

TEST_F(NumFormatterTest, MultiByteDecimalSeparatorIsFatal) {
  // Two bytes of one character, no byte and two ASCII bytes: the rule is exactly one ASCII byte,
  // not merely one character.
  for (const char* decimal : {"\xD9\xAB", "", ".."}) {
    LocaleSettings locale;
    locale.decimalSeparator = decimal;
    SetCurrentLocale(locale);
    EXPECT_THROW(gNumFormatter->INumFormatter(), FatalExit) << decimal;
  }
}

TEST_F(NumFormatterTest, RoundsMoneyTypesByTheDocumentRoundingMode) {
  // 0.125 is an exact half: to even normally, up in rounding mode 1. Flagged types
  // are not rounded to cents first, so printf rounds the binary value.
  EXPECT_EQ(Format(1, 0.125), "0.12");
  SetRoundingModeFromByte(1);
  EXPECT_EQ(Format(1, 0.125), "0.13");
  // Up means towards positive infinity, not away from zero: -12.5 cents become -12.
  EXPECT_EQ(Format(7, -0.125), "0.12 CR");
  // Type 12 is not rounded to cents: "0.1250" may lose two zeros but has only one to lose.
  EXPECT_EQ(Format(12, 0.125), "0.125");
}

TEST_F(NumFormatterTest, ParsesTypedNumbers) {
  struct Case {
    const char* text;
    double expected;
  };
  // "12 (net)" stays positive because its parenthesis follows a digit, "12.00 cr  " shows that
  // case and trailing blanks do not matter, and "50%" is not divided by 100.
  const Case cases[] = {
      {"1,234.50", 1234.5}, {"(12.00)", -12},   {"$ 5", 5},        {"", 0},
      {"abc", 0},           {"12.00 CR", -12},  {"12.00 cr  ", -12}, {"12.00 DB", 12},
      {"0.00 CR", 0},       {"\"7\"", 7},       {"50%", 50},       {"-3.5", -3.5},
      {"1e3", 1000},        {"(1,234.50)", -1234.5}, {"$(5.00)", -5}, {"12 (net)", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.text;
  // The printf types read the text as it stands.
  EXPECT_EQ(Parse("1,234", 19), 1);
  EXPECT_EQ(Parse("2.5e1", 20), 25);
  EXPECT_EQ(Parse("x", 20), 0);
}

TEST_F(NumFormatterTest, NegativeAmountsRoundTripThroughEveryNegativeForm) {
  // Covers minus, parentheses and CR; 129 and 131 add the symbol to types 1 and 3, as in
  // "$(1,234.56)". Exact comparison works because the printed digits read back to the same double
  // as the literal.
  for (std::int32_t type : {1, 3, 5, 7, 129, 131}) {
    std::string text = Format(type, -1234.56);
    EXPECT_EQ(Parse(text), -1234.56) << text;
    EXPECT_EQ(Parse(Format(type, 1234.56)), 1234.56) << type;
  }
}

TEST_F(NumFormatterTest, ParseIntegerRoundsHalvesToEven) {
  struct Case {
    const char* text;
    std::int32_t expected;
  };
  // "-" reads as infinity, so it ends in the same out-of-range result as 2147483648.
  const Case cases[] = {{"2.5", 2},       {"3.5", 4},         {"-2.5", -2},   {"2147483647", 2147483647},
                        {"2147483648", std::numeric_limits<std::int32_t>::min()}, {"-", std::numeric_limits<std::int32_t>::min()},
                        {"1,000", 1000}};
  for (const Case& c : cases) EXPECT_EQ(ParseInteger(P(c.text)), c.expected) << c.text;
}

TEST_F(NumFormatterTest, DecimalAlignment) {
  EXPECT_STREQ(DecimalAlignTail(1), ".00");
  EXPECT_STREQ(DecimalAlignTail(3), ".00)");
  EXPECT_STREQ(DecimalAlignTail(5), ".00 DB");
  EXPECT_STREQ(DecimalAlignTail(7), ".00 CR");
  EXPECT_STREQ(DecimalAlignTail(9), ".000");
  EXPECT_STREQ(DecimalAlignTail(15), ".000000");
  // Whole-number types have nothing to align, and 129 is not reduced to type 1.
  for (std::int32_t type : {0, 2, 4, 6, 16, 18, 21, -1, 129}) EXPECT_EQ(DecimalAlignTail(type), nullptr) << type;
  EXPECT_EQ(IntegerPartLength("1,234.50", 8), 5);
  EXPECT_EQ(IntegerPartLength("(12)", 4), 3);
  EXPECT_EQ(IntegerPartLength("12", 2), 2);
  EXPECT_EQ(IntegerPartLength("", 0), 0);
}

TEST_F(NumFormatterTest, HugeNumbersNeverOverrunTheResult) {
  Str255 out;
  // 1e260 has 261 digits before the point, too many for a Str255 even without commas. The flagged
  // types give a bare "#.##" because that return comes before symbol and percent sign.
  for (std::int32_t type : {1, 9, 15, 16, 129, 385}) {
    gNumFormatter->FormatNumber(type, 1e260, out);
    EXPECT_EQ(Text(out), "#.##") << type;
  }
  EXPECT_EQ(Format(18, 1e300), "1.000000e+300");
  EXPECT_EQ(Format(1, 1e80).size(), 110u);  // 81 digits, 26 commas, ".00"
}

TEST_F(NumFormatterTest, PatternTableListsTheMenuLabels) {
  // The entries are null until this call, so it must come before Text reads them.
  InitNumberFormatPatterns();
  EXPECT_EQ(Text(NumberFormatPatterns[0]), "0;-0");
  EXPECT_EQ(Text(NumberFormatPatterns[7]), "0.00;0.00 CR");
  EXPECT_EQ(Text(NumberFormatPatterns[19]), "0.0xxxxx unlocalised (printf)");
}

TEST(LocaleFormatNumberTest, LaysOutPlainNumbers) {
  LocaleNumberFormat format;
  EXPECT_EQ(LocaleFormatNumber("1234567.891", format), "1,234,567.89");
  // The carry must run through all the digits and open a new group.
  EXPECT_EQ(LocaleFormatNumber("999.995", format), "1,000.00");
  EXPECT_EQ(LocaleFormatNumber(".5", format), "0.50");
  // A value that rounds to zero loses its minus sign.
  EXPECT_EQ(LocaleFormatNumber("-0.001", format), "0.00");
  format.negativeOrder = 0;
  EXPECT_EQ(LocaleFormatNumber("-12", format), "(12.00)");
  // The layout keeps its earlier changes, so the lines below run with parentheses, no digits and
  // no grouping.
  format.digits = 0;
  format.grouping = 0;
  EXPECT_EQ(LocaleFormatNumber("1234567", format), "1234567");
  // Text that is not a number gives an empty result, which FormatNumber shows as "-".
  EXPECT_EQ(LocaleFormatNumber("12a", format), "");
  EXPECT_EQ(LocaleFormatNumber("-", format), "");
}

}  // namespace
