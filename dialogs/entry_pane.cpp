#include "dialogs/entry_pane.h"

#include <cmath>
#include <memory>
#include <vector>

#include "dialogs/banking_support.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "ui/framework/form.h"

namespace {

constexpr std::int32_t kMoneyFormat = 1;

std::string Money(double value) {
  Str255 text = {0};
  StartNumFormatter().FormatNumber(kMoneyFormat, value, text);
  return PStrToString(text);
}

}  // namespace

Date1904 CEntryPane::PaymentDate() const { return date ? date() : DateToday(); }

void CEntryPane::RowsChanged() {
  std::vector<std::unique_ptr<CEditLine>> blank;
  const std::size_t count = rows ? rows->size() : 0;
  for (std::size_t i = 0; i < count; ++i) blank.push_back(std::make_unique<CEditLine>());
  SetLines(std::move(blank));
}

void CEntryPane::Changed() {
  Refresh();
  if (owner && baseCommand > 0) owner->DoCommand(static_cast<std::int32_t>(baseCommand | kCellNoticeBit));
}

std::string CEntryPane::GetText(std::int32_t row, std::int32_t column) {
  if (!rows || row < 0 || std::size_t(row) >= rows->size()) {
    LogMessage("[ERROR] bad cell");
    return {};
  }
  const AllocationRow& line = (*rows)[std::size_t(row)];
  switch (column) {
    case kInvoice: return line.ourRef;
    case kOrder: return line.theirRef;
    // Set 215 hides the Code column (width 0): its text would show over the Description.
    case kCode: return std::size_t(column) < columns.size() && columns[std::size_t(column)].width <= 0 ? std::string()
                                                                                                     : line.nameCode;
    case kDescription: return line.description;
    case kDate: return ShortDateText(line.transDate);
    case kGross: return Money(line.money.gross);
    case kDiscounted: return line.money.promptDate ? Money(line.money.promptAmount) : std::string();
    case kExpires: return line.money.promptDate ? ShortDateText(line.money.promptDate) : std::string();
    case kOutstanding: return Money(DistributionOutstanding(line.money, PaymentDate()));
    case kPay: return Money(line.money.payAmount);
    case kWriteOff: return line.writeOff ? "1" : "0";
    case kDiscount: return line.money.discountTaken ? "1" : "0";
    default:
      LogMessage("[ERROR] CEntryPane::GetText");
      return {};
  }
}

void CEntryPane::SetText(std::int32_t row, std::int32_t column, const std::string& text) {
  if (readOnly || column != kPay || !rows || row < 0 || std::size_t(row) >= rows->size()) return;
  Str255 typed;
  StringToPStr(text, typed);
  const double amount = CNumFormatter::ParseNumber(kCellNumber, typed);
  if (!SetRowPay((*rows)[std::size_t(row)], amount, PaymentDate())) SysBeep();
}

std::int16_t CEntryPane::Type(CellRef cell) {
  if (cell.column == kDate) return kCellDate;
  return cell.column >= kGross && cell.column <= kPay ? kCellNumber : kCellText;
}

std::int16_t CEntryPane::Format(CellRef cell) { return cell.column >= kGross && cell.column <= kPay ? 1 : -1; }

std::int32_t CEntryPane::Length_(CellRef cell) { return cell.column >= kGross && cell.column <= kPay ? 16 : 255; }

bool CEntryPane::IsCellEditable(CellRef cell) {
  return !readOnly && cell.column == kPay && cell.row >= 0 && cell.row < rowCount;
}

bool CEntryPane::ClickCell(CellRef cell) {
  if (readOnly || !rows || cell.row < 0 || std::size_t(cell.row) >= rows->size()) return false;
  AllocationRow& line = (*rows)[std::size_t(cell.row)];
  if (cell.column == kOutstanding) {
    if (!currentCell.None()) CommitCell();
    TogglePayInFull(line, PaymentDate());
  } else if (cell.column == kWriteOff) {
    if (DistributionOutstanding(line.money, PaymentDate()) <= 0) return true;
    // Refused beyond the write-off limit (the privilege alert said so); stopping it may cut
    // the pay back to the outstanding.
    const bool on = !line.writeOff;
    if (!SetRowWriteOff(line, on, PaymentDate()) && !on) SysBeep();
  } else if (cell.column == kDiscount) {
    if (!currentCell.None()) CommitCell();
    const RowDiscount change = ToggleRowDiscount(line, PaymentDate());
    if (change == RowDiscount::kExpired)
      TellAlert("Prompt payment discount expired", "You may still write off the balance");
    if (change == RowDiscount::kUnchanged || change == RowDiscount::kExpired) return true;
  } else {
    return false;
  }
  Changed();
  return true;
}

bool CEntryPane::DoClick(Point point, const CMachineEvent& event) {
  if (ClickCell(CellAt(point))) return true;
  return CEditCList::DoClick(point, event);
}

void ShowAllocationTotals(CForm& form, CEdList* frame, const AllocationTotals& totals, std::int16_t writeOffLabel,
                          std::int16_t writeOffAmount) {
  if (frame) {
    frame->SetFooterText(CEntryPane::kGross, 0, MoneyText(totals.gross));
    frame->SetFooterText(CEntryPane::kOutstanding, 0, MoneyText(totals.outstanding));
    frame->SetFooterText(CEntryPane::kPay, 0, MoneyText(totals.pay));
  }
  const bool writingOff = std::fabs(totals.writeOff) > kMoneyTolerance;
  form.SetTextString(writeOffAmount, MoneyText(totals.writeOff));
  for (std::int16_t item : {writeOffLabel, writeOffAmount}) writingOff ? form.ShowItem(item) : form.HideItem(item);
}
