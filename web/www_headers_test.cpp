/*
 * Checks percent encoding and the two reply parsers with short literal texts. The parser cases
 * centre on what is skipped or cut: lines without a colon, later blocks, unfinished headers and
 * values that lack the expected blank.
 */
#include "web/www_headers.h"

#include <gtest/gtest.h>

#include "web/percent_encoding.h"

namespace {

TEST(PercentEncodeTest, KeepsOnlyUnreservedBytesWithPercentAndOnlyControlsWithOtherEscapes) {
  // With '%' even '~' and '/' are encoded. With '=' printable text, tabs and line ends stay, while
  // the escape character itself, other controls and non-ASCII bytes become '=' and two hex digits.
  struct Case {
    const char* text;
    char escape;
    const char* encoded;
  } cases[] = {
      {"a b~c/d", '%', "a%20b%7Ec%2Fd"},
      {"\xC3\xA9", '%', "%C3%A9"},
      {"AZaz09-._", '%', "AZaz09-._"},
      {"a b/c=d\xC3\xA9", '=', "a b/c=3Dd=C3=A9"},
      {"t\tl\nr\r\x01", '=', "t\tl\nr\r=01"},
      {"", '%', ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PercentEncode(c.text, c.escape), c.encoded) << c.text;
}

TEST(PercentEncodeTest, ArgsJoinEncodedPairsInOrder) {
  URLArgsEncoder args;
  EXPECT_EQ(args.Encode(), "");
  // The '&' inside the value must become %26, or it would read as the separator between pairs.
  args.Add("user", "a&b");
  args.Add("pass", "x y");
  EXPECT_EQ(args.Encode(), "user=a%26b&pass=x%20y");
}

TEST(WWWHeadersTest, ReadsTheFirstBlockOnly) {
  WWWHeaders headers;
  headers.Parse("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nNoColon\r\nX-Short:v\r\n\r\n"
                "HTTP/1.1 200 OK\r\nLater: no\r\n\r\n");
  EXPECT_EQ(headers.statusLine, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(headers.Status(), 404);
  // Of the three lines after the status line, "NoColon" gives no pair.
  ASSERT_EQ(headers.Count(), 2u);
  EXPECT_EQ(headers.Lookup("content-type"), "text/plain");
  // Written without the blank after its colon, a value loses its first byte.
  EXPECT_EQ(headers.Lookup("X-Short"), "");
  EXPECT_FALSE(headers.Contains("Later"));
}

TEST(WWWHeadersTest, NeedsABlankLineAndAFullStatusLine) {
  WWWHeaders unfinished;
  // Ends with one line end, not the blank line that closes a block, so nothing is taken, not even
  // the status line.
  unfinished.Parse("HTTP/1.1 200 OK\r\nA: b\r\n");
  EXPECT_EQ(unfinished.Count(), 0u);
  EXPECT_EQ(unfinished.Status(), 0);
  WWWHeaders shortLine;
  // This status line has 12 bytes, fewer than the 14 that Status asks for, so its 200 is not read.
  shortLine.Parse("HTTP/1.1 200\r\n\r\n");
  EXPECT_EQ(shortLine.Status(), 0);
}

TEST(ConfigFileTest, SkipsCommentsEmptyLinesAndLinesWithoutColon) {
  ConfigFile config;
  // Two pairs remain: the mixed run of line ends acts as one separator, and "empty:" keeps its
  // name with an empty value.
  config.Parse("# comment\r\nname: value\r\n\r\n\nplain line\nempty:\n");
  ASSERT_EQ(config.Count(), 2u);
  EXPECT_EQ(config.Lookup("NAME"), "value");
  EXPECT_EQ(config.NameAt(1), "empty");
  EXPECT_EQ(config.ValueAt(1), "");
}

TEST(ConfigFileTest, GatewayErrorReplacesEveryEntryOrAppendsOne) {
  ConfigFile config;
  // The first and third names differ only in case, so both get the new text and the count stays 3.
  config.Parse("gateway_err: old\nother: x\nGATEWAY_ERR: older\n");
  config.SetGatewayError("now.example");
  ASSERT_EQ(config.Count(), 3u);
  EXPECT_NE(config.ValueAt(0).find("block access to now.example"), std::string::npos);
  EXPECT_EQ(config.ValueAt(0), config.ValueAt(2));
  EXPECT_EQ(config.ValueAt(1), "x");
  ConfigFile empty;
  empty.SetGatewayError("h");
  EXPECT_EQ(empty.NameAt(0), "GATEWAY_ERR");
}

}  // namespace
