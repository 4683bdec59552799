// What the transaction window shows of its totals beyond the grid's footer texts: the
// margin row (with "Show Margins" on, a sale entered by item shows the cost of its goods,
// the margin over it and its share of the sales, and the same for the line last entered; a
// negative margin in red; figures in books/margins.h), refreshed after every change the window
// hears of (AdjustControls); and the footer totals that answer a click: on purchases the
// amount takes the total of the lines, and a general journal out of balance gets the line
// that balances it.
#include <cmath>
#include <cstdio>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "books/line_amounts.h"
#include "books/margins.h"
#include "controls/static_text.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "records/account.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/item_help.h"

namespace {

constexpr ColourRef kNegativeMarginColour = 0x0000C0;  // red

std::string PercentText(double percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", percent);
  return text;
}

}  // namespace

bool CTrnForm::ShowsMargins() const {
  return TypeShowsMargins(typeCode, itemLines, gGlobal && gGlobal->Boolean(kBooleanShowMargins), payingInvoices) &&
         CheckPrivilege(kViewCostsPrivilege, true);
}

double CTrnForm::MarginRate() {
  CTransaction& trans = Transaction();
  const std::string currency = TextOf(trans, TransactionFields::Currency);
  if (!gGlobal || !gGlobal->Boolean(kBooleanMultiCurrencyEnabled) || currency.empty()) return 1;
  const double rate = trans.GetNumber(TransactionFields::ExchangeRate);
  if (std::fabs(rate) > 0.0000001) return rate;
  const CPeriods* periods = CPeriods::Installed();
  const std::int16_t period =
      isOrder && periods ? periods->Current() : std::int16_t(RawField16(trans, TransactionFields::Period));
  Str255 code = {0};
  CToPStr(currency.c_str(), code);
  const double forPeriod = GetCurrencyRateForPeriod(code, period);
  return forPeriod > 0 ? forPeriod : 1;
}

void CTrnForm::ShowMarginFigures(const MarginFigures& figures, std::int16_t valueItem, std::int16_t percentItem,
                                 std::int16_t slashItem) {
  const ColourRef colour = figures.margin < -0.00005 ? kNegativeMarginColour : 0;
  for (std::int16_t item : {valueItem, percentItem})
    if (auto* text = dynamic_cast<CXStaticText*>(GetPane(item)); text && text->colour != colour) {
      text->colour = colour;
      text->Refresh();
    }
  SetTextString(valueItem, AmountText(figures.margin));
  SetTextString(percentItem, figures.percent ? PercentText(*figures.percent) : "");
  for (std::int16_t item : {percentItem, slashItem}) figures.percent ? ShowItem(item) : HideItem(item);
}

void CTrnForm::RefreshMargins() {
  static constexpr std::int16_t kRow[] = {kCostLabel, kCostValue, kMarginLabel, kMarginValue, kMarginPercent, kSlash};
  static constexpr std::int16_t kLineRow[] = {kLineMarginLabel, kLineMarginValue, kLineMarginPercent, kLineSlash};
  if (!grid || !ShowsMargins()) {
    for (std::int16_t item : kRow) HideItem(item);
    for (std::int16_t item : kLineRow) HideItem(item);
    return;
  }
  const double rate = MarginRate();
  const MarginFigures whole = TransactionMargin(totals, isOrder, rate);
  for (std::int16_t item : {kCostLabel, kCostValue, kMarginLabel, kMarginValue}) ShowItem(item);
  SetTextString(kCostValue, AmountText(whole.cost));
  ShowMarginFigures(whole, kMarginValue, kMarginPercent, kSlash);
  // The line last entered, while it is still there.
  CDetail* line = enteredRow >= 0 ? grid->Line(enteredRow) : nullptr;
  if (!line) {
    for (std::int16_t item : kLineRow) HideItem(item);
    return;
  }
  const MarginFigures figures = LineMargin(*line, typeCode, GridDate(), rate);
  for (std::int16_t item : {kLineMarginLabel, kLineMarginValue}) ShowItem(item);
  ShowMarginFigures(figures, kLineMarginValue, kLineMarginPercent, kLineSlash);
}

