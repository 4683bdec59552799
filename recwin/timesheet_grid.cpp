/*
 * Maps grid cells to the fields of the timesheet line behind each row, and carries what an edit of
 * one field means for the others. ColumnField is the link between the two: built-in columns come
 * first, then the appended ones in the order of mAppendedFields. SetText stores an edit and then,
 * by field, chooses a serial number, takes the resource's values or reprices. ValidateCell tests
 * typed codes against the tables without changing the line. The window reads the result through
 * Line, Lines, shownRow and typed.
 */
#include "recwin/timesheet_grid.h"

#include <strings.h>

#include <iterator>

#include "accounting/detail_lines.h"
#include "books/item_stock.h"
#include "dialogs/related_record.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/dialog_utils.h"
#include "foundation/pstring.h"
#include "dialogs/serial_chooser.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/schema_tables.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/bartender.h"

namespace {

constexpr std::int16_t kTabChar = 9;
constexpr std::int32_t kViewRelatedRecord = 3052;
constexpr std::int32_t kQtyFormat = 11, kMoneyFormat = 1;
// These are field numbers as ColumnField returns them, not column positions; FieldToColumn
// converts back.
constexpr std::int16_t kJobField = 4, kQtyField = 5, kResourceField = 6, kTsDateField = 7, kCostCentreField = 8,
                       kAccountField = 9, kCostField = 12, kChargeField = 13;
// Formed as base plus entry mode, the same sum by which the window picks its column set, so the
// two must change together.
constexpr std::int16_t kResourceColumnSet = kTimesheetColumnSetBase + kByResource;
constexpr std::int16_t kSerialColumnWidth = 100, kLocationColumnWidth = 60;

// Whether a record of the table has the code.
bool CodeExists(std::int16_t table, std::int16_t field, const std::string& code) {
  return FindRecordByText(table, field, code) != nullptr;
}

GridColumn AppendedColumn(const char* title, std::int16_t width) {
  GridColumn column;
  column.title = title;
  column.width = width;
  column.flag = kEditableColumn | kAppendedColumn;
  return column;
}

}  // namespace

// With N built-in columns, column N is the first appended field and N + 1 the second. A negative
// column or one past the end gives 0.
std::int16_t CTimesheetList::ColumnField(std::int32_t column) const {
  constexpr auto kBuiltIn = static_cast<std::int32_t>(std::size(kTimesheetColumnFields));
  if (column >= 0 && column < kBuiltIn) return kTimesheetColumnFields[column];
  const std::int32_t appended = column - kBuiltIn;
  return appended >= 0 && appended < static_cast<std::int32_t>(mAppendedFields.size())
             ? mAppendedFields[static_cast<std::size_t>(appended)]
             : 0;
}

std::int32_t CTimesheetList::FieldToColumn(std::int16_t field) const {
  for (std::int32_t column = 0; column < static_cast<std::int32_t>(columns.size()); ++column)
    if (ColumnField(column) == field) return column;
  return -1;
}

// Just the field list is cleared here, not the columns, so call it right after the column set was
// replaced; otherwise the titles would be appended again.
void CTimesheetList::AddOptionalColumns(std::int16_t columnSet) {
  mAppendedFields.clear();
  if (columnSet == kResourceColumnSet || !gGlobal) return;
  if (gGlobal->Boolean(kBooleanSerialTrackingEnabled)) {
    // Column and field are pushed as a pair, which keeps their indexes equal. With serial tracking
    // off, Location becomes the first appended column and its field entry 0.
    columns.push_back(AppendedColumn("Serial/Batch", kSerialColumnWidth));
    mAppendedFields.push_back(kSerialField);
  }
  if (gGlobal->Boolean(kBooleanStockLocationTracking)) {
    columns.push_back(AppendedColumn("Location", kLocationColumnWidth));
    mAppendedFields.push_back(kLocationField);
  }
}

