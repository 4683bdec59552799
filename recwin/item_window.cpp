/*
 * Shows and edits one stock item in a window of seven tabs. Setup maps item names to numbers, and
 * the other methods reach the form through those names. Before reads the record, fills the fields,
 * applies the enabling rules and ends in ShowTab, which shows the tab's items and loads its lists.
 * Prices and margins are worked out from the fields as they stand, while stock figures come from
 * the stored record and its selections. Dispose saves the view choices in the document for the
 * next window.
 */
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
#include "dialogs/edit_list_print.h"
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
#include "recwin/inventory_list_pane.h"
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

namespace {

// A numeric field's value whatever its stored type.
double Num(CRecord& record, std::int16_t field) {
  // Short and long fields are read raw and then made signed, so a stored 16-bit FFFF gives -1 and
  // not 65535; a boolean gives 0 or 1.
  switch (record.Field(field).type) {
    case kShortField: return std::int16_t(RawField16(record, field));
    case kBooleanField: return RawField16(record, field) != 0;
    case kLongField: return std::int32_t(RawField32(record, field));
    default: return record.GetNumber(field);
  }
}

// Gives null when the pane is missing or of another kind, so callers test the result.
CPopup* Popup(CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

void Refill(CForm& form, std::int16_t item, const std::string& list) {
  if (CPopup* popup = Popup(form, item)) {
    // Old entries go first, so filling a popup a second time does not double its list. Entries in
    // the text are separated by semicolons.
    popup->DeleteAllItems();
    popup->AppendItems(list);
  }
}

// A read-only grid of rows of texts (locations, history lines).
class CTextGrid : public CEditCList {
 public:
  bool IsCellEditable(CellRef) override { return false; }
};

// The movement history: a click highlights a line, a double click opens its transaction
// (the window's Modify Records).
class CHistoryGrid : public CTextGrid {
 public:
  std::int32_t highlighted = -1;
  std::vector<std::uint32_t> transactions;  // each row's transaction sequence number
  bool DoClick(Point point, const CMachineEvent& event) override {
    const CellRef cell = CellAt(point);
    // A click below the last line gives -1 and so removes the highlight.
    highlighted = cell.row >= 0 && cell.row < rowCount ? cell.row : -1;
    Refresh();
    (void)event;
    // The highlight is set before the command is sent, because the window's handler reads it to
    // find the transaction.
    if (highlighted >= 0 && gClickCount >= 2 && form) form->DoCommand(3009);
    return true;
  }
};

// The caller may pass its own kind of grid, as the history does; otherwise a plain read-only one
// is made.
CEditCList* MakeTextGrid(CForm& form, CView* window, const FormItemSpec& spec, std::int16_t item,
                         const std::vector<std::pair<std::string, std::int16_t>>& titles,
                         CEditCList* grid = new CTextGrid) {
  std::vector<GridColumn> columns;
  for (const auto& [title, width] : titles) {
    GridColumn column;
    column.width = width;
    column.title = title;
    columns.push_back(column);
  }
  grid->SetupEditList(window, &form, &form, &form, spec.bounds, std::move(columns), 0, 0, item);
  return grid;
}

void Rows(CEditCList& grid, const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::unique_ptr<CEditLine>> lines;
  for (const auto& cells : rows) {
    auto line = std::make_unique<CEditLine>();
    for (std::size_t c = 0; c < cells.size(); ++c) line->SetText(static_cast<std::int32_t>(c), cells[c]);
    lines.push_back(std::move(line));
  }
  // The new lines replace the old ones as a whole, so passing no rows empties the grid.
  grid.SetLines(std::move(lines));
}

}  // namespace


CRecord* CProdForm::MakeRecord() { return NewRecordForTable(kProductTable); }

std::int16_t CProdForm::Table() const { return kProductTable; }

bool CProdForm::InitForm(std::int16_t id, void* parameter, CBureaucrat* formOwner) {
  // A null parameter marks a window opened for a code field. It is noted before the inherited
  // InitForm, so it is already known if that call updates the navigation buttons.
  forCodeField = parameter == nullptr;
  return CRForm::InitForm(id, parameter, formOwner);
}

void CProdForm::UpdateNavButtons(std::int16_t prev, std::int16_t next, std::int16_t ok) {
  CRForm::UpdateNavButtons(prev, next, ok);
  if (!forCodeField) return;
  // In a window opened for a code field there is nothing to step through: this runs after the
  // inherited update, so the two buttons stay off whatever it decided.
  DisableItem(prev);
  DisableItem(next);
  SetDefaultButton(ok);
}

// The cast holds because MakeRecord makes a record of the product table. A record must exist
// before this is called.
CProduct& CProdForm::Item() const { return static_cast<CProduct&>(*record); }

std::int16_t CProdForm::N(const char* name) const {
  const auto found = mItems.find(name);
  // An unknown name is a programming error and fails loudly. The map is empty until Setup has run,
  // so no name can be looked up before then.
  if (found == mItems.end()) BV_FAIL((std::string("bad item name ") + name).c_str());
  return found->second;
}

void CProdForm::Enable(const char* name, bool enable) { enable ? EnableItem(N(name)) : DisableItem(N(name)); }

void CProdForm::Show(const char* name, bool show) { show ? ShowItem(N(name)) : HideItem(N(name)); }

std::int16_t CProdForm::ValidationOf(std::int16_t item) const {
  const std::string name = const_cast<CProdForm*>(this)->GetItemName(item);
  // Looks the item's name up in the table and reads its fourth column; an item not listed there
  // gives 0.
  for (std::size_t row = 0; row < kItemWindowItemsTable.rows; ++row)
    if (name == kItemWindowItemsTable.Cell(row, 0)) return std::int16_t(std::atoi(kItemWindowItemsTable.Cell(row, 3)));
  return 0;
}

void CProdForm::EnableGroup(const char* group, bool enable) {
  // Both sides are wrapped in commas so that just whole group names match: "A" is found in "B,A"
  // but not in "B,AX".
  const std::string wanted = std::string(",") + group + ",";
  for (std::size_t row = 0; row < kItemWindowItemsTable.rows; ++row) {
    const std::string groups = std::string(",") + kItemWindowItemsTable.Cell(row, 2) + ",";
    if (groups.find(wanted) != std::string::npos) Enable(kItemWindowItemsTable.Cell(row, 0), enable);
  }
}

CPane* CProdForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  const std::string name = spec.itemID;
  if (name == "L_LIST") {
    partsFrame = new CEdList;
    parts = new CProdBuildList;
    // The two functions read the form when they are called, so the parts grid works with the code
    // and the box as they are then, not as stored.
    parts->ownCode = [this] { return GetTextString(N("E_CODE")); };
    parts->autoBuild = [this] { return IsSet(N("C_AUTO")); };
    partsFrame->Install(this, window, parts, kBomColumnSet, spec.bounds, item);
    return partsFrame;
  }
  if (name == "L_LOCS") {
    locations = MakeTextGrid(*this, window, spec, item, {{"Location", 200}, {"Quantity", 120}});
    return locations;
  }
  if (name == "L_SERIALS") {
    serials = new_by_enum_as<CInventoryListPane>(kInventoryListPaneType);
    // If the factory cannot make the pane, the inherited installation takes over and serials stays
    // null, which LoadSerials checks.
    if (!serials) return CRForm::InstallListPane(spec, item);
    // The pane made above is handed over through the function, so the frame wraps this list and
    // its count entry.
    CRecList* frame = serialRecords.Install(this, window, kInventoryTable, kSerialColumns, spec.bounds, item,
                                            [pane = serials] { return static_cast<CRecordList*>(pane); });
    // The list starts empty; LoadSerials fills it when the stock tab is shown.
    serialRecords.records->Selection()->Clear();
    return frame;
  }
  if (name == "L_HISTORY") {
    history = MakeTextGrid(*this, window, spec, item,
                           {{"Type", 60}, {"Account", 100}, {"Description", 330}, {"Qty", 100}, {"Amount", 120}},
                           new CHistoryGrid);
    return history;
  }
  return CRForm::InstallListPane(spec, item);
}

