// The item window's rules: the items it keeps consistent as the user works (stocking, buying
// and selling, class, tracking, price modes and breaks) and the checks of its fields.
#include "recwin/item_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include "accounting/account_types.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/replace_product_code.h"
#include "accounting/tax_table.h"
#include "books/item_pricing.h"
#include "books/item_stock.h"
#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/picture.h"
#include "controls/popup.h"
#include "controls/tab_control.h"
#include "dialogs/record_fields.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/record_pictures.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/dialog_utils.h"
#include "foundation/failure.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/code_field_state.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/record_window_request.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/account.h"
#include "records/change_notices.h"
#include "records/colour_labels.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "recwin/bom_grid.h"
#include "dialogs/chart_code_window.h"
#include "recwin/data/item_account_fields_table.h"
#include "recwin/data/item_window_items_table.h"
#include "recwin/item_stock_add_window.h"
#include "recwin/item_window_support.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/bartender.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/form_item.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/view.h"
#include "ui/framework/window_factory.h"

using recwin_data::kItemWindowItemsTable;
using recwin_data::kItemAccountFieldsTable;

using namespace item_window_support;

// ---- Enabling rules ----

void CProdForm::MirrorSellUnit(const std::string& unit) {
  // StoreSelling saves only E_SELLUNIT, while the user can type in either unit field. Both are
  // therefore set together, with the unit labels beside the prices, so that a unit typed in
  // E_SELLUNITB reaches the record.
  SetTextString(N("E_SELLUNIT"), unit);
  SetTextString(N("E_SELLUNITB"), unit);
  for (const char* label : kSellUnitLabels) SetTextString(N(label), unit);
}

// Ties the class popup to the stock switch and the price modes. Only popup entry 1 can be stocked,
// and only while the item is not counted. Leaving entry 1 with C_STOCK on clears the switch and
// lets ApplyStock undo everything that hangs on it.
void CProdForm::ApplyClass() {
  const std::int16_t entry = GetPopupItem(N("M_CLASS"));
  const bool product = entry == 1;
  if (!product || On("C_COUNT")) {
    Enable("C_STOCK", false);
    if (!product && On("C_STOCK")) {
      SetChecked(N("C_STOCK"), false);
      ApplyStock();
    }
  } else {
    // The code kJobMisc cannot be stocked whatever its class. ApplyCount and ValidateField repeat
    // this test, and AdjustControls keeps OK disabled for the pair, so a change to the rule has to
    // reach all four.
    Enable("C_STOCK", GetTextString(N("E_CODE")) != kJobMisc);
  }
  // Entry 4 forces the price mode popups to their first entry and locks them. For the other
  // classes they follow the selling switch, which is why ApplySell calls this method too.
  const bool shipping = entry == 4;
  for (const char* popup : kModePopups) {
    if (shipping) SetPopupItem(N(popup), 1);
    Enable(popup, !shipping && On("C_SELL"));
  }
}

// Gives the remembered default account if it still qualifies, otherwise an empty string. With
// needsGroup the account must exist and have a group; without it NamesLedger decides.
// AccountFieldPasses uses the same two tests, so a code that fails them is not offered as a
// default.
std::string CProdForm::LastAccountIfLedger(const char* slot, bool needsGroup) {
  const std::string code = GlobalText(slot);
  if (code.empty()) return {};
  if (needsGroup) {
    OwnedRecord account;
    return FindAccount(code, account) && !ShortText(*account, AccountFields::Group).empty() ? code : std::string();
  }
  return NamesLedger(code) ? code : std::string();
}

// The expense account depends on buying or stocking together, so its rule is run again here
// instead of being decided from C_BUY alone.
void CProdForm::ApplyBuy() {
  EnableGroup("buy", On("C_BUY"));
  ExpenseAccountRule();
}

