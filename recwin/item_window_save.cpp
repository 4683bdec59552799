// The item window's save: the record, the fields an ordinary write skips, the bill of
// materials and the code carried into the records that name it, in one database transaction.
#include "recwin/item_window.h"
#include "recwin/inventory_list_pane.h"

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

// ---- Saving ----

void CProdForm::StoreSelling(std::uint32_t& flags) {
  // The flags come in by reference and are not written here. StoreIntoRecord goes on changing the
  // same value and stores it once at the end.
  CProduct& item = Item();
  SetDoubleField(item, ProductFields::SellPrice, GetFloat(N("E_SELLPRICEA")));
  const bool multiple = On("C_MULTPRICE");
  SetNumber(item, ProductFields::UseMultiplePrices, multiple ? 1 : 0);
  // Level A was already stored from E_SELLPRICEA. The other levels are written only while multiple
  // prices are on, so switching them off leaves their earlier prices in the record.
  if (multiple)
    for (const PriceField& price : kPriceFields)
      if (price.breakNumber == 0 && price.level != 'A') SetDoubleField(item, price.field, GetFloat(N(price.item)));
  for (const PriceField& price : kPriceFields)
    if (price.breakNumber > 0) SetDoubleField(item, price.field, GetFloat(N(price.item)));
  const bool breaks = On("C_BREAKS");
  // With breaks off the four quantities are stored as 0, while the break prices above are written
  // either way.
  for (int k = 0; k < 4; ++k) SetNumber(item, kBreakQuantityFields[k], breaks ? GetFloat(N(kBreakFields[k])) : 0);
  flags = On("C_BREAKADD") ? flags | kBreakAdd : flags & ~kBreakAdd;
  SetDoubleField(item, ProductFields::MarginWarning, GetFloat(N("E_MARGIN")));
  SetDoubleField(item, ProductFields::SellDiscount, GetFloat(N("E_DISC")));
  SetNumber(item, ProductFields::SellDiscountMode, GetPopupItem(N("M_DISC")));
  // The six popups stand for price levels A to F in order, so kModePopups must keep that order.
  for (int k = 0; k < 6; ++k) flags = WithPriceMode(flags, char('A' + k), PriceMode(GetPopupItem(N(kModePopups[k]))));
  auto taxCode = [&](const char* popup) {
    // The first two entries mean no override and store an empty code. The others read as a code, a
    // dash and a description: GST — Goods tax is cut at the dash and stores GST. Text without the
    // dash is taken whole, up to five characters.
    if (GetPopupItem(N(popup)) <= 2) return std::string();
    const std::string text = GetPopupText(N(popup));
    return Cut(text.substr(0, text.find(" \xE2\x80\x94 ")), 5);
  };
  item.SetTextFromString(ProductFields::SellTaxCodeOverride, taxCode("M_SELLTAXCODE"), 6);
  item.SetTextFromString(ProductFields::BuyTaxCodeOverride, taxCode("M_BUYTAXCODE"), 6);
  item.SetTextFromString(ProductFields::SellUnit, GetTextString(N("E_SELLUNIT")), 6);
}

