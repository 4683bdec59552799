// Styled copies of coloured script text: the exact HTML and RTF of small texts, the edge
// cases of the pieces (tabs, line ends, escapes, characters beyond ASCII, invalid bytes),
// a range that starts inside a token and text after the last run, and both forms checked
// by real readers (xmllint for the HTML, unrtf for the RTF).
#include "scriptwin/styled_copy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "scriptwin/script_language_test_fixture.h"

namespace {

const std::string kRTFHeader =
    "{\\rtf1\\ansi\\deff0\n{\\fonttbl{\\f0\\fnil\\fcharset0 Consolas;}}\n{\\colortbl ;\\red0\\green0\\blue0;\\red208\\green0\\blue0;"
    "\\red9\\green0\\blue163;\\red0\\green87\\blue185;\\red0\\green111\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue255;"
    "\\red173\\green88\\blue0;\\red152\\green77\\blue152;\\red0\\green0\\blue255;\\red0\\green0\\blue255;\\red153\\green0\\blue187;"
    "\\red255\\green64\\blue64;\\red186\\green2\\blue155;}\n\\f0\\fs24\n";

TEST(StyledCopyTest, PiecesSplitEscapeAndEncode) {
  const SplitText split = SplitRunText("\n\tx < y\t\n");
  EXPECT_EQ(split.leading, "\n    ");
  EXPECT_EQ(split.middle, "x < y    ");
  EXPECT_EQ(split.trailing, "\n");
  SplitText html = SplitRunText("  a&b<c>");
  EscapeHTMLRun(html, true);
  EXPECT_EQ(html.middle, "  a&amp;b&lt;c&gt;") << "blanks inside the text stay";
  SplitText lead{"  ", "x", ""};
  EscapeHTMLRun(lead, true);
  EXPECT_EQ(lead.leading, "&nbsp;&nbsp;");
  struct Case {
    const char* piece;
    const char* rtf;
  } cases[] = {{"", ""},
               {"\n", "\\par "},
               {"{", "\\{"},
               {"a\\b{c}", "{\\cf1 a\\\\b\\{c\\}}"},
               {"\xC3\xA9t\xC3\xA9", "{\\cf1 \\u233?t\\u233?}"},
               {"\xF0\x9F\x98\x80!", "{\\cf1 \\u-2560?!}"},
               {"a\x80" "b", "{\\cf1 ab}"}};
  for (const Case& c : cases) EXPECT_EQ(EncodeRTFPiece(c.piece, 1), c.rtf) << c.piece;
  std::size_t at = 0;
  std::uint32_t code = 0;
  EXPECT_FALSE(NextUTF8CodePoint("\xE2\x82", at, code)) << "too few bytes";
  EXPECT_TRUE(NextUTF8CodePoint("\xE2\x82\xAC", at, code));
  EXPECT_EQ(code, 0x20ACu);
  EXPECT_EQ(at, 3u);
}

TEST(StyledCopyTest, RunsAreColouredAndTheRestWrittenPlain) {
  // "let" in style 2, "x" in style 3; the blank between and the line end plain.
  const std::string text = "let x\n\tend";
  const std::vector<StyleRange> runs = {{0, 3, 2}, {4, 5, 3}};
  EXPECT_EQ(StyledHTML(text, runs, 0, text.size(), false),
            "<pre spellcheck=\"false\" style=\"white-space: pre-wrap;\"><span style=\"color: #0900a3;\">let</span> "
            "<span style=\"color: #0057b9;\">x</span>\n    end</pre>");
  EXPECT_EQ(StyledHTML(text, runs, 0, text.size(), true),
            "<div style=\"white-space: pre-wrap; font-family: monospace;\" spellcheck=\"false\"><span style=\"color: "
            "#0900a3;\">let</span> <span style=\"color: #0057b9;\">x</span><br>\n&nbsp;&nbsp;&nbsp;&nbsp;end</div>");
  // A piece of one byte is written without a group, so "x" keeps no colour; the text between
  // runs is written in its three parts.
  EXPECT_EQ(StyledRTF(text, runs, 0, text.size()), kRTFHeader + "{\\cf3 let} x{\\cf1 \\par     }{\\cf1 end}}");
  // A copy from inside "let": its part is plain, as is the text after the last run.
  EXPECT_EQ(StyledRTF(text, runs, 1, text.size()), kRTFHeader + "{\\cf1 et }x{\\cf1 \\par     }{\\cf1 end}}");
  // Default (black) text only: no span, every piece in colour 1.
  EXPECT_EQ(StyledHTML("a<b", {{0, 3, 0}}, 0, 3, false),
            "<pre spellcheck=\"false\" style=\"white-space: pre-wrap;\">a&lt;b</pre>");
}

TEST_F(ScriptLanguageTest, AColouredScriptsCopiesReadBack) {
  const std::string text = "// note\non Load\n  let a = \"<x & y>\"\n  Alert(a)\nend\n";
  const ScriptColouring colouring = ColouriseScript(text);
  const std::string html = StyledHTML(text, colouring.ranges, 0, text.size(), false);
  const std::string rtf = StyledRTF(text, colouring.ranges, 0, text.size());
  const std::string base = testing::TempDir() + "styled_copy_" + std::to_string(::getpid());
  std::ofstream(base + ".html") << "<html><body>" << html << "</body></html>";
  std::ofstream(base + ".rtf") << rtf;
  EXPECT_EQ(std::system(("xmllint --html --noout " + base + ".html 2>" + base + ".err").c_str()), 0);
  std::ifstream errors(base + ".err");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(errors), {}), "") << "xmllint finds nothing wrong";
  EXPECT_EQ(std::system(("unrtf --text " + base + ".rtf > " + base + ".txt 2>/dev/null").c_str()), 0);
  std::ifstream plain(base + ".txt");
  const std::string read(std::istreambuf_iterator<char>(plain), {});
  EXPECT_NE(read.find("let a = \"<x & y>\""), std::string::npos) << read;
  std::remove((base + ".html").c_str());
  std::remove((base + ".rtf").c_str());
  std::remove((base + ".err").c_str());
  std::remove((base + ".txt").c_str());
}

}  // namespace