void CProdForm::ApplySell() {
  const bool on = On("C_SELL");
  EnableGroup("sell", on);
  // Runs after the group is switched, so that the shipping class has the last word on the price
  // mode popups.
  ApplyClass();
  if (on) {
    Enable("E_SALESACCT", true);
    Enable("T_SALESACCT", true);
    // Only an empty field takes the default; an account already typed or loaded stays. The fill
    // counts as a modification because the record does not hold this account yet.
    if (GetTextString(N("E_SALESACCT")).empty()) {
      const std::string last = LastAccountIfLedger("defaultProductSales", On("C_SALESAPPEND"));
      if (!last.empty()) {
        SetTextString(N("E_SALESACCT"), last);
        ShowAccountName(N("E_SALESACCT"));
        modified = true;
      } else if (!GlobalText("defaultProductSales").empty()) {
        // The remembered account no longer qualifies, so the slot is emptied and later items start
        // without a default. StoreIntoRecord fills it again when a new item is saved with a sales
        // account.
        StoreGlobalText("defaultProductSales", "");
      }
    }
    Enable("T_INCOMEHEAD", true);
    Enable("C_SALESAPPEND", true);
  } else {
    // An item that is not sold keeps no sales account: the emptied field is what StoreIntoRecord
    // writes. Disabling it also matters, since AdjustControls demands an account only in enabled
    // fields and would otherwise hold OK back.
    SetTextString(N("E_SALESACCT"), "");
    SetTextString(N("T_SALESACCT"), "");
    SetChecked(N("C_SALESAPPEND"), false);
    for (const char* item : {"E_SALESACCT", "T_INCOMEHEAD", "C_SALESAPPEND"}) Enable(item, false);
  }
  ExpenseAccountRule();
}

// E_PURCHACCT and E_PURCHACCT2 both feed the one COGAcct field of the record, and this rule
// enables exactly one of them; StoreIntoRecord reads the enabled one. With buying off and stocking
// on, E_PURCHACCT applies and must be filled. With both off, E_PURCHACCT2 applies and may stay
// empty.
void CProdForm::ExpenseAccountRule() {
  const bool applies = On("C_BUY") || On("C_STOCK");
  Enable("E_PURCHACCT", applies);
  Enable("T_PURCHACCT", applies);
  Enable("E_PURCHACCT2", !applies);
  Enable("T_PURCHACCT2", !applies);
  if (!applies) {
    SetTextString(N("E_PURCHACCT"), "");
    SetTextString(N("T_PURCHACCT"), "");
    SetChecked(N("C_PURCHAPPEND"), false);
  } else if (GetTextString(N("E_PURCHACCT")).empty()) {
    // Stocking wins over buying: an item that is both stocked and bought gets the cost-of-goods
    // default, not the purchases one. StoreIntoRecord remembers the account under the same choice
    // of slot.
    const char* slot = On("C_STOCK") ? "defaultProductCOGS" : "defaultProductPurchases";
    const std::string last = LastAccountIfLedger(slot, On("C_PURCHAPPEND"));
    if (!last.empty()) {
      SetTextString(N("E_PURCHACCT"), last);
      // Both fields take the code, so it is still there if the switches later hand over to
      // E_PURCHACCT2.
      SetTextString(N("E_PURCHACCT2"), last);
      ShowAccountName(N("E_PURCHACCT"));
      ShowAccountName(N("E_PURCHACCT2"));
      modified = true;
    }
  }
  Enable("T_EXPENSEHEAD", applies);
  Enable("C_PURCHAPPEND", applies);
  // A margin needs a buying and a selling side. UpdateMargin runs after the group is switched, and
  // callers such as the discount popup rely on this method ending with it.
  const bool both = On("C_BUY") && On("C_SELL");
  EnableGroup("margin", both);
  UpdateMargin();
}