void CProdForm::Setup(void*) {
  for (std::size_t row = 0; row < kItemWindowItemsTable.rows; ++row) {
    const char* name = kItemWindowItemsTable.Cell(row, 0);
    const std::int16_t item = CForm::FindItemIndex(name);
    // Checks every name in the table once at the start, so a name missing from the form shows up
    // here and not at some later click.
    if (item <= 0) BV_FAIL((std::string("bad item name ") + name).c_str());
    mItems[name] = item;
  }
  prevItem = N("B_PREV");
  nextItem = N("B_NEXT");
  okItem = N("B_OK");
  picture = dynamic_cast<CDraggablePicture*>(GetPane(N("L_PICTURE")));
  // Labels from the document.
  const char* levels[] = {"T_A", "T_B", "T_C", "T_D", "T_E", "T_F"};
  for (int k = 0; k < 6; ++k) {
    const std::string label = GlobalText((std::string("price") + char('A' + k) + "Name").c_str());
    // An empty name in the document leaves the label that the form came with.
    if (!label.empty()) SetTextString(N(levels[k]), CustomFieldLabel(label));
  }
  for (int k = 1; k <= 4; ++k) {
    const std::string cat = "T_CAT" + std::to_string(k), user = "T_USER" + std::to_string(k);
    // Category labels pass their field number, counted up from Category1 (k = 3 gives Category1 +
    // 2); user labels pass 0.
    SetFieldLabel(N(cat.c_str()), std::int16_t(ProductFields::Category1 + k - 1),
                  GlobalText(("prodCat" + std::to_string(k) + "Name").c_str()));
    SetFieldLabel(N(user.c_str()), 0, GlobalText(("prodUser" + std::to_string(k) + "Name").c_str()));
  }
  // A second loop, because there are eight user fields but four categories.
  for (int k = 5; k <= 8; ++k) {
    const std::string user = "T_USER" + std::to_string(k);
    SetFieldLabel(N(user.c_str()), 0, GlobalText(("prodUser" + std::to_string(k) + "Name").c_str()));
  }
  const std::string append = Cut("Append " + GlobalText("productDeptName"), 255);
  ForceButtonName(N("C_PURCHAPPEND"), append);
  ForceButtonName(N("C_SALESAPPEND"), append);
  // Entry limits.
  struct Limit {
    const char* item;
    std::int32_t most;
  };
  // The 31 characters for E_CODE match the cut that Before applies to a code offered by a code
  // field.
  const Limit limits[] = {{"E_CODE", 31},       {"E_NAME", 255},     {"E_SUPP", 11},      {"E_SCODE", 39},
                          {"E_CAT1", 15},       {"E_CAT2", 15},      {"E_CAT3", 15},      {"E_CAT4", 15},
                          {"E_USER1", 255},     {"E_USER2", 255},    {"E_USER3", 15},     {"E_USER4", 15},
                          {"E_USER5", 15},      {"E_USER6", 15},     {"E_USER7", 15},     {"E_USER8", 15},
                          {"E_SALESACCT", 13},  {"E_PURCHACCT", 13}, {"E_PURCHACCT2", 13}, {"E_ASSETACCT", 13},
                          {"E_BARCODE", 19},    {"E_BUYUNIT", 5},    {"E_SELLUNIT", 5},   {"E_SELLUNITB", 5}};
  for (const Limit& limit : limits) LimitField(*this, N(limit.item), limit.most, 0);
  LimitField(*this, N("E_COMMENT"), 1020, kEditLineEnds);
  for (const char* shownOnly : {"E_VALUE", "E_AVERAGE"}) LimitField(*this, N(shownOnly), 255, kEditReadOnly);
  // Entry 2 means margin and entry 1 markup; UpdateMargin tests for 2.
  SetPopupItem(N("M_MARGIN"), gGlobal->Boolean(kBooleanItemMargins) ? 2 : 1);
  SetChecked(N("C_CALC"), gGlobal->Boolean(kBooleanItemIncludeUnposted));
  SetChecked(N("C_SHOWLOC"), gGlobal->Boolean(kBooleanItemTotalsByLocation));
  SetChecked(N("C_NOZERO"), gGlobal->Boolean(kBooleanItemExcludeZeroQty));
  Enable("C_SHOWLOC", gGlobal->Boolean(kBooleanStockLocationTracking));
  SelectRadio(N("R_HISTORIC"));
  // The popups need their entries before the record is shown, since FillFromRecord picks entries
  // by position or by text.
  FillPopups();
  const std::int16_t tab = gGlobal->Char(kCharLastItemTab);
  // A remembered tab outside 1 to 7 falls back to the first, so a stored 0 opens tab 1.
  currentTab = tab >= 1 && tab <= 7 ? tab : 1;
}