void CProdForm::StoreIntoRecord() {
  CProduct& item = Item();
  const std::int16_t colour = GetPopupItem(N("M_COLOUR"));
  // The first two popup entries store 0 and the colours start at the third, so entry 5 is stored
  // as 3. A new item also leaves its colour as the document's setting for the next one.
  SetField16(item, ProductFields::Colour, std::uint16_t(colour >= 3 ? colour - 2 : 0));
  if (item.isNew) StoreChar(kCharNextItemColour, std::uint8_t(colour >= 3 ? colour - 2 : 0));
  item.SetTextFromString(ProductFields::SuppliersCode, GetTextString(N("E_SCODE")), 40);
  item.SetTextFromString(ProductFields::Supplier, GetTextString(N("E_SUPP")), 12);
  item.SetTextFromString(ProductFields::Description, GetTextString(N("E_NAME")), 256);
  item.SetTextFromString(ProductFields::Comment, GetTextString(N("E_COMMENT"), 1020), 1021);
  for (int k = 1; k <= 4; ++k)
    item.SetTextFromString(std::int16_t(ProductFields::Category1 + k - 1), GetTextString(N(("E_CAT" + std::to_string(k)).c_str())), 16);
  // The first two custom fields are long texts, the other six short ones. The limits here must
  // match the record's fields.
  for (int k = 1; k <= 8; ++k)
    item.SetTextFromString(std::int16_t(ProductFields::Custom1 + k - 1), GetTextString(N(("E_USER" + std::to_string(k)).c_str())),
                           k <= 2 ? 256 : 16);
  item.SetTextFromString(ProductFields::BarCode, GetTextString(N("E_BARCODE")), 20);
  item.SetTextFromString(ProductFields::SalesAcct, GetTextString(N("E_SALESACCT")), 14);
  // Exactly one of the two expense fields is enabled, by ExpenseAccountRule, and that one holds
  // the account that counts.
  const char* cost = IsEnabled(*this, N("E_PURCHACCT")) ? "E_PURCHACCT" : "E_PURCHACCT2";
  item.SetTextFromString(ProductFields::COGAcct, GetTextString(N(cost)), 14);
  item.SetTextFromString(ProductFields::StockAcct, GetTextString(N("E_ASSETACCT")), 14);
  // Starts from the stored flags so that bits without a box in this window survive the save.
  std::uint32_t flags = RawField32(item, ProductFields::Flags);
  StoreSelling(flags);
  SetNumber(item, ProductFields::BuyWeight, GetFloat(N("E_BUYWEIGHT")));
  SetNumber(item, ProductFields::SellWeight, GetFloat(N("E_SELLWEIGHT")));
  SetNumber(item, ProductFields::Plussage, GetFloat(N("E_PLUSSAGE")));
  SetDoubleField(item, ProductFields::BuyPrice, GetFloat(N("E_BUYPRICE")));
  if (gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) {
    const std::string currency = GetPopupText(N("M_BUYCURRENCY"));
    // The base currency is stored as an empty text, so a price with no currency is one in base
    // currency.
    item.SetTextFromString(ProductFields::BuyPriceCurrency,
                           currency == TaxDocumentSettings().BaseCurrency() ? std::string() : currency, 4);
  }
  SetDoubleField(item, ProductFields::CostPrice, GetFloat(N("E_STANDARDCOST")));
  item.SetTextFromString(ProductFields::BuyUnit, GetTextString(N("E_BUYUNIT")), 6);
  // Neither build quantity can be stored as zero or negative; an entry of 0 becomes 0.0001. The
  // normal quantity is read from E_QTY_BUY, which ValidateField keeps equal to the fields on the
  // other two tabs.
  SetDoubleField(item, ProductFields::MinBuildQty, std::max(0.0001, GetFloat(N("E_MINQTY"))));
  SetDoubleField(item, ProductFields::NormalBuildQty, std::max(0.0001, GetFloat(N("E_QTY_BUY"))));
  SetDoubleField(item, ProductFields::ReorderLevel, GetFloat(N("E_REORDER")));
  const double conversion = GetFloat(N("E_UCONVERT"));
  // The record holds the inverse of what the window shows: 12 selling units per buying unit are
  // stored as 1/12, about 0.0833. A zero entry is stored as 1.
  SetDoubleField(item, ProductFields::ConversionFactor, conversion != 0 ? 1 / conversion : 1);
  SetNumber(item, ProductFields::JobPricingMode, GetPopupItem(N("M_JOBPRICE")));
  SetNumber(item, ProductFields::LeadTimeDays, GetFloat(N("E_LEADTIME")));
  for (const FlagBox& box : kFlagBoxes) flags = On(box.item) ? flags | box.bit : flags & ~box.bit;
  // Comes after the loop over the boxes so that it can overrule it: an expiry flag without batch
  // tracking is dropped. C_UPDATEBUY works the other way round from its flag, which is set when
  // the box is clear.
  if (!On("C_BATCH")) flags &= ~kExpires;
  flags = On("C_UPDATEBUY") ? flags & ~kNoBuyUpdate : flags | kNoBuyUpdate;
  SetField32(item, ProductFields::Flags, flags);
  // For a saved item the count is left to After, which writes it under the record's lock.
  if (mode != kBrowse) SetDoubleField(item, ProductFields::Count, GetFloat(N("E_COUNT")));
  const std::int16_t type = GetPopupItem(N("M_CLASS"));
  item.SetTextFromString(ProductFields::Type, std::string(1, kClasses[type >= 1 && type <= 5 ? type - 1 : 0]), 2);
  // Only a new item sets the defaults offered to later ones; editing an old item leaves them. The
  // expense account is read back from the record because either of two fields may have supplied
  // it.
  if (mode == kNewRecord) {
    auto remember = [](const char* slot, const std::string& code) {
      if (!code.empty()) StoreGlobalText(slot, code);
    };
    remember("defaultProductSales", GetTextString(N("E_SALESACCT")));
    remember(On("C_STOCK") ? "defaultProductCOGS" : "defaultProductPurchases", ShortText(item, ProductFields::COGAcct));
    remember("defaultProductStock", GetTextString(N("E_ASSETACCT")));
  }
}

