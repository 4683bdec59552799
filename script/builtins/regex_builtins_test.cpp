// The regular-expression built-ins through the real parser: the examples of their
// contract as a table, the start offset's range, the group array and the errors.
#include "script/builtins/regex_builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "script/builtins/builtin_test_util.h"
#include "script/identifier.h"
#include "script/name_table.h"

namespace {

using builtin_test::BuiltinTest;

// Kept in a function so that the callback in SetUp, a lambda without captures, can reach the
// lines. They outlive a single test, hence the clearing in SetUp.
std::vector<std::string>& Logged() {
  static std::vector<std::string> lines;
  return lines;
}

class RegexBuiltinsTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    Logged().clear();
    MessageCallback = [](bool, const char* text) { Logged().emplace_back(text); };
  }
  void TearDown() override {
    // Detached before the base class tears down, so nothing logged from there on is collected.
    MessageCallback = nullptr;
    BuiltinTest::TearDown();
  }
  // The elements of an array result as "key=value" lines, or "#error N".
  std::string Elements(const std::string& expression) {
    ScriptValue value = Evaluate(expression);
    std::string out;
    if (value.IsError()) out = "#error " + std::to_string(value.payload.code);
    if (value.kind == kValueArray)
      for (std::int32_t i = 1; i <= value.payload.array->Count(); ++i) {
        // IdentifierAt counts from 1, unlike the sub-match numbers in the keys, so the whole
        // match, key 0, is at index 1.
        CVariable* element = value.payload.array->IdentifierAt(i)->AsVariable();
        out += PStrToString(element->mName) + "=" + std::string(element->mValue.Text()) + ";";
      }
    // Comes last because the loop reads the array through value; out already holds copies of the
    // texts.
    value.Clear();
    return out;
  }
};

TEST_F(RegexBuiltinsTest, MatchSearchAndReplaceExamples) {
  // The accented letter takes two bytes, C3 A9, so h is byte 1, the letter bytes 2 and 3, and the
  // first l byte 4. That is the 4 expected below, where counting characters would give 3.
  SetText("twoByte", "h\xC3\xA9llo");
  // The start offset cases pair up: the number 4 skips the first "c" and finds the one at 6, while
  // the text "4" is ignored and the search finds 3. A fourth argument is accepted and has no
  // effect, since that built-in only asks for at least two.
  ExpectCases({
      {"Regex_Match(\"abc\", \"b\")", "0"},
      {"Regex_Match(\"abc\", \"a.c\")", "1"},
      {"Regex_Match(\"ABC\", \"(?i)abc\")", "1"},
      {"regex_match(\"ABC\", \"abc\")", "0"},
      {"Regex_Match(12.5, \"[0-9]+\\.5\")", "1"},
      {"Regex_SearchStr(\"order 42 of 7\", \"[0-9]+\")", "42"},
      {"Regex_SearchStr(\"abc\", \"x\")", ""},
      {"Regex_Search(\"abcabc\", \"c\")", "3"},
      {"Regex_Search(\"abcabc\", \"c\", 4)", "6"},
      {"Regex_Search(\"abcabc\", \"c\", 1)", "3"},
      {"Regex_Search(\"abcabc\", \"c\", 6)", "6"},
      {"Regex_Search(\"abcabc\", \"c\", \"4\")", "3"},
      {"Regex_Search(\"abcabc\", \"c\", 4, \"ignored\")", "6"},
      {"Regex_Search(\"abcabc\", \"x\")", "0"},
      {"Regex_Search(\"ABC\", \"(?i)c\")", "3"},
      {"Regex_Search(twoByte, \"l\")", "4"},
      {"Regex_Replace(\"a-b-c\", \"-\", \"+\")", "a+b+c"},
      {"Regex_Replace(\"ab\", \"(a)(b)\", \"$2$1\")", "ba"},
      {"Regex_Replace(\"A-b\", \"(?i)[a-z]\", \"[$&]\")", "[A]-[b]"},
      {"Regex_Replace(\"x\", \"x\", \"$$\")", "$"},
  });
}

