/*
 * Checks literals in two ways: by parsing them back with the real parser, and by comparing their
 * exact bytes, which shows the quote chosen.
 */
#include "script/text_literal.h"

#include <gtest/gtest.h>

#include <string>

#include "script/name_table.h"
#include "script/parser.h"
#include "script/parser_test_util.h"

namespace {

class TextLiteralTest : public ParserStateTest {
 protected:
  std::string ReadBack(const std::string& literal) {
    ScriptValue value;
    EXPECT_TRUE(gParser->ParseExpression(literal.c_str(), value, gNameTable)) << literal;
    // Copied out before Clear releases the value; a result of another kind becomes a marker that
    // matches none of the texts.
    std::string text = value.kind == kValueText ? std::string(value.Text()) : "<not a text>";
    value.Clear();
    return text;
  }
};

// The lexer is the oracle: every literal reads back as the text it was made from, whichever
// quote it chose or was given.
TEST_F(TextLiteralTest, EveryQuoteReadsBackTheText) {
  const std::string texts[] = {"plain", "", "say \"hi\"", "both \" and `", "back\\slash", "line\nfeed\rtab\t",
                               "@contains@", "caf\xC3\xA9"};
  for (const std::string& text : texts) {
    EXPECT_EQ(ReadBack(TextLiteral(text)), text);
    for (char quote : {'"', '`', '\x1C'}) EXPECT_EQ(ReadBack(QuotedTextLiteral(text, quote)), text);
  }
}

TEST_F(TextLiteralTest, ChoosesTheFirstQuoteTheTextLacksAndDropsZeroBytes) {
  EXPECT_EQ(TextLiteral("a"), "\"a\"");
  EXPECT_EQ(TextLiteral("a\"b"), "`a\"b`");
  // The literal is split because "\x1Ca" would read the a as another hex digit.
  EXPECT_EQ(TextLiteral("a\"b`c"), "\x1C" "a\"b`c\x1C");
  // The explicit length carries the zero byte into the string.
  EXPECT_EQ(QuotedTextLiteral(std::string("a\0b", 3), '"'), "\"ab\"");
}

}  // namespace
