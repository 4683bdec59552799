// Auto-completion: which entries a typed text offers (codes and words beginning with it,
// never "~" codes, the smallest code highlighted, at most 21 taken and the popup hidden at
// 20 or more or when the one entry is exact), the filter words, and the popup of a field
// on the headless host: Up and Down move the highlight, Tab-style acceptance writes the
// code into the field, a second start for the same kind keeps the completer.
#include "ui/framework/auto_complete.h"

#include <gtest/gtest.h>

#include "ui/framework/date_picker.h"
#include "ui/framework/field_form_test_util.h"
#include "ui/framework/x_window.h"

namespace {

std::string Line(const std::string& code, const std::string& description, const std::string& words = "") {
  return " " + code + "\t" + description + (words.empty() ? "" : "\v" + words) + "\n";
}

// n codes beginning with the letter, then others.
std::string Codes(char letter, int n) {
  std::string source;
  for (int i = 0; i < n; ++i) source += Line(std::string(1, letter) + std::to_string(100 + i), "Account " + std::to_string(i));
  source += Line("ZZZ", "Other");
  return source;
}

TEST(MatchCompletionsTest, OffersHighlightsAndHides) {
  const std::string abc = Line("ABD", "Second") + Line("ABC", "First") + Line("XYZ", "Has abcd in it") + Line("~ABE", "Hidden");
  const struct {
    const char* what;
    std::string source;
    std::string typed;
    std::int16_t rows;
    std::int16_t highlighted;
    bool hide;
  } cases[] = {
      {"codes and words beginning with the text", abc, "ab", 3, 1, false},
      {"nothing matches", abc, "q", 0, -1, true},
      {"the one exact code", Line("ABC", "First") + Line("XYZ", "Other"), "abc", 1, 0, true},
      {"25 matches hide", Codes('B', 25), "B", 21, 0, true},
      {"20 matches hide", Codes('B', 20), "B", 20, 0, true},
      {"19 matches show", Codes('B', 19), "B", 19, 0, false},
      {"typing on narrows", Codes('B', 25), "B10", 10, 0, false},
      {"nothing typed", abc, "", 0, -1, true},
  };
  for (const auto& c : cases) {
    const CompletionMatch match = MatchCompletions(c.source, c.typed, "", false);
    EXPECT_EQ(match.rows, c.rows) << c.what;
    EXPECT_EQ(match.highlighted, c.highlighted) << c.what;
    EXPECT_EQ(match.hide, c.hide) << c.what;
  }
  // The third line is offered for its word but never highlighted; "~ABE" is never offered.
  const CompletionMatch match = MatchCompletions(abc, "ab", "", false);
  EXPECT_NE(match.entries.find("XYZ"), std::string::npos);
  EXPECT_EQ(match.entries.find("~ABE"), std::string::npos);
}

TEST(MatchCompletionsTest, FilterWordsAndTheSimpleFormat) {
  const std::string source = Line("AB1", "Bank", "cash\vlocal") + Line("AB2", "Bank", "cash") + Line("AB3", "Bank");
  EXPECT_EQ(MatchCompletions(source, "ab", "cash", false).rows, 2);
  EXPECT_EQ(MatchCompletions(source, "ab", "cash,local", false).rows, 1);
  EXPECT_FALSE(MatchesAllWords(" AB1\tBank\vcash\vlocal", "local,cash"));
  EXPECT_TRUE(MatchesAllWords(" AB1\tBank\vcash", "local"));
  const CompletionMatch simple = MatchCompletions(" Red\v Green\v Grey\v", "gr", "", true);
  EXPECT_EQ(simple.rows, 2);
  EXPECT_EQ(simple.entries, " Green\v Grey\v");
}

class AutoCompletePopupTest : public OneFieldFormTest {
 protected:
  void TearDown() override {
    DisposeAutoComplete();
    OneFieldFormTest::TearDown();
  }
};

TEST_F(AutoCompletePopupTest, TheHighlightedCodeGoesIntoTheField) {
  const std::string source = Line("ABD", "Second") + Line("ABC", "First") + Line("XYZ", "Has abcd in it");
  StartAutoComplete(field, 0, "", source);
  CAutoComplete* first = gAutoComplete;
  ASSERT_NE(first, nullptr);
  first->Filter("ab");
  EXPECT_TRUE(first->PopupShown());
  EXPECT_EQ(first->listPane->GetSelectedEntry(), "ABC");
  // The popup sits below the field, one row per entry plus the footer.
  const Rect popup = ws.GetWindowRect(first->window->hwnd);
  const Point fieldBottom = field->LocalToScreen({field->frame.left, field->frame.bottom});
  EXPECT_EQ(popup.top, fieldBottom.y + 4);
  // Starting again for the same table keeps the completer.
  StartAutoComplete(field, 0, "", source);
  EXPECT_EQ(gAutoComplete, first);
  // Down moves the highlight and stops at the last row; Up from the first leaves none.
  EXPECT_TRUE(AutoCompleteKey(31));
  EXPECT_TRUE(AutoCompleteKey(31));
  EXPECT_TRUE(AutoCompleteKey(31));
  EXPECT_EQ(first->listPane->highlighted, 2);
  for (int i = 0; i < 4; ++i) AutoCompleteKey(30);
  EXPECT_EQ(first->listPane->highlighted, -1);
  EXPECT_FALSE(AcceptAutoComplete());  // nothing highlighted: Tab takes nothing
  AutoCompleteKey(31);
  EXPECT_TRUE(AcceptAutoComplete());
  EXPECT_EQ(Item().ItemText(), "ABD");
  EXPECT_EQ(gAutoComplete, nullptr);
  // Twenty-five matches hide the popup; typing on until fewer than 20 match shows it.
  StartAutoComplete(field, 1, "", Codes('B', 25));
  gAutoComplete->Filter("B");
  EXPECT_FALSE(gAutoComplete->PopupShown());
  gAutoComplete->Filter("B11");
  EXPECT_TRUE(gAutoComplete->PopupShown());
  EXPECT_EQ(gAutoComplete->listPane->rows, 10);
}

TEST_F(AutoCompletePopupTest, TheDatePickerMovesByDaysAndWeeksIntoTheField) {
  StartDatePicker(field, MakeDate(28, 1, 2026));
  ASSERT_NE(gAutoComplete, nullptr);
  ASSERT_NE(gAutoComplete->datePicker, nullptr);
  // A completion start while the calendar is open does nothing; neither does a second one.
  StartDatePicker(field, MakeDate(1, 1, 2020));
  EXPECT_EQ(gAutoComplete->datePicker->date, MakeDate(28, 1, 2026));
  CDatePickerPane& picker = *gAutoComplete->datePicker;
  picker.DoKeyDown(31, CMachineEvent{});  // Down: a week later, across the month end
  EXPECT_EQ(picker.date, MakeDate(4, 2, 2026));
  SystemTime shown;
  ws.SendMessage(picker.hwnd, MCM_GETCURSEL, 0, reinterpret_cast<LParam>(&shown));
  EXPECT_EQ(shown, (SystemTime{2026, 2, 0, 4}));
  EXPECT_EQ(Item().ItemDate(), MakeDate(4, 2, 2026));
  picker.DoKeyDown(30, CMachineEvent{});  // Up: a week back
  picker.DoKeyDown(28, CMachineEvent{});  // Left: a day back
  EXPECT_EQ(picker.date, MakeDate(27, 1, 2026));
  // Typing a date moves the calendar's selection.
  picker.SetDate(MakeDate(1, 3, 2026));
  ws.SendMessage(picker.hwnd, MCM_GETCURSEL, 0, reinterpret_cast<LParam>(&shown));
  EXPECT_EQ(shown, (SystemTime{2026, 3, 0, 1}));
  // The completer's popup sits below the field.
  EXPECT_FALSE(AutoCompleteKey(31));  // the calendar takes the arrows
}

TEST(DatePickerTest, KeysMoveDaysAndWeeksWithinTheRange) {
  const struct {
    Date1904 from;
    std::int16_t key;
    Date1904 to;
  } cases[] = {
      {MakeDate(28, 1, 2026), 31, MakeDate(4, 2, 2026)},
      {MakeDate(1, 1, 2026), 28, MakeDate(31, 12, 2025)},
      {MakeDate(31, 12, 2025), 29, MakeDate(1, 1, 2026)},
      {MakeDate(8, 1, 2026), 30, MakeDate(1, 1, 2026)},
      {MakeDate(1, 1, 2026), 65, MakeDate(1, 1, 2026)},
      {0, 28, 0},                          // 1 January 1904 is the first day
      {0xFFFFFFFFu - 3600, 31, 0xFFFFFFFFu - 3600},  // nothing after 6 February 2040
  };
  for (const auto& c : cases) EXPECT_EQ(MovePickedDate(c.from, c.key), c.to) << c.from << " key " << c.key;
  EXPECT_EQ(PickerDate(PickerDay(MakeDate(29, 2, 2028))), MakeDate(29, 2, 2028));
}

}  // namespace