// Brings the accounts, tracking boxes, class and manufacture switch in line with C_STOCK. The
// change may be refused, in which case the switch goes back on and the method returns before
// touching the items that depend on it.
void CProdForm::ApplyStock() {
  const bool on = On("C_STOCK");
  // Once the switch is back at its stored state, a journal confirmed earlier no longer applies.
  // Turning a stocked item off, on and off again therefore asks a second time, with the figures of
  // that moment.
  if (on == ((storedFlags & kStock) != 0)) stockAdjustment.reset();
  // Only an item saved as stocked needs the journal, and only for a quantity of at least 0.0001
  // either way: -3 on hand asks, 0.00005 does not. A new item has nothing to move and passes
  // straight on.
  if (!on && (storedFlags & kStock) && std::fabs(storedStockOnHand) >= 0.0001 && !ConfirmLeavingInventory()) {
    SetChecked(N("C_STOCK"), true);
    return;
  }
  // Stocking and counting exclude each other. This line locks the count box while the item is
  // stocked, and ApplyCount locks the stock box while it is counted.
  Enable("C_COUNT", !on);
  const bool tracking = gGlobal->Boolean(kBooleanSerialTrackingEnabled);
  // Serial and batch tracking also exclude each other, so each box is available only while the
  // other is clear. Expiry dates belong to batches and need C_BATCH.
  Enable("C_SERIAL", tracking && on && !On("C_BATCH"));
  Enable("C_BATCH", tracking && on && !On("C_SERIAL"));
  Enable("C_EXPIRES", tracking && on && On("C_BATCH"));
  if (!(on && tracking)) {
    for (const char* box : {"C_SERIAL", "C_BATCH", "C_EXPIRES"}) SetChecked(N(box), false);
  }
  if (on) {
    Enable("C_MAKE", true);
    Enable("T_ASSETACCT", true);
    Enable("E_ASSETACCT", true);
    if (GetTextString(N("E_ASSETACCT")).empty()) {
      const std::string last = LastAccountIfLedger("defaultProductStock", false);
      if (!last.empty()) {
        SetTextString(N("E_ASSETACCT"), last);
        ShowAccountName(N("E_ASSETACCT"));
        modified = true;
      }
    }
    Enable("T_ASSETHEAD", true);
    EnableGroup("stock", true);
    // A stocked item has to be of the first class. The popup is set and locked here, so the class
    // cannot be changed until stocking is switched off.
    SetPopupItem(N("M_CLASS"), 1);
    Enable("M_CLASS", false);
    SetTextString(N("T_EXPENSEHEAD"), "Cost-of-Goods Expense Acct:");
  } else {
    // Manufacture requires stocking, so the box is cleared as well as disabled. This has to happen
    // before ApplyMake below, which reads C_MAKE to switch the BOM items.
    Enable("C_MAKE", false);
    SetChecked(N("C_MAKE"), false);
    SetTextString(N("E_ASSETACCT"), "");
    SetTextString(N("T_ASSETACCT"), "");
    Enable("E_ASSETACCT", false);
    Enable("T_ASSETACCT", false);
    Enable("T_ASSETHEAD", false);
    EnableGroup("stock", false);
    Enable("M_CLASS", true);
    SetTextString(N("T_EXPENSEHEAD"), "Expense Account when buying:");
  }
  ApplyMake();
  ExpenseAccountRule();
}

