/*
 * Shows one off-ledger record as a name, a description and a grid of values and budgets by period,
 * and writes it back. The grid keeps no figures of its own: row numbers become offsets from the
 * current period, and offsets become indexes into the record's stored arrays. Before must read the
 * record and bind it to the grid before a row can be shown. Cell edits go straight into the record
 * in memory, then through ItemHit, which marks the form modified and rechecks the name. After adds
 * the text fields and writes the whole record in one transaction.
 */
#include "recwin/off_ledger_window.h"

#include <cmath>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "dialogs/record_fields.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/off_ledger.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "dialogs/chart_code_window.h"
#include "storage/session.h"

namespace {

constexpr int kFuturePeriods = 18;   // rows before the current period's
constexpr int kOldestValue = -91;    // the value window, relative to the current period
constexpr int kBudgetOffset = 29;    // budget index of the current period
// Slots 0 to 47 cover 29 periods back, the current one and 18 ahead. Row 0 has offset 18 and so
// uses slot 47, the last; a larger kFuturePeriods would add top rows without a budget.
constexpr int kBudgetSlots = 48;
constexpr std::int32_t kNumberFormat = 9;

// Periods after the current one of the row (negative: before it).
int Offset(std::int32_t row) { return kFuturePeriods - row; }

bool ValueCell(int offset) { return offset <= 0 && offset >= kOldestValue; }
bool BudgetCell(int offset) { return offset + kBudgetOffset >= 0 && offset + kBudgetOffset < kBudgetSlots; }

// NaN and infinity stand for "no value" and show as a dash instead of reaching the formatter.
std::string Formatted(double value) {
  if (!std::isfinite(value)) return "-";
  Str255 out = {0};
  return PStrToString(StartNumFormatter().FormatNumber(kNumberFormat, value, out));
}

}  // namespace

bool OffLedgerNameAcceptable(const std::string& name, bool isNew) {
  if (name.empty()) return false;
  // An existing record skips the lookup, which would find the record itself under its unchanged
  // name.
  if (!isNew) return true;
  OwnedRecord existing = NewRecordOnSelection(kOffLedgerTable);
  return posting_records::SelectText(*existing, OffLedgerFields::Name, name) == 0;
}

void COffLedgerMatrix::Bind(COffLedger* record) {
  ledger = record;
  const CPeriods* periods = CPeriods::Installed();
  // The 1 counts the current period's own row: with history 24 periods back there are 24 + 18 + 1
  // = 43 rows. Without installed periods the count is 0, so GetText returns before it needs them.
  rowCount = periods ? periods->PeriodsBetween(periods->FirstPeriodWithData(), periods->Current()) + kFuturePeriods + 1 : 0;
  canAddLines = false;
  Refresh();
}

std::int16_t COffLedgerMatrix::PeriodOfRow(std::int32_t row) const {
  const CPeriods* periods = CPeriods::Installed();
  return periods ? periods->AddPeriods(periods->Current(), Offset(row)) : 0;
}

std::string COffLedgerMatrix::GetText(std::int32_t row, std::int32_t column) {
  if (!ledger || row < 0 || row >= rowCount) return {};
  const int offset = Offset(row);
  switch (column) {
    case kPeriod: {
      Str255 name = {0};
      return PStrToString(CPeriods::Installed()->GetPeriodAndYearName(PeriodOfRow(row), name));
    }
    case kValue:
      // Offset 0 reads index 91 and offset -91 reads index 0. Outside the window a value shows a
      // dash, while a budget shows an empty cell.
      return ValueCell(offset) ? Formatted(ledger->StoredValue(offset - kOldestValue)) : "-";
    case kBudget:
      return BudgetCell(offset) ? Formatted(ledger->StoredBudget(offset + kBudgetOffset)) : std::string();
    default:
      return {};
  }
}

