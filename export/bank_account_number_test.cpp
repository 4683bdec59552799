// The account number layouts and the cleaning kinds of bank-file texts, worked by hand.
#include "export/bank_account_number.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs one typed number through the different layouts, so the rows show how each part is
// zero-filled to its own width. Layout 7 turns 12-3456-0123456-00 into 12, 3456, 00123456 and 000,
// which is 17 digits, while layout 8 also widens the last part to 0000 and gives 18.
TEST(BankAccountNumber, Layouts) {
  struct Case {
    const char* typed;
    int layout;
    bool formatted;
    const char* result;
  };
  const Case cases[] = {
      {"12-3456-0123456-00", 5, true, "12-3456-0123456-000"},
      {"12-3456-0123456-00", 6, true, "1234560123456000"},
      {"12-3456-0123456-00", 7, true, "12345600123456000"},
      {"12-3456-0123456-00", 8, true, "123456001234560000"},
      {"12-456-0123456-00", 9, true, "124560123456000"},
      {"12-3456-0123456-00", 10, true, "12-3456-00123456-000"},
      {"062-000-123456", 11, true, "062-000-000123456"},
      {"12-3456-0123456-00", 12, true, "123456012345600"},
      {"1-2-3", 13, true, "001-0000002-003"},
      {"12-3456-123456789-000", 5, true, "12-3456-123456789-000"},  // wider than 7: in full
      {"12-3456-12a-0", 5, true, "12-3456-0000012-000"},          // reads up to the letter
      {"12-3456-0123456", 5, false, "12-3456-0123456"},            // a part missing
      {"12--0123456-00", 5, false, "12--0123456-00"},
      {"", 11, false, ""},
      {" 12-3456 ", 4, true, " 12-3456 "},  // outside 5 to 13: unchanged
  };
  for (const Case& c : cases) {
    std::string text = c.typed;
    EXPECT_EQ(FormatBankAccountNumber(text, c.layout), c.formatted) << c.typed << " " << c.layout;
    EXPECT_EQ(text, c.result) << c.typed << " " << c.layout;
  }
  // A text too long for the field, left as it is, is still cut to its 255 bytes.
  for (const int layout : {4, 5}) {
    // The first part is 300 bytes, over the 32 a part may have, so it counts as missing. Layout 5
    // therefore answers false, while layout 4 is outside the range and answers true; both leave
    // just the first 255 bytes.
    std::string text = std::string(300, '\x93') + "-16-2";
    EXPECT_EQ(FormatBankAccountNumber(text, layout), layout == 4) << layout;
    EXPECT_EQ(text, std::string(255, '\x93')) << layout;
  }
}

TEST(BankAccountNumber, HashTotalAndExactNumbers) {
  double hash = 0;
  std::string a = "12-3456-0123456-00", b = "01-0902-0068389-000";
  ASSERT_TRUE(FormatBankAccountNumber(a, 6, &hash));
  ASSERT_TRUE(FormatBankAccountNumber(b, 5, &hash));
  // The total carries over from call to call, whatever the layout: 3456 * 10^7 + 123456 is
  // 34560123456, and 902 * 10^7 + 68389 is 9020068389. The first and last parts of the number do
  // not count.
  EXPECT_EQ(hash, 34560123456.0 + 9020068389.0);
  std::string bsb = "062-000-123456";
  ASSERT_TRUE(FormatBankAccountNumber(bsb, 11, &hash));  // three parts add nothing
  EXPECT_EQ(hash, 34560123456.0 + 9020068389.0);

  EXPECT_TRUE(IsExactBankAccountNumber("12-3456-0123456-00", 5));
  // The formatter accepts this number and the next, printing nine digits in full or reading 12a as
  // 12; the exact check refuses both. A fifth part is refused too, and layout -1 takes any text.
  EXPECT_FALSE(IsExactBankAccountNumber("12-3456-123456789-000", 5));
  EXPECT_FALSE(IsExactBankAccountNumber("12-3456-12a-000", 5));
  EXPECT_FALSE(IsExactBankAccountNumber("12-3456-0123456-00-1", 5));
  EXPECT_TRUE(IsExactBankAccountNumber("anything", -1));
}

TEST(BankAccountNumber, CleaningKinds) {
  struct Case {
    std::string text;
    int n;
    int kind;
    std::string result;
  };
  // Trimming comes before the cut, so kind 99 gives "trim" and kind 2 may still end in spaces:
  // "BETA  CO" cut to 6 is "BETA  ". Kinds 4 and 14 keep the rightmost characters of a text that
  // is too long, and kind 14 blanks leading zeros but leaves the last digit of "0".
  const Case cases[] = {
      {"  Café {z} ~ok\x01  ", 20, 0, "Caf {z} ~ok"},
      {"  Beta & Co.  ", 20, 1, "Beta  Co"},
      {"Beta & Co.", 6, 2, "BETA  "},
      {"  beta-co ", 10, 3, "BETACO    "},
      {"  beta-co ", 4, 15, "BETA"},
      {"  beta-co ", 10, 15, "BETA-CO   "},
      {"1234", 6, 4, "001234"},
      {"12345678", 6, 4, "345678"},
      {"000123", 9, 14, "      123"},
      {"0", 9, 14, "        0"},
      {"1234567890", 9, 14, "234567890"},
      {"  trimmed  ", 4, 99, "trim"},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_TRUE(NormaliseBankAccountNumber(text, c.n, c.kind)) << c.text;
    EXPECT_EQ(text, c.result) << c.kind << " [" << c.text << "]";
  }
  std::string bad = "12-3456";
  EXPECT_FALSE(NormaliseBankAccountNumber(bad, 20, 5));
}

TEST(BankAccountNumber, CountryLayouts) {
  EXPECT_EQ(CountryAccountLayout(0), 5);
  EXPECT_EQ(CountryAccountLayout(1), 11);
  EXPECT_EQ(CountryAccountLayout(13), 13);
  // A type without a layout answers -1, and its pattern is then empty.
  EXPECT_EQ(CountryAccountLayout(2), -1);
  EXPECT_EQ(CountryAccountPattern(1), "000-000-000000000");
  EXPECT_EQ(CountryAccountPattern(2), "");
}

}  // namespace
