/*
 * Edits the tax table's totals per code in a grid. Before turns the totals into lines, cell edits
 * change only those lines, and After clears the totals and adds the lines back, so a cancel leaves
 * the table as it was. Cell notices and the add and delete buttons all lead to ItemHit on the
 * list, which refreshes the buttons and the footer total.
 */
#include "trnentry/tax_override_window.h"

#include <cmath>

#include "accounting/tax_table.h"
#include "books/line_amounts.h"
#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/tax_rate.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"

namespace {

constexpr std::int32_t kGridRateFormat = 267, kNumberFormat = 0;
constexpr std::size_t kTaxCodeBytes = 5;

// A code as the table's look-ups take it.
struct Key {
  explicit Key(const std::string& code) { StringToPStr(code, text); }
  Str255 text = {0};
};

// Null stands alike for no table, an empty code and an unknown code.
CTaxRate* Find(CTaxTab* table, const std::string& code) {
  if (!table || code.empty()) return nullptr;
  // The temporary Key lives until the call returns, so its text can be passed on but not kept.
  return table->FindRate(Key(code).text);
}

}  // namespace

CTaxOverrideLine* CTaxOverride::Line(std::int32_t row) const {
  if (row < 0 || row >= std::int32_t(lines.size())) return nullptr;
  return dynamic_cast<CTaxOverrideLine*>(lines[std::size_t(row)].get());
}

double CTaxOverride::TotalTax() const {
  double total = 0;
  for (std::int32_t row = 0; row < std::int32_t(lines.size()); ++row)
    if (const CTaxOverrideLine* line = Line(row)) total += line->tax;
  return total;
}

std::string CTaxOverride::GetText(std::int32_t row, std::int32_t column) {
  const CTaxOverrideLine* line = Line(row);
  if (!line) BV_FAIL("CTaxOverride::GetText");
  switch (column) {
    case kCode:
      return line->code;
    case kTaxAmount:
      return AmountText(line->tax);
    case kName:
    case kRate:
      break;
    default:
      return {};
  }
  CTaxRate* rate = Find(taxTable, line->code);
  if (!rate) return {};
  if (column == kName) return rate->GetFieldString(TaxRateFields::RateName);
  Str255 out = {0};
  // Looked up for today's date; the fraction is scaled to a percentage, 0.15 giving 15.
  const double fraction = taxTable->RateForCode(Key(line->code).text, DateToday());
  return PStrToString(StartNumFormatter().FormatNumber(kGridRateFormat, fraction * 100, out));
}

void CTaxOverride::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  CTaxOverrideLine* line = Line(row);
  if (!line) return;
  if (column == kCode) {
    // The code as the table spells it.
    CTaxRate* rate = Find(taxTable, text.substr(0, kTaxCodeBytes));
    // A code the table lacks is kept as typed, cut to five bytes.
    line->code = rate ? rate->GetFieldString(TaxRateFields::TaxCode) : text.substr(0, kTaxCodeBytes);
  } else if (column == kTaxAmount) {
    StartNumFormatter();  // the locale's separators are read once the formatter exists
    // Rounds to two decimals, halves away from zero: 2.125 is stored as 2.13.
    line->tax = std::round(CNumFormatter::ParseNumber(kNumberFormat, Key(text).text) * 100) / 100;
  }
}

std::int16_t CTaxOverride::Type(CellRef cell) { return cell.column == kTaxAmount ? kCellNumber : kCellText; }

std::int32_t CTaxOverride::Length_(CellRef cell) {
  return cell.column == kCode ? std::int32_t(kTaxCodeBytes) : 255;
}

bool CTaxOverride::IsCellEditable(CellRef cell) {
  return !readOnly && (cell.column == kCode || cell.column == kTaxAmount);
}

bool CTaxOverride::ValidateCell(CellRef cell, const std::string& text) {
  // Cleared first because the test below takes any text left here as a refusal of this code.
  lastRefusal.clear();
  if (cell.column != kCode) return true;
  const std::string code = text.substr(0, kTaxCodeBytes);
  if (code.empty()) return true;  // a line without a code is left out on Apply
  CTaxRate* rate = Find(taxTable, code);
  // Tested ahead of the lookup's result, so "*" gets its own message whether or not the table has
  // such a rate.
  if (code == "*")
    lastRefusal = "'*' can't have tax";
  else if (rate && std::int16_t(RawField16(*rate, TaxRateFields::Type)) == kTaxComposite)
    lastRefusal = "Base taxes only";
  else if (!rate)
    lastRefusal = "No such tax code";
  if (!lastRefusal.empty()) {
    if (!HeadlessFlag) ShowCoachTip(lastRefusal, 0);
    return false;
  }
  // Name and rate are derived from the code, so they must be redrawn when it changes.
  for (std::int32_t column : {kName, kRate, kTaxAmount}) InvalidateCell({column, cell.row});
  return true;
}

