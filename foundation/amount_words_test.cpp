/*
 * Checks the spelled amounts against complete expected strings, mostly in tables of cases. The
 * fixture's helpers supply the output buffers and turn C texts into the Pascal strings that the
 * functions take. CountryType and AndJoiner are process-wide, so the tests depend on the first
 * being put back after each one and on each amount call setting the second.
 */
#include "foundation/amount_words.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/pstring.h"
#include "foundation/spelling.h"

namespace {

// A Str255 of a C text (the currency codes of the tests).
struct PStr {
  // The helpers use a PStr as a temporary; its bytes last until the end of the full expression,
  // which covers the call they are passed to.
  explicit PStr(const char* text) { CToPStr(text, bytes); }
  Str255 bytes;
};

class AmountWordsTest : public testing::Test {
 protected:
  // A country left at 2 or 3 would change the joiners or the default currency in the tests that
  // follow.
  void TearDown() override { CountryType = 0; }

  static std::string English(std::uint32_t units, std::int16_t cents, bool currencyWords, bool capitalise,
                             const char* code = "USD") {
    char output[kAmountWordsSize];
    // Filled with a visible character so that a missing terminator shows up as extra text in the
    // comparison.
    std::memset(output, 'x', sizeof output);
    NumberToWords(units, cents, output, currencyWords, capitalise, PStr(code).bytes);
    return output;
  }
  static std::string French(std::uint32_t units, std::int16_t cents, bool currencyWords, const char* code = "CAD") {
    char output[kAmountWordsSize];
    NumberToWordsFrench(units, cents, output, currencyWords, PStr(code).bytes);
    return output;
  }
  static std::string Hundreds(int n, int language) {
    char output[kHundredsWordsSize];
    HundredsToWords(n, output, language);
    return output;
  }
};

// Covers both sides of the limit, 999999999 and 1000000000, and the largest 32-bit value. Zero
// units with zero cents give an empty text, because neither part adds a word.
TEST_F(AmountWordsTest, EnglishAmounts) {
  struct Case {
    std::uint32_t units;
    std::int16_t cents;
    bool currencyWords;
    bool capitalise;
    const char* expected;
  } cases[] = {
      {1234, 56, true, true, "One thousand, two hundred and thirty four dollars and fifty six cents"},
      {1000000, 0, true, true, "One million dollars only"},
      {1002003, 0, false, false, "one million, two thousand and three"},
      {0, 50, true, true, "Fifty cents"},
      {0, 1, true, false, "one cent"},
      {0, 0, true, true, ""},
      {1001, 0, true, false, "one thousand and one dollar only"},  // singular for a last group of 1
      {1, 1, true, false, "one dollar and one cent"},
      {115, 0, false, false, "one hundred and fifteen"},
      {999999999, 99, false, true,
       "Nine hundred and ninety nine million, nine hundred and ninety nine thousand, nine hundred and ninety nine"
       "ninety nine"},
      {1000000000, 5, true, true, "#INVALID NUMBER - 999 mil max"},
      {4294967295u, 0, false, false, "#INVALID NUMBER - 999 mil max"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(English(c.units, c.cents, c.currencyWords, c.capitalise), c.expected) << c.units << "." << c.cents;
}

// The blank replaces "and" in all three places: inside a group ("two hundred thirty four"), before
// a small last group ("two thousand three") and between units and cents.
TEST_F(AmountWordsTest, UnitedStatesDropsTheAnds) {
  CountryType = 3;
  EXPECT_EQ(English(1234, 56, true, true), "One thousand, two hundred thirty four dollars fifty six cents");
  EXPECT_EQ(English(1002003, 0, false, false), "one million, two thousand three");
}

// A given code decides the words while the country is still 0; with an empty code the country
// does.
TEST_F(AmountWordsTest, CurrencyWordsFollowTheCodeOrTheCountry) {
  EXPECT_EQ(English(2, 1, true, false, "GBP"), "two pounds and one penny");
  CountryType = 2;
  EXPECT_EQ(English(1, 2, true, false, ""), "one pound and two pence");
}

// These are bare groups, so 200 has no final "s" here; NumberToWordsFrench adds it. The cases take
// each branch of the tens: special forms (71, 80, 91), " et " (21, 61) and the hyphen (42, 77, 81,
// 99).
TEST_F(AmountWordsTest, FrenchHundreds) {
  struct Case {
    int n;
    const char* expected;
  } cases[] = {
      {21, "vingt et un"},       {71, "soixante et onze"},  {80, "quatre-vingts"}, {81, "quatre-vingt-un"},
      {91, "quatre-vingt-onze"}, {101, "cent un"},          {200, "deux cent"},    {77, "soixante-dix-sept"},
      {99, "quatre-vingt-dix-neuf"}, {61, "soixante et un"}, {42, "quarante-deux"}, {100, "cent"},
      {70, "soixante-dix"},      {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Hundreds(c.n, kLanguageFrench), c.expected) << c.n;
}

TEST_F(AmountWordsTest, HundredsOutsideTheirRangeGiveNothing) {
  // The values just outside 0 to 999, and the largest 16-bit number, which a cents argument could
  // hold.
  for (int n : {-1, 1000, 32767}) {
    EXPECT_EQ(Hundreds(n, kLanguageEnglish), "") << n;
    EXPECT_EQ(Hundreds(n, kLanguageFrench), "") << n;
  }
  // 25 lies between the two word tables and -3 below them; 90 is the last entry of the tens.
  EXPECT_STREQ(NumberWord(25, kLanguageEnglish), "");
  EXPECT_STREQ(NumberWord(-3, kLanguageFrench), "");
  EXPECT_STREQ(NumberWord(90, kLanguageFrench), "quatre-vingt-dix");
}

// 200 and 200000 show that only the last group takes the "s" of "cents". 21300 splits into 21 and
// 300, giving "Vingt et un mille" and "trois cents".
TEST_F(AmountWordsTest, FrenchAmounts) {
  struct Case {
    std::uint32_t units;
    std::int16_t cents;
    bool currencyWords;
    const char* expected;
  } cases[] = {
      {1234, 56, true, "Mille deux cent trente-quatre dollars et 56/100"},
      {200, 0, false, "Deux cents"},
      {200000, 0, false, "Deux cent mille"},
      {2000000, 0, false, "Deux millions"},
      {1000000, 0, false, "Million"},
      {1, 5, true, "Un dollar et 05/100"},
      {0, 50, true, "0 dollars et 50/100"},
      {21300, 0, false, "Vingt et un mille trois cents"},
      {1000000000, 0, true, "#INVALID NUMBER - 999 mil max"},
  };
  for (const Case& c : cases) EXPECT_EQ(French(c.units, c.cents, c.currencyWords), c.expected) << c.units;
}

TEST_F(AmountWordsTest, EachCallSetsTheJoiner) {
  // Leaves the blank joiner behind, so the English call after it gives "one hundred and one" only
  // if it sets its own.
  French(1, 0, false);
  EXPECT_STREQ(AndJoiner, " ");
  EXPECT_EQ(English(101, 0, false, false), "one hundred and one");
  EXPECT_STREQ(AndJoiner, " and ");
}

// Case is ignored and a suffix is allowed; an empty language falls back to English.
TEST_F(AmountWordsTest, LanguageArgument) {
  EXPECT_EQ(AmountWordsLanguage(PStr("fr").bytes), kLanguageFrench);
  EXPECT_EQ(AmountWordsLanguage(PStr("FR_ca").bytes), kLanguageFrench);
  EXPECT_EQ(AmountWordsLanguage(PStr("en").bytes), kLanguageEnglish);
  EXPECT_EQ(AmountWordsLanguage(PStr("").bytes), kLanguageEnglish);
}

}  // namespace