void COffLedgerMatrix::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  // This check also bounds the index used below and leaves only the Value and Budget columns, so
  // the else branch can only mean a budget.
  if (!ledger || !IsCellEditable({column, row})) return;
  Str255 number = {0};
  CToPStr(text.c_str(), number);
  const double value = CNumFormatter::ParseNumber(kNumberFormat, number);
  const int offset = Offset(row);
  if (column == kValue) ledger->SetStoredValue(offset - kOldestValue, value);
  else ledger->SetStoredBudget(offset + kBudgetOffset, value);
  // Reported as a hit on the list so that the form becomes modified and its buttons are updated.
  if (form) form->ItemHit(COffLedgerForm::kList);
}

std::int16_t COffLedgerMatrix::Type(CellRef cell) { return cell.column == kPeriod ? kCellText : kCellNumber; }

std::int16_t COffLedgerMatrix::Format(CellRef cell) { return cell.column == kPeriod ? -1 : kNumberFormat; }

bool COffLedgerMatrix::IsCellEditable(CellRef cell) {
  if (cell.row < 0 || cell.row >= rowCount) return false;
  if (cell.column == kValue) return ValueCell(Offset(cell.row));
  if (cell.column == kBudget) return BudgetCell(Offset(cell.row));
  return false;
}

CRecord* COffLedgerForm::MakeRecord() { return NewRecordForTable(kOffLedgerTable); }

std::int16_t COffLedgerForm::Table() const { return kOffLedgerTable; }

CPane* COffLedgerForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kList) return CRForm::InstallListPane(spec, item);
  grid = new COffLedgerMatrix;
  std::vector<GridColumn> columns;
  for (const char* title : {"Period", "Value", "Budget"}) {
    GridColumn column;
    column.width = 92;
    column.title = title;
    // Tested before the push, so the size is still 0 for Period and only the two number columns
    // get the letters.
    if (columns.size() > 0) column.letters[0] = column.letters[1] = column.letters[2] = 'R';
    columns.push_back(column);
  }
  grid->SetupEditList(window, this, this, this, spec.bounds, std::move(columns), 0, 0, item);
  return grid;
}

void COffLedgerForm::Setup(void*) {
  okItem = kOK;
  prevItem = kPrev;
  nextItem = kNext;
  LimitField(*this, kName, 15, 0);
  LimitField(*this, kDesc, 39, 0);
}

bool COffLedgerForm::Before(void* parameter) {
  ReadRecord();
  SetTextString(kName, posting_records::ShortText(*record, OffLedgerFields::Name));
  SetTextString(kDesc, posting_records::ShortText(*record, OffLedgerFields::Description));
  if (grid) grid->Bind(static_cast<COffLedger*>(record));
  const bool result = CRForm::Before(parameter);
  // Row 18 exists only if Bind found periods; otherwise there is no cell to activate.
  if (grid && grid->rowCount > kFuturePeriods) {
    grid->firstVisibleRow = kFuturePeriods;  // the current period's row at the top
    grid->ActivateCell({COffLedgerMatrix::kValue, kFuturePeriods});
  }
  return result;
}

void COffLedgerForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  // A handled navigation item ends here, so pressing OK, Previous or Next doesn't itself mark the
  // record modified.
  if (HandleNavigation(*this, item, kOK, kPrev, kNext)) return;
  if (item != kCancel) modified = true;
  AdjustControls();
}

void COffLedgerForm::AdjustControls() {
  valid = OffLedgerNameAcceptable(GetTextString(kName), mode != kBrowse);
  UpdateNavButtons(kPrev, kNext, kOK);
}

void COffLedgerForm::After() {
  if (!readOnly) {
    CRecord& ledger = *record;
    StSessionTransaction transaction(ledger.isNew ? kTransAddRecord : kTransModifyRecord);
    // Only the texts and the kind are set here, as grid edits are already in the record. A
    // read-only form skips the write but still finishes and reports that it is done.
    ledger.SetTextFromString(OffLedgerFields::Name, GetTextString(kName), 16);
    ledger.SetTextFromString(OffLedgerFields::Description, GetTextString(kDesc), 40);
    ledger.SetTextFromString(OffLedgerFields::Kind, "USR", 4);
    ledger.Write();
    recordWritten = true;
  }
  modified = false;
  CForm::After();
  SendDoneCommand();
}