TEST_F(RegexBuiltinsTest, ArgumentAndOffsetErrors) {
  // "abcabc" has 6 bytes, so 6 is the last start allowed and 7 the first refused. The Val("1+")
  // cases show that an argument's own error, 1, comes through instead of a regular-expression
  // error.
  ExpectErrors({
      {"Regex_Match(\"abc\")", 6},
      {"Regex_Match(\"abc\", \"a\", \"b\")", 6},
      {"Regex_SearchStr(\"abc\")", 6},
      {"Regex_Replace(\"abc\", \"a\")", 6},
      {"Regex_Search(\"abc\")", 6},
      {"Regex_GetMatches(\"abc\")", 6},
      {"Regex_Search(\"abcabc\", \"c\", 7)", 23},
      {"Regex_Search(\"abcabc\", \"c\", 0)", 23},
      {"Regex_Search(\"abcabc\", \"c\", -3)", 23},
      {"Regex_Match(\"abc\", Val(\"1+\"))", 1},
      {"Regex_Replace(\"abc\", \"a\", Val(\"1+\"))", 1},
  });
}

TEST_F(RegexBuiltinsTest, BadPatternsLogTheEngineDescriptionAndRaise59) {
  struct Bad {
    const char* expression;
  } cases[] = {
      {"Regex_Match(\"abc\", \"(ab\")"},
      {"Regex_SearchStr(\"ABC\", \"(?i)b\")"},  // this one does not know the case marker
      {"Regex_Match(\"abc\", \"(?i)\")"},       // the bare marker is compiled as written
      {"Regex_Replace(\"abc\", \"[b\", \"x\")"},
      {"Regex_Search(\"abc\", \"a{2,1}\")"},
  };
  for (const Bad& bad : cases) {
    // Cleared for each expression, so the size of 1 below means that this one pattern logged
    // exactly one line. The ASSERT on the size must precede the read of element 0.
    Logged().clear();
    EXPECT_EQ(Error(bad.expression), 59) << bad.expression;
    ASSERT_EQ(Logged().size(), 1u) << bad.expression;
    EXPECT_GT(Logged()[0].size(), 0u);
  }
}

TEST_F(RegexBuiltinsTest, RunawayPatternsEndWithAnErrorNotACrash) {
  // There is no b in the text, so a backtracking engine would try every way of splitting the run
  // of a's between the nested repeats, a number that grows exponentially with its length. Only a
  // limit in the engine can end this in reasonable time.
  SetText("manyA", std::string(1000, 'a'));
  EXPECT_EQ(Error("Regex_Match(manyA, \"(a+)+b\")"), 59);
  EXPECT_EQ(Error("Regex_Replace(manyA, \"(a*)*b\", \"x\")"), 59);
  // The b follows 200000 other bytes, hence position 200001. This guards against setting the
  // engine's limits so low that text length alone trips them.
  SetText("longText", std::string(200000, 'a') + "b");
  // A long text against an ordinary pattern is no runaway.
  EXPECT_EQ(Shown("Regex_Search(longText, \"b\")"), "200001");
}

TEST_F(RegexBuiltinsTest, GetMatchesGivesTheFirstMatchAndItsGroupsKeyedByNumber) {
  // Only the first match, "x=12", is listed: element 0 is the whole match, then its two groups.
  // The later "y=3" adds nothing.
  EXPECT_EQ(Elements("Regex_GetMatches(\"x=12, y=3\", \"([a-z])=([0-9]+)\")"),
            "00000000000000=x=12;00000000000001=x;00000000000002=12;");
  // The optional group takes no part in the match but still gets its element, with empty text, so
  // the number of elements depends on the pattern and not on the text.
  EXPECT_EQ(Elements("Regex_GetMatches(\"ac\", \"a(b)?c\")"), "00000000000000=ac;00000000000001=;");
  // No match gives an array without elements, which Elements shows as "", while the bad pattern
  // below shows its error.
  EXPECT_EQ(Elements("Regex_GetMatches(\"abc\", \"[0-9]\")"), "");
  EXPECT_EQ(Elements("Regex_GetMatches(\"abc\", \"(\")"), "#error 59");
}

}  // namespace
