// The selection rules of list panes: clicks with Shift and Ctrl, drags, arrow keys and
// Space, Select All and Invert, in multi- and single-selection mode, with the supervisor's
// notifications counted.
#include "dialogs/list_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/framework/key_characters.h"

namespace {

// The highlighted rows as text ("1 2 3").
std::string Rows(CListSelection& s) {
  std::string text;
  for (std::int32_t row = 0; row < s.Rows(); ++row)
    if (s.IsSelected(row)) text += (text.empty() ? "" : " ") + std::to_string(row);
  return text;
}

struct Step {
  char what;  // 'p' press, 't' track, 'r' release, 'k' key
  std::int32_t rowOrKey;
  bool shift, ctrl;
};

struct Case {
  const char* name;
  std::uint16_t flags;
  std::vector<Step> steps;
  const char* rows;
  std::int32_t anchor, focus, notices;
};

}  // namespace

TEST(ListSelectionTest, ClicksDragsAndKeys) {
  constexpr std::uint16_t multi = kListSelectable | kListLiveNotify;
  constexpr std::uint16_t single = kListSelectable | kListSingle;
  const std::vector<Case> cases = {
      {"plain click", multi, {{'p', 3}, {'r', 0}}, "3", 3, 3, 2},
      {"ctrl adds", multi, {{'p', 3}, {'r', 0}, {'p', 6, false, true}, {'r', 0}}, "3 6", 6, 6, 4},
      {"ctrl again removes", multi, {{'p', 3}, {'p', 3, false, true}}, "", 3, 3, 2},
      {"shift extends from the click", multi, {{'p', 2}, {'p', 5, true}}, "2 3 4 5", 2, 5, 2},
      // Between the ends of 2..8 a Shift-click anchors at the farther end.
      {"shift anchors far end", multi, {{'p', 2}, {'p', 8, true}, {'p', 4, true}}, "4 5 6 7 8", 8, 4, 3},
      {"shift tie anchors last", multi, {{'p', 2}, {'p', 6, true}, {'p', 4, true}}, "4 5 6", 6, 4, 3},
      {"click below empties", multi, {{'p', 3}, {'r', 0}, {'p', 12}, {'r', 0}}, "", 9, 3, 4},
      {"drag moves the row", multi, {{'p', 1}, {'t', 2}, {'t', 4}, {'r', 0}}, "4", 1, 4, 4},
      {"shift drag ranges", multi, {{'p', 1}, {'t', 3, true}, {'r', 0}}, "1 2 3", 1, 3, 3},
      {"ctrl drag gives each row the first state", multi,
       {{'p', 1}, {'p', 2, false, true}, {'t', 3, false, true}, {'t', 4, false, true}}, "1 2 3 4", 2, 4, 4},
      {"single ignores shift and ctrl", single, {{'p', 2}, {'p', 6, true, true}, {'r', 0}}, "6", 6, 6, 1},
      {"down from a click", multi, {{'p', 2}, {'k', kDownArrowChar}}, "3", 3, 3, 2},
      {"shift down extends", multi,
       {{'p', 2}, {'k', kDownArrowChar, true}, {'k', kDownArrowChar, true}}, "2 3 4", 4, 4, 3},
      {"up at the top stays", multi, {{'p', 0}, {'k', kUpArrowChar}}, "0", 0, 0, 1},
      {"ctrl up moves the focus only", multi, {{'p', 5}, {'k', kUpArrowChar, false, true}}, "5", 4, 4, 1},
      {"space toggles the focus row", multi,
       {{'p', 5}, {'k', kUpArrowChar, false, true}, {'k', kKeySpace}}, "4 5", 4, 4, 2},
      {"space deselects in single mode", single, {{'p', 5}, {'k', kKeySpace}}, "", 5, 5, 1},
  };
  for (const Case& c : cases) {
    CListSelection s(10);
    s.flags = c.flags;
    int notices = 0;
    s.notify = [&] { ++notices; };
    for (const Step& step : c.steps) {
      switch (step.what) {
        case 'p': s.Press(step.rowOrKey, step.shift, step.ctrl); break;
        case 't': s.TrackTo(step.rowOrKey, step.shift, step.ctrl); break;
        case 'r': s.Release(); break;
        default: s.Key(static_cast<std::int16_t>(step.rowOrKey), step.shift, step.ctrl); break;
      }
    }
    EXPECT_EQ(Rows(s), c.rows) << c.name;
    EXPECT_EQ(s.anchor, c.anchor) << c.name;
    EXPECT_EQ(s.focusRow, c.focus) << c.name;
    EXPECT_EQ(notices, c.notices) << c.name;
  }
}

TEST(ListSelectionTest, WholeListCommandsAndEmptyLists) {
  CListSelection s(5);
  int notices = 0;
  s.notify = [&] { ++notices; };
  s.SelectRow(1, false, true);
  s.Invert();
  EXPECT_EQ(Rows(s), "0 2 3 4");
  s.SelectAll();
  EXPECT_EQ(Rows(s), "0 1 2 3 4");
  s.flags |= kListSingle;
  s.SelectNone();
  s.Invert();
  EXPECT_EQ(Rows(s), "");
  EXPECT_EQ(notices, 3);
  // Rows going keep the members below the new count and clamp the focus row.
  s.flags = kListSelectable;
  s.SelectAll();
  s.focusRow = 4;
  s.SetRows(2);
  EXPECT_EQ(Rows(s), "0 1");
  EXPECT_EQ(s.focusRow, 1);
  CListSelection empty(0);
  std::vector<std::int32_t> changed;
  int quiet = 0;
  empty.notify = [&] { ++quiet; };
  empty.Key(kDownArrowChar, false, false);
  empty.Key(kUpArrowChar, false, false);
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.focusRow, 0);
  EXPECT_EQ(quiet, 0);
  // A press reports the rows whose highlight changed.
  CListSelection t(6);
  t.Press(1, false, false);
  t.Press(3, true, false, &changed);
  EXPECT_EQ(changed, (std::vector<std::int32_t>{2, 3}));
}