void CProdForm::After() {
  // Clears the flag on each way out of the method, including the early returns below.
  struct InAfter {
    bool& flag;
    explicit InAfter(bool& f) : flag(f) { flag = true; }
    ~InAfter() { flag = false; }
  } scope(inAfter);
  // Commits a count or part cell still being edited, so that its text is part of the save. If
  // either is refused, valid goes false and nothing has been written.
  if ((serials && !serials->CommitCountEdit()) || (parts && !parts->CommitCell())) {
    valid = false;
    return;
  }
  if (!readOnly) {
    if (pictureChanged && picture && picture->hasFile && !picture->HasPicture()) {
      DoAlert("Image missing", "The image file added to this item has been moved or deleted.", 2, nullptr,
              kDefaultButtons, nullptr, nullptr, 0);
      // The lost picture is dropped, so the next attempt can save the item without it.
      picture->ClearPicture();
      valid = false;
      return;
    }
    // ValidateField lets unchanged text pass and runs only for fields the user worked in. Here
    // each category and custom field is put to its rule again, and the first failure is selected.
    for (const char* field : {"E_CAT1", "E_CAT2", "E_CAT3", "E_CAT4", "E_USER1", "E_USER2", "E_USER3", "E_USER5",
                              "E_USER6", "E_USER7", "E_USER8", "E_USER4"})
      if (!ValidateFieldValue(GetPane(N(field)), ValidationOf(N(field)), true, HeadlessFlag)) {
        valid = false;
        SelectItem(N(field));
        return;
      }
    CProduct& item = Item();
    const std::string code = Cut(GetTextString(N("E_CODE")), 31);
    // Remembered before the write, because the steps below still need to know whether the item was
    // new. The duplicate test is repeated since the code may have been taken after AdjustControls
    // last looked.
    const bool added = item.isNew;
    if (added && Exists(kProductTable, ProductFields::Code, code)) {
      ErrorAlert(2, 71);
      valid = false;
      return;
    }
    {
      // The block bounds the transaction: code replacement, stock journal, record, picture and
      // parts all fall inside it. The notices to other windows follow once it has closed.
      StSessionTransaction transaction(added ? kTransAddProduct : kTransModifyProduct);
      if (mode == kBrowse && !codeAsRead.empty() && code != codeAsRead) {
        if (gGlobal->Boolean(kBooleanCarryItemCodeChanges) &&
            DoAlert("Change product code in existing transactions?", "", 0, nullptr, "Change codes", "Don't change",
                    nullptr, 0) == 1)
          ReplaceProductCode(codeAsRead, code);
        // The picture is saved under the item's code, so a new code means saving it again even if
        // it was not touched.
        if (picture && picture->HasPicture()) pictureChanged = true;
      }
      item.SetTextFromString(ProductFields::Code, code, 32);
      StoreIntoRecord();
      // Needs the cost price that StoreIntoRecord has just set. A new stocked item starts with it
      // as its stocktake value.
      if (added && On("C_STOCK")) SetDoubleField(item, ProductFields::StockTakeValue, item.GetCostPrice());
      if (stockAdjustment && !On("C_STOCK") && CommitAdjustment() && !added) {
        // The stock leaves inventory while the item is still stocked.
        OwnedRecord stocked = NewRecordOnSelection(kProductTable);
        // Looked up under the old code, since the new one reaches the table only with the write
        // below. Afterwards the journal is cleared and the stock figure set to 0, so ApplyStock
        // does not ask about the same stock again.
        if (SelectText(*stocked, ProductFields::Code, codeAsRead) > 0) CommitAdjustment()(*stockAdjustment, *stocked->Selection());
        stockAdjustment.reset();
        storedStockOnHand = 0;
      }
      if (item.Write() != noErr) {
        // The modified and changed marks stay set, because the lines that clear them are not
        // reached.
        valid = false;
        return;
      }
      if (mode == kBrowse) {
        // The fields an ordinary write skips, under the record's priority lock.
        OwnedRecord locked = NewRecordOnSelection(kProductTable);
        // By now the record carries the new code, so this lookup uses it and not codeAsRead.
        if (SelectText(*locked, ProductFields::Code, code) > 0) {
          locked->Selection()->GoToFirst();
          {
            StLockedRecord lock(*locked);
            SetDoubleField(*locked, ProductFields::CostPrice, GetFloat(N("E_STANDARDCOST")));
            SetDoubleField(*locked, ProductFields::BuyPrice, GetFloat(N("E_BUYPRICE")));
            locked->SetTextFromString(ProductFields::BuyPriceCurrency, ShortText(item, ProductFields::BuyPriceCurrency), 4);
            // The count is written only when it differs from the one in the record just read.
            if (locked->GetNumber(ProductFields::Count) != GetFloat(N("E_COUNT")))
              SetDoubleField(*locked, ProductFields::Count, GetFloat(N("E_COUNT")));
            locked->Unlock();
          }
        }
      }
      // A client of a server does not save the picture here. The parts are stored under the item's
      // sequence number, so a changed code does not cut them off.
      if (pictureChanged && !DocumentHooks().IsServerClient()) SavePicture(code);
      if (partsChanged && parts)
        WriteBillOfMaterials(RawField32(item, ProductFields::SequenceNumber), parts->lines);
    }
    recordWritten = true;
    StoreNewStickyNotes();
    // The saved state becomes the new point of comparison: the duplicate check works from
    // codeAsRead, and the stock and tracking rules from storedFlags.
    codeAsRead = code;
    storedFlags = RawField32(item, ProductFields::Flags);
    NotifyTablesChanged({kProductTable, kBuildTable});
  }
  // Each failure above has returned already, so these marks are cleared only after a successful
  // save or for a read-only item, which skips straight to here.
  modified = false;
  pictureChanged = partsChanged = false;
  StoreChar(kCharLastItemTab, std::uint8_t(currentTab));
  CForm::After();
  SendDoneCommand();
}
