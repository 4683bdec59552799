// The Timesheet window on the headless host over the sample, opened by Job Timesheet...:
// one empty line By Job; the header job fills every line and enables the saves; entries
// typed into the grid are priced and totalled (golden picture), saved as actuals or
// budgets, and the window closes; an unknown code stays in its cell; a refused save keeps
// the window and writes nothing; the mode is fixed once a second line exists; Discard
// asks only when lines were typed. The books balance and diagnose clean after a save.
#include "recwin/timesheet_window.h"

#include <gtest/gtest.h>

#include "app/command_dispatch.h"
#include "dialogs/header_edit_list.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"
#include "recwin/timesheet_grid.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/machine_event.h"

namespace {

using W = CTimesheetForm;

// The helpers drive the window as a user would, through commands, hits and cell editors. A test
// learns whether the window is still there by calling Open() again, because a pointer from
// OpenFromMenu must not be used once a save or a discard has closed the window.
class TimesheetWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // The timesheet in the target's chain, null when none is open.
  static CTimesheetForm* Open() {
    // The walk starts at the current target and goes up through its supervisors, so the form is
    // found even while a field or a cell editor inside it has the keys.
    for (CBureaucrat* b = gGopher; b; b = b->supervisor)
      if (auto* form = dynamic_cast<CTimesheetForm*>(b)) return form;
    return nullptr;
  }
  // A command that did not run is recorded as a failure but does not end the test, so each caller
  // must check for null before it uses the result.
  CTimesheetForm* OpenFromMenu() {
    const AppCommandOutcome outcome = DispatchAppCommand(2066);
    EXPECT_TRUE(outcome.ran);
    ws.RunUntilIdle();
    return Open();
  }
  // The header value typed and left.
  static void Header(W& w, const std::string& text) {
    w.SetTextString(W::E_CODE, text);
    // Setting the text is not the same as leaving the field. The leave command, with the item
    // number in its low bits, and the hit follow so that the form takes up the new value.
    w.DoCommand(std::int32_t(kLeaveFieldBits | std::uint32_t(W::E_CODE)));
    Hit(w, W::E_CODE);
  }
  // Text typed into the cell of the field on the row and the cell left; false when the
  // cell refused it (its editor stays open).
  static bool Cell(W& w, std::int32_t row, std::int16_t field, const std::string& text) {
    CTimesheetList& grid = *w.timesheetGrid;
    // False also comes back when the cell cannot be activated or opens no editor, so callers that
    // need the text entered assert on the result.
    if (!grid.ActivateCell({grid.FieldToColumn(field), row}) || !grid.editor) return false;
    grid.editor->SetText(text);
    return grid.CommitCell();
  }
  static std::string Footer(W& w, std::int16_t field) {
    // Tests name fields by number and the grid turns that into a column index. The index is used
    // unchecked, so the field must be one the grid has a column for.
    return w.timesheetGrid->columns[std::size_t(w.timesheetGrid->FieldToColumn(field))].footer;
  }
  static bool Enabled(W& w, std::int16_t item) { return w.GetPane(item)->active; }
  // Counts the whole job sheet table, the sample's own items included, so tests compare a count
  // taken before the save with one taken after it.
  static std::int32_t ItemCount() {
    Owned<CSelection> all(NewSelection(kJobSheetTable));
    all->SelectAll();
    return all->Count();
  }
  void ExpectPicture(const std::string& name) {
    // Pending work is finished first, so that the picture shows the window's final state.
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(frame);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, name, "recwin");
  }
};

