// The search texts of the simple Find window: what each kind of value and relation builds,
// that every built text reads back into the same relation and value, and how the words of
// a search text are told apart.
#include "dialogs/find_search_text.h"

#include <gtest/gtest.h>

#include "platform/ui_port.h"

using namespace find_items;

namespace {

TEST(FindSearchText, EachRelationAndValueKindBuildsItsText) {
  struct Case {
    FindChoice choice;
    bool valueOnly;
    const char* text;
  } cases[] = {
      {{"Code", M_RELOPTEXT, kContains, E_TEXT, "ACME"}, false, "Code = \"@ACME@\""},
      {{"Code", M_RELOPTEXT, kStartsWith, E_TEXT, "AC"}, false, "Code = \"AC@\""},
      {{"Code", M_RELOPTEXT, kTextIs, E_TEXT, "ACME"}, false, "Code = \"ACME\""},
      {{"Code", M_RELOPTEXT, kTextIsNot, E_TEXT, "ACME"}, false, "Code <> \"ACME\""},
      {{"Code", M_RELOPTEXT, kDoesntStartWith, E_TEXT, "AC"}, false, "Code <> \"AC@\""},
      {{"Code", M_RELOPTEXT, kTextAtLeast, E_TEXT, "M"}, false, "Code >= \"M\""},
      {{"TransDate", M_RELOPDATE, 4, E_DATE, "1/03/2026"}, false, "TransDate <= '1/03/2026'"},
      {{"LastModifiedTime", M_RELOPTIME, 3, E_DATE, "1/03/2026"}, false, "LastModifiedTime < '1/03/2026'"},
      {{"CreditLimit", M_RELOPNUM, 5, E_NUMBER, "1500.5"}, false, "CreditLimit > 1500.5"},
      {{"Period", M_RELOPDATE, 2, M_PERIOD, "203"}, false, "Period <> 203"},
      {{"PaymentMethod", M_RELOPCOLOUR, 1, M_ENUM, "3"}, false, "PaymentMethod = 3"},
      {{"Colour", M_RELOPCOLOUR, 2, M_COLOUR, "Red"}, false, "Colour <> \"Red\""},
      {{"Hold", T_RELOPBOOL, 1, M_BOOLVAL, "True"}, false, "Hold = \"True\""},
      // The Replace form writes the value alone: no "@" even for a text relation.
      {{"Category1", T_RELOPBOOL, 1, E_TEXT, "VIP"}, true, "\"VIP\""},
      {{"CreditLimit", T_RELOPBOOL, 1, E_NUMBER, "20"}, true, "20"},
      // Only 31 bytes of an edit text count, and never half a character.
      {{"Code", M_RELOPTEXT, kTextIs, E_TEXT, std::string(30, 'x') + "\xC3\xA9z"}, false,
       "Code = \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\""},
      // A quote or backslash in a text cannot end the literal early.
      {{"Name", M_RELOPTEXT, kContains, E_TEXT, "5\" \\tyre"}, false, "Name = `@5\" \\\\tyre@`"},
  };
  // The expected text doubles as the failure message, since nothing else in the loop tells which
  // case broke.
  for (const Case& c : cases) EXPECT_EQ(BuildSearchText(c.choice, c.valueOnly), c.text) << c.text;
}

TEST(FindSearchText, BuiltTextsReadBackToTheSameRelationAndValue) {
  struct Case {
    std::int16_t popup, line, valueItem;
    const char* value;
  } cases[] = {
      {M_RELOPTEXT, kStartsWith, E_TEXT, "AC"},     {M_RELOPTEXT, kContains, E_TEXT, "a b"},
      {M_RELOPTEXT, kTextIs, E_TEXT, "ACME"},       {M_RELOPTEXT, kTextIsNot, E_TEXT, "ACME"},
      {M_RELOPTEXT, kDoesntStartWith, E_TEXT, "A"}, {M_RELOPTEXT, kTextBefore, E_TEXT, "M"},
      {M_RELOPTEXT, kTextAtMost, E_TEXT, "M"},      {M_RELOPDATE, 6, E_DATE, "1/03/2026"},
      {M_RELOPNUM, 3, E_NUMBER, "12.5"},           {M_RELOPNUM, 2, E_NUMBER, "0"},
      {M_RELOPCOLOUR, 2, M_COLOUR, "Red"},          {M_RELOPTIME, 4, E_DATE, "1/03/2026"},
  };
  for (const Case& c : cases) {
    const std::string text = BuildSearchText({"Field", c.popup, c.line, c.valueItem, c.value}, false);
    SearchTextWords words;
    // ASSERT rather than EXPECT, because the checks below mean nothing for a text that did not
    // split.
    ASSERT_TRUE(SplitSearchText(text, words)) << text;
    EXPECT_EQ(words.field, "Field") << text;
    // A copy, since ReadRelationLine cuts the "@" marks off in place; the value can be compared
    // with the original only after that call.
    std::string value = words.value;
    EXPECT_EQ(ReadRelationLine(c.popup, words.relation, value), c.line) << text;
    EXPECT_EQ(value, c.value) << text;
  }
  std::string value = "x";
  EXPECT_EQ(ReadRelationLine(M_RELOPTEXT, "^", value), kContains) << "the old form of contains";
  EXPECT_EQ(ReadRelationLine(M_RELOPNUM, "like", value), 0);
  EXPECT_EQ(ReadRelationLine(M_RELOPCOLOUR, "<", value), 0) << "the colour popup has no order";
}

TEST(FindSearchText, WordsQuotesAndOnlyTheSimpleForm) {
  struct Word {
    int kind;
    const char* word;
  };
  // Collects words until a kind below 2, and keeps that last entry, so the expected lists below
  // end in a 0 or a 1. The cap of eight ends the loop even if reading stopped advancing.
  const auto words = [](const std::string& text) {
    std::vector<Word> read;
    std::size_t position = 1;
    // Word holds bare pointers into these strings, so they must outlive the call. The next call
    // overwrites them: a result has to be compared before another text is read.
    static std::string store[8];
    for (int n = 0; n < 8; ++n) {
      const int kind = NextSearchWord(text, store[n], position);
      read.push_back({kind, store[n].c_str()});
      if (kind < 2) break;
    }
    return read;
  };
  // ASSERT_EQ returns from this lambda alone, so a wrong word count skips the indexing below while
  // the remaining texts are still tried.
  const auto expect = [&](const std::string& text, std::vector<Word> wanted) {
    const std::vector<Word> read = words(text);
    ASSERT_EQ(read.size(), wanted.size()) << text;
    for (std::size_t i = 0; i < read.size(); ++i) {
      EXPECT_EQ(read[i].kind, wanted[i].kind) << text << " word " << i;
      EXPECT_STREQ(read[i].word, wanted[i].word) << text << " word " << i;
    }
  };
  expect("Code=\"A B\"", {{3, "Code"}, {3, "="}, {2, "A B"}, {1, ""}});
  // The single quotes are dropped as well, yet a date answers 3 like a bare word, not 2; its
  // slashes do not split it.
  expect("  TransDate<='1/03/2026' ", {{3, "TransDate"}, {3, "<="}, {3, "1/03/2026"}, {1, ""}});
  // "-" is not a word character, so the sign comes out as a word of its own, before the 5.
  expect("Detail.Gross >= -5", {{3, "Detail.Gross"}, {3, ">="}, {3, "-"}, {3, "5"}, {1, ""}});
  expect("Code^x", {{3, "Code"}, {3, "^"}, {3, "x"}, {1, ""}});
  expect("", {{1, ""}});

  // Alerts left by earlier reads would spoil the count of one checked below.
  TheHeadlessUIPort().Reset();
  expect("Code = \"open", {{3, "Code"}, {3, "="}, {0, ""}});
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), 1u) << "message 12 is shown";

  SearchTextWords split;
  EXPECT_TRUE(SplitSearchText("Name = \"@Duvi@\"", split));
  EXPECT_FALSE(SplitSearchText("Code = \"A\" or Code = \"B\"", split)) << "more than one comparison";
  // Each parenthesis is a word by itself, which already makes this text longer than three words.
  EXPECT_FALSE(SplitSearchText("Balance(\"1000\") > 0", split));
  EXPECT_FALSE(SplitSearchText("Code", split));
}

}  // namespace