void CProdForm::FillPopups() {
  // Tax codes: the code, " — " and the description; "*" codes and infinite rates left out.
  std::string taxes = "No;-";
  OwnedRecord rate = NewRecordOnSelection(kTaxRateTable);
  rate->Selection()->SelectAll();
  for (std::int32_t i = 0, n = rate->Selection()->Count(); i < n; ++i) {
    if (!rate->LoadAt(i)) continue;
    const std::string code = ShortText(*rate, TaxRateFields::TaxCode);
    if (code.empty() || code[0] == '*') continue;
    Str255 key = {0};
    StringToPStr(code, key);
    // The rate is asked for today's date, so the list of codes can differ from one day to another.
    if (std::isinf(DocumentTaxTable().RateForCode(key, DateToday()))) continue;
    // The text between code and description must stay the same as in FillFromRecord, which finds
    // an item's entry by the code followed by this dash.
    taxes += ";" + code + " \xE2\x80\x94 " + ShortText(*rate, TaxRateFields::RateName);
  }
  Refill(*this, N("M_SELLTAXCODE"), taxes);
  Refill(*this, N("M_BUYTAXCODE"), taxes);
  // Entry 2 is the dividing line after "No", so the real codes start at entry 3.
  for (const char* item : {"M_SELLTAXCODE", "M_BUYTAXCODE", "M_COLOUR"})
    if (CPopup* popup = Popup(*this, N(item))) popup->DisableItem(2);
  std::string colours = "None;-";
  for (std::int16_t colour = 1; colour <= 7; ++colour) {
    // A colour without a name in the document takes its default name. Colour 1 lands on entry 3,
    // after "None" and the divider; FillFromRecord counts on that offset of 2.
    Str255 name = {0};
    colours += ";" + (DocumentColourLabel(kProductTable, colour, name) ? PStrToString(name)
                                                                      : std::string(DefaultColourLabel(colour)));
  }
  Refill(*this, N("M_COLOUR"), colours);
  // Needed again here, because Refill has just deleted the entries, the disabled one among them.
  if (CPopup* popup = Popup(*this, N("M_COLOUR"))) popup->DisableItem(2);
  if (gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) {
    // The base currency comes first, followed by the currencies that have a record of kind "CUR".
    // Without multi-currency the popup is left as it was.
    std::string currencies = TaxDocumentSettings().BaseCurrency();
    OwnedRecord currency = NewRecordOnSelection(kOffLedgerTable);
    for (std::int32_t i = 0, n = SelectText(*currency, OffLedgerFields::Kind, "CUR"); i < n; ++i)
      if (currency->LoadAt(i)) currencies += ";" + ShortText(*currency, OffLedgerFields::Name);
    Refill(*this, N("M_BUYCURRENCY"), currencies);
  }
}

bool CProdForm::Before(void* parameter) {
  ReadRecord();
  CProduct& item = Item();
  if (mode == kBrowse && !readOnly && gGlobal->Boolean(kBooleanMultiUserPasswords)) {
    // Changing an existing item needs privilege 93 "Modify Products".
    if (!CheckPrivilege(93, true)) readOnly = true;
  }
  // The code has a stricter lock than the rest: for an existing item CanChangeCode must agree as
  // well.
  const bool codeLocked = readOnly || DocumentReadOnly() || (mode == kBrowse && !CanChangeCode(N("E_CODE")));
  // The code as stored is kept apart from the field, so RefersToCode and LoadSerials still name
  // the right item while a new code is being typed.
  codeAsRead = ShortText(item, ProductFields::Code);
  pictureChanged = false;
  // The flags as stored, or 0 for a new item. The stock tab uses them instead of the boxes, which
  // may hold changes not yet saved.
  storedFlags = mode == kBrowse ? RawField32(item, ProductFields::Flags) : 0;
  storedStockOnHand = mode == kBrowse ? item.GetNumber(ProductFields::StockOnHand) : 0;
  if (item.isNew) {
    // The code a code field offered to create.
    item.SetTextFromString(ProductFields::Code, Cut(CodeFields().newProductCode, 31), 32);
    currentTab = 1;
  }
  if (mode == kNewRecord) SetField16(item, ProductFields::Colour, gGlobal->Char(kCharNextItemColour));
  codeLocked ? DisableItem(N("E_CODE")) : EnableItem(N("E_CODE"));
  // Off until ShowTab reaches the stock tab and checks the conditions there.
  Enable("B_STOCKTAKEADD", false);
  FillFromRecord();
  LoadPicture();
  // The parts list of the stored item.
  if (parts) {
    // An item not yet stored has no sequence number to look up parts by, so 0 is passed.
    parts->SetLines(ReadBillOfMaterials(mode == kBrowse ? RawField32(item, ProductFields::SequenceNumber) : 0));
    partsChecksum = 0;
  }
  partsChanged = false;
  // Runs after the fields are filled, because the rules read the boxes and popups and not the
  // record.
  RunEnablingRules();
  const bool verdict = CRForm::Before(parameter);
  if (CTabControl* tabs = dynamic_cast<CTabControl*>(GetPane(N("L_TABPANE")))) tabs->SetValue(currentTab);
  ShowTab(currentTab);
  // Set after the enabling rules, which go through the same ItemHit as the user's own clicks.
  mayBeSaved = false;
  currentItem = N("E_CODE");
  AdjustControls();
  // An existing item returns to the field last used on this tab when there is one; otherwise the
  // code gets the focus.
  SelectItem(mode == kBrowse && tabFocus[currentTab] > 0 ? tabFocus[currentTab] : N("E_CODE"));
  return verdict;
}

