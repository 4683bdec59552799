// The code view's completion with the program's built-ins and script tables: what a typed
// word offers by the word before it, when no list shows, how a chosen template leaves the
// caret and steps through its parameters, and the indentation of a new line.
#include "scriptwin/script_completion.h"

#include <gtest/gtest.h>

#include "scriptwin/script_language_test_fixture.h"

namespace {

class CompletionTest : public ScriptLanguageTest {};

bool Offers(const std::string& list, const std::string& item) {
  // Whole items are compared, so a template that begins with the name does not pass for the name
  // itself.
  for (const std::string& offered : CompletionItems(list))
    if (offered == item) return true;
  return false;
}

// The second number of a case is the offset where the typed word begins, as WordBefore expects it.
// In the F_TRANS case the previous word fills bytes 3 to 17 and the typed one starts at 19.
TEST_F(CompletionTest, TheWordBeforeChoosesWhatIsOffered) {
  struct Case {
    const char* line;
    std::size_t word;
    CompletionKind kind;
  } cases[] = {{"on Befo", 3, CompletionKind::kHandlerNames},
               {"on  Befo", 4, CompletionKind::kNames},  // one blank is stepped over, not two
               {"ON Vali", 3, CompletionKind::kHandlerNames},
               {"on ItemHit:F_TRANS Vali", 19, CompletionKind::kHandlerNames},
               {"on Before:F_AC", 10, CompletionKind::kWindowIdentifiers},
               {"  let x = Uppe", 10, CompletionKind::kNames}};
  // Both functions are tested as a pair, the way they are meant to be chained: the word found
  // before the typed one decides the kind.
  for (const Case& c : cases) EXPECT_EQ(CompletionKindAfter(WordBefore(c.line, c.word)), c.kind) << c.line;
  EXPECT_EQ(WordBefore("on Before:F_AC", 10), "Before:");
  EXPECT_EQ(CompletionKindAfter("Before:"), CompletionKind::kWindowIdentifiers);
  // The event name is matched without regard to letter case.
  EXPECT_EQ(CompletionKindAfter("exitedcell:"), CompletionKind::kWindowIdentifiers);
}

TEST_F(CompletionTest, HandlerNamesOfferTheirTemplatesAndTheHelpMark) {
  const std::string list = BuildCompletionList("Befo", CompletionKind::kHandlerNames, {}, {});
  const std::vector<std::string> items = CompletionItems(list);
  // At least three items, since further names beginning with the same letters may follow; the
  // order of the first three is fixed by the order in which they are appended.
  ASSERT_GE(items.size(), 3u) << list;
  EXPECT_EQ(items[0], "Before");
  EXPECT_EQ(items[1], "Before:WIN_ID(winRef)");
  EXPECT_EQ(items[2], "Before:WIN_ID(winRef)" + std::string(kHelpMark));
  // This longer form is not taken from the template lookup but added by the completion code for
  // ItemHit alone.
  EXPECT_TRUE(Offers(BuildCompletionList("Item", CompletionKind::kHandlerNames, {}, {}),
                     "ItemHit:WIN_ID:LIST_ID:TYPE:ColName(winRef, listId, listHdl, rownum, colnum)"));
}

TEST_F(CompletionTest, WindowIdentifiersAreTheBuiltInOnesThenTheCustomWindows) {
  const std::string list = BuildCompletionList("F_AC", CompletionKind::kWindowIdentifiers, {"F_ACME", "Other"}, {});
  // The whole list is compared, which fixes the order as well: the built-in rows in table order,
  // then F_ACME. Other does not begin with the word and is left out.
  EXPECT_EQ(list, "F_ACCENQ*F_ACCT*F_ACCTLIST*F_ACME");
}

TEST_F(CompletionTest, NamesAreBuiltInsTheirTemplatesAndTheScriptsOwn) {
  const std::string list = BuildCompletionList("GotoF", CompletionKind::kNames, {}, {"GotoFinish"});
  EXPECT_TRUE(Offers(list, "GotoFinish")) << list;
  EXPECT_TRUE(Offers(list, "GotoField")) << list;
  bool template_ = false;
  // Only the beginning is compared, so the test does not depend on how the parameters of GotoField
  // are written.
  for (const std::string& item : CompletionItems(list)) template_ = template_ || item.rfind("GotoField(", 0) == 0;
  EXPECT_TRUE(template_) << list;
  EXPECT_EQ(BuildCompletionList("Zzzq", CompletionKind::kNames, {}, {}), "");
  EXPECT_EQ(BuildCompletionList("Onlyme", CompletionKind::kNames, {}, {"Onlyme"}), "")
      << "only the word itself: no list";
  // The accepted lengths run from 4 to 19, so 3 and 20 are the nearest lengths refused on either
  // side.
  EXPECT_TRUE(WordWantsCompletion(4));
  EXPECT_FALSE(WordWantsCompletion(3));
  EXPECT_FALSE(WordWantsCompletion(20));
}

// The cases pair up around each rule: "on Load" is matched whole, so "on Loader" still gets a
// list; one quote suppresses and two do not; an escaped quote does not close the text; a backtick
// counts as a quote. The last two are suppressed by the style alone.
TEST_F(CompletionTest, CommentsTextsAndOnLoadShowNoList) {
  struct Case {
    const char* line;
    std::int16_t style;
    bool suppressed;
  } cases[] = {{"  let x = Uppe", 0, false},    {"  let x = 1 // Uppe", 0, true}, {"on Load", 0, true},
               {"ON LOAD", 0, true},            {"on Loader", 0, false},          {"  Alert(\"Uppe", 0, true},
               {"  Alert(\"a\\\" Uppe", 0, true}, {"  Alert(\"a\") + Uppe", 0, false}, {"  `Uppe", 0, true},
               {"  Uppe", 1, true},             {"  Uppe", 4, true}};
  for (const Case& c : cases) EXPECT_EQ(IsCompletionSuppressed(c.line, c.style), c.suppressed) << c.line;
}

TEST_F(CompletionTest, ATemplateLeavesTheCaretInItsFirstParameterAndAltDownStepsOn) {
  const AcceptedCompletion call = AcceptCompletionItem("GotoField(winRef, fieldNameOrNum, [selStart], [selEnd])");
  ASSERT_TRUE(call.caret);
  // GotoField has 9 bytes, so its parenthesis is byte 9 and the caret stands at 10.
  EXPECT_EQ(*call.caret, 10u) << "just after the (";
  EXPECT_FALSE(call.help);
  // The two leading blanks shift the offsets, and the second line is there to show that the search
  // stops at the line end.
  const std::string text = "  " + call.text + "\nnext";
  const std::size_t base = 2;
  auto shown = [&](std::optional<std::pair<std::size_t, std::size_t>> range) {
    return range ? text.substr(range->first, range->second - range->first) : std::string("<none>");
  };
  auto first = NextParameter(text, base + *call.caret);
  EXPECT_EQ(shown(first), "winRef");
  // Each step starts at the end of the selection before it. From byte 18, the comma after winRef,
  // the search passes comma and blank and selects bytes 20 to 34.
  auto second = NextParameter(text, first->second);
  EXPECT_EQ(shown(second), "fieldNameOrNum");
  auto third = NextParameter(text, second->second);
  EXPECT_EQ(shown(third), "[selStart]");
  auto fourth = NextParameter(text, third->second);
  EXPECT_EQ(shown(fourth), "[selEnd]");
  // The caret now stands before the closing parenthesis, and no blank, comma or bracket follows
  // before the line end.
  EXPECT_FALSE(NextParameter(text, fourth->second)) << "nothing after the last";
  const auto none = NextParameter("Today()", 6);
  ASSERT_TRUE(none);
  EXPECT_EQ(none->first, 7u) << "no parameters: an empty selection past the )";
  EXPECT_EQ(none->second, 7u);
  // The blank after plain is found and the placeholder would start at words, but nothing ends it,
  // so there is no selection.
  EXPECT_FALSE(NextParameter("plain words", 0)) << "no delimiter before the line's end";

  const AcceptedCompletion marked = AcceptCompletionItem("Upper(text)" + std::string(kHelpMark));
  EXPECT_TRUE(marked.help);
  EXPECT_EQ(marked.text, "Upper(text)");
  // The name ends at the colon, byte 6, so the caret lands on WIN_ID, which is to be replaced
  // first.
  const AcceptedCompletion handler = AcceptCompletionItem("Before:WIN_ID(winRef)");
  EXPECT_EQ(*handler.caret, 7u) << "after the first colon";
  EXPECT_FALSE(AcceptCompletionItem("Upper").caret) << "a plain name leaves the caret after it";
}

TEST_F(CompletionTest, ANewLineTakesTheIndentationAbove) {
  EXPECT_EQ(IndentAfter("    let x = 1"), "    ");
  EXPECT_EQ(IndentAfter("\t  if x"), "\t  ");
  EXPECT_EQ(IndentAfter("end"), "");
  // The line has 2,002 bytes, so its two leading blanks are not copied.
  EXPECT_EQ(IndentAfter("  " + std::string(2000, 'x')), "") << "a line of 2,000 bytes or more gives none";
}

}  // namespace
