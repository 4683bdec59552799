// The Select window of the correction commands over the sample: it lists the candidates
// (transactions, or names for the refunds) with the record handed over highlighted,
// Continue is there only while rows are highlighted and keeps them in the caller's
// selection, Cancel keeps nothing; New, Delete and Duplicate do nothing, Sum Selection
// totals the highlighted transactions. From the menu, Cancel Transaction... cancels the
// transaction picked there and the books stay sound.
#include "lists/select_record_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "accounting/correction_commands.h"
#include "banking/cancel_confirmation_window.h"
#include "app/command_dispatch.h"
#include "foundation/int_set.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/selection_sum_test_util.h"
#include "dialogs/selection_sum_window.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/window.h"

namespace {

namespace T = TransactionFields;

// Drives the modal Select window through callbacks and checks what it leaves in the caller's
// selection and in the books. A test builds a SelectRequest over the candidates, and Run opens the
// window, hands it to the callback and lets Escape answer whatever is still open. The window works
// on the same CSelection the test holds, so expectations about the original candidates are
// gathered before a run. The menu tests skip Run and dispatch the command itself, which builds its
// own request.
class SelectRecordTest : public recwin_test::RecordWindowTest {
 protected:
  // Selects the whole table afresh on each call, so records added since the last call are counted.
  static std::int32_t TransactionCount() {
    Owned<CSelection> all(NewSelection(kTransactionTable));
    all->SelectAll();
    return all->Count();
  }
  // The sequence numbers of the list's highlighted rows, in row order.
  static std::vector<std::int32_t> Highlighted(CSelectRecord& select) {
    std::vector<std::int32_t> sequences;
    CRecordList& list = *select.List()->list;
    // LoadRow moves the list's record to the row; without it the sequence number read would belong
    // to whichever row was loaded before.
    for (std::int32_t row = 0; row < list.Rows(); ++row)
      if (list.selection.IsSelected(row) && list.LoadRow(row))
        sequences.push_back(std::int32_t(list.Record()->Selection()->CurrentSequenceNumber()));
    return sequences;
  }
  // Walks in selection order and leaves the cursor on the last record, so callers can't count on
  // the cursor's earlier place.
  static std::vector<std::int32_t> Sequences(CSelection& selection) {
    std::vector<std::int32_t> sequences;
    for (std::int32_t i = 0; i < selection.Count(); ++i) {
      selection.SetCursor(i);
      sequences.push_back(std::int32_t(selection.CurrentSequenceNumber()));
    }
    return sequences;
  }
  // Moves the cursor as well. The position must be below Count().
  static std::int32_t SlotAt(CSelection& selection, std::int32_t position) {
    selection.SetCursor(position);
    return std::int32_t(selection.CurrentSlot());
  }
  static bool ContinueOffered(CSelectRecord& select) { return select.GetPane(CSelectRecord::B_OK)->active; }
  static void Highlight(CSelectRecord& select, std::initializer_list<std::int32_t> rows) {
    // The set is changed directly, so AdjustControls has to follow before ContinueOffered reads
    // the button. An empty list of rows just clears the highlight.
    CRecordList& list = *select.List()->list;
    list.selection.SelectNone();
    for (std::int32_t row : rows) list.selection.Set().Select(row);
    select.AdjustControls();
  }
  // Runs the Select window on request; act sees it open, then Escape answers what is left.
  bool Run(SelectRequest& request, const std::function<void(CSelectRecord&)>& act) {
    // Set inside the lambda so that the window's own result can be returned once RunAnswering is
    // over.
    bool accepted = false;
    RunAnswering<CSelectRecord>(act, VK_ESCAPE, [&] {
      accepted = RunSelectRecord(request);
      return accepted;
    });
    ws.RunUntilIdle();
    return accepted;
  }
  // The Cancel Transaction candidates as the command offers them.
  static SelectRequest CancelRequest(CSelection* candidates, std::int32_t initialSlot) {
    // The request only points at the candidates: the caller keeps ownership and must keep them
    // alive through the run. An initialSlot of -1 hands over no record.
    SelectRequest request;
    request.title = "Select transaction to cancel...";
    request.prompt = "Please select the transaction that you wish to cancel, then click Continue...";
    request.selection = candidates;
    request.initialSlot = initialSlot;
    request.layout = 1011;
    request.listOption = true;
    return request;
  }
};

TEST_F(SelectRecordTest, ContinueKeepsTheHighlightedRowsAndCancelKeepsNothing) {
  Owned<CSelection> candidates = CorrectionCandidates(2015);
  // Rows 0 and 2 are highlighted below, which takes at least three candidates.
  ASSERT_GE(candidates->Count(), 3);
  const std::vector<std::int32_t> all = Sequences(*candidates);
  // The second candidate rather than the first, so a window that simply highlighted its top row
  // would fail.
  const std::int32_t initialSlot = SlotAt(*candidates, 1);
  SelectRequest request = CancelRequest(candidates.get(), initialSlot);
  std::int32_t shownFirst = 0;
  std::vector<std::int32_t> expected;
  const bool accepted = Run(request, [&](CSelectRecord& select) {
    EXPECT_EQ(CWindow::GetTitle(select.window), request.title);
    EXPECT_EQ(select.GetTextString(CSelectRecord::T_PROMPT), request.prompt);
    EXPECT_EQ(select.List()->list->Rows(), candidates->Count());
    const std::vector<std::int32_t> highlighted = Highlighted(select);
    ASSERT_EQ(highlighted.size(), 1u) << "the record handed over is highlighted";
    shownFirst = highlighted[0];
    EXPECT_TRUE(ContinueOffered(select));
    Highlight(select, {});
    EXPECT_FALSE(ContinueOffered(select)) << "nothing highlighted: no Continue";
    Highlight(select, {0, 2});
    EXPECT_TRUE(ContinueOffered(select));
    expected = Highlighted(select);
    select.DoCommand(std::int32_t(CSelectRecord::B_OK | kItemHitBit));
  });
  EXPECT_TRUE(accepted);
  EXPECT_EQ(shownFirst, all[1]);
  // Both lists are sorted because only the set of kept records matters, not the order they come
  // back in.
  std::vector<std::int32_t> kept = Sequences(*candidates), chosen = expected;
  std::sort(kept.begin(), kept.end());
  std::sort(chosen.begin(), chosen.end());
  EXPECT_EQ(kept, chosen) << "several highlighted rows all come back";

  // Cancel leaves the candidates as they were.
  Owned<CSelection> again = CorrectionCandidates(2015);
  SelectRequest cancelled = CancelRequest(again.get(), -1);
  EXPECT_FALSE(Run(cancelled, [](CSelectRecord& select) {
    EXPECT_TRUE(Highlighted(select).empty()) << "no record handed over: none highlighted";
    EXPECT_FALSE(ContinueOffered(select));
  }));
  EXPECT_EQ(Sequences(*again), all);
}

TEST_F(SelectRecordTest, RecordCommandsAreRefusedAndSumSelectionTotalsTransactions) {
  Owned<CSelection> candidates = CorrectionCandidates(2015);
  SelectRequest request = CancelRequest(candidates.get(), SlotAt(*candidates, 0));
  request.listOption = false;
  const std::int32_t count = TransactionCount();
  std::string sum;
  // Armed before Run, since command 3023 opens the sum form while the Select window is still up.
  // The text is read first, then Return answers the form.
  WhenFormOpens(kSelectionSumForm, 7, [&](CForm& form) {
    sum = SelectionSumText(form);
    host.Key(VK_RETURN, '\r', 0);
  });
  Run(request, [&](CSelectRecord& select) {
    EXPECT_TRUE(select.List()->list->selection.flags & kListSingle) << "one row at a time without the list option";
    // Sent straight to the window, so a disabled menu item can't be what stops them; the menu
    // state is checked separately below.
    for (std::int32_t command : {3008, 3010, 3011}) select.DoCommand(command);
    EXPECT_EQ(TransactionCount(), count) << "New, Delete and Duplicate do nothing";
    // The enabled states asked for next are those worked out by this update.
    bartender->UpdateMenus();
    EXPECT_TRUE(bartender->IsMenuCommandEnabled(3023));
    for (std::int32_t command : {3008, 3010, 3011}) EXPECT_FALSE(bartender->IsMenuCommandEnabled(command)) << command;
    select.DoCommand(3023);
  });
  // Run ended by Escape, so the candidates are unchanged and entry 0 is still the record that was
  // handed over. With that one row highlighted, the expected total is simply its own Gross.
  Owned<CRecord> first = posting_books::Find(kTransactionTable, T::SequenceNumber, Sequences(*candidates)[0]);
  EXPECT_EQ(sum, "Number of selected transactions: 1|Total of Gross: " +
                     SelectionSumValueText(first->GetNumber(T::Gross)) + "|");
  EXPECT_EQ(candidates->Count(), CorrectionCandidates(2015)->Count()) << "closed without Continue: all kept";
}

// The refunds list names, from the main menu with none highlighted.
TEST_F(SelectRecordTest, RefundsOfferNamesAndCancelMakesNothing) {
  const std::int32_t count = TransactionCount();
  std::int16_t table = 0;
  // No row count equals -1, so the comparison below fails if the callback never ran.
  std::int32_t rows = -1;
  // Command 13301 goes through the dispatcher, so the request under test is the one the command
  // builds, not CancelRequest.
  RunAnswering<CSelectRecord>(
      [&](CSelectRecord& select) {
        table = select.List()->list->Record()->Selection()->TableNumber();
        rows = select.List()->list->Rows();
        EXPECT_FALSE(ContinueOffered(select));
      },
      VK_ESCAPE, [] { return DispatchAppCommand(13301).ran; });
  ws.RunUntilIdle();
  EXPECT_EQ(table, kNameTable);
  EXPECT_EQ(rows, CorrectionCandidates(13301)->Count());
  EXPECT_EQ(TransactionCount(), count);
}

// Cancel Transaction... from the menu: the transaction picked in the Select window is
// reversed, and nothing else.
TEST_F(SelectRecordTest, CancelTransactionFromTheMenuCancelsThePickedTransaction) {
  const std::int32_t count = TransactionCount();
  std::int32_t picked = 0;
  // Both answers are queued up front because the command runs to its end inside RunAnswering,
  // leaving no later chance to supply them.
  TheHeadlessUIPort().QueueAnswer(1);
  TheHeadlessUIPort().QueueAnswer(1);
  RunAnswering<CSelectRecord>(
      [&](CSelectRecord& select) {
        EXPECT_EQ(CWindow::GetTitle(select.window), "Select transaction to cancel...");
        CRecordList& list = *select.List()->list;
        // A posted receipt: its reversal undoes its allocations.
        for (std::int32_t row = 0; row < list.Rows() && !picked; ++row)
          if (list.LoadRow(row) && list.Record()->GetFieldString(T::Type).rfind("CR", 0) == 0) {
            // Reached for the first row whose type starts with "CR": "CR2" would match, "XCR"
            // would not. Setting picked also ends the loop, so 0 means that no row was found.
            Highlight(select, {row});
            picked = std::int32_t(list.Record()->Selection()->CurrentSequenceNumber());
          }
        // A failed ASSERT leaves only this lambda, which is why picked is checked again after the
        // run.
        ASSERT_NE(picked, 0);
        select.DoCommand(std::int32_t(CSelectRecord::B_OK | kItemHitBit));
      },
      VK_RETURN, [&] {
        // The reversal's details as offered.
        AcceptWhenFormOpens(kCancelConfirmationForm, 6);
        return DispatchAppCommand(2015).ran;
      });
  ws.RunUntilIdle();
  ASSERT_NE(picked, 0);
  // Looks the record up again by sequence number and tests the lowest flag bit alone: flags of 0x5
  // pass, 0x4 fail.
  EXPECT_EQ(RawField32(*posting_books::Find(kTransactionTable, T::SequenceNumber, picked), T::Flags) & 0x1, 0x1u)
      << "cancelled";
  // The cancelled transaction stays in the table and its reversal is added, so 40 records would
  // become 41.
  EXPECT_EQ(TransactionCount(), count + 1) << "one reversal";
  ExpectHealthy();
}

}  // namespace
