#include "foundation/format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring_test_util.h"

// The engine's own conversions ("%#s") go through its printf-checked entries here, which
// the compiler would flag everywhere else.
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"

namespace {

std::string Money(std::int32_t type, double value) {
  Str255 out;
  StartNumFormatter().FormatNumber(type, value, out);
  return Text(out);
}

// Measures with a null buffer, then formats with both engines into large buffers.
struct Formatted {
  int measured;
  int boundedCount;
  std::string bounded;
  int unboundedCount;
  std::string unbounded;
};

Formatted FormatBoth(const char* format, ...) {
  Formatted r{};
  va_list args;
  va_start(args, format);
  r.measured = my_vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::vector<char> a(4096, '#'), b(4096, '#');
  va_start(args, format);
  r.boundedCount = my_vsnprintf(a.data(), a.size(), format, args);
  va_end(args);
  va_start(args, format);
  r.unboundedCount = my_vsprintf(b.data(), format, args);
  va_end(args);
  r.bounded = a.data();
  r.unbounded = b.data();
  return r;
}

TEST(FormatEngine, ConversionsInBothEngines) {
  struct Case {
    Formatted got;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {FormatBoth("plain %% text"), "plain % text"},
      {FormatBoth("%c%c", 'A', 0x142), "AB"},  // the low byte
      {FormatBoth("%d|%u|%x|%X", -12, 4000000000u, 255u, 255u), "-12|4000000000|ff|FF"},
      {FormatBoth("[%s]", "zero-terminated"), "[zero-terminated]"},
      {FormatBoth("[%#s]", P("pascal").s), "[pascal]"},
      {FormatBoth("%02d:%5d|%ld|%lu", 7, 42, -3, 9u), "07:   42|-3|9"},
      {FormatBoth("%lld %llu %llx", 1LL << 40, 18446744073709551615ULL, 1ULL << 36),
       "1099511627776 18446744073709551615 1000000000"},
      {FormatBoth("%f|%1.2f|%g|%Lf", 1.5, 2.345, 0.25, 1.0), "1.500000|2.35|0.25|1.000000"},
      {FormatBoth("[%5s][%1.2s]", "ab", "xyz"), "[   ab][xy]"},
      {FormatBoth("a%#xb%#"), "ab"},  // "%#" and a character: nothing, no argument
      {FormatBoth("%#s%d", static_cast<const unsigned char*>(nullptr), 5), "5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got.bounded, c.expected);
    EXPECT_EQ(c.got.unbounded, c.expected);
    EXPECT_EQ(c.got.boundedCount, int(c.expected.size()));
    EXPECT_EQ(c.got.unboundedCount, int(c.expected.size()));
    EXPECT_EQ(c.got.measured, int(c.expected.size())) << c.expected;
  }
}

TEST(FormatEngine, MoneyConversions) {
  const std::string money = Money(129, 12.5);
  EXPECT_FALSE(money.empty());
  EXPECT_EQ(FormatBoth("%$", 12.5).bounded, money);
  EXPECT_EQ(FormatBoth("%#$", 12.5, P("").s).unbounded, money);
  EXPECT_EQ(FormatBoth("%#$", 12.5, static_cast<const unsigned char*>(nullptr)).bounded, money);
  EXPECT_EQ(FormatBoth("%#$|%d", 12.5, P("NZD").s, 3).bounded, "NZD " + Money(1, 12.5) + "|3");

  // "%&" and "%#&" leave out amounts below 0.00001 but still take their arguments.
  EXPECT_EQ(FormatBoth("[%&][%&]", 0.000001, -0.000009).unbounded, "[][]");
  EXPECT_EQ(FormatBoth("[%#&]%d", 0.000001, P("EUR").s, 9).bounded, "[]9");
  EXPECT_EQ(FormatBoth("%&", 0.00001).bounded, Money(129, 0.00001));
  EXPECT_EQ(FormatBoth("%#&", 2.0, P("EUR").s).measured, int(("EUR " + Money(1, 2.0)).size()));
}

TEST(FormatEngine, BoundedEngineFitsItemByItem) {
  char buffer[64];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(my_snprintf(buffer, 31, "abcdefghij%d", 123), 13);
  EXPECT_STREQ(buffer, "abcdefghij123");
  EXPECT_EQ(my_snprintf(buffer, 30, "abcdefghij%d", 123), 10);  // 20 free is not more than 20
  EXPECT_STREQ(buffer, "abcdefghij");

  // Measuring counts every item, whether or not it would fit.
  EXPECT_EQ(my_snprintf(nullptr, 0, "%#s-%d", P("fives").s, 42), 8);
  EXPECT_EQ(my_snprintf(nullptr, 5, "%s", "longer than five"), 16);

  // "%s" is cut to free - 1 bytes and terminated, on a character boundary.
  EXPECT_EQ(my_snprintf(buffer, 6, "%s", "abcdefgh"), 5);
  EXPECT_STREQ(buffer, "abcde");
  EXPECT_EQ(my_snprintf(buffer, 6, "%s", "abc\xE2\x82\xAC"), 3);
  EXPECT_STREQ(buffer, "abc");

  // "%c" may use the last byte and then leaves the text unterminated.
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(my_snprintf(buffer, 3, "ab%c", 'c'), 3);
  EXPECT_EQ(std::string(buffer, 4), "abc#");

  // 64-bit integers need more than 40 free bytes, floats more than 25 and at most 24 characters.
  EXPECT_EQ(my_snprintf(buffer, 40, "%lld", 5LL), 0);
  EXPECT_EQ(my_snprintf(buffer, 41, "%lld", 5LL), 1);
  EXPECT_EQ(my_snprintf(buffer, 25, "%f", 1.0), 0);
  EXPECT_EQ(my_snprintf(buffer, 26, "%f", 1.0), 8);
  EXPECT_EQ(my_snprintf(buffer, 64, "%f|", 1e30), 1);
  EXPECT_STREQ(buffer, "|");
  EXPECT_EQ(my_snprintf(nullptr, 0, "%f|", 1e30), 39);
  // A width beyond the reserved room is left out, never written past the buffer.
  EXPECT_EQ(my_snprintf(buffer, 30, "%40d", 1), 0);
}

TEST(FormatEngine, PsprintfFillsTheWholeString) {
  Str255 result;
  const std::string a(200, 'a'), b(200, 'b');
  EXPECT_EQ(psprintf(result, "%#s%#s", P(a).s, P(b).s), 255);
  EXPECT_EQ(Text(result), a + std::string(55, 'b'));

  // A cut Str255 drops an incomplete trailing character.
  EXPECT_EQ(psprintf(result, "%#s%#s", P(std::string(253, 'a')).s, P("\xE2\x82\xAC").s), 253);

  const std::string literal(300, 'x');
  EXPECT_EQ(psprintf(result, literal.c_str()), 254);  // a literal byte needs 2 free bytes

  EXPECT_EQ(psprintf(result, "%d items", 3), 7);
  EXPECT_EQ(Text(result), "3 items");
}

TEST(FormatEngine, ConversionsOutsideTheGrammarEndTheProcess) {
  for (const char* format : {"%.2f", "%-5s", "lone %", "%i", "%p", "% d", "%+d", "%5", "%5*d", "%lz"}) {
    char buffer[64];
    EXPECT_THROW(my_snprintf(buffer, sizeof buffer, format, 1, 2), FatalExit) << format;
    EXPECT_THROW(my_sprintf(buffer, format, 1, 2), FatalExit) << format;
  }
}

TEST(FormatString, LegacyBoundedResult) {
  char buffer[8];
  EXPECT_EQ(FormatString(nullptr, 0, "%d", 123456), 6);
  EXPECT_EQ(FormatString(buffer, sizeof buffer, "%d", 123), 3);
  EXPECT_STREQ(buffer, "123");
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(FormatString(buffer, 4, "%s", "abcd"), 4);  // fits exactly, unterminated
  EXPECT_EQ(std::string(buffer, 5), "abcd#");
  EXPECT_EQ(FormatString(buffer, 4, "%s", "abcdef"), -1);
  EXPECT_EQ(std::string(buffer, 5), "abcd#");
}

TEST(FprintfMessage, WritesTheFormattedText) {
  FILE* stream = std::tmpfile();
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(fprintf_message(stream, "%#s=%d", P("n").s, 5), 3);
  const std::string big(1200, 'z');
  EXPECT_EQ(fprintf_message(stream, "%#s", P(big.substr(0, 255)).s), 255);
  std::rewind(stream);
  char read[300] = {};
  const std::size_t got = std::fread(read, 1, sizeof read, stream);
  EXPECT_EQ(std::string(read, got), "n=5" + big.substr(0, 255));
  std::fclose(stream);
}

}  // namespace