TimesheetLine* CTimesheetList::Line(std::int32_t row) const {
  if (row < 0 || row >= static_cast<std::int32_t>(lines.size())) return nullptr;
  // The cast holds because NewLine makes the rows as CTimesheetEntry. The pointer leads into that
  // entry and is dead once the row is deleted.
  return &static_cast<CTimesheetEntry&>(*lines[static_cast<std::size_t>(row)]).line;
}

// Index and row are the same, so a line number reported by the save can be used as a grid row.
// Fetch the list again after lines are deleted.
std::vector<const TimesheetLine*> CTimesheetList::Lines() const {
  std::vector<const TimesheetLine*> all;
  for (std::int32_t row = 0; row < static_cast<std::int32_t>(lines.size()); ++row) all.push_back(Line(row));
  return all;
}

std::unique_ptr<CEditLine> CTimesheetList::NewLine() {
  auto entry = std::make_unique<CTimesheetEntry>();
  // The new entry is not yet in the list, so the last line is the one above it and serves as its
  // model. Without a header function a default header is used.
  entry->line = NewTimesheetLine(lines.empty() ? nullptr : Line(static_cast<std::int32_t>(lines.size()) - 1),
                                 header ? header() : TimesheetHeader{});
  return entry;
}

std::string CTimesheetList::GetText(std::int32_t row, std::int32_t column) {
  const TimesheetLine* line = Line(row);
  return line ? LineText(*line, ColumnField(column)) : std::string();
}

void CTimesheetList::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  TimesheetLine* line = Line(row);
  if (!line) return CEditCList::SetText(row, column, text);  // logs the missing line
  // Set before the comparison below, so that entering the same text again still makes this the row
  // whose job is shown.
  shownRow = row;
  const std::int16_t field = ColumnField(column);
  const std::string was = LineText(*line, field);
  SetLineText(*line, field, text);
  // Compares the line's text before and after storing, not the typed text, so an entry that comes
  // out the same neither marks the grid as typed nor reprices.
  if (LineText(*line, field) == was) return;
  typed = true;
  if (field == kSerialField) {
    EnterSerialNumber(row);
  } else if (field == kResourceField) {
    // ReplacesMemo may ask the user; as an argument it is answered before TakeResource changes the
    // line.
    TakeResource(*line, byCostCentre, ReplacesMemo(*line));
  } else if (field == kJobField || field == kQtyField) {
    PriceLine(*line);
  }
  InvalidateRect(frame);
}

bool CTimesheetList::ReplacesMemo(const TimesheetLine& line) {
  if (ControlDown()) return false;
  if (line.memo.empty()) return true;
  return AskYesNo("Replace memo with product description?", "", nullptr, "Replace", "Don't Replace", 2, 0);
}

void CTimesheetList::EnterSerialNumber(std::int32_t row) {
  TimesheetLine* line = Line(row);
  // Untracked lines have nothing to choose, nor does a line with no quantity and an emptied serial
  // cell. A number typed on a line of zero quantity is still looked up.
  if (!line || !(line->flags & (kLineSerialRequired | kLineBatchRequired)) || (line->qty == 0 && line->serial.empty()))
    return;
  OwnedRecord product = FindRecordByText(kProductTable, ProductFields::Code, line->resource);
  if (!product) return;
  CSerialLocationList inUse;
  inUse.batches = (line->flags & kLineBatchRequired) != 0;
  // Gathers the serial numbers that other rows of the same resource hold, ignoring case in the
  // code, so that one number is not offered twice. The row itself is left out, since its own
  // number is being replaced.
  for (std::int32_t other = 0; other < rowCount; ++other) {
    const TimesheetLine* taken = Line(other);
    if (other == row || !(taken->flags & kLineSerialRequired) || taken->serial.empty() ||
        strcasecmp(taken->resource.c_str(), line->resource.c_str()) != 0)
      continue;
    inUse.AddSerial(taken->serial, taken->location, taken->qty);
  }
  auto& item = static_cast<CProduct&>(*product);
  SerialChoice choice;
  if (ChooseSerialBatch(line->serial, item.InventoryLink(), line->resource, line->location, &inUse, choice)) {
    // The cuts of 31 and 15 match the limits Length_ sets for these two cells.
    line->serial = CutUTF8(choice.identifier, 31);
    line->location = CutUTF8(choice.location, 15);
  } else {
    line->serial.clear();
  }
}

