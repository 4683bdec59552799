/*
 * Checks the number conversions by turning C++ text into length-prefixed strings, calling each
 * function and comparing what comes back, mostly through tables of cases.
 */
#include "foundation/number_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

std::string Text(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

// A temporary of this type lives until the end of the full expression, so its bytes can be passed
// straight into a call.
struct PString {
  explicit PString(const std::string& text) { CToPStr(text.c_str(), bytes); }
  Str255 bytes;
};

TEST(NumberUtilsTest, PStrToIntRoundsHalvesToEven) {
  EXPECT_EQ(PStrToInt(PString("42").bytes), 42);
  EXPECT_EQ(PStrToInt(PString("2.5").bytes), 2);
  EXPECT_EQ(PStrToInt(PString("3.5").bytes), 4);
  EXPECT_EQ(PStrToInt(PString("-7").bytes), -7);
}

TEST(NumberUtilsTest, PStrDigitsValueReadsLeadingDigitsOnly) {
  EXPECT_EQ(PStrDigitsValue(PString("123abc45").bytes), 123);
  EXPECT_EQ(PStrDigitsValue(PString("abc").bytes), 0);
  EXPECT_EQ(PStrDigitsValue(PString("-5").bytes), 0);
  // The text is 2^53 + 1: adding the last digit to 9007199254740990 falls halfway between two
  // doubles and rounds to the even one, ...992.
  EXPECT_EQ(PStrDigitsValue(PString("9007199254740993").bytes), 9007199254740992);  // a double's precision
  EXPECT_EQ(PStrDigitsValue(PString(std::string(40, '9')).bytes), INT64_MAX);       // saturates
}

TEST(NumberUtilsTest, Int64ToPStrPaddedPadsWithZeros) {
  struct Case {
    std::int64_t value;
    int width;
    std::string text;
  };
  // Width 300 for 7 asks for 299 zeros, capped at 255; the digit is then byte 256 and is cut off.
  const Case cases[] = {
      {42, 5, "00042"}, {123456, 3, "123456"}, {-42, 5, "00-42"}, {0, 0, "0"},
      {INT64_MIN, 1, "-9223372036854775808"}, {7, 300, std::string(255, '0')},
  };
  Str255 out;
  for (const Case& c : cases) {
    Int64ToPStrPadded(c.value, out, c.width);
    EXPECT_EQ(Text(out), c.text) << c.value << " width " << c.width;
  }
}

TEST(NumberUtilsTest, DecimalTailTakesSeparatorAndAfter) {
  // The separator is shared by the whole program, so it is put back at the end; EXPECT checks,
  // unlike ASSERT, let a failing test still get there.
  unsigned char saved = DecimalSeparator;
  DecimalSeparator = '.';
  Str255 out;
  struct Case {
    std::string number;
    std::string tail;
  };
  const Case cases[] = {
      {"12.345", ".345"},
      {".5", ""},
      {"12", ""},
      {std::string(126, '1') + ".25", "."},   // only the first 127 bytes are read
      {std::string(127, '1') + ".25", ""},
  };
  for (const Case& c : cases) {
    DecimalTail(PString(c.number).bytes, out);
    EXPECT_EQ(Text(out), c.tail) << c.number;
  }
  DecimalSeparator = ',';
  DecimalTail(PString("3,75").bytes, out);
  EXPECT_EQ(Text(out), ",75");
  DecimalSeparator = saved;
}

}  // namespace
