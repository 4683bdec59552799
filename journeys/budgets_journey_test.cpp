// The Budgets window on the sample: its rows are the ledgers by code, a row reached by
// typing its code in "Go to account:"; a budget typed into a cell is filled right over the
// highlighted months, shared out over the first three by Distribute, put back by Undo and
// shared out again by a second Undo; the ledger keeps the budgets as the grid shows them.
// journey: command 12509 "&Budgets"
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace {

constexpr char kWindow[] = "A Budgets";
constexpr char kRow[] = "BANK1";
const std::vector<std::string> kMonths = {"Feb:2024/25", "Mar:2024/25", "Apr:2024/25", "May:2024/25",
                                          "Jun:2024/25", "Jul:2024/25", "Aug:2024/25", "Sep:2024/25"};

class BudgetsJourney : public CJourney {
 protected:
  // The middle of a text drawn in the window.
  std::optional<DrawnText> Drawn(const std::string& text) const {
    for (const DrawnText& drawn : DrawnTexts(kWindow))
      if (drawn.text == text) return drawn;
    return std::nullopt;
  }
  // A row's code drawn in the grid's row ruler (not the same text typed in "Go to account:").
  std::optional<DrawnText> DrawnRow(const std::string& code) const {
    const std::optional<DrawnText> label = Drawn("Go to account:");
    for (const DrawnText& drawn : DrawnTexts(kWindow))
      if (drawn.text == code && label && drawn.rect.top > label->rect.bottom) return drawn;
    return std::nullopt;
  }
  // The cell where the row of the account and the column of the month cross, from where
  // the row's code and the month's name are drawn.
  Point Cell(const std::string& month) const {
    const std::optional<DrawnText> row = DrawnRow(kRow), column = Drawn(month);
    EXPECT_TRUE(row && column) << Joined(kWindow);
    if (!row || !column) return {};
    return {(column->rect.left + column->rect.right) / 2, (row->rect.top + row->rect.bottom) / 2};
  }
  // The budgets the row shows, month by month: the texts drawn at its height right of
  // its name, in order (the eighth month lies past the grid's right edge).
  std::vector<std::string> RowBudgets() const {
    const std::optional<DrawnText> row = DrawnRow(kRow);
    const std::optional<DrawnText> first = Drawn(kMonths.front());
    std::vector<std::string> values;
    if (!row || !first) return values;
    const int middle = (row->rect.top + row->rect.bottom) / 2;
    for (const DrawnText& drawn : DrawnTexts(kWindow))
      if (drawn.rect.top <= middle && drawn.rect.bottom >= middle && drawn.rect.right > first->rect.left)
        values.push_back(drawn.text);
    return values;
  }
  // The codes down the left of the grid, top to bottom: the texts below the months' row
  // that start furthest left.
  std::vector<std::string> RowCodes() const {
    const std::optional<DrawnText> first = Drawn(kMonths.front());
    std::vector<DrawnText> below;
    if (!first) return {};
    for (const DrawnText& drawn : DrawnTexts(kWindow))
      if (drawn.rect.top > first->rect.bottom && drawn.rect.right < first->rect.left) below.push_back(drawn);
    if (below.empty()) return {};
    const int left = std::min_element(below.begin(), below.end(), [](const DrawnText& a, const DrawnText& b) {
                       return a.rect.left < b.rect.left;
                     })->rect.left;
    std::sort(below.begin(), below.end(), [](const DrawnText& a, const DrawnText& b) { return a.rect.top < b.rect.top; });
    std::vector<std::string> codes;
    for (const DrawnText& drawn : below)
      if (drawn.rect.left == left) codes.push_back(drawn.text);
    return codes;
  }
  // Highlights the row's cells from the first month to the last (a click, then one with
  // Shift held).
  void Highlight(const std::string& from, const std::string& to) {
    ClickAt(Cell(from));
    ClickAt(Cell(to), 1, "shift");
  }
};

TEST_F(BudgetsJourney, ABudgetFilledRightIsDistributedAndUndone) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Budgets"});
  ASSERT_TRUE(WaitForWindow(kWindow)) << Screen();
  for (const std::string& month : kMonths) ASSERT_TRUE(Drawn(month)) << "This Year shows " << month;
  const std::vector<std::string> codes = RowCodes();
  EXPECT_GT(codes.size(), 5u) << Joined(kWindow);
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end())) << "the rows by code: " << Joined(kWindow);
  EXPECT_FALSE(DrawnRow(kRow)) << "BANK1 sorts below the first screen of rows";
  ClickBeside("Go to account:", 60, kWindow);
  Type(kRow);
  Keys("Return");
  ASSERT_TRUE(DrawnRow(kRow)) << "Go to account: shows the row: " << Joined(kWindow);

  ClickAt(Cell("Feb:2024/25"));
  Type("700");
  Keys("Return");
  Highlight("Feb:2024/25", "Sep:2024/25");
  Click("Fill Right", kWindow);
  EXPECT_EQ(RowBudgets(), std::vector<std::string>(7, "700")) << Joined(kWindow);

  Highlight("Feb:2024/25", "Apr:2024/25");
  Choose({"Edit", "Budgets", "Distribute"});
  const std::vector<std::string> distributed = {"234", "233", "233", "700", "700", "700", "700"};
  EXPECT_EQ(RowBudgets(), distributed) << Joined(kWindow);
  Click("Undo", kWindow);
  EXPECT_EQ(RowBudgets(), std::vector<std::string>(7, "700")) << "Undo puts the filled budgets back";
  Click("Undo", kWindow);
  EXPECT_EQ(RowBudgets(), distributed) << "a second Undo undoes the first";

  Click("Next Year", kWindow);
  EXPECT_TRUE(Drawn("Feb:2025/26")) << Joined(kWindow);
  EXPECT_FALSE(Drawn("Feb:2024/25")) << Joined(kWindow);
  CloseWindow(kWindow);
  ASSERT_TRUE(WaitUntilGone(kWindow)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));

  ExpectSoundBooks();
  const auto budget = [](int from, int to) {
    return "=GetMovement(\"AccountCode=\\\"BANK1\\\"\", CurrentPeriod() - " + std::to_string(from) +
           ", CurrentPeriod() - " + std::to_string(to) + ", \"A\")";
  };
  // The current period is the year's last (Jan), eleven after Feb.
  EXPECT_EQ(Shell({budget(11, 11), budget(11, 9), budget(11, 4)}), (std::vector<std::string>{"234", "700", "4200"}));
}

}  // namespace
