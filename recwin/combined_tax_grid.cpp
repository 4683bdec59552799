/*
 * Keeps the sub-tax lines of a composite code and shows them as cells: SetSubTaxLines loads codes
 * and compound flags, SubTaxLines reads them back, and names and rates are looked up in taxTable
 * whenever GetText asks for them. ValidateCell leaves the table's spelling of an accepted code in
 * mCheckedCode, and the next SetText on a code cell stores that instead of the typed text. Draw
 * lets the base class paint the text and then puts check boxes into the Mult column. The locked
 * callback is asked again at each click, flip or line command, so a lock takes effect at once.
 */
#include "recwin/combined_tax_grid.h"

#include <algorithm>

#include "accounting/tax_table.h"
#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "records/field_numbers.h"
#include "records/tax_rate.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"

namespace {

constexpr std::int32_t kCodeColumn = 0, kNameColumn = 1, kRateColumn = 2, kMultColumn = 3;
constexpr std::int32_t kGridRateFormat = 267;
constexpr std::int32_t kCheckBoxSide = 12;

CTaxRate* Find(CTaxTab* table, const std::string& code) {
  if (!table || code.empty()) return nullptr;
  Str255 key = {0};
  StringToPStr(code, key);
  return table->FindRate(key);
}

}  // namespace

std::string CTaxComponent::GetText(std::int32_t column) const {
  if (column == kCodeColumn) return code;
  if (column == kMultColumn) return compound ? "1" : "0";
  return {};
}

// Cuts the code to kTaxCodeBytes and ignores other columns, so text can never change the compound
// flag.
void CTaxComponent::SetText(std::int32_t column, const std::string& text) {
  if (column == kCodeColumn) code = text.substr(0, kTaxCodeBytes);
}

CTaxComponent* CTaxCombo::Line(std::int32_t row) const {
  if (row < 0 || row >= static_cast<std::int32_t>(lines.size())) return nullptr;
  return dynamic_cast<CTaxComponent*>(lines[static_cast<std::size_t>(row)].get());
}

void CTaxCombo::SetSubTaxLines(const std::vector<SubTaxLine>& subTaxes) {
  std::vector<std::unique_ptr<CEditLine>> made;
  for (const SubTaxLine& subTax : subTaxes) {
    auto line = std::make_unique<CTaxComponent>();
    line->code = subTax.code;
    // The first line has nothing before it to compound on: {G, true}, {ABCDE, true} loads as
    // false, true.
    line->compound = subTax.compound && !made.empty();
    made.push_back(std::move(line));
  }
  SetLines(std::move(made));
}

// The row test clears the flag again on the way out, since a compounded line can become the first
// one when the line above it goes.
std::vector<SubTaxLine> CTaxCombo::SubTaxLines() const {
  std::vector<SubTaxLine> out;
  for (std::int32_t row = 0; row < static_cast<std::int32_t>(lines.size()); ++row)
    if (const CTaxComponent* line = Line(row)) out.push_back({line->code, row > 0 && line->compound});
  return out;
}

std::string CTaxCombo::GetText(std::int32_t row, std::int32_t column) {
  const CTaxComponent* line = Line(row);
  if (!line) BV_FAIL("");
  if (column == kMultColumn && mDrawing) return {};  // drawn as a check box
  if (column == kCodeColumn || column == kMultColumn) return line->GetText(column);
  CTaxRate* rate = Find(taxTable, line->code);
  if (!rate) return {};
  if (column == kNameColumn) return rate->GetFieldString(TaxRateFields::RateName);
  if (column != kRateColumn) return {};
  Str255 key = {0}, out = {0};
  StringToPStr(line->code, key);
  const double fraction = taxTable->RateForCode(key, rateDate ? rateDate : DateToday());
  // RateForCode gives a fraction, so 0.07 is formatted as 7.
  return PStrToString(StartNumFormatter().FormatNumber(kGridRateFormat, fraction * 100, out));
}

void CTaxCombo::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  CTaxComponent* line = Line(row);
  if (!line || column != kCodeColumn) return;
  // The checked spelling serves one store only; left in place, it would overwrite the text of a
  // later cell.
  line->SetText(column, mCheckedCode.empty() ? text : mCheckedCode);
  mCheckedCode.clear();
}

