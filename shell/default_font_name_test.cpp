#include "shell/default_font_name.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/pstring.h"

namespace {

TEST(DefaultFontNameTest, FollowsTheReportFontCutToAFaceName) {
  const std::string thirty(30, 'n');
  const struct {
    std::string reportFont;
    std::string expected;
  } cases[] = {
      {"", "Arial"},
      {"Liberation Serif", "Liberation Serif"},
      {thirty + "xyz", thirty + "x"},
      {thirty + "\xC3\xA9", thirty},            // a two-byte sequence across the limit goes
      {thirty.substr(1) + "\xE2\x82\xAC", thirty.substr(1)},  // and a three-byte one
      {thirty.substr(2) + "\xE2\x82\xAC", thirty.substr(2) + "\xE2\x82\xAC"},
  };
  for (const auto& c : cases) {
    SetDefaultFontName(c.reportFont);
    EXPECT_EQ(PStrToString(DefaultFontName), c.expected) << c.reportFont;
  }
  SetDefaultFontName("");
}

}  // namespace
