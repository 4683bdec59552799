// Breaking text into lines of a width: at blanks, the text's own line ends kept (\n, \r or
// both), a word longer than the width broken between its characters (never inside a UTF-8
// character).
#include "platform/window/text_wrap.h"

#include <gtest/gtest.h>

namespace {

// Ten pixels a character, as a fixed-pitch font would measure.
int Measure(std::string_view text) {
  int characters = 0;
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  return characters * 10;
}

struct Case {
  const char* text;
  int width;
  std::vector<std::string> lines;
};

}  // namespace

TEST(TextWrapTest, BreaksAtBlanksKeepsLineEndsAndSplitsOverlongWords) {
  const Case cases[] = {
      {"Are you sure you want to post the highlighted transactions?", 200,
       {"Are you sure you", "want to post the", "highlighted", "transactions?"}},
      {"fits in one", 200, {"fits in one"}},
      {"two\n\nparagraphs here", 100, {"two", "", "paragraphs", "here"}},
      {"Admin.\r\rIt can", 100, {"Admin.", "", "It can"}},
      {"one\r\ntwo\rthree", 100, {"one", "two", "three"}},
      {"  indented text", 100, {"  indented", "text"}},
      {"abcdefghijklmnopqrstuvwxyz", 100, {"abcdefghij", "klmnopqrst", "uvwxyz"}},
      {"Zürich “Zürich” Zürich", 80, {"Zürich", "“Zürich”", "Zürich"}},
      {"ääääääää", 30, {"äää", "äää", "ää"}},
      {"", 100, {""}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapText(c.text, c.width, Measure), c.lines) << c.text;
}
