/*
 * Fits the shared record window to a table known only at run time. InitForm takes the table from
 * the request's selection and settles read-only before the base class builds the form; Before and
 * ShowRecordBuffer then fill the field grid from the record buffer, and After commits the grid
 * before the record is written.
 */
#include "recwin/generic_record_window.h"

#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "dialogs/edit_cell_list.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/record_window_request.h"
#include "records/generic_record.h"
#include "records/raw_fields.h"
#include "records/selection.h"
#include "recwin/generic_record_tables.h"
#include "storage/session.h"
#include "ui/framework/window_factory.h"

namespace {

// The grid's columns: the field's name and its value.
constexpr std::int16_t kFieldGridColumns = 131;
// Header fields every record has.
constexpr std::int16_t kSlotField = 0, kSequenceField = 1, kLastModifiedField = 2;

}  // namespace

bool CRecForm::InitForm(std::int16_t id, void* requestParameter, CBureaucrat* formOwner) {
  grid = nullptr;
  const auto* request = static_cast<RecordWindowRequest*>(requestParameter);
  if (!request || !request->selection) {
    Dispose();  // abandoned as a form that cannot be built is
    return false;
  }
  mTable = request->selection->TableNumber();
  // A field-by-field edit of a record that the books keep in step with others (a ledger's
  // balances, a posted line, a stock count) would leave them out of balance.
  if (IsBooksKeptTable(mTable)) readOnly = forceReadOnly = true;
  // Runs last because Table() answers from mTable, which must be set by then, as must the
  // read-only flags.
  return CRForm::InitForm(id, requestParameter, formOwner);
}

CRecord* CRecForm::MakeRecord() { return new CGenericRecord; }

CPane* CRecForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  // Only the grid item gets its own pane; the frame installed around the grid is what the form
  // receives.
  if (item != kGrid) return CForm::InstallListPane(spec, item);
  grid = new CEditFields;
  auto* frame = new CEdList;
  frame->Install(this, window, grid, kFieldGridColumns, spec.bounds, item);
  return frame;
}

void CRecForm::Setup(void*) {
  prevItem = kPrev;
  nextItem = kNext;
  okItem = kOK;
}

bool CRecForm::Before(void* parameter) {
  ReadRecord();
  if (grid) grid->SetupFields(record);
  // An empty selection or a new record has no stored details, so they show 0.
  const bool onRecord = selection->Count() > 0 && !record->isNew;
  Str255 date;
  const Date1904 changed = onRecord ? Date1904(RawField32(*record, kLastModifiedField)) : 0;
  SetTextString(kMod, onRecord ? PStrToString(FormatDateDefault(changed, date)) : "0");
  SetTextString(kSlot, onRecord ? std::to_string(RawField32(*record, kSlotField)) : "0");
  SetTextString(kSeq, onRecord ? std::to_string(RawField32(*record, kSequenceField)) : "0");
  if (!onRecord) SetTextString(kAddr, "0");
  const bool verdict = CRForm::Before(parameter);
  // Column 1, row 0 is the first field's value; a read-only or empty grid opens no editor.
  if (grid && grid->rowCount > 0 && !readOnly) grid->ActivateCell({1, 0});
  return verdict;
}

bool CRecForm::ShowRecordBuffer() {
  if (grid) grid->SetupFields(record);
  return grid != nullptr;
}

void CRecForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  if (item == kOK) SaveAndClose();
  else if (item == kPrev) SaveAndPrevious();
  else if (item == kNext) SaveAndNext();
  else if (item != kCancel) modified = true;
}

void CRecForm::AdjustControls() {
  valid = true;
  UpdateNavButtons(kPrev, kNext, kOK);
}

void CRecForm::After() {
  // A value still in the cell editor must reach the record before the write.
  if (grid) grid->CommitCell();
  WriteRecordAndFinish();
}

void CRecForm::Dispose() {
  // The window owns the grid, so the pointer is dropped before the base class disposes of the
  // form.
  grid = nullptr;
  CRForm::Dispose();
}

void RegisterGenericRecordWindow() {
  RegisterWindowType(kGenericRecordWindowKind, []() -> CBureaucrat* { return new CRecForm; });
}
