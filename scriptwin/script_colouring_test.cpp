// The code view's colouring: which texts are script, the styles the compiler's token
// report gives (handlers with their lines, the token in error), and the error's line.
#include "scriptwin/script_colouring.h"

#include <gtest/gtest.h>

#include "platform/ui_port.h"
#include "scriptwin/script_language_test_fixture.h"

namespace {

using ScriptColouringTest = ScriptLanguageTest;

// The style over the first occurrence of word in text (-1: none covers it exactly).
int StyleOf(const ScriptColouring& colouring, const std::string& text, const std::string& word) {
  // A word missing from the text gives npos, which no range starts at, so the result is -1 just as
  // for a word without a style.
  const std::size_t at = text.find(word);
  // Both ends must match, so a word coloured together with its neighbours, or only in part, counts
  // as not found.
  for (const StyleRange& range : colouring.ranges)
    if (range.start == at && range.end == at + word.size()) return range.style;
  return -1;
}

// Takes texts on both sides of the limits and compares the lexer chosen, then colours one JSON
// text to see the lexer's runs turned into palette styles.
TEST_F(ScriptColouringTest, OnlyTextsLongerThanTenBytesCanBeMarkupOrJSON) {
  const struct {
    std::string text, lexer;
  } cases[] = {
      {"<?xml version=\"1.0\"?><a/>", "xml"},
      {"  \t\n<html><body>x</body></html>", "hypertext"},
      {"\xEF\xBB\xBF<html>hello</html>", "hypertext"},  // a byte order mark counts as blanks
      {"{\"amount\": 12345}", "json"},
      {"-- plain notes --", "null"},
      {"<b>short", ""},                       // ten bytes or fewer: script
      {"           <html>", ""},              // more than ten blanks: script
      {"on Load\n  Alert(\"x\")\nend\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ForeignLexerFor(c.text), c.lexer) << c.text;
  // Foreign texts take their lexer's styles in the palette's colours, without a compile.
  const ScriptColouring json = ColouriseScript("{\"amount\": 12345}");
  ASSERT_EQ(json.ranges.size(), 2u) << "the key and the number; the braces are the operators' plain colour";
  // Byte 0 is the brace, so the key's range begins at byte 1, with its opening quote.
  EXPECT_EQ(json.ranges[0].start, 1u);
  EXPECT_EQ(json.ranges[0].style, 2) << "a property name as the keywords";
  EXPECT_EQ(json.ranges[1].style, 3) << "a number as the identifiers";
  EXPECT_TRUE(json.handlers.empty());
}

TEST_F(ScriptColouringTest, TokensTakeTheirStylesAndHandlersTheirLines) {
  const std::string text =
      "// greets\n"
      "constant meta = \"Script by Ann\"\n"
      "\n"
      "on Load\n"
      "  let n = Abs(-2)\n"
      "  Alert(\"n is \" + n)\n"
      "end\n"
      "on public Twice(x)\n"
      "  return x * 2\n"
      "end\n"
      "on Load2\n"
      "end\n";
  const ScriptColouring colouring = ColouriseScript(text);
  EXPECT_EQ(colouring.error, "");
  EXPECT_EQ(StyleOf(colouring, text, "// greets"), 1);
  EXPECT_EQ(StyleOf(colouring, text, "\"Script by Ann\""), 4);
  EXPECT_EQ(StyleOf(colouring, text, "let"), 2);
  EXPECT_EQ(StyleOf(colouring, text, "Load"), 10);
  EXPECT_EQ(StyleOf(colouring, text, "Twice"), 10);
  EXPECT_EQ(StyleOf(colouring, text, "Abs"), 9);
  ASSERT_EQ(colouring.handlers.size(), 3u);
  EXPECT_EQ(colouring.handlers[0].name, "Load");
  EXPECT_EQ(colouring.handlers[0].line, 4);
  EXPECT_EQ(colouring.handlers[1].name, "Twice");
  // The word public stands between on and the name, and must not be taken for the handler's name.
  EXPECT_EQ(colouring.handlers[1].line, 8);
  EXPECT_EQ(colouring.handlers[2].line, 11);
  // Ranges may touch (an end equal to the next start) but not overlap.
  for (std::size_t i = 1; i < colouring.ranges.size(); ++i)
    EXPECT_LE(colouring.ranges[i - 1].end, colouring.ranges[i].start) << "ranges overlap at " << i;
}

TEST_F(ScriptColouringTest, TheFirstErrorIsColouredInStyleSevenAndTheLinesAfterItAsUsual) {
  const std::string text = "on Load\n  let x = (1 +\nend\non Later\nend\n";
  const ScriptColouring colouring = ColouriseScript(text);
  ASSERT_NE(colouring.error, "");
  EXPECT_EQ(ErrorLineOf(colouring.error), 2) << colouring.error;
  int errors = 0;
  for (const StyleRange& range : colouring.ranges) {
    if (range.style != 7) continue;
    ++errors;
    EXPECT_GE(range.start, text.find("let")) << "the error lies on line 2";
    EXPECT_LE(range.end, text.find("end"));
  }
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(StyleOf(colouring, text, "Later"), 10) << "the lines after the error are coloured";
  ASSERT_EQ(colouring.handlers.size(), 2u);
  EXPECT_EQ(colouring.handlers[1].line, 4);
}

TEST_F(ScriptColouringTest, ColouringRunsNothingOfTheScript) {
  // A property's value would call the function at every keystroke if it were computed.
  TheHeadlessUIPort().Reset();
  const ScriptColouring colouring = ColouriseScript("property p = Alert(\"now\")\non Load\nend\n");
  // A text refused before the property was compiled would also leave the alert list empty, so the
  // check below means something only when there is no error.
  EXPECT_EQ(colouring.error, "");
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty()) << "Alert ran while colouring";
}

TEST_F(ScriptColouringTest, ErrorLinesAndLineRanges) {
  // The number ends at the comma; the character position after it is not read as part of the line.
  EXPECT_EQ(ErrorLineOf("Syntax error at line 12, character 4"), 12);
  EXPECT_EQ(ErrorLineOf("Unknown identifier \"zz\" at line 3"), 3);
  EXPECT_EQ(ErrorLineOf("script compilation failed"), 0);
  const std::string text = "one\ntwo\n\nfour";
  const struct {
    std::int32_t line;
    std::size_t start, end;
  } cases[] = {{1, 0, 3}, {2, 4, 7}, {3, 8, 8}, {4, 9, 13}, {5, 13, 13}, {0, 0, 0}};
  for (const auto& c : cases) {
    const StyleRange range = LineRange(text, c.line);
    EXPECT_EQ(range.start, c.start) << c.line;
    EXPECT_EQ(range.end, c.end) << c.line;
  }
}

}  // namespace
