/*
 * Moves an AccountRange into the window's controls and back again. RunAccountRangeDialog gives the
 * window a copy, Setup keeps the pointer to it and fills the popups, and After writes the choices
 * through that same pointer. The caller's range changes only when the modal run returns 1. The
 * Type popup is built row for row from the types table, so RangeTypeItem and RangeTypeOfItem can
 * convert between rows and popup entries by adding or subtracting one.
 */
#include "enquiry/windows/account_range_dialog.h"

#include <algorithm>
#include <vector>

#include "controls/popup.h"
#include "enquiry/windows/data/account_range_types_table.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/interp/report_record_search.h"
#include "selection/search_expression.h"
#include "ui/framework/modal_forms.h"

using enquiry_windows_data::kAccountRangeTypesTable;

namespace {

enum : std::int16_t { B_OK = 1, B_CANCEL = 2, M_TYPE = 3, M_CAT = 4, M_CLASS = 5, M_DEPT = 6, E_CODE = 8 };
// A position in the Type popup, counted from 1 with separators included, so it has to move when
// rows are added to the types table above it.
constexpr std::int16_t kFixedAsset = 11;
constexpr std::size_t kPatternMax = 13;

// A table cell "--" means a blank type, which a range holds as two spaces; other cells pass
// through unchanged.
std::string Blank(const char* cell) { return std::string(cell) == "--" ? "  " : cell; }

// The codes of the table's records matching the pattern, sorted, without the prefix's length.
std::vector<std::string> Codes(std::int16_t table, std::int16_t field, const std::string& pattern, std::size_t cut) {
  std::vector<std::string> codes;
  OwnedRecord record = NewRecordOnSelection(table);
  if (!record) return codes;
  CSelection& selection = *record->Selection();
  if (pattern.empty())
    selection.SelectAll();
  else
    SearchFieldText(selection, kSearchNew, field, pattern);
  for (std::int32_t i = 0; i < selection.Count(); ++i)
    if (record->LoadAt(i)) {
      const std::string code = record->GetFieldString(field);
      // With a cut of 1 the code "CAB" is listed as "AB", while a bare "C" has nothing left and is
      // dropped. With a cut of 0 only empty codes go.
      if (code.size() > cut) codes.push_back(code.substr(cut));
    }
  std::sort(codes.begin(), codes.end());
  return codes;
}

void FillCodes(CForm& form, std::int16_t item, const std::vector<std::string>& codes, const std::string& chosen) {
  auto* popup = dynamic_cast<CPopup*>(form.GetPane(item));
  if (!popup) return;
  popup->DeleteAllItems();
  popup->AppendItems("Any;(-");
  // A chosen code that is not in the list leaves the popup on Any.
  std::int16_t at = 1;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    popup->AppendLiteralItem(codes[i]);
    // Any and the separator take entries 1 and 2, so codes[0] is entry 3.
    if (!chosen.empty() && codes[i] == chosen) at = std::int16_t(i + 3);
  }
  form.SetPopupItem(item, at);
}

// Entries 1 and 2 are Any and the separator; both give the empty string, which FillCodes in turn
// shows as Any.
std::string ChosenCode(CForm& form, std::int16_t item) {
  return form.GetPopupItem(item) <= 2 ? std::string() : form.GetPopupText(item);
}

}  // namespace

// Without a system type the row must match the type and have a blank system cell. With one, the
// system type alone decides, except for "BK", where the type cell must match too: type "CA" takes
// the "CA" row, every other type the "TA" row.
std::int16_t RangeTypeItem(const AccountRange& range) {
  const TsvTable& table = kAccountRangeTypesTable;
  const bool noSystem = range.systemType == "  " || range.systemType.empty();
  for (std::size_t row = 0; row < table.rows; ++row) {
    if (std::string(table.Cell(row, 0)) == "(-") continue;
    if (noSystem ? Blank(table.Cell(row, 1)) == range.type && Blank(table.Cell(row, 2)) == "  "
                 : Blank(table.Cell(row, 2)) == range.systemType &&
                       (range.systemType != "BK" || Blank(table.Cell(row, 1)) == (range.type == "CA" ? "CA" : "TA")))
      return std::int16_t(row + 1);
  }
  return 1;
}

// The inverse of RangeTypeItem: entry 1 is row 0. On false, type and system are left as they were,
// so the caller has to supply its own values.
bool RangeTypeOfItem(std::int16_t item, std::string& type, std::string& system) {
  const TsvTable& table = kAccountRangeTypesTable;
  if (item < 1 || std::size_t(item) > table.rows) return false;
  const std::size_t row = std::size_t(item - 1);
  if (std::string(table.Cell(row, 0)) == "(-") return false;
  type = Blank(table.Cell(row, 1));
  system = Blank(table.Cell(row, 2));
  return true;
}

void CEnqSpecify::Setup(void* parameter) {
  mRange = static_cast<AccountRange*>(parameter);
  if (!mRange) return;
  if (auto* types = dynamic_cast<CPopup*>(GetPane(M_TYPE))) {
    types->DeleteAllItems();
    const TsvTable& table = kAccountRangeTypesTable;
    // Separators get an entry as well, which keeps entry = row + 1 true for both lookups.
    for (std::size_t row = 0; row < table.rows; ++row) {
      const std::string text = table.Cell(row, 0);
      text == "(-" ? types->AppendItems(text) : types->AppendLiteralItem(text);
    }
  }
  FillCodes(*this, M_CAT, Codes(kGeneralTable, GeneralFields::Code, "C@", 1), mRange->category);
  FillCodes(*this, M_CLASS, Codes(kGeneralTable, GeneralFields::Code, "D@", 1), mRange->classification);
  FillCodes(*this, M_DEPT, Codes(kDepartmentTable, DepartmentFields::Code, "", 0), mRange->department);
  SetPopupItem(M_TYPE, RangeTypeItem(*mRange));
  SetTextString(E_CODE, mRange->codePattern.substr(0, kPatternMax));
  // Comes last, because it may put back to Any the department that FillCodes has just selected.
  TypeChosen();
}

void CEnqSpecify::TypeChosen() {
  if (GetPopupItem(M_TYPE) >= kFixedAsset) {
    // After reads this popup even while it is disabled, so it must stand on Any for the range to
    // get an empty department.
    SetPopupItem(M_DEPT, 1);
    DisableItem(M_DEPT);
  } else {
    EnableItem(M_DEPT);
  }
}

void CEnqSpecify::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == M_TYPE) TypeChosen();
}

void CEnqSpecify::After() {
  if (mRange) {
    std::string type, system;
    // An entry without a type of its own is stored as blank type and blank system type, which
    // means no restriction by type.
    if (!RangeTypeOfItem(GetPopupItem(M_TYPE), type, system)) type = system = "  ";
    mRange->type = type;
    mRange->systemType = system;
    mRange->category = ChosenCode(*this, M_CAT);
    mRange->classification = ChosenCode(*this, M_CLASS);
    mRange->department = ChosenCode(*this, M_DEPT);
    mRange->codePattern = GetTextString(E_CODE, kPatternMax);
  }
  CForm::After();
}

bool RunAccountRangeDialog(AccountRange& range) {
  // Setup and After work on this local through a pointer, so it must outlive the modal run; any
  // result other than 1 discards it.
  AccountRange copy = range;
  if (RunModalForm(new CEnqSpecify, kAccountRangeForm, &copy, nullptr) != 1) return false;
  range = copy;
  return true;
}