// Creates the grid that Before requires; without it the window aborts its opening.
CPane* CTaxOverrideForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_SUBRATES) return CForm::InstallListPane(spec, item);
  mFrame = new CEdList;
  grid = new CTaxOverride;
  grid->maxLines = kMostTaxOverrideLines;
  mFrame->Install(this, window, grid, kTaxOverrideColumnSet, spec.bounds, item);
  return mFrame;
}

bool CTaxOverrideForm::Before(void* parameter) {
  mRequest = static_cast<TaxOverrideRequest*>(parameter);
  if (!mRequest || !mRequest->taxTable || !grid) {
    abortOpening = true;
    return false;
  }
  CTaxTab& table = *mRequest->taxTable;
  grid->taxTable = &table;
  std::vector<std::unique_ptr<CEditLine>> made;
  // Positions count from 1, and the walk from last to first sets the order of the lines.
  for (std::int32_t position = table.EntryCount(); position >= 1; --position) {
    CTaxRate* entry = table.EntryAt(position);
    const std::string code = entry->GetFieldString(TaxRateFields::TaxCode);
    const double total = table.CodeTotal(Key(code).text);
    // A total this near zero, such as 0.00001, gets no line and so is dropped on Apply.
    if (std::fabs(total) <= kMoneyTolerance) continue;
    auto line = std::make_unique<CTaxOverrideLine>();
    line->code = code;
    line->tax = total;
    made.push_back(std::move(line));
  }
  grid->SetLines(std::move(made));
  if (mRequest->posted) {
    // Set before the ItemHit below, which reads it to choose the state of Add and Delete.
    grid->readOnly = true;
    for (std::int16_t item : {B_OK, B_DEFAULTS, B_ADD}) DisableItem(item);
  }
  ItemHit(L_SUBRATES);
  // ItemHit marks the window modified, so the flag is reset after that first refresh.
  modified = false;
  return CForm::Before(parameter);
}

void CTaxOverrideForm::ShowTotal() {
  if (mFrame) mFrame->SetFooterText(CTaxOverride::kTaxAmount, 0, AmountText(grid->TotalTax()));
}

void CTaxOverrideForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  modified = true;
  switch (item) {
    case L_SUBRATES:
      // Add needs room under the line limit, Delete needs a current cell, and both need an
      // editable grid.
      grid->readOnly || grid->rowCount >= kMostTaxOverrideLines ? DisableItem(B_ADD) : EnableItem(B_ADD);
      grid->readOnly || grid->currentCell.None() ? DisableItem(B_DELETE) : EnableItem(B_DELETE);
      ShowTotal();
      break;
    case B_ADD:
    case B_DELETE:
      DoCommand(item == B_ADD ? kAddLineCommand : kDeleteLineCommand);
      break;
    case B_DEFAULTS:
      // Tells the caller Defaults from a plain cancel, since both close the window without
      // applying.
      if (mRequest) mRequest->defaults = true;
      CancelAndClose();
      break;
    default:
      break;
  }
}

void CTaxOverrideForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // The low 16 bits of a cell notice hold the item number, so notices from other items go on to
  // the base class.
  if ((std::uint32_t(command) & kCellNoticeBit) && (command & 0xFFFF) == L_SUBRATES) {
    ItemHit(L_SUBRATES);
    return;
  }
  if (command == kAddLineCommand || command == kDeleteLineCommand) {
    if (!grid || grid->readOnly) return;
    grid->DoCommand(command, a, b);
    ItemHit(L_SUBRATES);
    return;
  }
  CForm::DoCommand(command, a, b);
}

void CTaxOverrideForm::After() {
  // A refused cell keeps the window open.
  if (grid && !grid->CommitCell()) {
    // Leaving before the table is touched keeps its totals intact while the user corrects the
    // cell.
    valid = false;
    return;
  }
  CTaxTab& table = *mRequest->taxTable;
  // Cleared first because lines are added, not assigned: two G lines of 15.00 and 4.56 leave
  // 19.56, and a code whose line was deleted ends at zero.
  table.ClearCodeTotals();
  for (std::int32_t row = 0; row < grid->rowCount; ++row)
    if (const CTaxOverrideLine* line = grid->Line(row)) table.AddToCodeTotal(Key(line->code).text, line->tax);
  CForm::After();
}

bool RunTaxOverride(TaxOverrideRequest& request) {
  return RunModalFormInCall(new CTaxOverrideForm, kTaxOverrideForm, &request, nullptr);
}
