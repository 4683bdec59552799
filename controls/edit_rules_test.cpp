// The field rules without a window: option tags as the program's own windows write them,
// the characters typed and pasted, and the range and rounding of number fields.
#include "controls/edit_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(EditRulesTest, OptionTagsSetTheFieldUp) {
  const struct {
    const char* text;
    std::uint32_t flags;
    std::int32_t length;  // for a text field
    bool codeEditor, scrollBar, keepSelection, bordered, singleLine;
    const char* shown;
  } cases[] = {
      {"<SBA2ARROAR!OAHLTREADWHITBORD>", kEditArrowsStay | 0x820 | kEditReadOnly | kEditShowWhiteSpace,
       kCodeEditorLength, true, true, true, true, false, ""},
      {"*", 0, 255, false, false, false, false, true, ""},
      {"<LEN=19>abc", 0, 19, false, false, false, false, false, "abc"},
      {"<SBARLEN=99999999>", 0, 99999999, false, true, false, false, false, ""},
      {"<ARTNFLOPVALI0003>Note", kEditLineEnds | kEditGrows, 255, false, false, false, false, false, "Note"},
      {"<ACAPLEN=5>", kEditUpperCase, 5, false, false, false, false, false, ""},
      {"<CODE>", 0x9C, 255, false, false, false, false, false, ""},
      {"<XXXXTIME>x", kEditDeferChanges, 255, false, false, false, false, false, "x"},  // unknown tags skipped
      {"<READ no close", 0, 255, false, false, false, false, false, "<READ no close"},
  };
  for (const auto& c : cases) {
    const EditOptions o = ParseEditOptions(c.text, false);
    EXPECT_EQ(o.flags, c.flags) << c.text;
    EXPECT_EQ(EditLengthLimit(o, kTextFieldKind), c.length) << c.text;
    EXPECT_EQ(o.codeEditor, c.codeEditor) << c.text;
    EXPECT_EQ(o.scrollBar, c.scrollBar) << c.text;
    EXPECT_EQ(o.keepSelection, c.keepSelection) << c.text;
    EXPECT_EQ(o.bordered, c.bordered) << c.text;
    EXPECT_EQ(o.singleLine, c.singleLine) << c.text;
    EXPECT_EQ(o.text, c.shown) << c.text;
  }
  EXPECT_EQ(ParseEditOptions("<ARTNVALI0003>", false).validationList, 3);
  EXPECT_EQ(ParseEditOptions("<ARTN>", false, false).flags, kEditLineEnds | kEditReturnTypes);
  EXPECT_EQ(ParseEditOptions("<SBA2LNG=Lua>", false).language, "Lua");
  EXPECT_EQ(EditLengthLimit(ParseEditOptions("", false), kNumberFieldKind), 64);
  // An owner that asks for the literal text gets it as it is.
  EXPECT_EQ(ParseEditOptions("<READ>*", true).text, "<READ>*");
  EXPECT_EQ(ParseEditOptions("*", true).singleLine, false);
}

TEST(EditRulesTest, TypedCharactersFollowTheFlags) {
  const struct {
    std::uint32_t flags;
    bool codeEditor;
    std::uint32_t c;
    bool pasting, allowed;
  } cases[] = {
      {0, false, 'a', false, true},           {0, false, '\r', false, false},
      {kEditLineEnds, false, '\r', false, true}, {0, false, '\t', false, false},
      {0, true, '\t', true, true},            {0, false, 8, false, true},
      {0, false, 127, false, true},           {0, false, 22, false, false},
      {0, false, 29, false, true},            {0, false, 29, true, false},
      {kEditNoAt, false, '@', false, false},  {kEditNoHyphen, false, '-', false, false},
      {kEditNoSymbols, false, ';', false, false}, {kEditNoSymbols, false, '`', false, false},
      {kEditNoSymbols, false, '-', false, true},  {0, false, 0xE9, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsEditCharAllowed(c.flags, c.codeEditor, c.c, c.pasting), c.allowed) << c.flags << " " << c.c;
}

TEST(EditRulesTest, PastedTextIsCheckedWhole) {
  constexpr std::uint32_t kCode = 0x9C;
  const struct {
    std::uint32_t flags;
    bool codeEditor;
    const char* text;
    PasteVerdict verdict;
  } cases[] = {
      {kEditLineEnds, false, "one\ntwo", PasteVerdict::kUnixLineEnds},
      {kEditLineEnds, false, "\ntwo", PasteVerdict::kUnixLineEnds},
      {kEditLineEnds, false, "one\r\ntwo", PasteVerdict::kAccepted},
      {0, false, "one\r\ntwo", PasteVerdict::kRefused},
      {0, false, "a\tb", PasteVerdict::kRefused},
      {0, true, "a\tb", PasteVerdict::kAccepted},
      {kCode, false, "ABC12", PasteVerdict::kAccepted},
      {kCode, false, "Abc", PasteVerdict::kRefused},
      {kCode, false, "AB C", PasteVerdict::kRefused},
      {kCode, false, "A@B", PasteVerdict::kRefused},
      {kEditNoLeadingSpace, false, " x", PasteVerdict::kRefused},
      {0, false, "Grüße 12.50", PasteVerdict::kAccepted},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckPastedText(c.flags, c.codeEditor, c.text), c.verdict) << c.text;
  EXPECT_EQ(CheckPastedText(0, false, std::string_view("ok\0\x01", 4)), PasteVerdict::kAccepted);
}

TEST(EditRulesTest, RangeAndRounding) {
  EXPECT_TRUE(WithinFieldRange(100.00005, 0, 100));
  EXPECT_FALSE(WithinFieldRange(100.001, 0, 100));
  EXPECT_TRUE(WithinFieldRange(-0.00005, 0, 100));
  EXPECT_FALSE(WithinFieldRange(-1, 0, 100));
  EXPECT_TRUE(WithinFieldRange(1e12, 0, std::numeric_limits<double>::infinity()));
  EXPECT_FALSE(WithinFieldRange(std::nan(""), 0, 100));
  EXPECT_EQ(RoundHalfUp(2.5), 3);
  EXPECT_EQ(RoundHalfUp(-2.5), -2);
  EXPECT_EQ(RoundHalfUp(-2.6), -3);
}
