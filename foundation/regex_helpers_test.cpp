/*
 * Checks the regex helpers in three ways: fixed expectations for matching, escapes and
 * replacement, error codes for patterns that must be refused or run away, and a comparison with an
 * independent engine. Failures are observed through ErrorCode, which turns a raised RegexError
 * into a number the tests can compare. The comparison runs last: it builds our result lines and
 * the argument list in one loop, has Node compute the same fields in a single process, then
 * compares the two outputs line by line.
 */
#include "foundation/regex_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "platform/testing/run_tool.h"

namespace {

// Hex keeps newlines, backslashes and bytes above 0x7F intact on a command line, and keeps the
// result of a case on one output line.
std::string Hex(const std::string& bytes) { return HexEncodeBytes(bytes.data(), bytes.size()); }

// The code of the RegexError that call raises, or -1 when it raises none.
template <class Call>
int ErrorCode(Call call) {
  // The base class is caught so that a plain std::regex_error is reported as a failed expectation
  // instead of ending the test. The expectations are non-fatal, so the code still reaches the
  // caller.
  try {
    call();
  } catch (const std::regex_error& e) {
    EXPECT_NE(dynamic_cast<const RegexError*>(&e), nullptr);
    EXPECT_STRNE(e.what(), "");
    return e.code();
  }
  return -1;
}

TEST(RegexHelpers, MatchSearchAndFirstMatch) {
  EXPECT_TRUE(RegexMatch("ABC", "(?i)abc"));
  EXPECT_FALSE(RegexMatch("ABC", "abc"));
  EXPECT_FALSE(RegexMatch("xabc", "abc"));
  EXPECT_TRUE(RegexMatch("B", "(?i)b"));
  EXPECT_TRUE(RegexMatch("", ""));
  EXPECT_TRUE(RegexMatch("?", "[(?i)]"));  // inside a class "(?" is just characters
  EXPECT_EQ(RegexSearch("xxabc", "abc"), 2);
  EXPECT_EQ(RegexSearch("xxabc", "(?i)ABC"), 2);
  EXPECT_EQ(RegexSearch("xxabc", "abd"), -1);
  // An empty match counts as found: x* matches zero characters at offset 0, which must stay
  // distinct from -1.
  EXPECT_EQ(RegexSearch("", "x*"), 0);
  EXPECT_EQ(RegexFirstMatch("a1b22", "\\d+"), "1");
  EXPECT_EQ(RegexFirstMatch("abc", "\\d+"), "");
}

TEST(RegexHelpers, TextIsOneLineMatchedByteWise) {
  EXPECT_EQ(RegexSearch("a\nb", "^b"), -1);
  // $ does not hold before a trailing newline, so the a at offset 0 is not at the end of the text.
  EXPECT_EQ(RegexSearch("a\n", "a$"), -1);
  EXPECT_FALSE(RegexMatch("\n", "."));
  EXPECT_TRUE(RegexMatch("\xc3\x85", ".."));  // one UTF-8 character, two bytes
  EXPECT_FALSE(RegexMatch("\xc3\x85", "."));
  // Offsets count bytes: n is 0, a is 1, 0xC3 is 2 and 0xAF is 3, so a pattern can match the
  // second half of a character.
  EXPECT_EQ(RegexSearch("na\xc3\xafve", "\\xaf"), 3);
}

// Spellings of ECMAScript that the engine's own grammar reads otherwise. "\u" escapes
// name characters, which in UTF-8 text are byte sequences.
TEST(RegexHelpers, EcmaScriptClassesAndUnicodeEscapes) {
  const struct {
    const char* text;
    const char* pattern;
    const char* firstMatch;
  } cases[] = {
      {"a\nb", "[^][^]", "a\n"},
      {"ab", "[]|b", "b"},
      {"a]", "[]]|a]", "a]"},
      {"aA", "\\u0041", "A"},
      {"caf\xc3\xa9\xc3\xa9!", "\\u00e9+", "\xc3\xa9\xc3\xa9"},
      {"\xe2\x82\xac" "5", "\\u20AC\\d", "\xe2\x82\xac" "5"},
      {"x\xf0\x9f\x98\x80", "\\ud83d\\ude00", "\xf0\x9f\x98\x80"},
      {"ba", "[\\u0061]", "a"},
      {"xu1", "\\u1", "u1"},
  };
  for (const auto& c : cases) EXPECT_EQ(RegexFirstMatch(c.text, c.pattern), c.firstMatch) << c.pattern;
}

TEST(RegexHelpers, ReplaceFollowsEcmaScriptRules) {
  EXPECT_EQ(RegexReplace("a-b-c", "-", "+"), "a+b+c");
  EXPECT_EQ(RegexReplace("John Smith", "(\\w+) (\\w+)", "$2 $1"), "Smith John");
  EXPECT_EQ(RegexReplace("aBAb", "(?i)b", "_"), "a_A_");
  // x* matches emptily at offsets 0, 1, 2 and 3, so a three-byte text receives four dashes, the
  // last one after the c.
  EXPECT_EQ(RegexReplace("abc", "x*", "-"), "-a-b-c-");
  // With a single group, $10 reads as group 1 followed by a 0, giving b0, and $01 is group 1
  // again. $2, $0 and the final lone $ name nothing and stay as written.
  EXPECT_EQ(RegexReplace("abc", "(b)", "$10|$2|$0|$01|$$|$&|$`|$'|$"), "ab0|$2|$0|b|$|b|a|c|$c");
  EXPECT_EQ(RegexReplace("ab", "b", "\\n\\1"), "a\\n\\1");  // backslashes are not special
  EXPECT_EQ(RegexReplace("a\nb", "^b", "X"), "a\nb");       // ^ holds at the start only
}

TEST(RegexHelpers, BadPatternsRaiseRegexError) {
  // "(?i)" alone is under 5 bytes, so it is compiled as written and refused; in "(?i)(?i)a" one
  // prefix is removed and the second is left to fail. A two-byte character cannot be a member of a
  // byte-wise class, and a lone surrogate has no UTF-8 form.
  const std::vector<std::string> patterns = {"(?i)",  "(",    "[a",        "a{2,1}",    "*a",     "(?#note)",
                                             "(?>a)", "(?R)", "(?i)(?i)a", "[\\u00e9]", "\\ud83d"};
  for (const std::string& pattern : patterns) {
    EXPECT_NE(ErrorCode([&] { RegexMatch("a", pattern); }), -1) << pattern;
  }
  EXPECT_NE(ErrorCode([] { RegexFirstMatch("abc", "(?i)abc"); }), -1);  // no prefix here
  // Five thousand nested groups must end in a RegexError too, not in an exhausted stack.
  std::string deep = std::string(5000, '(') + "a" + std::string(5000, ')');
  EXPECT_NE(ErrorCode([&] { RegexSearch("a", deep); }), -1);
}

TEST(RegexHelpers, RunawayMatchesFailWithAnEngineLimitError) {
  auto started = std::chrono::steady_clock::now();
  // Nested repeats on a long text run out of steps; shorter runs may first run out of
  // the engine's backtracking memory. Either is an orderly error.
  EXPECT_EQ(ErrorCode([] { RegexMatch(std::string(1000, 'a'), "(a+)+b"); }), std::regex_constants::error_complexity);
  // No text here contains a b, so the overall match must fail, and a naive search tries the ways
  // to divide the run first. For (a+)+ over 30 bytes that is 2^29, about 537 million.
  const std::vector<std::string> patterns = {"(a+)+b", "(a*)*b", "(a|a)+b", "(a|aa)+$b"};
  for (std::size_t length : {30, 40, 1000}) {
    std::string as(length, 'a');
    for (const std::string& pattern : patterns) {
      for (int code : {ErrorCode([&] { RegexMatch(as, pattern); }), ErrorCode([&] { RegexSearch(as, pattern); }),
                       ErrorCode([&] { RegexReplace(as, pattern, "x"); })}) {
        EXPECT_TRUE(code == std::regex_constants::error_complexity || code == std::regex_constants::error_stack)
            << pattern << " on " << length << " bytes gave " << code;
      }
    }
  }
  // The bound covers the 37 failing calls above: the first one, then three lengths times four
  // patterns times three functions.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  // Long texts with tame patterns stay within the limits.
  std::string longText(200000, 'a');
  EXPECT_TRUE(RegexMatch(longText, "a*"));
  EXPECT_EQ(RegexSearch(longText + "b", "a*b"), 0);
  EXPECT_EQ(RegexReplace(longText, "a", "").size(), 0u);
}

// Node's RegExp over the same bytes read as Latin-1 (one character a byte) is the
// reference for search, whole match, first match and replace.
TEST(RegexHelpers, AgreesWithNodeRegExp) {
  if (!HaveTool("node")) GTEST_SKIP() << "node not installed";
  struct Case {
    std::string text, pattern, format;
  };
  const std::vector<Case> cases = {
      {"John Smith", "(\\w+) (\\w+)", "$2 $1"},
      {"abc", "x*|b", "-"},
      {"abc", "(b)", "$10|$2|$0|$01|$$|$&|$`|$'|$"},
      {"aaa", "a*?", "<$&>"},
      {"line1\nline2", "^line\\d$", "X"},
      {"a.b\r\nc", ".", "_"},
      {"word boundary words", "\\bw", "W"},
      {"2026-12-13", "(\\d+)-(\\d+)-(\\d+)", "$3/$2/$1"},
      {"caf\xc3\xa9", "\\xc3.", "E"},
      {"aBc", "(?=B)", "|"},
      {"abcabc", "(?:ab)+?c", "[$&]"},
      {"x", "", "-"},
      {"", "", "E"},
      {"aa bb cd", "(\\w)\\1", "<$1>"},
      {"a\\b", "\\\\", "/"},
      {"Price $5", "\\$(\\d)", "EUR $1"},
      {"named 12", "(?<num>\\d+)", "[$<num>|$<none>|$<]"},
      {"no names", "(n)", "$<n>"},
      {"ab", "b", "\\n"},
      {"A1 b2 C3", "[A-Z]\\d", "*"},
      {"tab\there", "\\s", "_"},
      {"x1y22z333", "\\d{2,}", "#"},
      {"aaa", "(a)|b", "[$1$2]"},
      {"abcd", "(?!b)\\w", "."},
      {"a\nb", "[^]", "."},
      {"ab", "[]|a", "-"},
  };
  // Arguments come in triples of text, pattern and format. The output fields are search offset,
  // whole match as 1 or 0, first match and global replacement. The (?:...) group is needed for
  // patterns such as x*|b, where ^ and $ would otherwise bind to one alternative each.
  const char* script =
      "const h=s=>Buffer.from(s,'latin1').toString('hex');"
      "const u=x=>Buffer.from(x,'hex').toString('latin1');"
      "const a=process.argv.slice(1);"
      "for(let i=0;i<a.length;i+=3){const t=u(a[i]),p=u(a[i+1]),f=u(a[i+2]);"
      "const m=t.match(new RegExp(p));"
      "console.log([t.search(new RegExp(p)),new RegExp('^(?:'+p+')$').test(t)?1:0,m?h(m[0]):'',"
      "h(t.replace(new RegExp(p,'g'),f))].join(' '));}";
  std::vector<std::string> argv = {"node", "-e", script};
  std::ostringstream ours;
  for (const Case& c : cases) {
    argv.insert(argv.end(), {Hex(c.text), Hex(c.pattern), Hex(c.format)});
    // Streaming a bool prints 1 or 0, the form the script prints. A missing first match leaves an
    // empty field between two spaces on both sides, so whole lines can be compared.
    ours << RegexSearch(c.text, c.pattern) << ' ' << RegexMatch(c.text, c.pattern) << ' '
         << Hex(RegexFirstMatch(c.text, c.pattern)) << ' ' << Hex(RegexReplace(c.text, c.pattern, c.format)) << '\n';
  }
  std::optional<std::string> theirs = RunOracle(argv);
  ASSERT_TRUE(theirs);
  std::istringstream expected(*theirs), actual(ours.str());
  std::string expectedLine, actualLine;
  for (const Case& c : cases) {
    std::getline(expected, expectedLine);
    std::getline(actual, actualLine);
    EXPECT_EQ(actualLine, expectedLine) << "pattern " << c.pattern << " on " << c.text;
  }
}

}  // namespace
