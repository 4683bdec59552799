// What the transaction window does with an open quote or order beyond entering it: its
// quote and sales order radios turn a quote into a sales order, or an order back into a
// quote, while it is in the window (its lines stay; what they ship now is set again for the
// new kind, and the next save stores the new type, a new one numbered from the new type's
// sequence); and Post Transactions (Ctrl+K) chooses the type's processing in its process
// popup, to be done when the order is saved. A purchase order's lines are made ready for the
// processing chosen (what they receive, or bill after the goods); a processing the order
// cannot take goes back to entering it.
#include <algorithm>
#include <cmath>

#include "accounting/detail_lines.h"
#include "books/order_receipt.h"
#include "controls/tab_control.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "trnentry/entry_tables.h"
#include "trnentry/ship_quantities.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/item_help.h"

namespace {

// An order that has shipped goods or taken a deposit has made transactions that name it as
// an order; as a quote it would lose track of them.
bool OrderWasProcessed(CTransaction& order, const std::vector<CDetail*>& lines) {
  if (std::fabs(order.GetNumber(TransactionFields::OrderDeposit)) >= 0.005) return true;
  return std::any_of(lines.begin(), lines.end(), [](CDetail* line) {
    return std::fabs(line->GetNumber(DetailFields::PrevShipQty)) > 0.00005;
  });
}

}  // namespace

void CTrnForm::SwitchOrderKind(std::uint16_t type) {
  const auto showCurrentKind = [this] {
    if (typeCode == kTransQU || typeCode == kTransSO) SetChecked(typeCode == kTransQU ? kQuote : kSale, true);
  };
  CTransaction& trans = Transaction();
  const bool open = !IsCompleteType(TextOf(trans, TransactionFields::Type));
  if (type == typeCode || (typeCode != kTransQU && typeCode != kTransSO) || !open || posted || readOnly ||
      !grid->CommitCell()) {
    showCurrentKind();
    return;
  }
  // The Backorders tab gives back the lines it keeps out of sight before anything changes.
  ShowBackorders(false);
  if (type == kTransQU && OrderWasProcessed(trans, Details())) {
    ShowCoachTip("An order that has shipped goods or taken a deposit cannot become a quote", 0);
    showCurrentKind();
    return;
  }
  orderKindSwitched = true;
  modified = true;
  typeCode = type;
  Str255 letters = {0};
  StringToPStr(TypeLetters(type), letters);
  trans.WType(letters);
  itemColumnsId = type == kTransQU ? 211 : 212;
  SetTabTitles(type == kTransQU ? kItemsTitle : kOrderLineTitles);
  if (auto* tabs = dynamic_cast<CTabControl*>(GetPane(kTabs))) tabs->SetValue(1);
  SetShipQuantities(Details(), type == kTransQU, [this](CDetail& line) { grid->RecomputeItemAmounts(line); });
  SetLabelsForType(type);
  // Neither kind's processing carries over: both popups start at entering the order.
  for (std::int16_t popup : {kProcessQU, kProcessSO}) {
    SetPopupItem(popup, 1);
    IsSet(kHold) ? DisableItem(popup) : EnableItem(popup);
  }
  const CellRef focused = grid->currentCell;
  ApplyTab();
  if (!focused.None() && focused.row < grid->rowCount) grid->ActivateCell({std::min(focused.column, 1), focused.row});
  SetTitle();
  AdjustControls();
  RefreshStep(kRefreshAcceptButtons);
}

void CTrnForm::ProcessFromCommand() {
  CPane* popup = GetPane(processItem);
  if (!isOrder || !popup || !popup->shown || !popup->active || GetPopupItem(processItem) != 1) return;
  if (typeCode == kTransPO && !CheckPrivilege(51, false)) return;
  if (IsSet(kHold)) {
    if (CPane* hold = GetPane(kHold)) ShowToolTip(hold, "Can't process an order that is on hold.");
    return;
  }
  // Create Job from Quote, Receive goods with invoice, Ship goods with invoice.
  SetPopupItem(processItem, typeCode == kTransQU ? 3 : typeCode == kTransPO ? 6 : 5);
  ItemHit(processItem);
}

void CTrnForm::ProcessChosen(std::int16_t popup) {
  // Each popup answers for its own type only.
  if (popup != processItem) return;
  const std::int16_t mode = OrderProcessMode(typeCode, GetPopupItem(popup));
  if (mode != 0 && IsSet(kHold)) {
    ShowCoachTip(typeCode == kTransQU ? "Quote is on Hold" : "Order is on Hold", 0);
    SetPopupItem(popup, 1);
    return;
  }
  if (typeCode == kTransPO && !PrepareReceipt(mode)) {
    SetPopupItem(popup, 1);
    return;
  }
  if (typeCode == kTransSO && (mode == 1 || mode == 2)) {
    ShowCoachTip("Enter the quantities to ship in the Ship column", 0);
  } else if (typeCode == kTransSO && mode == 4) {
    ShowCoachTip("Click OK to specify deposit amount", 0);
  } else if (typeCode == kTransPO) {
    switch (mode) {
      case 1: case 2: ShowCoachTip("Enter the quantities received together with the invoice amounts", 0); break;
      case 3: ShowCoachTip("Click OK to make a deposit invoice", 0); break;
      case 4: ShowCoachTip("Click OK to make a deposit payment", 0); break;
      case 5:
        ShowCoachTip("Enter the invoiced amounts for the items already received. Previous stock journal(s) for items "
                     "will be reversed out", 0);
        break;
      case 6:
        ShowCoachTip("Enter the quantities received and expected prices; A stock creation journal will be created. "
                     "If batch-tracked items have previously been received on this order, use the split icon in the "
                     "Serial/Batch cell to split the order line to record a new batch #.", 0);
        break;
      case 7:
        ShowCoachTip("Enter the quantities received and actual prices; A stock creation invoice net of the deposit "
                     "paid will be created", 0);
        break;
      default: break;
    }
  }
}

std::int16_t CTrnForm::GridProcessMode() { return isOrder ? OrderProcessMode(typeCode, GetPopupItem(processItem)) : 0; }

bool CTrnForm::PrepareReceipt(std::int16_t mode) {
  CTransaction& order = Transaction();
  OrderReceiptFacts facts;
  facts.deposit = order.GetNumber(TransactionFields::OrderDeposit);
  facts.total = order.GetNumber(TransactionFields::OrderTotal);
  facts.sequence = record->isNew ? 0 : std::int32_t(selection->CurrentSequenceNumber());
  facts.jobCosting = gGlobal && gGlobal->Boolean(kBooleanExtendedJobCosting);
  const OrderReceiptOutcome prepared =
      PrepareOrderReceipt(Details(), mode, facts, [this](CDetail& line) { grid->RecomputeItemAmounts(line); });
  for (const std::string& tip : prepared.tips) ShowCoachTip(tip, 0);
  grid->Refresh();
  if (!prepared.usable) return false;
  RecalcTotals();
  modified = true;
  AdjustControls();
  return true;
}