void CProdForm::FillFromRecord() {
  CProduct& item = Item();
  auto text = [&](const char* name, std::int16_t field) { SetTextString(N(name), ShortText(item, field)); };
  const std::int16_t colour = std::int16_t(RawField16(item, ProductFields::Colour));
  // Colours 1 to 7 sit at entries 3 to 9, so colour 4 selects entry 6. Any other value selects
  // "None".
  SetPopupItem(N("M_COLOUR"), colour >= 1 && colour <= 7 ? std::int16_t(colour + 2) : 1);
  SetTextString(N("E_CODE"), ShortText(item, ProductFields::Code));
  text("E_NAME", ProductFields::Description);
  text("E_SCODE", ProductFields::SuppliersCode);
  text("E_SUPP", ProductFields::Supplier);
  // Emptied first, so an item with no supplier, or one whose supplier is not found, does not keep
  // the name shown before.
  SetTextString(N("T_SUPPNAME"), "");
  if (const std::string supplier = ShortText(item, ProductFields::Supplier); !supplier.empty()) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    if (SelectText(*name, NameFields::Code, supplier) > 0 && name->LoadAt(0))
      SetTextString(N("T_SUPPNAME"), ShortText(*name, NameFields::Name));
  }
  SetTextString(N("E_COMMENT"), item.GetFieldString(ProductFields::Comment));
  // Relies on the four category fields having consecutive numbers; the loop after it needs the
  // same of the eight custom fields.
  for (int k = 1; k <= 4; ++k)
    SetTextString(N(("E_CAT" + std::to_string(k)).c_str()), ShortText(item, std::int16_t(ProductFields::Category1 + k - 1)));
  for (int k = 1; k <= 8; ++k)
    SetTextString(N(("E_USER" + std::to_string(k)).c_str()), ShortText(item, std::int16_t(ProductFields::Custom1 + k - 1)));
  text("E_BARCODE", ProductFields::BarCode);
  text("E_SALESACCT", ProductFields::SalesAcct);
  text("E_PURCHACCT", ProductFields::COGAcct);
  // The purchase account has two entries on the form, and both show the same record field.
  text("E_PURCHACCT2", ProductFields::COGAcct);
  text("E_ASSETACCT", ProductFields::StockAcct);
  for (const char* field : {"E_SALESACCT", "E_PURCHACCT", "E_PURCHACCT2", "E_ASSETACCT"}) ShowAccountName(N(field));
  FillSelling();
  // Buying.
  SetFloat(N("E_BUYPRICE"), item.GetNumber(ProductFields::BuyPrice));
  SetFloat(N("E_STANDARDCOST"), item.GetCostPrice());
  SetFloat(N("E_BUYWEIGHT"), item.GetNumber(ProductFields::BuyWeight));
  SetFloat(N("E_SELLWEIGHT"), item.GetNumber(ProductFields::SellWeight));
  const std::string buyUnit = ShortText(item, ProductFields::BuyUnit), sellUnit = ShortText(item, ProductFields::SellUnit);
  SetTextString(N("E_BUYUNIT"), buyUnit);
  SetTextString(N("T_UNITAGAIN"), buyUnit);
  SetTextString(N("T_UCONVERT"), buyUnit + " =");
  SetFloat(N("E_PLUSSAGE"), item.GetNumber(ProductFields::Plussage));
  SetLong(N("E_LEADTIME"), std::int32_t(Num(item, ProductFields::LeadTimeDays)));
  // Stock.
  const std::uint32_t flags = RawField32(item, ProductFields::Flags);
  const double onHand = item.GetNumber(ProductFields::StockOnHand), value = item.GetNumber(ProductFields::StockValue);
  SetTextString(N("T_SOH"), Number(9, onHand));
  // The average is worked out for a stocked item of type "P" with some stock on hand: a value of
  // 50 over 4 units gives 12.5. In other cases the cost price is shown, which also avoids dividing
  // by a quantity near zero.
  const bool averaged = (flags & kStock) && ShortText(item, ProductFields::Type) == "P" && std::fabs(onHand) > 0.00001;
  SetFloat(N("E_AVERAGE"), averaged ? value / onHand : item.GetCostPrice());
  SetFloat(N("E_VALUE"), value);
  SetFloat(N("E_REORDER"), item.GetNumber(ProductFields::ReorderLevel));
  SetFloat(N("E_COUNT"), item.GetNumber(ProductFields::Count));
  const double factor = item.GetNumber(ProductFields::ConversionFactor);
  // The field shows the inverse of the stored factor: 0.1 is shown as 10. A serial-tracked item or
  // a factor of 0 shows 1.
  SetFloat(N("E_UCONVERT"), (flags & kSerial) || factor == 0 ? 1 : 1 / factor);
  for (const FlagBox& box : kFlagBoxes) SetChecked(N(box.item), flags & box.bit);
  // The box says the opposite of the flag: it is ticked when kNoBuyUpdate is not set.
  SetChecked(N("C_UPDATEBUY"), !(flags & kNoBuyUpdate));
  const std::string type = ShortText(item, ProductFields::Type);
  // The type letter's position in kClasses gives the entry, the first letter being entry 1. An
  // empty or unknown type also gives 1.
  const char* letter = type.empty() ? nullptr : std::strchr(kClasses, type[0]);
  SetPopupItem(N("M_CLASS"), letter ? std::int16_t(letter - kClasses + 1) : 1);
  SetPopupItem(N("M_JOBPRICE"), std::max<std::int16_t>(1, std::int16_t(Num(item, ProductFields::JobPricingMode))));
  MirrorSellUnit(sellUnit);
  if (gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) {
    const std::string currency = ShortText(item, ProductFields::BuyPriceCurrency);
    SetPopupText(N("M_BUYCURRENCY"), currency.empty() ? TaxDocumentSettings().BaseCurrency() : currency);
  }
  // Read back from the field filled above, so the serial and zero cases are already settled.
  const double conversion = GetFloat(N("E_UCONVERT"));
  // The buying price per selling unit in base currency: a price of 24, a conversion of 12 and a
  // rate of 2 give 24 / 12 / 2 = 1.
  SetTextString(N("T_BUYPRICE"), Number(12, item.GetNumber(ProductFields::BuyPrice) / (conversion != 0 ? conversion : 1) /
                                                 Rate(ShortText(item, ProductFields::BuyPriceCurrency))));
  // A build quantity of practically zero becomes 1 in the loaded record itself, not just in the
  // field that shows it.
  for (std::int16_t field : {std::int16_t(ProductFields::MinBuildQty), std::int16_t(ProductFields::NormalBuildQty)})
    if (std::fabs(item.GetNumber(field)) < 0.0001) SetDoubleField(item, field, 1);
  SetFloat(N("E_MINQTY"), item.GetNumber(ProductFields::MinBuildQty));
  for (const char* mirror : {"E_QTY_BUY", "E_QTY_INV", "E_QTY_BOM"})
    SetFloat(N(mirror), item.GetNumber(ProductFields::NormalBuildQty));
  auto taxEntry = [&](const char* popup, std::int16_t field) {
    const std::string code = Cut(ShortText(item, field), 5);
    std::int16_t entry = 1;
    // Starts at 3 to pass "No" and the divider. The dash is part of the comparison, so code "S1"
    // does not match the entry of "S10". A code that is not in the list leaves "No" selected.
    if (CPopup* menu = Popup(*this, N(popup)); menu && !code.empty())
      for (std::int16_t line = 3; line <= menu->LineCount(); ++line)
        if (menu->GetItemText(line).rfind(code + " \xE2\x80\x94 ", 0) == 0) entry = line;
    SetPopupItem(N(popup), entry);
  };
  taxEntry("M_SELLTAXCODE", ProductFields::SellTaxCodeOverride);
  taxEntry("M_BUYTAXCODE", ProductFields::BuyTaxCodeOverride);
}

