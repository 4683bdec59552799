// The statement lines list without a window: the mode each line shows, the split line a
// lowered amount makes and the delete-line command that folds it back, skipping and the
// reconcile box, and rules applied to a line (split over accounts, skip).
#include "banking/statement_lines_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/column_declarations.h"

namespace {

StatementDefaults Defaults() {
  StatementDefaults defaults;
  defaults.incomeAccount = "4400";
  defaults.expenseAccount = "6400";
  return defaults;
}

CQIFLine Line(double amount) { return MakeStatementLine("R1", MakeDate(20, 1, 2025), "Payee", "Memo", amount, Defaults()); }

class StatementLinesListTest : public testing::Test {
 protected:
  void Load(StatementLines lines) {
    list.defaults = Defaults();
    list.columns = LoadColList(kStatementLinesColumns, 1.0).columns;
    list.TakeLines(std::move(lines));
  }
  std::vector<std::string> Column(std::int32_t column) {
    std::vector<std::string> texts;
    for (std::int32_t row = 0; row < std::int32_t(list.Rows().size()); ++row) texts.push_back(list.GetText(row, column));
    return texts;
  }
  std::vector<double> Amounts() const {
    std::vector<double> amounts;
    for (const CQIFLine& line : list.Rows()) amounts.push_back(line.lineAmount);
    return amounts;
  }

  CQIFList list;
};

TEST_F(StatementLinesListTest, TheModeSaysHowEachLineIsCoded) {
  struct Case {
    const char* why;
    void (*change)(CQIFLine&);
    const char* mode;
  };
  const Case cases[] = {
      {"default account, whole amount", [](CQIFLine&) {}, "Default"},
      {"another account", [](CQIFLine& l) { l.account = "6200"; }, "Manual"},
      {"part of the amount", [](CQIFLine& l) { l.lineAmount = 10; }, "Manual"},
      {"coded by a rule", [](CQIFLine& l) { l.coded = true; l.account = "6200"; }, "Auto"},
      {"skipped", [](CQIFLine& l) { l.skip = true; l.coded = true; }, "Skip"},
      {"paying invoices", [](CQIFLine& l) { l.payment = SAllocationRequest{}; }, "Manual"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    CQIFLine line = Line(-100);
    c.change(line);
    Load({line});
    EXPECT_EQ(list.ModeText(0), c.mode);
  }
}

TEST_F(StatementLinesListTest, ALoweredAmountMakesASplitLineThatDeleteFoldsBack) {
  Load({Line(100), Line(-20)});
  list.SetText(0, kColLineAmount, "60.00");
  ASSERT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(Amounts(), (std::vector<double>{60, 40, 20}));
  EXPECT_EQ(list.Rows()[1].splitIndex, 1);
  EXPECT_TRUE(list.Rows()[1].account.empty());
  EXPECT_EQ(Column(kColMode), (std::vector<std::string>{"Manual", "", "Default"}));
  EXPECT_TRUE(list.IsCellEditable({kColAccount, 1}));
  EXPECT_FALSE(list.IsCellEditable({kColName, 1})) << "a split line is coded to an account";
  // Lowering the first line again leaves the lines short: only the last line makes a new one.
  list.SetText(0, kColLineAmount, "50.00");
  EXPECT_EQ(list.Rows().size(), 3u);
  EXPECT_FALSE(list.DeleteSplitLine(0)) << "a first line is no split line";
  ASSERT_TRUE(list.DeleteSplitLine(1));
  EXPECT_EQ(Amounts(), (std::vector<double>{90, 20}));
}

TEST_F(StatementLinesListTest, SkippingDropsTheSplitLinesAndTheReconcileBoxFollowsTheRules) {
  Load({Line(-300), Line(50)});
  list.SetText(0, kColLineAmount, "100");
  list.SetText(1, kColLineAmount, "100");
  ASSERT_EQ(list.Rows().size(), 4u) << "a transaction of three lines";
  list.ToggleSkip(0);
  ASSERT_EQ(list.Rows().size(), 2u);
  EXPECT_EQ(list.ModeText(0), "Skip");
  EXPECT_EQ(list.GetText(0, kColLineAmount), "");
  EXPECT_FALSE(list.IsCellEditable({kColToFrom, 0}));
  EXPECT_FALSE(list.ToggleReconcile(0)) << "a skipped line that repeats nothing";
  EXPECT_FALSE(list.Rows()[0].reconcile);
  list.Rows()[0].matchedDetail = 77;
  EXPECT_TRUE(list.ToggleReconcile(0)) << "a repeat's bank line may be marked";
  list.ToggleSkip(0);
  EXPECT_EQ(list.ModeText(0), "Default");
  EXPECT_DOUBLE_EQ(list.Rows()[0].lineAmount, 300);
}

TEST_F(StatementLinesListTest, ARuleSplitsOrSkipsTheWholeTransaction) {
  Load({Line(-200)});
  list.SetText(0, kColLineAmount, "150");
  SAutoAllocationRule split;
  split.accounts[0] = "6200";
  split.accounts[1] = "6600";
  split.accounts[2] = "6000";
  split.amounts[0] = 50;
  split.amounts[1] = 25;
  split.mode = kSplitUsesLine2 | kSplitUsesLine3;
  list.ApplyRule(1, split);  // from a split line: the transaction's first line is coded
  ASSERT_EQ(list.Rows().size(), 3u);
  EXPECT_EQ(Column(kColAccount), (std::vector<std::string>{"6200", "6600", "6000"}));
  EXPECT_EQ(Amounts(), (std::vector<double>{100, 50, 50}));
  EXPECT_EQ(list.ModeText(0), "Auto");
  SAutoAllocationRule discard;
  discard.mode = kSplitDiscard;
  list.ApplyRule(2, discard);
  ASSERT_EQ(list.Rows().size(), 1u);
  EXPECT_EQ(list.ModeText(0), "Skip");
}

TEST_F(StatementLinesListTest, SwapExchangesPayeeAndMemoAndRowsOutsideTheListAreEmpty) {
  Load({Line(5)});
  list.SwapTexts();
  EXPECT_EQ(list.GetText(0, kColToFrom), "Memo");
  EXPECT_EQ(list.GetText(0, kColDescription), "Payee");
  EXPECT_EQ(list.GetText(3, kColToFrom), "");
  list.SetText(-1, kColToFrom, "x");  // ignored
  EXPECT_EQ(list.Rows().size(), 1u);
}

}  // namespace
