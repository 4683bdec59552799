// The Budgets window on the sample: a budget typed into a cell is filled right over the
// highlighted months, shared out over the first three by Distribute, put back by Undo and
// shared out again by a second Undo; the ledger keeps the budgets as the grid shows them.
// journey: command 12509 "&Budgets"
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
  // The cell where the row of the account and the column of the month cross, from where
  // the row's code and the month's name are drawn.
  Point Cell(const std::string& month) const {
    const std::optional<DrawnText> row = Drawn(kRow), column = Drawn(month);
    EXPECT_TRUE(row && column) << Joined(kWindow);
    if (!row || !column) return {};
    return {(column->rect.left + column->rect.right) / 2, (row->rect.top + row->rect.bottom) / 2};
  }
  // The budgets the row shows, month by month: the texts drawn at its height right of
  // its name, in order (the eighth month lies past the grid's right edge).
  std::vector<std::string> RowBudgets() const {
    const std::optional<DrawnText> row = Drawn(kRow);
    const std::optional<DrawnText> first = Drawn(kMonths.front());
    std::vector<std::string> values;
    if (!row || !first) return values;
    const int middle = (row->rect.top + row->rect.bottom) / 2;
    for (const DrawnText& drawn : DrawnTexts(kWindow))
      if (drawn.rect.top <= middle && drawn.rect.bottom >= middle && drawn.rect.right > first->rect.left)
        values.push_back(drawn.text);
    return values;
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