void CProdForm::FillSelling() {
  CProduct& item = Item();
  const std::uint32_t flags = RawField32(item, ProductFields::Flags);
  // Levels A to C are asked of the item at quantity 0, before any break. D to F are shown as
  // stored, because depending on their mode they may be a percentage and not a price.
  SetFloat(N("E_SELLPRICEA"), item.GetSellPrice('A', 0, 0, nullptr, false));
  SetFloat(N("E_SELLPRICEB"), item.GetSellPrice('B', 0, 0, nullptr, false));
  SetFloat(N("E_SELLPRICEC"), item.GetSellPrice('C', 0, 0, nullptr, false));
  SetFloat(N("E_SELLPRICED"), item.GetNumber(ProductFields::SellPriceD));
  SetFloat(N("E_SELLPRICEE"), item.GetNumber(ProductFields::SellPriceE));
  SetFloat(N("E_SELLPRICEF"), item.GetNumber(ProductFields::SellPriceF));
  for (const PriceField& price : kPriceFields) {
    if (price.breakNumber == 0) continue;
    // Asking for the price at the break's own quantity gives the price that holds from there on: a
    // break at 10 is shown with the price for 10. Break numbers start at 1 and the array at 0.
    const double quantity = item.GetNumber(kBreakQuantityFields[price.breakNumber - 1]);
    SetFloat(N(price.item), item.GetSellPrice(price.level, 0, quantity, nullptr, false));
  }
  for (int k = 0; k < 4; ++k) SetFloat(N(kBreakFields[k]), item.GetNumber(kBreakQuantityFields[k]));
  // The first break quantity alone decides whether the item counts as having breaks.
  SetChecked(N("C_BREAKS"), std::fabs(item.GetNumber(ProductFields::QtyBreak1)) >= 0.0001);
  SetChecked(N("C_BREAKADD"), flags & kBreakAdd);
  for (int k = 0; k < 6; ++k) SetPopupItem(N(kModePopups[k]), std::int16_t(PriceModeOf(flags, char('A' + k))));
  SetFloat(N("E_MARGIN"), item.GetNumber(ProductFields::MarginWarning));
  SetFloat(N("E_DISC"), item.GetNumber(ProductFields::SellDiscount));
  // A stored mode of 0 is shown as the first entry, as popup entries count from 1.
  SetPopupItem(N("M_DISC"), std::max<std::int16_t>(1, std::int16_t(Num(item, ProductFields::SellDiscountMode))));
  SetChecked(N("C_MULTPRICE"), Num(item, ProductFields::UseMultiplePrices) != 0);
  // Gives the margin display a price to work on before the user has entered any price field.
  currentPriceField = N("E_SELLPRICEA");
}

void CProdForm::RunEnablingRules() {
  // The class comes first, because the stock box below is available just for the first class, and
  // then not for the code kJobMisc or while C_COUNT is on.
  ApplyClass();
  const std::string code = GetTextString(N("E_CODE"));
  Enable("C_STOCK", code != kJobMisc && GetPopupItem(N("M_CLASS")) == 1 && !On("C_COUNT"));
  // Calls the click handler of each controlling item directly, so the fields that depend on it are
  // set by the same code as when the user clicks.
  for (const char* item : {"C_REORDER", "C_BUY", "C_SELL", "M_DISC", "C_STOCK", "C_COUNT", "C_MULTPRICE"})
    ItemHit(N(item));
  ItemHit(N("C_AUTO"));
  PartsGridChanged();
}

bool CProdForm::RefersToCode(std::int16_t table, const std::string& code) {
  if (readOnly || !record) return false;
  // An item is compared by its stored code, accounts by what the fields hold now. Other tables
  // never match.
  if (table == kProductTable) return code == codeAsRead;
  if (table == kAccountTable)
    for (const char* field : {"E_PURCHACCT", "E_ASSETACCT", "E_SALESACCT"})
      if (GetTextString(N(field)) == code) return true;
  return false;
}

// ---- Tabs ----

void CProdForm::ShowTab(std::int16_t tab) {
  // Set before anything else, because BreakCascade, UpdateMargin and the list loaders below test
  // currentTab to decide what may be visible.
  currentTab = tab;
  for (std::size_t row = 0; row < kItemWindowItemsTable.rows; ++row) {
    const std::int16_t itemTab = std::int16_t(std::atoi(kItemWindowItemsTable.Cell(row, 1)));
    // Items listed under tab 0 belong to no single tab and keep their state.
    if (itemTab == 0) continue;
    // Shows everything that belongs to the tab; the cases below then hide the exceptions, so they
    // must come after this loop.
    Show(kItemWindowItemsTable.Cell(row, 0), itemTab == tab);
  }
  Show("L_TABPANE", true);
  switch (tab) {
    case 2:
      Show("M_BUYCURRENCY", gGlobal->Boolean(kBooleanMultiCurrencyEnabled));
      Enable("E_QTY_BUY", On("C_BUY"));
      Enable("T_REORDERQ_BUY", On("C_BUY"));
      break;
    case 3: BreakCascade(); break;
    case 4: {
      Show("T_SOH", On("C_STOCK"));
      Show("T_SOHL", On("C_STOCK"));
      Show("E_COUNT", On("C_COUNT"));
      Show("T_COUNT", On("C_COUNT"));
      Enable("E_QTY_INV", On("C_STOCK"));
      Enable("T_REORDERQ_INV", On("C_STOCK"));
      LoadSerials();
      LoadLocationTotals();
      // Uses the stored flags, so ticking a tracking box does not enable the button until the item
      // has been saved and read again.
      const bool tracked = storedFlags & (kSerial | kBatch);
      // Needs serial tracking, a running stocktake and a tracked item. The privilege is asked for
      // just when the document uses passwords.
      Enable("B_STOCKTAKEADD", gGlobal->Boolean(kBooleanSerialTrackingEnabled) &&
                                   gGlobal->Boolean(kBooleanStocktakeModeActive) && tracked &&
                                   (!gGlobal->Boolean(kBooleanMultiUserPasswords) || CheckPrivilege(129, true)));
      break;
    }
    case 5: {
      Show("C_SLOW", false);
      const bool pending = On("R_PENDING");
      Show("C_CALC", pending);
      // The pending figures and the box for unposted entries belong to the pending view; the
      // historic view hides them.
      for (const char* figure : kPendingFigures) Show(figure, pending);
      if (history) history->BecomeTarget();
      if (!GetTextString(N("E_CODE")).empty()) LoadStockFigures();
      break;
    }
    case 6: {
      // True for a bought item, except one that is stocked but not sold: bought and stocked
      // without sales gives false, bought without stock gives true. When true, the note is shown
      // and the cost fields below are disabled.
      const bool note = On("C_BUY") && !(On("C_STOCK") && !On("C_SELL"));
      Show("B_NOTE2", note);
      Show("T_BUYINF2", note);
      for (const char* item : {"E_PURCHACCT2", "T_EXPENSEHEAD2", "T_PURCHACCT2", "E_STANDARDCOST", "T_BUY7_3",
                               "T_BUYSC", "T_BUYUNITJC"})
        Enable(item, !note);
      Enable("M_JOBPRICE", gGlobal->Boolean(kBooleanExtendedJobCosting));
      break;
    }
    case 7:
      Enable("E_QTY_BOM", On("C_MAKE"));
      Enable("T_REORDERQ_BOM", On("C_MAKE"));
      break;
    default:
      break;
  }
  // The focused item hidden by the switch: the remembered item of the tab, else the first.
  const std::int16_t focused = CurrentItemIndex();
  // The index is checked before GetPane is asked. A remembered item takes the focus just when it
  // is both visible and enabled.
  if (focused >= 1 && focused <= ItemCount() && !GetPane(focused)->shown) {
    const std::int16_t remembered = tabFocus[tab];
    if (remembered > 0 && GetPane(remembered)->shown && GetPane(remembered)->active) SelectItem(remembered);
    else SelectFirstItem();
  }
}