bool CTaxCombo::IsCellEditable(CellRef cell) {
  if (locked && locked()) return false;
  return cell.column == kCodeColumn || CEditCList::IsCellEditable(cell);
}

bool CTaxCombo::ValidateCell(CellRef cell, const std::string& text) {
  // Both results of the previous check are dropped first, so the early returns below leave neither
  // an old refusal nor an old spelling behind.
  lastRefusal = SubTaxRefusal::kNone;
  mCheckedCode.clear();
  if (cell.column != kCodeColumn || !taxTable) return true;
  const std::string code = text.substr(0, kTaxCodeBytes);
  if (code.empty()) return true;  // an empty line is left out when the code is saved
  // The grid's own lines are passed as they stand, so the new code and its row go beside them.
  lastRefusal = CheckSubTax(code, cell.row, SubTaxLines(), *taxTable, ownCode ? ownCode() : std::string());
  if (lastRefusal != SubTaxRefusal::kNone) {
    const std::string tip = SubTaxRefusalText(lastRefusal);
    if (!tip.empty() && !HeadlessFlag) ShowCoachTip(tip, 0);
    return false;
  }
  // The code as the table spells it.
  mCheckedCode = Find(taxTable, code)->GetFieldString(TaxRateFields::TaxCode);
  // Name and rate derive from the code but sit in other cells, which must be redrawn too.
  InvalidateCell({kNameColumn, cell.row});
  InvalidateCell({kRateColumn, cell.row});
  return true;
}

bool CTaxCombo::ToggleCompound(std::int32_t row) {
  CTaxComponent* line = Line(row);
  if (!line || row == 0 || (locked && locked())) return false;
  line->compound = !line->compound;
  InvalidateCell({kMultColumn, row});
  Notify();
  return true;
}

void CTaxCombo::Notify() {
  if (owner && baseCommand > 0) owner->DoCommand(static_cast<std::int32_t>(baseCommand | kCellNoticeBit));
}

void CTaxCombo::Draw(const Rect& r) {
  // The flag is up only while the base class draws; at other times GetText still answers 1 or 0
  // for Mult.
  mDrawing = true;
  CEditList::Draw(r);
  mDrawing = false;
  // The Mult column shows a check box from the second line on, not its text.
  for (std::int32_t row = std::max(firstVisibleRow, 1); row < rowCount; ++row) {
    const Rect cell = CellRect({kMultColumn, row});
    if (cell.top >= frame.bottom) break;
    // Centres the box: a cell from 100 to 140 puts its left edge at (240 - 12) / 2 = 114, leaving
    // 14 on either side.
    const std::int32_t left = (cell.left + cell.right - kCheckBoxSide) / 2;
    const std::int32_t top = (cell.top + cell.bottom - kCheckBoxSide) / 2;
    const Rect box{left, top, left + kCheckBoxSide, top + kCheckBoxSide};
    SetForeColour(RGBColour(255, 255, 255), 1.0f);
    FillRect(box);
    SetForeColour(gWindowSystem->GetSysColor(COLOR_WINDOWTEXT), 1.0f);
    FrameRect(box);
    if (Line(row)->compound) {
      MoveTo(left + 2, top + 6);
      LineTo(left + 5, top + 9);
      LineTo(left + 10, top + 2);
    }
  }
  SetForeColour(gWindowSystem->GetSysColor(COLOR_WINDOWTEXT), 1.0f);
}

bool CTaxCombo::DoClick(Point point, const CMachineEvent& event) {
  // Reporting the click as handled keeps it from the base class, which could otherwise start
  // editing a cell.
  if (locked && locked()) return true;
  const CellRef cell = CellAt(point);
  if (cell.column == kMultColumn && cell.row > 0 && cell.row < rowCount) {
    ToggleCompound(cell.row);
    return true;
  }
  return CEditCList::DoClick(point, event);
}

void CTaxCombo::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // Only adding and deleting lines is stopped by the lock; other commands still reach the base
  // class.
  if ((command == kAddLineCommand || command == kDeleteLineCommand) && locked && locked()) return;
  CEditCList::DoCommand(command, a, b);
}