TEST_F(TimesheetWindowTest, EntriesTypedByJobArePricedTotalledAndSavedAsActuals) {
  CTimesheetForm* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->GetPopupItem(W::M_BY), kByJob);
  EXPECT_EQ(w->timesheetGrid->rowCount, 1);
  // A hidden column keeps its place in columns with a width of 0, so the indexes of the others do
  // not depend on the mode.
  EXPECT_EQ(w->timesheetGrid->columns[0].width, 0) << "the job column is hidden by job";
  EXPECT_FALSE(Enabled(*w, W::B_ACCEPT));
  EXPECT_FALSE(Enabled(*w, W::B_ACCEPTBUD));

  // Until a job is given both save buttons stay off. The header's job enables them and is written
  // into the line already in the grid.
  Header(*w, "ALPFIT");
  EXPECT_EQ(w->GetTextString(W::T_DESC), "Alpine store fit-out");
  EXPECT_TRUE(Enabled(*w, W::B_ACCEPT));
  EXPECT_TRUE(Enabled(*w, W::B_ACCEPTBUD));
  EXPECT_EQ(w->timesheetGrid->Line(0)->job, "ALPFIT");

  ASSERT_TRUE(Cell(*w, 0, 6, "FITTING"));
  ASSERT_TRUE(Cell(*w, 0, 5, "3"));
  EXPECT_EQ(w->timesheetGrid->Line(0)->memo, "Fitting and installation (per hour)");
  // 3 hours come to 255.00, which is 85.00 an hour.
  EXPECT_NEAR(w->timesheetGrid->Line(0)->charge, 255.00, 0.005);
  EXPECT_EQ(w->GetTextString(W::T_DESC2), "Client: Alpine Hardware Ltd");
  w->DoCommand(kAddLineCommand);
  ASSERT_EQ(w->timesheetGrid->rowCount, 2);
  EXPECT_EQ(w->timesheetGrid->Line(1)->job, "ALPFIT") << "the header's job";
  EXPECT_FALSE(Cell(*w, 1, 6, "NOSUCH")) << "an unknown resource stays in its cell";
  // The refused cell still has its editor open, so the text is corrected there and committed again
  // without activating the cell a second time.
  w->timesheetGrid->editor->SetText("FITTING");
  ASSERT_TRUE(w->timesheetGrid->CommitCell());
  ASSERT_TRUE(Cell(*w, 1, 5, "1.5"));
  // The second line adds 1.5 x 85.00 = 127.50 to 255.00, giving 382.50, and the hours are 3 + 1.5
  // = 4.5. The unit footer can show "hr" because both lines share it.
  EXPECT_EQ(Footer(*w, 13), "382.50");
  EXPECT_EQ(Footer(*w, 5), "4.5");
  EXPECT_EQ(Footer(*w, 7), "hr");
  ExpectPicture("timesheet");

  const std::int32_t before = ItemCount();
  Hit(*w, W::B_ACCEPT);
  ws.RunUntilIdle();
  EXPECT_EQ(Open(), nullptr) << "a saved timesheet closes";
  EXPECT_EQ(ItemCount(), before + 2);
  Owned<CRecord> items = posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "ALPFIT");
  double charged = 0;
  // Only pending items are summed, whoever made them, so the total matches the timesheet's only
  // while the sample holds no priced pending item of its own for this job.
  for (std::int32_t n = 0; n < items->Selection()->Count(); ++n)
    if (items->LoadAt(n) && RawField16(*items, JobSheetFields::Status) == TwoCharCode('P', 'E'))
      charged += items->GetNumber(JobSheetFields::SellPrice);
  EXPECT_NEAR(charged, 382.50, 0.005);
  ExpectHealthy();
}

