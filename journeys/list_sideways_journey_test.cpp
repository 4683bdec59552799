// Journeys of a list window's horizontal bar: narrowed by its size box past what the stretch
// column can give up, the Names list's columns run past its right edge and a bar shows
// under the rows. Its right arrow and its thumb bring the later columns into view with
// their headings standing over them, a click on a cell then selects the row under the
// pointer, and widened again the bar goes; the books are as they were.
//
// journey: command 12514 "&Names"
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr int kBar = 16;  // a bar's thickness at the journeys' scale

struct Column {
  std::optional<DrawnText> title;                // in the headings
  std::vector<DrawnText> cells;                  // below it, top to bottom
};

// What shows of a column: its title and the texts drawn below it, left-aligned with it (a
// few pixels either way) and wholly shown.
Column Shown(const std::vector<DrawnText>& texts, const std::string& title) {
  Column column;
  for (const DrawnText& t : texts)
    if (t.text == title && !t.cut && (!column.title || t.rect.top < column.title->rect.top)) column.title = t;
  if (!column.title) return column;
  for (const DrawnText& t : texts)
    if (!t.cut && t.rect.top > column.title->rect.bottom && std::abs(t.rect.left - column.title->rect.left) <= 6)
      column.cells.push_back(t);
  std::sort(column.cells.begin(), column.cells.end(),
            [](const DrawnText& x, const DrawnText& y) { return x.rect.top < y.rect.top; });
  return column;
}

}  // namespace

class ListSidewaysJourney : public CJourney {
 protected:
  // The Names list narrowed until Phone, its last column, runs out of view.
  void OpenNarrowedNames() {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"Show", "Names"});
    ASSERT_TRUE(WaitForWindow("Names"));
    full = WindowRect("Names");
    const Column phone = Shown(DrawnTexts("Names"), "Phone");
    ASSERT_TRUE(phone.title) << Joined("Names");
    ASSERT_GT(phone.cells.size(), 3u) << Joined("Names");
    // Narrowed by its grip a step at a time until the last column no longer shows whole.
    window = full;
    for (int step = 0; step < 8 && Shown(DrawnTexts("Names"), "Phone").title; ++step) {
      DragAt({window.right - 10, window.bottom - 10}, {-60, 0});
      const Rect narrower = WindowRect("Names");
      ASSERT_EQ(narrower.Width(), window.Width() - 60) << "the window did not narrow";
      window = narrower;
    }
    ASSERT_FALSE(Shown(DrawnTexts("Names"), "Phone").title) << "the last column still shows: " << Joined("Names");
    const Column code = Shown(DrawnTexts("Names"), "Code");
    ASSERT_TRUE(code.title) << Joined("Names");
    listLeft = code.title->rect.left - 4;
  }
  // Along the bottom of the list, left of the window's grip in the corner.
  Point RightArrow() const { return {window.right - kBar - kBar / 2, window.bottom - kBar / 2 - 2}; }
  // Right of the bar's left arrow, where the list begins (right of the sidebar).
  Point Thumb() const { return {listLeft + kBar + 6, window.bottom - kBar / 2 - 2}; }
  Rect full, window;
  int listLeft = 0;
};

TEST_F(ListSidewaysJourney, TheRightArrowBringsTheLastColumnUnderItsHeading) {
  ASSERT_NO_FATAL_FAILURE(OpenNarrowedNames());
  const Column code = Shown(DrawnTexts("Names"), "Code");
  ASSERT_TRUE(code.title) << Joined("Names");
  Column phone;
  for (int click = 0; click < 40 && phone.cells.size() < 4; ++click) {
    ClickAt(RightArrow());
    phone = Shown(DrawnTexts("Names"), "Phone");
  }
  ASSERT_TRUE(phone.title) << "the arrow did not bring the last column: " << Joined("Names");
  ASSERT_GT(phone.cells.size(), 3u) << Joined("Names");
  EXPECT_LT(phone.title->rect.right, window.right);
  const Column scrolled = Shown(DrawnTexts("Names"), "Code");
  EXPECT_TRUE(!scrolled.title || scrolled.title->rect.left < code.title->rect.left)
      << "the headings did not move with the cells: " << Joined("Names");

  // A click on the third row's phone number selects that row: the status line counts one
  // highlighted, and that row is the one drawn in the highlight.
  const DrawnText third = phone.cells[2];
  ClickAt({third.rect.left + 2, (third.rect.top + third.rect.bottom) / 2});
  EXPECT_TRUE(ShowsText("1 highlighted", "Names", true)) << Joined("Names");
  const std::uint32_t highlight = ScreenPixel({third.rect.right + 2, third.rect.top + 1});
  const std::uint32_t other = ScreenPixel({phone.cells[1].rect.right + 2, phone.cells[1].rect.top + 1});
  EXPECT_NE(highlight, other) << "the clicked row is not the one highlighted";

  // Widened again, everything fits: the bar goes and Code is back where it was.
  DragAt({window.right - 10, window.bottom - 10}, {full.Width() - window.Width(), 0});
  const Column back = Shown(DrawnTexts("Names"), "Code");
  ASSERT_TRUE(back.title) << Joined("Names");
  EXPECT_EQ(back.title->rect.left, code.title->rect.left);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

TEST_F(ListSidewaysJourney, DraggingTheThumbShowsLaterColumnsWithTheirHeadings) {
  ASSERT_NO_FATAL_FAILURE(OpenNarrowedNames());
  const Column code = Shown(DrawnTexts("Names"), "Code");
  ASSERT_TRUE(code.title && !code.cells.empty()) << Joined("Names");
  DragAt(Thumb(), {window.Width(), 0});
  const Column phone = Shown(DrawnTexts("Names"), "Phone");
  ASSERT_TRUE(phone.title) << "the thumb's drag did not reach the last column: " << Joined("Names");
  ASSERT_GT(phone.cells.size(), 3u) << Joined("Names");
  // The title stands over its column's cells as Code's did before the drag.
  EXPECT_EQ(phone.title->rect.left - phone.cells[0].rect.left, code.title->rect.left - code.cells[0].rect.left);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}