std::int16_t CTimesheetList::Type(CellRef cell) {
  switch (ColumnField(cell.column)) {
    case kQtyField:
    case kCostField:
    case kChargeField: return kCellNumber;
    case kTsDateField: return kCellDate;
    default: return kCellText;
  }
}

std::int16_t CTimesheetList::Format(CellRef cell) {
  switch (ColumnField(cell.column)) {
    case kQtyField: return kQtyFormat;
    case kCostField:
    case kChargeField: return kMoneyFormat;
    default: return -1;
  }
}

std::int32_t CTimesheetList::Length_(CellRef cell) {
  switch (ColumnField(cell.column)) {
    case kJobField:
    case 22: return 9;
    case kResourceField:
    case 24:
    case kSerialField: return 31;
    case kCostCentreField: return 5;
    case kAccountField: return 7;
    case 14:
    case 25: return 255;
    case kLocationField: return 15;
    default: return 64;
  }
}

// The account comes from the resource through TakeResource, so it is shown but cannot be typed.
bool CTimesheetList::IsCellEditable(CellRef cell) {
  return ColumnField(cell.column) != kAccountField && CEditCList::IsCellEditable(cell);
}

bool CTimesheetList::ValidateCell(CellRef cell, const std::string& text) {
  const TimesheetLine* line = Line(cell.row);
  const std::int16_t field = ColumnField(cell.column);
  // Empty and unchanged text pass without a lookup, so a cell can be cleared or left as it was. A
  // missing code is refused later, when the timesheet is saved.
  if (!line || text.empty() || text == LineText(*line, field)) return true;
  bool known = true;
  if (field == kJobField) known = CodeExists(kJobTable, JobFields::Code, text);
  else if (field == kResourceField) known = CodeExists(kProductTable, ProductFields::Code, text);
  else if (field == kCostCentreField) known = CodeExists(kDepartmentTable, DepartmentFields::Code, text);
  if (!known) SysBeep();  // the cell stays open on the unknown code
  return known;
}

bool CTimesheetList::ActivateCell(CellRef cell) {
  // A row outside the grid leaves the last shown row in place.
  if (cell.row >= 0 && cell.row < rowCount) shownRow = cell.row;
  return CEditCList::ActivateCell(cell);
}

void CTimesheetList::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // Tab on the last editable cell of the last line goes on into a new line.
  const bool lastCell = !currentCell.None() && currentCell.row == rowCount - 1 &&
                        NextEditableColumn(currentCell.row, currentCell.column) < 0;
  // With Shift or Control held, Tab keeps its ordinary meaning and goes to the base class.
  if (character == kTabChar && lastCell && !ShiftDown() && !ControlDown()) {
    AddLine(true);
    return;
  }
  CEditCList::DoKeyDown(character, event);
}

void CTimesheetList::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  const std::int16_t field = currentCell.None() ? 0 : ColumnField(currentCell.column);
  if (command != kViewRelatedRecord || !editor || (field != kJobField && field != kResourceField))
    return CEditCList::DoCommand(command, a, b);
  const bool job = field == kJobField;
  if (!CheckPrivilege(job ? kViewJobsPrivilege : kViewProductsPrivilege, false)) return;
  RunRelatedRecordWindow(job ? kJobTable : kProductTable, job ? JobFields::Code : ProductFields::Code,
                         editor->GetText());
}

void CTimesheetList::UpdateMenus() {
  CEditCList::UpdateMenus();
  const std::int16_t field = currentCell.None() ? 0 : ColumnField(currentCell.column);
  // The same test as in DoCommand, so the command is not offered where that would pass it on. The
  // privilege is checked when it runs.
  if (editor && (field == kJobField || field == kResourceField)) EnableMenuCommand(kViewRelatedRecord);
}
