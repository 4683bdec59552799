// The number of a pasted cell: blanks dropped, the locale's separators and parentheses
// honoured, 63 bytes at most, control characters and unreadable text 0.
#include "foundation/paste_number.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/num_formatter.h"

namespace {

TEST(ParseNumberNoBlanks, ReadsPastedCells) {
  StartNumFormatter();
  struct Case { std::string text; double value; } cases[] = {
      {"1 234.5", 1234.5}, {"(12.00)", -12}, {"", 0}, {"   ", 0}, {"\t5", 0}, {"abc", 0},
      {"1,234.50", 1234.5}, {std::string(63, '1') + "999", std::stod(std::string(63, '1'))},  // cut after 63 bytes
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseNumberNoBlanks(c.text), c.value) << c.text;
}

TEST(ParseNumberNoBlanks, ADecimalCommaLocaleReadsTheComma) {
  StartNumFormatter();
  const unsigned char decimal = DecimalSeparator;
  Str255 thousands;
  std::memcpy(thousands, ThousandsSeparator, sizeof thousands);
  DecimalSeparator = ',';
  ThousandsSeparator[0] = 1;
  ThousandsSeparator[1] = '.';
  EXPECT_DOUBLE_EQ(ParseNumberNoBlanks("1 234,5"), 1234.5);
  EXPECT_DOUBLE_EQ(ParseNumberNoBlanks("1.234,5"), 1234.5);
  DecimalSeparator = decimal;
  std::memcpy(ThousandsSeparator, thousands, sizeof thousands);
}

}  // namespace