// A calendar goes below its field, else above, else beside it, at the first place on the
// screen that hides no button; below when none does; a list that grows goes below.
TEST(PopupPlaceTest, TheFirstPlaceOnTheScreenThatHidesNoButton) {
  const Rect screen{0, 0, 1000, 800};
  const Rect field{300, 300, 400, 320};
  struct Case {
    const char* what;
    Rect field;
    std::int32_t height;
    std::vector<Rect> buttons;
    Rect expected;
  } cases[] = {
      {"free below", field, 160, {{600, 600, 700, 622}}, {300, 324, 468, 484}},
      {"a button below", field, 160, {{300, 450, 400, 472}}, {300, 136, 468, 296}},
      {"the top of the screen", {300, 100, 400, 120}, 160, {{300, 250, 400, 272}}, {404, 100, 572, 260}},
      {"covered everywhere but on the left", {300, 100, 400, 120}, 160, {{300, 250, 800, 272}}, {128, 100, 296, 260}},
      {"nowhere free", {0, 100, 100, 120}, 160, {{0, 0, 1000, 20}, {0, 250, 1000, 272}}, {0, 124, 168, 284}},
      {"a growing list", field, 0, {{300, 330, 400, 352}}, {300, 324, 468, 324}},
  };
  for (const Case& c : cases) EXPECT_EQ(PopupPlace(c.field, 168, c.height, screen, c.buttons), c.expected) << c.what;
}