void CProdForm::BreakCascade() {
  const bool breaks = On("C_BREAKS"), multiple = On("C_MULTPRICE");
  Enable("C_BREAKADD", breaks);
  // The option has no meaning without breaks, so it is cleared along with them.
  if (!breaks) SetChecked(N("C_BREAKADD"), false);
  // Visibility changes on the selling tab alone; on another tab these calls would bring its fields
  // up over the wrong page. The margin is still updated.
  if (currentTab == 3) {
    double quantities[4];
    for (int k = 0; k < 4; ++k) quantities[k] = GetFloat(N(kBreakFields[k]));
    // The leading :: picks the free function, which works out the visible fields from the
    // quantities; without it the name would mean this method.
    const BreakFields shown = ::BreakCascade(breaks, multiple, quantities);
    Show("T_OVER", breaks);
    Show("T_SELL4", breaks);
    Show("T_SELL5A", breaks && multiple);
    for (int k = 0; k < 4; ++k) Show(kBreakFields[k], shown.quantity[k]);
    for (const PriceField& price : kPriceFields) {
      if (price.breakNumber == 0) continue;
      const int k = price.breakNumber - 1;
      Show(price.item, price.level == 'A' ? shown.priceA[k] : shown.priceB[k]);
    }
    // Levels B to F only with multiple prices; the percentage labels of D to F.
    for (const char* name : {"E_SELLPRICEB", "E_SELLPRICEC", "E_SELLPRICED", "E_SELLPRICEE", "E_SELLPRICEF",
                             "M_MODEB", "M_MODEC", "M_MODED", "M_MODEE", "M_MODEF", "T_A", "T_B", "T_C", "T_D", "T_E",
                             "T_F", "T_SELLUNITB", "T_SELLUNITC"})
      Show(name, multiple || std::strcmp(name, "T_A") == 0);
    // Levels D to F (k = 3 is 'D') can be percentages. With multiple prices on, each shows either
    // its percentage label or its unit label, never both.
    for (int k = 3; k < 6; ++k) {
      const auto mode = PriceMode(GetPopupItem(N(kModePopups[k])));
      const std::string percent = std::string("T_CPPERC") + char('A' + k), unit = std::string("T_SELLUNIT") + char('A' + k);
      const bool percentage = mode == PriceMode::kCostPlus || mode == PriceMode::kDiscount;
      Show(percent.c_str(), multiple && percentage);
      SetTextString(N(percent.c_str()), mode == PriceMode::kCostPlus ? "% markup" : "% discount");
      Show(unit.c_str(), multiple && !percentage);
    }
  }
  // Comes last, because the warnings are worked out just for price fields that are visible by now.
  UpdateMargin();
}

// ---- Margin ----

double CProdForm::Rate(const std::string& currency) const {
  // Gives 1 where nothing needs converting.
  if (currency.empty() || !gGlobal->Boolean(kBooleanMultiCurrencyEnabled) ||
      currency == TaxDocumentSettings().BaseCurrency())
    return 1;
  Str255 code = {0};
  StringToPStr(currency, code);
  const double rate = ProductServices().CurrencyRateToday(code);
  // A missing or negative rate also becomes 1, so callers can divide by the result without a
  // check.
  return rate > 0 ? rate : 1;
}

double CProdForm::SalesTaxRate() {
  OwnedRecord account;
  // Works from the account typed in the field; an account that is not found counts as untaxed.
  if (!FindAccount(GetTextString(N("E_SALESACCT")), account)) return 0;
  Str255 code = {0}, taxCode = {0};
  StringToPStr(ShortText(*account, AccountFields::Code), code);
  // The rate is that of the account's default tax code on today's date, not of the item's own tax
  // popup.
  DefaultTaxCodeForAccount(code, taxCode);
  return DocumentTaxTable().RateForCode(taxCode, DateToday());
}

double CProdForm::PriceInBase(double price, std::int16_t field) {
  if (!gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) return price;
  for (const PriceField& entry : kPriceFields)
    if (N(entry.item) == field) {
      const std::string label = std::string("T_") + entry.level;
      // The currency of a price level is read from its label on the form, so it depends on the
      // label text that Setup put there.
      const std::string currency = CurrencyOfLevelLabel(GetTextString(N(label.c_str())));
      // Divides by the rate: 30 at a rate of 1.5 is 20 in base currency. A label that names no
      // currency leaves the price as it is.
      return currency.empty() ? price : price / Rate(currency);
    }
  return price;
}