TEST_F(TimesheetWindowTest, ByResourceSavesBudgetsAndRefusesASerialTrackedResource) {
  CTimesheetForm* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  w->SetPopupItem(W::M_BY, kByResource);
  // Choosing the popup item changes only what it shows; the hit is what makes the form change its
  // mode.
  Hit(*w, W::M_BY);
  EXPECT_EQ(w->timesheetGrid->columns[1].width, 0) << "the resource column is hidden";
  // Nothing has been typed yet, so this 1 is the quantity a new line starts with.
  EXPECT_EQ(Footer(*w, 5), "1") << "by resource the quantity is totalled without a unit";
  Header(*w, "FITTING");
  EXPECT_EQ(w->timesheetGrid->Line(0)->units, "hr");
  ASSERT_TRUE(Cell(*w, 0, 4, "BAYRACK"));
  // With the resource fixed in the header, the second description tells of the line's job, where
  // By Job it named the client.
  EXPECT_EQ(w->GetTextString(W::T_DESC2), "Job: Bayside racking installation");
  ASSERT_TRUE(Cell(*w, 0, 5, "10"));
  const std::int32_t before = ItemCount();
  Hit(*w, W::B_ACCEPTBUD);
  ws.RunUntilIdle();
  EXPECT_EQ(Open(), nullptr);
  ASSERT_EQ(ItemCount(), before + 1);
  Owned<CRecord> item = posting_books::FindByText(kJobSheetTable, JobSheetFields::Job, "BAYRACK");
  bool budget = false;
  // The job may have other items and their order is not relied on, so one budget item with a
  // quantity of 10 anywhere among them is enough.
  for (std::int32_t n = 0; n < item->Selection()->Count(); ++n)
    budget = budget || (item->LoadAt(n) && RawField16(*item, JobSheetFields::Status) == TwoCharCode('B', 'U') &&
                        item->GetNumber(JobSheetFields::Qty) == 10);
  EXPECT_TRUE(budget);
  ExpectHealthy();
}

TEST_F(TimesheetWindowTest, ARefusedSaveKeepsTheWindowAndItsLines) {
  CTimesheetForm* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  Header(*w, "ALPFIT");
  const std::int32_t before = ItemCount();
  Hit(*w, W::B_ACCEPT);  // the line has no resource
  ws.RunUntilIdle();
  // Finding the same window in the chain shows that w is still valid before lastSave is read
  // through it.
  ASSERT_EQ(Open(), w);
  ASSERT_TRUE(w->lastSave.refusal);
  EXPECT_EQ(w->lastSave.refusal->message, "Product code missing.");
  EXPECT_EQ(ItemCount(), before);
  EXPECT_EQ(w->timesheetGrid->rowCount, 1);
}

TEST_F(TimesheetWindowTest, TheModeIsFixedOnceASecondLineExists) {
  CTimesheetForm* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  w->SetPopupItem(W::M_BY, kByDate);
  Hit(*w, W::M_BY);
  EXPECT_EQ(w->entryMode, kByDate);
  EXPECT_EQ(w->timesheetGrid->columns[3].width, 0);
  w->DoCommand(kAddLineCommand);
  // Earlier alerts are cleared, so the list compared below holds just the one raised by the
  // refused change.
  TheHeadlessUIPort().Reset();
  w->SetPopupItem(W::M_BY, kGeneral);
  Hit(*w, W::M_BY);
  EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"Can't change timesheet type once data has been entered"}));
  // The refusal must also put the popup back, or it would show a mode other than the one the grid
  // is laid out for.
  EXPECT_EQ(w->GetPopupItem(W::M_BY), kByDate);
  EXPECT_EQ(w->entryMode, kByDate);
}

TEST_F(TimesheetWindowTest, DiscardAsksOnlyWhenLinesWereTyped) {
  CTimesheetForm* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  Hit(*w, W::B_CANCEL);
  ws.RunUntilIdle();
  EXPECT_EQ(Open(), nullptr) << "only the empty line: no question";
  EXPECT_TRUE(AlertTexts().empty());

  w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  Header(*w, "ALPFIT");
  ASSERT_TRUE(Cell(*w, 0, 25, "one line typed"));
  // The answer has to be queued before the hit, since the question is put and answered while the
  // hit is handled.
  TheHeadlessUIPort().QueueAnswer(2);  // Don't Discard
  Hit(*w, W::B_CANCEL);
  ws.RunUntilIdle();
  ASSERT_EQ(Open(), w);
  EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"Are you sure you want to discard this timesheet?"}));
  TheHeadlessUIPort().QueueAnswer(1);  // Discard
  Hit(*w, W::B_CANCEL);
  ws.RunUntilIdle();
  EXPECT_EQ(Open(), nullptr);
}

