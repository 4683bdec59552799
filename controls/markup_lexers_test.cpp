// The markup lexers: each text's runs as "text:style" in order, a table of cases per
// lexer (tags, attributes, strings, entities, comments, embedded JavaScript; JSON keys,
// values and comments; CSS selectors, declarations and comments), unterminated pieces
// running to the end, and the palette map of each lexer.
#include "controls/markup_lexers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Shown(std::string_view text, std::string_view lexer) {
  std::string out;
  for (const LexedRun& run : LexMarkup(text, lexer)) {
    if (!out.empty()) out += ' ';
    out += std::string(text.substr(run.start, run.end - run.start)) + ":" + std::to_string(run.style);
  }
  return out;
}

struct LexCase {
  const char* lexer;
  const char* text;
  const char* runs;
};

TEST(MarkupLexersTest, RunsTakeTheLexersStyles) {
  const LexCase cases[] = {
      {"hypertext", "<a href=\"x\" id='y'>&amp; b</a>", "<a:1 href:3 =:8 \"x\":6 id:3 =:8 'y':7 >:1 &amp;:10 </a>:1"},
      {"hypertext", "<td width=40 nowrap>", "<td:1 width:3 =:8 40:5 nowrap:3 >:1"},
      {"hypertext", "<!-- note -->text<br/>", "<!-- note -->:9 <br/>:1"},
      {"hypertext", "<script>var x = 'a'; // c\n</script>",
       "<script>:1 var:47 x:46 =:50 'a':49 ;:50 // c\n:43 </script>:1"},
      {"xml", "<?xml v?><r k=\"1\"><![CDATA[x]]></r>", "<?:12 ?>:13 <r:1 k:3 =:8 \"1\":6 >:1 <![CDATA[x]]>:17 </r>:1"},
      {"xml", "<script>var</script>", "<script>:1 </script>:1"},  // XML has no scripts
      {"hypertext", "<a title=\"open", "<a:1 title:3 =:8 \"open:6"},
      {"hypertext", "<!-- open", "<!-- open:9"},
      {"json", "{\"k\": [1.5e3, true, null, \"s\"]} // c",
       "{:8 \"k\":4 ::8 [:8 1.5e3:1 ,:8 true:11 ,:8 null:11 ,:8 \"s\":2 ]}:8 // c:6"},
      {"json", "{\"a\\\"b\" : -2, /* x */ bad}", "{:8 \"a\\\"b\":4 ::8 -2:1 ,:8 /* x */:7 bad:13 }:8"},
      {"css", "a.b #c:hover { color: red !important; /* n */ }",
       "a:1 .b:2 #c:10 :hover:3 {:5 color:6 ::5 red:8 !important:11 ;:5 /* n */:9 }:5"},
      {"css", "p { font: \"x\" 'y' }", "p:1 {:5 font:6 ::5 \"x\":13 'y':14 }:5"},
      {"null", "<a>", ""},
  };
  for (const LexCase& c : cases) EXPECT_EQ(Shown(c.text, c.lexer), c.runs) << c.lexer << ": " << c.text;
}

TEST(MarkupLexersTest, EachLexerMapsItsStylesToThePalette) {
  struct Mapped {
    const char* lexer;
    int style, entry;
  } cases[] = {{"hypertext", 1, 2}, {"xml", 9, 1},   {"hypertext", 47, 2}, {"hypertext", 17, -1},
               {"json", 4, 2},      {"json", 1, 3},  {"json", 8, -1},      {"css", 11, 13},
               {"css", 6, -1},      {"HyperText", 6, 4}, {"null", 1, -1}};
  for (const Mapped& c : cases)
    EXPECT_EQ(LexerStylePaletteEntry(c.lexer, c.style), c.entry) << c.lexer << " " << c.style;
}

}  // namespace