void CProdForm::UpdateMargin() {
  const bool margin = GetPopupItem(N("M_MARGIN")) == 2;
  PriceBasis basis;
  basis.standardCost = GetFloat(N("E_STANDARDCOST"));
  basis.priceA = GetFloat(N("E_SELLPRICEA"));
  basis.taxRate = SalesTaxRate();
  const double conversionField = GetFloat(N("E_UCONVERT"));
  // The field holds the inverse of the factor: 10 in the field gives 0.1, and 0 is taken as 1.
  basis.conversion = conversionField != 0 ? 1 / conversionField : 1;
  const std::string buyCurrency =
      gGlobal->Boolean(kBooleanMultiCurrencyEnabled) ? GetPopupText(N("M_BUYCURRENCY")) : std::string();
  const double plussage = GetFloat(N("E_PLUSSAGE"));
  // The buying price is converted first and the plussage added as it stands: 20 at a rate of 2
  // plus 3 gives 13.
  const double cost = GetFloat(N("E_BUYPRICE")) / Rate(buyCurrency) + plussage;
  double discount = GetFloat(N("E_DISC"));
  bool discountApplies = true;
  const PriceField* current = nullptr;
  for (const PriceField& price : kPriceFields)
    if (N(price.item) == currentPriceField) current = &price;
  if (current) {
    StoreBoolean(kBooleanItemMargins, margin);
    SetTextString(N("T_MARGIN1"), MarginLabel(margin, current->level, current->breakNumber, On("C_MULTPRICE")));
    // A break price has no mode popup of its own and uses that of its level, 'A' being index 0 and
    // 'B' index 1.
    const char* modeItem = current->breakNumber ? kModePopups[current->level - 'A'] : current->mode;
    const auto mode = PriceMode(GetPopupItem(N(modeItem)));
    // NetPrice may clear discountApplies; the discount is then left out here and in the warnings
    // below.
    const double net = NetPrice(GetFloat(currentPriceField), mode, basis, &discountApplies);
    const double sell = PriceInBase(SellPerBuyUnit(net, discountApplies ? discount : 0, basis), currentPriceField);
    const double result = MarginOrMarkup(sell, cost, margin);
    // An infinite result has no useful number to show, so a dash stands in for it.
    SetTextString(N("T_MARKUP"), std::isinf(result) ? "-" : Number(11, result));
  }
  SetTextString(N("T_PLUSSCALED"), Number(12, basis.conversion * plussage));
  // Warnings: each visible price below the threshold.
  const bool both = On("C_BUY") && On("C_SELL");
  const double threshold = GetFloat(N("E_MARGIN"));
  const double d = discountApplies ? discount : 0;
  bool any = false;
  for (const PriceField& price : kPriceFields) {
    bool warn = false;
    // Warnings need an item that is both bought and sold, and hidden prices are passed over.
    if (both && GetPane(N(price.item))->shown) {
      double value = PriceInBase(GetFloat(N(price.item)), N(price.item));
      if (price.mode) value = NetPrice(value, PriceMode(GetPopupItem(N(price.mode))), basis, nullptr);
      // A threshold of 20 warns for a result of 15 but not for exactly 20. The threshold is
      // compared with a margin or a markup, whichever the popup has selected.
      warn = threshold > MarginOrMarkup(SellPerBuyUnit(value, d, basis), cost, margin);
    }
    Show(price.warning, warn && currentTab == 3);
    any = any || warn;
  }
  Show("B_WKEY", any && currentTab == 3);
}

void CProdForm::NotifyEnterField(std::int16_t item) {
  CRForm::NotifyEnterField(item);
  for (const PriceField& price : kPriceFields)
    if (N(price.item) == item) {
      // The margin line follows the price field entered last; entering any other field leaves it
      // on that price.
      currentPriceField = item;
      UpdateMargin();
    }
}

// ---- Stock lists ----

void CProdForm::LoadLocationTotals() {
  if (!locations) return;
  // Totals appear when the document tracks locations, the box is ticked and the item is already
  // stored.
  const bool shown = gGlobal->Boolean(kBooleanStockLocationTracking) && On("C_SHOWLOC") && mode == kBrowse;
  std::vector<std::vector<std::string>> rows;
  if (shown)
    for (const CLocationRow& row : StockByLocation(Item()).rows) rows.push_back({row.Text(0), row.Text(1)});
  // Also runs with no rows, which clears the totals of the previous state before the list is
  // hidden.
  Rows(*locations, rows);
  Show("L_LOCS", shown && currentTab == 4);
}

void CProdForm::LoadSerials() {
  if (!serials || !serialRecords.frame) return;
  // An open entry is dropped before the selection changes, because its row could stand for another
  // record afterwards.
  serials->CancelCountEdit();
  const bool shown = (On("C_SERIAL") || On("C_BATCH")) && mode == kBrowse;
  const bool stocktake = gGlobal->Boolean(kBooleanStocktakeModeActive);
  CSelection& inventory = *serialRecords.records->Selection();
  // A list that should not be shown and a failed search both end with an empty selection.
  if (!shown || inventory.Search(kSearchNew, InventoryFields::ProductSeq, kRelationEqual,
                                 std::intptr_t(Item().InventoryLink())) != noErr)
    inventory.Clear();
  // A stocktake uses the column set kStocktakeSerialColumns. The switch is made before the rows
  // are reloaded, and just when the set differs from the present one.
  const std::int16_t columns = shown && stocktake ? kStocktakeSerialColumns : kSerialColumns;
  if (serialRecords.frame->declarationId != columns) serialRecords.frame->ChangeDeclaration(columns);
  serials->ReloadRows();
  serials->ScrollTo(0);
  // Counts are stored under the saved code, not under one being typed.
  serials->itemCode = codeAsRead;
  // Counting needs a visible list, a running stocktake and a window that may change the item, and
  // with passwords on also privilege 129.
  serials->countsEditable = shown && stocktake && !readOnly &&
                            (!gGlobal->Boolean(kBooleanMultiUserPasswords) || CheckPrivilege(129, true));
  serials->wholeUnits = storedFlags & kSerial;
  Show("L_SERIALS", shown && currentTab == 4);
}

void CProdForm::LoadStockFigures() {
  // An item that is not stored yet has no movements to look up.
  if (mode != kBrowse || !history) return;
  double committed = 0, onOrder = 0, transfers = 0;
  Owned<CSelection> lines(NewSelection(kDetailTable));
  const bool historic = On("R_HISTORIC");
  // One call gives the three totals and also fills the selection with the lines that the history
  // shows.
  Item().OrderAwareStock(&committed, &onOrder, &transfers, lines.get(), historic, On("C_CALC"));
  std::vector<std::vector<std::string>> rows;
  auto* grid = static_cast<CHistoryGrid*>(history);
  grid->transactions.clear();
  grid->highlighted = -1;
  OwnedRecord line(NewRecordForTable(kDetailTable));
  // The record reads through a selection it does not own. lines is declared before line, so line
  // is destroyed first.
  line->AttachSelection(lines.get());
  for (std::int32_t i = 0, n = lines->Count(); i < n; ++i) {
    if (!line->LoadAt(i)) continue;
    const double quantity = line->GetNumber(DetailFields::StockQty);
    if (On("C_NOZERO") && quantity == 0) continue;
    rows.push_back({ShortText(*line, DetailFields::TransactionType), ShortText(*line, DetailFields::Account),
                    ShortText(*line, DetailFields::Description), Number(9, quantity),
                    Number(12, line->GetNumber(DetailFields::Gross))});
    // Added together with the grid row, after both skips above, so a row's index in the grid also
    // finds its transaction.
    grid->transactions.push_back(RawField32(*line, DetailFields::ParentSeq));
  }
  Rows(*history, rows);
  const double onHand = Item().GetNumber(ProductFields::StockOnHand);
  SetTextString(N("T_PENSOH"), Number(9, onHand));
  SetTextString(N("T_COMMITTED"), Number(9, committed));
  SetTextString(N("T_ORDERED"), Number(9, onOrder));
  SetTextString(N("T_XFER"), Number(9, transfers));
  // On hand less committed, plus ordered and transfers: 10 - 4 + 6 + 1 = 13.
  SetTextString(N("T_EFFECTIVE"), Number(9, onHand - committed + onOrder + transfers));
}