// A stocked line of no quantity cannot take its stock: the line before it is saved and
// leaves the grid, the window stays open with the rest and says so.
TEST_F(TimesheetWindowTest, ASaveStoppedByARequisitionKeepsTheLinesNotWritten) {
  CTimesheetForm* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  Header(*w, "ALPFIT");
  ASSERT_TRUE(Cell(*w, 0, 6, "W100"));
  w->DoCommand(kAddLineCommand);
  ASSERT_TRUE(Cell(*w, 1, 6, "W100"));
  ASSERT_TRUE(Cell(*w, 1, 5, "0"));
  w->DoCommand(kAddLineCommand);
  ASSERT_TRUE(Cell(*w, 2, 6, "FITTING"));
  const std::int32_t before = ItemCount();
  TheHeadlessUIPort().Reset();
  Hit(*w, W::B_ACCEPT);
  ws.RunUntilIdle();
  ASSERT_EQ(Open(), w);
  EXPECT_TRUE(w->lastSave.stopped);
  EXPECT_EQ(ItemCount(), before + 1);
  ASSERT_EQ(w->timesheetGrid->rowCount, 2);
  EXPECT_EQ(w->timesheetGrid->Line(0)->qty, 0);
  EXPECT_EQ(w->timesheetGrid->Line(1)->resource, "FITTING");
  EXPECT_EQ(AlertTexts(),
            (std::vector<std::string>{"The entry of “W100” could not be saved (its stock could not be taken)"}));
  // A save stopped halfway must leave the books as sound as a complete one.
  ExpectHealthy();
}

TEST_F(TimesheetWindowTest, AResourceReplacesATypedMemoOnlyWhenTheUserAgrees) {
  CTimesheetForm* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  Header(*w, "ALPFIT");
  // The memo is typed before any resource is chosen, which is what makes the resource's
  // description a replacement that needs consent.
  ASSERT_TRUE(Cell(*w, 0, 14, "Racking, second floor"));
  TheHeadlessUIPort().Reset();
  TheHeadlessUIPort().QueueAnswer(2);  // Don't Replace
  ASSERT_TRUE(Cell(*w, 0, 6, "FITTING"));
  EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"Replace memo with product description?"}));
  EXPECT_EQ(w->timesheetGrid->Line(0)->memo, "Racking, second floor");
  EXPECT_EQ(w->timesheetGrid->Line(0)->units, "hr") << "the rest of the resource is taken all the same";
  // Declining once settles nothing for later: the typed memo is still there, so the next resource
  // asks again.
  TheHeadlessUIPort().QueueAnswer(1);  // Replace
  ASSERT_TRUE(Cell(*w, 0, 6, "W100"));
  EXPECT_EQ(w->timesheetGrid->Line(0)->memo, "Widget 100 mm");
  EXPECT_EQ(w->timesheetGrid->Line(0)->account, "5200");
}

TEST_F(TimesheetWindowTest, TabFromTheLastCellOfTheLastLineAddsALine) {
  CTimesheetForm* w = OpenFromMenu();
  ASSERT_NE(w, nullptr);
  Header(*w, "ALPFIT");
  CTimesheetList& grid = *w->timesheetGrid;
  // The last column is taken from the grid's own count, so the test still holds if columns are
  // added.
  const auto last = std::int32_t(grid.columns.size()) - 1;
  ASSERT_TRUE(grid.ActivateCell({last, 0}));
  grid.DoKeyDown(9, CMachineEvent{});
  ASSERT_EQ(grid.rowCount, 2);
  EXPECT_EQ(grid.currentCell.row, 1) << "editing goes on in the new line";
  EXPECT_EQ(grid.Line(1)->job, "ALPFIT");
  // From another cell Tab only moves on.
  ASSERT_TRUE(grid.ActivateCell({1, 0}));
  // Tab is character 9. Column 1 of row 0 is neither the last cell nor on the last line, so the
  // count stays at 2.
  grid.DoKeyDown(9, CMachineEvent{});
  EXPECT_EQ(grid.rowCount, 2);
}

}  // namespace
