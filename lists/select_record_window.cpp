/*
 * Narrows a command's candidate selection to the rows the user highlights. The form builds its
 * list over a clone of the request's selection, so the caller's selection stays untouched until
 * After rewrites it. InstallListPane makes the record and the list, Setup gives up if they are not
 * there, and Before places the first highlight; from then on AdjustControls ties B_OK to the
 * highlight. Without windows, RunSelectRecord leaves the request to RunSelectStep.
 */
#include "lists/select_record_window.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "accounting/correction_commands.h"
#include "foundation/app_flags.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/selection_sum_window.h"
#include "platform/window/window_system.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/bartender.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int32_t kNewRecordCommand = 3008, kDeleteRecordsCommand = 3010, kDuplicateRecordCommand = 3011,
                       kSumSelectionCommand = 3023;

}  // namespace

CPane* CSelectRecord::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_LIST || !mRequest->selection) return CForm::InstallListPane(spec, item);
  const std::int16_t table = mRequest->selection->TableNumber();
  mRecord = OwnedRecord(NewRecordForTable(table));
  mRecord->AttachSelection(static_cast<CSelection*>(mRequest->selection->Clone()));
  mRecord->ownsSelection = 1;
  mList = new CRecList;
  mList->screenScale = std::max(UIScaleFactor(), 1.0);
  mList->Install(this, window, mRequest->layout, mRecord.get(), spec.bounds, item);
  if (!mRequest->listOption) mList->list->selection.flags |= kListSingle;
  return mList;
}

void CSelectRecord::Setup(void*) {
  // The list is missing when the request has no selection, because InstallListPane then falls back
  // to the base class. Before uses mList without a check, so the opening must be aborted here.
  if (!mList) {
    abortOpening = true;
    return;
  }
  CWindow::SetTitle(window, mRequest->title);
  SetTextString(T_PROMPT, mRequest->prompt);
}

bool CSelectRecord::Before(void* parameter) {
  mBuilt = true;
  CRecordList& list = *mList->list;
  list.selection.SelectNone();
  CSelection* shown = mRecord->Selection();
  // A negative slot, or one not among the candidates, leaves nothing highlighted, and Continue
  // then starts out disabled.
  if (mRequest->initialSlot >= 0 && shown->IsSelected(mRequest->initialSlot)) {
    const std::int32_t row = shown->IndexOfSlot(mRequest->initialSlot);
    if (row >= 0 && row < list.Rows()) {
      list.selection.SelectRow(row, false, true);
      list.RevealRow(row);
    }
  }
  const bool before = CForm::Before(parameter);
  AdjustControls();
  return before;
}

void CSelectRecord::AdjustControls() {
  // The base class can call this before the list exists, so mList is not touched until Before has
  // set mBuilt.
  if (!mBuilt) return CForm::AdjustControls();  // the items are still being made
  const bool chosen = mList->list->selection.Count() > 0;
  chosen ? EnableItem(B_OK) : DisableItem(B_OK);
  CForm::AdjustControls();
  valid = chosen;
}

// Continue: the source selection takes over the highlighted records.
void CSelectRecord::After() {
  // Highlighted positions are rows of this window's selection and mean nothing in the source. They
  // are applied to a clone first, then carried over as slots, which identify the same records in
  // both.
  Owned<CSelection> kept(static_cast<CSelection*>(mRecord->Selection()->Clone()));
  kept->KeepPositions(mList->list->selection.Set());
  CSelection& source = *mRequest->selection;
  source.Clear();
  for (std::int32_t k = 0; k < kept->Count(); ++k) {
    kept->SetCursor(k);
    source.AddRecordBySlot(std::int32_t(kept->CurrentSlot()));
  }
  CForm::After();
}

bool CSelectRecord::IsTransactionList() const {
  return mRecord && mRecord->Selection()->TableNumber() == kTransactionTable;
}

void CSelectRecord::SumHighlighted() {
  Owned<CSelection> kept(static_cast<CSelection*>(mRecord->Selection()->Clone()));
  kept->KeepPositions(mList->list->selection.Set());
  OwnedRecord t(NewRecordForTable(kTransactionTable));
  t->AttachSelection(kept.get());
  double gross = 0;
  for (std::int32_t k = 0; k < kept->Count(); ++k)
    if (t->LoadAt(k)) gross += t->GetNumber(TransactionFields::Gross);
  SelectionSum sum;
  sum.countLabel = "Number of selected transactions:";
  sum.count = kept->Count();
  sum.lines = {{"Total of Gross:", gross}};
  // The record works on kept's selection, so it is released first, before the sum window opens.
  t.reset();
  ShowSelectionSum(sum);
}

void CSelectRecord::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case kNewRecordCommand:
    // Swallowed here so that they do not reach the base class.
    case kDeleteRecordsCommand:
    case kDuplicateRecordCommand:
      return;
    case kSumSelectionCommand:
      if (IsTransactionList() && mList->list->selection.Count() > 0) SumHighlighted();
      return;
    default:
      CForm::DoCommand(command, a, b);
  }
}

void CSelectRecord::UpdateMenus() {
  CForm::UpdateMenus();
  if (IsTransactionList() && mList->list->selection.Count() > 0) EnableMenuCommand(kSumSelectionCommand);
}

bool RunSelectRecord(SelectRequest& request) {
  if (HeadlessFlag || !gWindowSystem || !request.selection) return RunSelectStep(request);
  return RunModalForm(new CSelectRecord(request), kSelectRecordForm, &request, nullptr);
}
