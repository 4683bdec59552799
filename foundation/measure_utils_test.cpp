/*
 * Checks typed lengths turned into whole points, and points turned into text with a unit suffix.
 */
#include "foundation/measure_utils.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

// Byte 0 is the length, so the text is taken by count, not up to a terminator.
std::string Text(ConstStr255Param p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

std::int32_t Parse(const char* text) {
  Str255 p;
  CToPStr(text, p);
  return ParseMeasurement(p);
}

TEST(ParseMeasurementTest, FirstUnitLetterChoosesTheFactor) {
  struct Case {
    const char* text;
    std::int32_t points;
  };
  // Halves go to the even neighbour, so 1.5p and 2.5 pts both give 2; 1C is 28.35 points, hence
  // 28.
  const Case cases[] = {
      {"2.54cm", 72}, {"1in", 72},   {"10", 720},    {"12 pt", 12},  {"1\"", 72},
      {"1 I", 72},    {"1C", 28},    {"2P", 2},      {"0.5pc", 0},   // 0.5 point: half to even
      {"1.5p", 2},    {"2.5 pts", 2}, {"", 0},       {"x", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Parse(c.text), c.points) << c.text;
}

TEST(FormatMeasurementTest, WritesEachUnitWithItsSuffix) {
  StUnlocalisedNumbers plain;  // '.' and no grouping, whatever the test machine's locale
  Str255 out;
  FormatMeasurement(kUnitPoints, 72, out);
  EXPECT_EQ(Text(out), "72 pts");
  FormatMeasurement(kUnitInches, 72, out);
  EXPECT_EQ(Text(out), "1.00\"");
  // Unit 2 is neither points (1) nor inches (3), so it falls through to centimetres: 72 / 28.346 =
  // 2.54.
  FormatMeasurement(2, 72, out);
  EXPECT_EQ(Text(out), "2.54 cm");
  FormatMeasurement(kUnitInches, -36, out);
  EXPECT_EQ(Text(out), "-0.50\"");
}

}  // namespace