// ---- Picture ----

void CProdForm::LoadPicture() {
  if (!picture) return;
  // Cleared first, so an item without a picture file does not show the previous one.
  picture->ClearPicture();
  CFileSpec spec;
  const bool found = mode == kBrowse && FindPictureFile(ShortText(Item(), ProductFields::Code), spec);
  if (found) picture->SetImageFile(spec.GetPathString());
  Enable("B_DELETEPIC", found);
}

bool CProdForm::SavePicture(const std::string& code) {
  // An empty picture pane means the item has no picture any more, so its files are removed and the
  // save counts as done.
  if (!picture || !picture->HasPicture()) {
    DeletePictureFiles(code);
    return true;
  }
  // A picture that came from a file is imported from that file; one that exists just as data is
  // stored from the data.
  if (picture->hasFile) {
    CFileSpec source;
    source.SetPath(picture->filePath.c_str());
    return ImportProductPictureFile(code, source);
  }
  return StorePictureData(code, picture->GetPictureData(), kProductPictureKind);
}

void CProdForm::PrintParts() {
  if (parts) PrintEditListAsPdf(*parts, "Parts of " + GetTextString(N("E_CODE")));
}

void CProdForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case 8:
      return;
    case 9:
      // The grid hands Print back to the window: on the BOM tab it prints the parts.
      if (currentTab == 7) PrintParts();
      return;
    case 3008:
    case 3010:
      // Lines can be added or deleted under the same conditions that UpdateMenus uses to enable
      // the two commands.
      if (parts && currentTab == 7 && On("C_MAKE") && !readOnly) {
        parts->DoCommand(command == 3008 ? kAddLineCommand : kDeleteLineCommand);
        PartsGridChanged();
      }
      return;
    case 3009:
      OpenHighlightedTransaction();
      return;
    case 80007:
      // Just clears the display and marks the change; the files go when SavePicture finds the pane
      // empty.
      pictureChanged = modified = true;
      if (picture) picture->ClearPicture();
      return;
    case 90100:
      // Reads the stored record again, but not while the window is saving. The fields are then
      // filled from it, replacing what they held, and the tab's lists are reloaded.
      if (mode == kBrowse && !inAfter && record && selection && record->ReadCurrent() == noErr) {
        FillFromRecord();
        ShowTab(currentTab);
      }
      return;
    default:
      CRForm::DoCommand(command, a, b);
  }
}

bool CProdForm::OpenHighlightedTransaction() {
  auto* grid = dynamic_cast<CHistoryGrid*>(history);
  // The highlighted row is checked against the list of transactions before it is used as an index.
  if (currentTab != 5 || !grid || grid->highlighted < 0 ||
      grid->highlighted >= static_cast<std::int32_t>(grid->transactions.size()))
    return false;
  CSelection* found = NewSelection(kTransactionTable);
  const std::uint32_t sequence = grid->transactions[static_cast<std::size_t>(grid->highlighted)];
  // Goes on just when the number finds exactly one transaction; until a window takes the
  // selection, each early return has to dispose of it.
  if (found->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) != noErr ||
      found->Count() != 1) {
    found->Dispose();
    return false;
  }
  found->GoToFirst();
  CBureaucrat* made = new_by_enum(3);
  auto* transaction = dynamic_cast<CForm*>(made);
  if (!transaction) {  // no transaction window in this program
    if (made) made->Dispose();
    found->Dispose();
    return false;
  }
  RecordWindowRequest request;
  request.selection = found;
  transaction->InitForm(kTransactionWindowForm, &request, this);
  // A selection still in the request was not taken over by the new window, so it is disposed of
  // here.
  if (request.selection) request.selection->Dispose();
  return true;
}

void CProdForm::UpdateMenus() {
  CRForm::UpdateMenus();
  // Menus can be updated before Setup has filled the names, and looking one up then would fail.
  if (mItems.empty()) return;
  if (auto* grid = dynamic_cast<CHistoryGrid*>(history); grid && currentTab == 5 && grid->highlighted >= 0)
    EnableMenuCommand(3009);
  const bool grid = currentTab == 7 && parts;
  if (grid && On("C_MAKE") && !readOnly) {
    EnableMenuCommand(3008);
    // Deleting needs at least one line in the grid.
    if (parts->rowCount > 0) EnableMenuCommand(3010);
  }
  if (grid) {
    EnableMenuCommand(8);
    EnableMenuCommand(9);
  }
  EnableMenuCommand(6950);
}

void CProdForm::Dispose() {
  OwnedRecord inventory = serialRecords.Release();  // outlives the list that shows it
  // The pane goes away with the window, so the pointer is dropped beforehand.
  serials = nullptr;
  if (window) {
    StoreChar(kCharLastItemTab, std::uint8_t(currentTab));
    // The boxes can be read by name just after Setup has run, hence the separate test inside the
    // one for the window.
    if (!mItems.empty()) {
      StoreBoolean(kBooleanItemIncludeUnposted, On("C_CALC"));
      StoreBoolean(kBooleanItemTotalsByLocation, On("C_SHOWLOC"));
      StoreBoolean(kBooleanItemExcludeZeroQty, On("C_NOZERO"));
    }
  }
  // Comes last, because the choices saved above are read from the window's own controls.
  CRForm::Dispose();
}

CProdForm* OpenItemWindow(CSelection* selection) {
  auto* window = new CProdForm;
  RecordWindowRequest request;
  request.selection = selection;
  // Passing a request makes forCodeField false, so the previous and next buttons keep working
  // here. A window that cannot be set up gives null.
  if (!window->InitForm(kItemForm, &request, nullptr)) return nullptr;
  return window;
}
