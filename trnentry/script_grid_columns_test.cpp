// A document script's TweakColumnList handler appends columns to the transaction window's
// grid of lines with AppendColumnToStdEditList: the lines' user number and a tag of their
// tagged text (a name that is neither is left out, and a list that is no grid of the
// program's own windows refuses with 42). Its ValidateCell handler refuses a text, which
// keeps the cell open; what is typed into the columns is saved with the invoice, whose
// books stay sound.
#include <gtest/gtest.h>

#include <string>

#include "accounting/ledger_posting_records.h"
#include "accounting/posting_test_util.h"
#include "accounting/periods.h"
#include "admin/diagnostic_test_util.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/selection.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "script/builtins/tagged_value_builtins.h"
#include "trnentry/scripted_transaction_window_test_fixture.h"

namespace {

using Item = CTrnForm::Item;

const char kColumnsScript[] =
    "on TweakColumnList(w, l, name)\n"
    "  AppendColumnToStdEditList(l, \"Detail.UserNum\", \"Weight|60|R|w\")\n"
    "  AppendColumnToStdEditList(l, \"_colour\", \"Colour|70\")\n"
    "  AppendColumnToStdEditList(l, \"NoSuchField\", \"Lost|40\")\n"
    "end\n"
    "on ValidateCell(w, l, row, column, text)\n"
    "  return text <> \"heavy\"\n"
    "end\n";

class ScriptGridColumnsTest : public ScriptedTransactionWindowTest {
 protected:
  void SetUp() override {
    ScriptedTransactionWindowTest::SetUp();
    LoadScript("Columns", kColumnsScript);
  }
};

TEST_F(ScriptGridColumnsTest, AppendedColumnsShowAndSaveTheLinesFields) {
  CTrnForm* w = NewItemInvoice({{"W100", "2"}});
  ASSERT_NE(w, nullptr);
  const std::int32_t weight = w->grid->FindColumn("Weight"), colour = w->grid->FindColumn("Colour");
  ASSERT_GE(weight, 0) << "the script's column is shown";
  ASSERT_GE(colour, 0);
  EXPECT_LT(w->grid->FindColumn("Lost"), 0) << "a name that is no field nor tag is left out";
  EXPECT_EQ(w->grid->Type({weight, 0}), kCellNumber);

  EXPECT_FALSE(Enter(*w, 0, weight, "heavy")) << "the script's ValidateCell refused it";
  EXPECT_EQ(w->grid->currentCell, (CellRef{weight, 0})) << "the cell stays open";
  w->grid->editor->SetText("2.5");
  ASSERT_TRUE(w->grid->CommitCell());
  ASSERT_TRUE(Enter(*w, 0, colour, "dark red"));
  EXPECT_EQ(Cell(*w, 0, weight), "2.5");
  EXPECT_EQ(Cell(*w, 0, colour), "dark red");
  // The item's own cells still recompute the line beside them.
  ASSERT_TRUE(Enter(*w, 0, 1, "3"));
  EXPECT_EQ(w->grid->Line(0)->GetNumber(DetailFields::StockQty), 3);

  Type(*w, Item::kDesc, "Weighed widgets");
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  Owned<CRecord> stored =
      posting_books::FindByText(kTransactionTable, TransactionFields::Description, "Weighed widgets");
  ASSERT_TRUE(stored) << "the invoice was saved";
  ASSERT_EQ(stored->Selection()->Count(), 1);
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual,
                            std::intptr_t(stored->Selection()->CurrentSequenceNumber()));
  // The item's line among the lines posting adds (the debtor's, the tax).
  std::int32_t found = 0;
  for (std::int32_t i = 0; i < line->Selection()->Count() && !found; ++i)
    if (line->LoadAt(i) && posting_records::ShortText(*line, DetailFields::StockCode) == "W100") found = 1;
  ASSERT_TRUE(found);
  EXPECT_EQ(line->GetNumber(DetailFields::UserNum), 2.5);
  const auto tags = ReadTaggedText(line->GetFieldString(DetailFields::TaggedText));
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0].first, "_colour");
  EXPECT_EQ(tags[0].second, "dark red");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  EXPECT_EQ(diagnostic_test::CheckLines(&CheckChartStructure).back(), "Ledgers OK");
  EXPECT_EQ(diagnostic_test::CheckLines(&CrossCheckTransactions).back(), "Transactions OK");
}

TEST_F(ScriptGridColumnsTest, OnlyTheGridsOfTheProgramsOwnWindowsTakeColumns) {
  LoadScript("Columns", "on TweakColumnList(w, l, name)\nend\n");
  CTrnForm* w = NewItemInvoice({{"W100", "2"}});
  ASSERT_NE(w, nullptr);
  EXPECT_LT(w->grid->FindColumn("Weight"), 0) << "no handler appends: the declared columns";
  // A grid without a table of records takes none.
  w->grid->appendageTable = -1;
  EXPECT_FALSE(AppendUserColumn(*w->grid, "Detail.UserNum", "Weight"));
  w->grid->appendageTable = kDetailTable;
  EXPECT_TRUE(AppendUserColumn(*w->grid, "Detail.UserNum", "Weight"));
  Discard(*w);
}

}  // namespace