void CTrnForm::SetFooterHotCells() {
  if (!detailList || !grid) return;
  std::vector<FooterCellRef> cells;
  const auto add = [&](std::int16_t field) {
    if (const std::int32_t column = grid->FieldToColumn(field); column >= 0) cells.push_back({column, 1});
  };
  if (!posted && !readOnly && !payingInvoices) {
    if (typeCode == kTransJN && journalKind == 0) {
      add(DetailFields::Debit);
      add(DetailFields::Credit);
    } else if (typeCode == kTransCI || typeCode == kTransCP || typeCode == kTransPO) {
      add(itemLines || isOrder ? DetailFields::Debit : DetailFields::Gross);
      if (TaxOverrideOffered() && (itemLines || isOrder)) {
        // Lines by item total their tax on the footer's second line, below the extensions.
        const std::int32_t column = isOrder ? grid->FieldToColumn(DetailFields::Debit) : kItemFooterColumn;
        if (column >= 0) cells.push_back({column, 2});
      } else if (TaxOverrideOffered()) {
        add(DetailFields::Tax);
      }
    }
  }
  detailList->SetHotCells(std::move(cells));
}

bool CTrnForm::BalanceJournal() {
  // The cell being typed counts.
  if (!grid->CommitCell()) return false;
  RecalcTotals();
  const double difference = totals.credits - totals.debits;
  if (std::fabs(difference) < 0.0001) return false;
  CDetail* last = grid->rowCount > 0 ? grid->Line(grid->rowCount - 1) : nullptr;
  const bool empty = last && std::fabs(last->GetNumber(DetailFields::Debit)) < 0.0001 &&
                     std::fabs(last->GetNumber(DetailFields::Credit)) < 0.0001;
  if (!empty) {
    if (!grid->AddLine(false)) return false;
    last = grid->Line(grid->rowCount - 1);
    if (!last) return false;
  }
  SetMoneyField(*last, difference > 0 ? DetailFields::Debit : DetailFields::Credit, std::fabs(difference));
  SetMoneyField(*last, difference > 0 ? DetailFields::Credit : DetailFields::Debit, 0);
  SetMoneyField(*last, DetailFields::Gross, last->RNet(kTransJN));
  grid->Refresh();
  modified = true;
  currentItem = kList;
  AdjustControls();
  // The balancing line wants its account.
  const std::int32_t row = grid->rowCount - 1;
  const std::int32_t column = grid->NextEditableColumn(row, -1);
  if (column >= 0) grid->ActivateCell({column, row});
  return true;
}

void CTrnForm::FooterCellClicked() {
  if (posted || readOnly || !detailList || !grid) return;
  if (payingInvoices) {
    // The Pay total: the amount takes what the invoices are paid.
    if (!invoiceGrid || !invoiceGrid->CommitEdit()) return;
    SetTextString(kGross, AmountText(invoiceGrid->PayTotal()));
    modified = true;
    ItemHit(kGross);
    currentItem = kGross;
    AdjustControls();
    return;
  }
  const FooterCellRef clicked = detailList->clickedCell;
  const std::int16_t field = clicked.line == 2 ? std::int16_t(DetailFields::Tax) : grid->ColumnToField(clicked.column);
  if (typeCode == kTransJN) {
    if (journalKind == 0 && (field == DetailFields::Debit || field == DetailFields::Credit)) BalanceJournal();
    return;
  }
  if (field == DetailFields::Tax && TaxOverrideOffered()) {
    OverrideTax();
    return;
  }
  // The amount takes the lines' total, as though typed and left.
  if (!grid->CommitCell()) return;
  RecalcTotals();
  const double former = ItemNumber(kGross);
  SetTextString(kGross, AmountText(totals.gross));
  modified = true;
  ItemHit(kGross);
  if ((former <= 0.005) != (totals.gross <= 0.005)) UpdatePromptPayment(false, true);
  currentItem = kGross;
  AdjustControls();
}

void CTrnForm::OfferBalanceTip() {
  if (typeCode != kTransJN || journalKind != 0 || !grid || grid->currentCell.None()) return;
  const std::int16_t field = grid->ColumnToField(grid->currentCell.column);
  if (grid->currentCell.row != grid->rowCount - 1 || (field != DetailFields::Debit && field != DetailFields::Credit))
    return;
  const double difference = totals.credits - totals.debits;
  if (std::fabs(difference) < 0.0001) return;
  char tip[96];
  std::snprintf(tip, sizeof tip, "This journal requires a %s of %1.2f to balance", difference > 0 ? "debit" : "credit",
                std::fabs(difference));
  ShowCoachTip(tip, 0);
}