// Stock on hand would be orphaned in the stock account: it leaves inventory through a journal
// the user confirms, on the expense account of the window. False when refused.
bool CProdForm::ConfirmLeavingInventory() {
  // Both routines are required before anything is asked. With only the question installed, the
  // user could confirm a journal that After has no means of making.
  if (!AskAdjustment() || !CommitAdjustment()) {
    DoAlert("This item still has stock on hand.",
            "To stop stocking it, remove its stock first (with a stock journal or a stocktake).", 2, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  SInventoryAdjustment adjustment;
  adjustment.adds = false;
  // All the stored stock leaves at the item's unit cost: 12 on hand at 2.50 gives a value of 30.
  // The account is read now because ExpenseAccountRule, which ApplyStock runs later, empties
  // E_PURCHACCT when the item is not bought either.
  adjustment.quantity = storedStockOnHand;
  adjustment.value = storedStockOnHand * Item().GetUnitCost();
  adjustment.commit.adjustmentAccount = GetTextString(N("E_PURCHACCT"));
  if (!AskAdjustment()(adjustment)) return false;
  // Nothing is posted yet. The confirmed commit waits here until After makes it inside the save's
  // transaction, so closing the window without saving leaves the stock alone.
  stockAdjustment = adjustment.commit;
  return true;
}

void CProdForm::ApplyMake() {
  EnableGroup("bom", On("C_MAKE"));
  if (currentTab == 7) {
    Enable("E_QTY_BOM", On("C_MAKE"));
    Enable("T_REORDERQ_BOM", On("C_MAKE"));
  }
}

void CProdForm::ApplyCount() {
  if (On("C_COUNT")) {
    Enable("C_STOCK", false);
    // An item saved as stocked but not counted starts its count from the stock on hand, so 40 in
    // stock becomes a count of 40. An item that was already counted keeps the count in the field.
    if ((storedFlags & kStock) && !(storedFlags & kCount)) SetFloat(N("E_COUNT"), storedStockOnHand);
  } else {
    Enable("C_STOCK", GetTextString(N("E_CODE")) != kJobMisc && GetPopupItem(N("M_CLASS")) == 1);
  }
  if (currentTab == 4) ShowTab(4);
}

void CProdForm::ApplyTracking(std::int16_t item) {
  // The tracking boxes are judged against the stored flags, not against the previous click. For a
  // saved item ItemHoldsStock decides whether stock stands in the way; for one not yet saved, the
  // figure held by the window does.
  const bool storedTracked = storedFlags & (kSerial | kBatch);
  const bool trackedNow = On("C_SERIAL") || On("C_BATCH");
  const bool holds = mode == kBrowse ? ItemHoldsStock(Item(), true) : std::fabs(storedStockOnHand) > 0;
  const std::string refusal =
      TrackingChangeRefusal(gGlobal->Boolean(kBooleanStocktakeModeActive), storedTracked, trackedNow, holds);
  if (!refusal.empty()) {
    DoAlert(refusal.c_str(), "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    // A refused change puts both boxes back to the stored state. This comes before the lines
    // below, which work out the expiry box and the enabling from whatever the boxes then show.
    SetChecked(N("C_SERIAL"), storedFlags & kSerial);
    SetChecked(N("C_BATCH"), storedFlags & kBatch);
  }
  (void)item;
  if (!On("C_BATCH")) SetChecked(N("C_EXPIRES"), false);
  const bool tracking = gGlobal->Boolean(kBooleanSerialTrackingEnabled) && On("C_STOCK");
  Enable("C_SERIAL", tracking && !On("C_BATCH"));
  Enable("C_BATCH", tracking && !On("C_SERIAL"));
  Enable("C_EXPIRES", tracking && On("C_BATCH"));
  // With serial numbers one buying unit must equal one selling unit. ValidateField enforces the
  // same when the user types another conversion.
  if (On("C_SERIAL")) SetFloat(N("E_UCONVERT"), 1);
}

void CProdForm::BuyPriceChanged() {
  // Derives the standard cost per selling unit in base currency. A buying price of 120 for a box
  // of 12 at a rate of 2 gives 120 / 12 / 2 = 5. A conversion of 0 counts as 1, so the division
  // cannot blow up while the field is being edited.
  const double conversion = GetFloat(N("E_UCONVERT"));
  const std::string currency =
      gGlobal->Boolean(kBooleanMultiCurrencyEnabled) ? GetPopupText(N("M_BUYCURRENCY")) : std::string();
  const double standard = GetFloat(N("E_BUYPRICE")) / (conversion != 0 ? conversion : 1) / Rate(currency);
  SetFloat(N("E_STANDARDCOST"), standard);
  SetTextString(N("T_BUYPRICE"), Number(12, standard));
  UpdateMargin();
}

void CProdForm::ItemHit(std::int16_t item) {
  if (mItems.empty()) return;  // the serial list tells of its rows while the window is built
  CRForm::ItemHit(item);
  const std::string name = GetItemName(item);
  // Its counts are stored on their own: a row highlighted there changes nothing of the item.
  if (name == "L_SERIALS") return;
  // Done before HandleNavigation, because a button handled there returns at once and nothing below
  // runs. OK leaves the code for the code field that wanted the item; Next withdraws it.
  if (name == "B_OK") CodeFields().newProductCode = GetTextString(N("E_CODE"));
  if (name == "B_NEXT") CodeFields().newProductCode.clear();
  if ((name == "B_NEXT" || name == "B_PREV") && CurrentItemIndex() <= ItemCount()) tabFocus[currentTab] = CurrentItemIndex();
  if (HandleNavigation(*this, item, N("B_OK"), N("B_PREV"), N("B_NEXT"))) return;
  // Hits on these items change what is shown, not the item, so they leave the modified mark alone.
  // An item missing from this list marks the record as changed.
  static const char* const kQuiet[] = {"L_TABPANE", "L_HISTORY", "R_HISTORIC", "R_PENDING", "C_CALC", "C_NOZERO"};
  const bool quiet = std::any_of(std::begin(kQuiet), std::end(kQuiet), [&](const char* q) { return name == q; });
  if (!quiet) modified = true;
  if (name == "L_TABPANE") {
    const std::int16_t focused = CurrentItemIndex();
    // The focus is stored while currentTab still names the tab being left, so it has to come
    // before ShowTab. The first eight items are not remembered as a tab's focus.
    if (focused > 8 && focused <= ItemCount()) tabFocus[currentTab] = focused;
    ShowTab(GetControlValue(item));
  } else if (name == "M_CLASS") {
    ApplyClass();
  } else if (name == "C_BUY") {
    ApplyBuy();
  } else if (name == "C_SELL") {
    ApplySell();
  } else if (name == "C_STOCK") {
    ApplyStock();
  } else if (name == "M_DISC") {
    // From the third entry on, the item has its own discount percentage. The first two entries
    // reset E_DISC to 0, so no leftover figure is saved with them.
    const bool own = GetPopupItem(item) >= 3;
    if (!own) SetFloat(N("E_DISC"), 0);
    Enable("E_DISC", own && On("C_SELL"));
    ExpenseAccountRule();
  } else if (name == "C_MAKE") {
    ApplyMake();
    // Switching manufacture also goes through the C_AUTO branch, so the rule against auto-building
    // tracked items is checked at this point too.
    ItemHit(N("C_AUTO"));
  } else if (name == "C_AUTO") {
    if (On("C_AUTO") && (On("C_SERIAL") || On("C_BATCH"))) {
      SetChecked(item, false);
      DoAlert("Can't auto-build serial- or batch-tracked products",
              "These must be explicitly built so that serial or batch identifiers can be specfied.", 2, nullptr,
              kDefaultButtons, nullptr, nullptr, 0);
    }
  } else if (name == "C_COUNT") {
    ApplyCount();
  } else if (name == "C_SERIAL" || name == "C_BATCH") {
    ApplyTracking(item);
  } else if (name == "C_BREAKS" || name == "C_MULTPRICE" || name.rfind("E_BREAK", 0) == 0) {
    BreakCascade();
  } else if (name == "C_PURCHAPPEND" || name == "C_SALESAPPEND") {
    const char* field = name == "C_PURCHAPPEND" ? "E_PURCHACCT" : "E_SALESACCT";
    // With the append box on, the field holds only the account part of the code, and the name is
    // looked up again for the shortened code. Clearing the box leaves the field as it is.
    if (IsSet(item)) {
      SetTextString(N(field), AccountPart(GetTextString(N(field))));
      ShowAccountName(N(field));
    }
  } else if (name == "E_SELLUNIT" || name == "E_SELLUNITB") {
    MirrorSellUnit(GetTextString(item));
  } else if (name == "E_BUYUNIT") {
    const std::string unit = GetTextString(item);
    SetTextString(N("T_UNITAGAIN"), unit);
    SetTextString(N("T_UCONVERT"), unit + " =");
    // An item that is not sold takes its buying unit as the selling unit. Once it is sold, the
    // selling unit is the user's own and is left alone.
    if (!On("C_SELL")) MirrorSellUnit(unit);
  } else if (name == "E_STANDARDCOST") {
    const std::string currency =
        gGlobal->Boolean(kBooleanMultiCurrencyEnabled) ? GetPopupText(N("M_BUYCURRENCY")) : std::string();
    // The reverse of BuyPriceChanged: a standard cost of 5 with a conversion of 12 and a rate of 2
    // gives a buying price of 5 * 12 * 2 = 120. The call that follows recomputes the cost from it
    // and refreshes the label and the margin.
    SetFloat(N("E_BUYPRICE"), GetFloat(item) * GetFloat(N("E_UCONVERT")) * Rate(currency));
    BuyPriceChanged();
  } else if (name == "E_UCONVERT") {
    // The conversion also becomes the build quantity on all three tabs: entering 12 puts 12 in
    // each. ValidateField then rounds it to the minimum build if the item is auto-built.
    for (const char* mirror : {"E_QTY_BUY", "E_QTY_BOM", "E_QTY_INV"}) SetFloat(N(mirror), GetFloat(item));
    BuyPriceChanged();
  } else if (name == "E_BUYPRICE" || name == "M_BUYCURRENCY") {
    BuyPriceChanged();
  } else if (name == "B_STOCKTAKEADD") {
    auto* add = new CAddSerial;
    // The add window works on the item as saved: the code as read and the stored tracking flags,
    // not unsaved edits in this window. The list is reloaded afterwards to show any new rows.
    add->itemCode = codeAsRead;
    add->itemLink = Item().InventoryLink();
    add->serialTracked = storedFlags & kSerial;
    add->batchTracked = storedFlags & kBatch;
    add->expires = storedFlags & kExpires;
    RunModalForm(add, kAddSerialForm, nullptr, this);
    LoadSerials();
  } else if (name == "C_SHOWLOC") {
    StoreBoolean(kBooleanItemTotalsByLocation, IsSet(item));
    LoadLocationTotals();
  } else if (name == "R_HISTORIC" || name == "R_PENDING" || name == "C_CALC" || name == "C_NOZERO") {
    if (currentTab == 5) ShowTab(5);
  } else if (name == "B_DELETEPIC") {
    // Only the picture shown is cleared here. pictureChanged makes After carry the removal into
    // storage.
    if (picture) picture->ClearPicture(), picture->changeCount++, picture->Refresh();
    pictureChanged = true;
    Enable("B_DELETEPIC", false);
  } else if (name == "L_PICTURE") {
    pictureChanged = true;
    Enable("B_DELETEPIC", picture && picture->HasPicture());
  } else if (name == "B_ADD" || name == "B_DELETE") {
    if (parts) {
      parts->DoCommand(name == "B_ADD" ? kAddLineCommand : kDeleteLineCommand);
      // Typing goes on in the new line's part code, not on the button.
      if (parts->editor) parts->editor->BecomeTarget();
    }
    PartsGridChanged();
  } else if (name == "L_LIST") {
    PartsGridChanged();
  } else if (name == "B_PRINT") {
    PrintParts();
  } else if (name == "B_NOTE") {
    DoCommand(6950);
  } else {
    // Some price fields have no mode popup; their null mode must be tested before the comparison.
    // A changed mode runs the break rules first, so the margin is computed on the settled fields.
    for (const PriceField& price : kPriceFields)
      if (name == price.item || (price.mode && name == price.mode)) {
        if (price.mode && name == price.mode) BreakCascade();
        UpdateMargin();
      }
    if (name == "E_PLUSSAGE" || name == "E_DISC" || name == "E_MARGIN" || name == "M_MARGIN") UpdateMargin();
  }
  // Reached by each branch that has not returned, so OK follows the edit at once. A branch that
  // returns early would leave the button in its old state.
  AdjustControls();
}

void CProdForm::PartsGridChanged() {
  if (!parts) return;
  // The totals are recomputed only when the checksum of the lines differs from the last one; 0
  // means none has been taken yet. Costing, selling and replacement totals go into footer columns
  // 5, 6 and 7.
  const std::uint32_t sum = PartsChecksum(parts->lines);
  if (sum != partsChecksum || partsChecksum == 0) {
    partsChecksum = sum;
    double cost = 0, sell = 0, replace = 0;
    parts->Totals(cost, sell, replace);
    if (partsFrame) {
      partsFrame->SetFooterText(5, 0, Number(12, cost));
      partsFrame->SetFooterText(6, 0, Number(12, sell));
      partsFrame->SetFooterText(7, 0, Number(12, replace));
    }
  }
  partsChanged = true;
}

// ---- Field checks ----

void CProdForm::ShowAccountName(std::int16_t field) {
  // Finds the field in column 0 of the account table and writes the name into the item of column
  // 1. An empty or unknown code blanks the name, so no old name stays beside a new code; a field
  // outside the table is ignored.
  for (std::size_t row = 0; row < kItemAccountFieldsTable.rows; ++row)
    if (N(kItemAccountFieldsTable.Cell(row, 0)) == field) {
      OwnedRecord account;
      const std::string code = GetTextString(field);
      SetTextString(N(kItemAccountFieldsTable.Cell(row, 1)),
                    !code.empty() && FindAccount(code, account) ? AccountName(code) : std::string());
    }
}

bool CProdForm::ValidateField(std::int16_t item) {
  const std::string name = GetItemName(item);
  if (const std::int16_t rule = ValidationOf(item)) {
    // A field that still holds the record's text, not empty, passes; otherwise the
    // document's rule decides.
    const bool category = name.rfind("E_CAT", 0) == 0;
    // The number in the item name picks the record field: E_CAT3 skips five characters and gives
    // Category1 + 2, E_USER7 skips six and gives Custom1 + 6. The category and custom fields must
    // therefore stay consecutively numbered.
    const int n = std::atoi(name.c_str() + (category ? 5 : 6));
    const auto field = std::int16_t((category ? ProductFields::Category1 : ProductFields::Custom1) + n - 1);
    const std::string text = GetTextString(item);
    if (!text.empty() && text == ShortText(*record, field)) return true;
    return ValidateFieldValue(GetPane(item), rule, false, HeadlessFlag);
  }
  if (name == "E_CODE") {
    const std::string code = GetTextString(item);
    // The item's own code is not a duplicate, so only a changed one is looked up. An empty code
    // may be left in the field, but AdjustControls then disables OK.
    if (!code.empty() && code != codeAsRead && RefuseCodeInUse(kProductTable, ProductFields::Code, code)) return false;
    Enable("C_STOCK", code != kJobMisc && GetPopupItem(N("M_CLASS")) == 1 && !On("C_COUNT"));
    return true;
  }
  if (name == "E_UCONVERT") {
    // A conversion of practically zero, or one other than 1 on a serial-tracked item, is replaced
    // by 1 because prices are divided by it. The method then goes on to the quantities below and
    // does not return here.
    if (std::fabs(GetFloat(item)) < 0.000001 || On("C_SERIAL")) {
      if (GetFloat(item) != 1 && !HeadlessFlag) SysBeep();
      SetFloat(item, 1);
    }
  }
  if (name == "E_UCONVERT" || name == "E_MINQTY" || name == "E_QTY_BOM") {
    // The BOM quantity leads: it is rounded first when the item is auto-built, then copied to the
    // other two tabs. The order matters because StoreIntoRecord saves the copy in E_QTY_BUY.
    if (On("C_AUTO"))
      SetFloat(N("E_QTY_BOM"), RoundToMinimumBuild(GetFloat(N("E_QTY_BOM")), GetFloat(N("E_MINQTY"))));
    SetFloat(N("E_QTY_BUY"), GetFloat(N("E_QTY_BOM")));
    SetFloat(N("E_QTY_INV"), GetFloat(N("E_QTY_BOM")));
    return true;
  }
  if (name == "E_QTY_BUY" || name == "E_QTY_INV") {
    // A quantity typed on the Buying or Inventory tab is copied to the other tabs without
    // rounding. That is why an auto-built item gets the reminder to set it on the BOM tab.
    for (const char* mirror : {"E_QTY_BUY", "E_QTY_INV", "E_QTY_BOM"})
      if (N(mirror) != item) SetFloat(N(mirror), GetFloat(item));
    if (On("C_AUTO") && On("C_MAKE"))
      DoAlert("Please change this quantity on the BOM page to ensure it complies with the minimum build qty", "", 1,
              nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return true;
  }
  if (name == "E_SUPP") {
    const std::string code = BeforeAt(GetTextString(item));
    SetTextString(item, code);
    std::string supplier;
    if (!code.empty()) {
      OwnedRecord found = NewRecordOnSelection(kNameTable);
      if (SelectText(*found, NameFields::Code, code) > 0 && found->LoadAt(0)) supplier = ShortText(*found, NameFields::Name);
    }
    // An unknown supplier code is accepted; it only leaves the name blank.
    SetTextString(N("T_SUPPNAME"), supplier);
    AdjustControls();
    return true;
  }
  for (std::size_t row = 0; row < kItemAccountFieldsTable.rows; ++row) {
    // The table drives all account fields: column 2 is the required type or ** for any, column 4
    // the append box and column 5 the field that mirrors the code, each - when there is none.
    if (name != kItemAccountFieldsTable.Cell(row, 0)) continue;
    const std::string code = BeforeAt(GetTextString(item));
    SetTextString(item, code);
    const std::string mirror = kItemAccountFieldsTable.Cell(row, 5);
    if (mirror != "-") SetTextString(N(mirror.c_str()), code);
    ShowAccountName(item);
    if (mirror != "-") ShowAccountName(N(mirror.c_str()));
    OwnedRecord account;
    const bool found = !code.empty() && FindAccount(code, account);
    const std::string type = kItemAccountFieldsTable.Cell(row, 2);
    if (found && type != "**") {
      // The type is two characters packed into 16 bits, the high byte first, so 0x4142 reads as
      // AB. An account of the wrong type is refused; an unknown code is left for AdjustControls to
      // stop.
      const std::uint16_t stored = RawField16(*account, AccountFields::Type);
      if (std::string{char(stored >> 8), char(stored & 0xFF)} != type) return false;
    }
    const std::string append = kItemAccountFieldsTable.Cell(row, 4);
    if (found && append != "-") {
      const bool grouped = !ShortText(*account, AccountFields::Group).empty();
      // The append box follows the account: for a grouped account, 4000 turns it on, while 4000-A
      // already names its part and turns it off.
      SetChecked(N(append.c_str()), grouped && code.find('-') == std::string::npos);
    }
    if (name == "E_PURCHACCT2") {
      // The append box belongs to E_PURCHACCT, which is disabled while this field is in use. This
      // optional field may be empty, but a code that is typed must exist.
      SetChecked(N("C_PURCHAPPEND"), false);
      if (!code.empty() && !found) return false;
    }
    AdjustControls();
    return true;
  }
  return true;
}

// The final test of an account field, which also refreshes the name beside it. The account must
// exist. Where column 6 is 1, it must also have a group when the append box is on, or satisfy
// NamesLedger when it is off.
bool CProdForm::AccountFieldPasses(std::int16_t field) {
  const std::string code = GetTextString(field);
  OwnedRecord account;
  if (!FindAccount(code, account)) return false;
  for (std::size_t row = 0; row < kItemAccountFieldsTable.rows; ++row) {
    if (N(kItemAccountFieldsTable.Cell(row, 0)) != field) continue;
    SetTextString(N(kItemAccountFieldsTable.Cell(row, 1)), AccountName(code));
    if (std::string(kItemAccountFieldsTable.Cell(row, 6)) != "1") return true;
    const std::string append = kItemAccountFieldsTable.Cell(row, 4);
    if (append != "-" && On(append.c_str())) return !ShortText(*account, AccountFields::Group).empty();
    return NamesLedger(code);
  }
  return true;
}

void CProdForm::AdjustControls() {
  // Decides whether the item could be saved now and sets OK accordingly. The tests run from cheap
  // to costly, and the account lookups stop at the first failure.
  const std::string code = GetTextString(N("E_CODE"));
  bool may = !code.empty();
  for (const char* field : {"E_PURCHACCT", "E_SALESACCT", "E_ASSETACCT"})
    if (IsEnabled(*this, N(field)) && GetTextString(N(field)).empty()) may = false;
  // A saved item finds itself in the table, so its code is looked up only after it was changed. A
  // new item's code is looked up on each call.
  if (may && (mode != kBrowse || code != codeAsRead) && Exists(kProductTable, ProductFields::Code, code)) may = false;
  if (may && code == kJobMisc && On("C_STOCK")) may = false;
  for (const char* field : {"E_PURCHACCT", "E_PURCHACCT2", "E_SALESACCT", "E_ASSETACCT"}) {
    if (!may) break;
    const std::int16_t item = N(field);
    if (!IsEnabled(*this, item)) continue;
    // The second expense field is the only optional one: empty passes, but a code in it is checked
    // like the others.
    if (std::strcmp(field, "E_PURCHACCT2") == 0 && GetTextString(item).empty()) continue;
    if (!AccountFieldPasses(item)) may = false;
  }
  mayBeSaved = valid = may;
  UpdateNavButtons(N("B_PREV"), N("B_NEXT"), N("B_OK"));
}

