#include "recwin/item_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>

#include "accounting/ledger_posting_records.h"
#include "accounting/replace_product_code.h"
#include "accounting/tax_table.h"
#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/picture.h"
#include "controls/popup.h"
#include "controls/tab_control.h"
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
#include "lists/code_field_state.h"
#include "lists/header_edit_list.h"
#include "lists/record_window_request.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/change_notices.h"
#include "records/account.h"
#include "records/colour_labels.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "recwin/bom_grid.h"
#include "recwin/chart_code_window.h"
#include "recwin/data/item_account_fields_table.h"
#include "recwin/data/item_window_items_table.h"
#include "recwin/item_pricing.h"
#include "recwin/item_stock.h"
#include "recwin/item_stock_add_window.h"
#include "recwin/record_fields.h"
#include "accounting/account_types.h"
#include "storage/session.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/bartender.h"
#include "ui/framework/field_validation.h"
#include "ui/framework/form_item.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/view.h"
#include "ui/framework/window_factory.h"

using recwin_data::kItemWindowItemsTable;
using recwin_data::kItemAccountFieldsTable;

namespace {

using posting_records::SelectText;

InventoryAdjustmentAsk sAskAdjustment = nullptr;
InventoryAdjustmentCommit sCommitAdjustment = nullptr;

// The database transactions of the window's saves.
constexpr DbTransactionKind kTransAddProduct = 41, kTransModifyProduct = 42;
constexpr std::int16_t kTransactionWindowForm = 20745;
using posting_records::ShortText;


// Product.Flags bits the window edits.
constexpr std::uint32_t kBuy = 1u << 1, kSell = 1u << 2, kStock = 1u << 3, kPurchAppend = 1u << 5,
                        kSalesAppend = 1u << 6, kReorder = 1u << 8, kMake = 1u << 10, kAuto = 1u << 11,
                        kBreakAdd = 1u << 15, kNoBuyUpdate = 1u << 22, kCount = 1u << 23, kSerial = 1u << 24,
                        kBatch = 1u << 25, kExpires = 1u << 26;
// Each check box and its bit (C_UPDATEBUY shows the inverse of its bit).
struct FlagBox {
  const char* item;
  std::uint32_t bit;
};
constexpr FlagBox kFlagBoxes[] = {{"C_BUY", kBuy},         {"C_SELL", kSell},     {"C_STOCK", kStock},
                                  {"C_PURCHAPPEND", kPurchAppend}, {"C_SALESAPPEND", kSalesAppend},
                                  {"C_REORDER", kReorder}, {"C_MAKE", kMake},     {"C_AUTO", kAuto},
                                  {"C_COUNT", kCount},     {"C_SERIAL", kSerial}, {"C_BATCH", kBatch},
                                  {"C_EXPIRES", kExpires}};

// The price fields in warning order, their warning icons, level, break and mode popup.
struct PriceField {
  const char* item;
  const char* warning;
  char level;
  int breakNumber;
  const char* mode;  // null: none of its own (the break prices)
  std::int16_t field;
};
const PriceField kPriceFields[] = {
    {"E_SELLPRICEA", "B_WA", 'A', 0, "M_MODEA", ProductFields::SellPrice},
    {"E_SELLPRICEB", "B_WB", 'B', 0, "M_MODEB", ProductFields::SellPriceB},
    {"E_SELLPRICEC", "B_WC", 'C', 0, "M_MODEC", ProductFields::SellPriceC},
    {"E_SELLPRICED", "B_WD", 'D', 0, "M_MODED", ProductFields::SellPriceD},
    {"E_SELLPRICEE", "B_WE", 'E', 0, "M_MODEE", ProductFields::SellPriceE},
    {"E_SELLPRICEF", "B_WF", 'F', 0, "M_MODEF", ProductFields::SellPriceF},
    {"E_SELLPRICEA1", "B_WA1", 'A', 1, nullptr, ProductFields::QtyBrkSellPriceA1},
    {"E_SELLPRICEB1", "B_WB1", 'B', 1, nullptr, ProductFields::QtyBrkSellPriceB1},
    {"E_SELLPRICEA2", "B_WA2", 'A', 2, nullptr, ProductFields::QtyBrkSellPriceA2},
    {"E_SELLPRICEB2", "B_WB2", 'B', 2, nullptr, ProductFields::QtyBrkSellPriceB2},
    {"E_SELLPRICEA3", "B_WA3", 'A', 3, nullptr, ProductFields::QtyBrkSellPriceA3},
    {"E_SELLPRICEB3", "B_WB3", 'B', 3, nullptr, ProductFields::QtyBrkSellPriceB3},
    {"E_SELLPRICEA4", "B_WA4", 'A', 4, nullptr, ProductFields::QtyBrkSellPriceA4},
    {"E_SELLPRICEB4", "B_WB4", 'B', 4, nullptr, ProductFields::QtyBrkSellPriceB4},
};
constexpr const char* kModePopups[] = {"M_MODEA", "M_MODEB", "M_MODEC", "M_MODED", "M_MODEE", "M_MODEF"};
constexpr const char* kBreakFields[] = {"E_BREAK1", "E_BREAK2", "E_BREAK3", "E_BREAK4"};
constexpr std::int16_t kBreakQuantityFields[] = {ProductFields::QtyBreak1, ProductFields::QtyBreak2,
                                                 ProductFields::QtyBreak3, ProductFields::QtyBreak4};
constexpr const char* kSellUnitLabels[] = {"T_SELLUNITB",  "T_SELLUNITC",   "T_SELLUNITD",     "T_SELLUNITE",
                                           "T_SELLUNITF",  "T_BUYUNITJC",   "T_MARGINUNIT1",   "T_MARGINUNIT2",
                                           "T_UNITRO",     "T_UNITX",       "T_UCONVERT2",     "T_UCONVERT_BUY",
                                           "T_UCONVERT_INV", "T_UCONVERT_BOM"};
constexpr const char* kPendingFigures[] = {"T_COMMITTEDL", "T_ORDEREDL", "T_COMMITTED", "T_ORDERED",
                                           "T_XFERL",      "T_XFER",     "X_L",         "T_EFFECTIVEL",
                                           "T_EFFECTIVE",  "T_PENDSOHL", "T_PENSOH"};
constexpr const char* kJobMisc = "JOB_MISC";
constexpr const char* kClasses = "PRTSO";  // the class popup's entries by first letter

std::string Cut(const std::string& text, std::size_t n) {
  if (text.size() <= n) return text;
  std::size_t keep = n;
  while (keep > 0 && (static_cast<unsigned char>(text[keep]) & 0xC0) == 0x80) --keep;
  return text.substr(0, keep);
}

// A code field's text before its first "@".
std::string BeforeAt(const std::string& text) { return text.substr(0, text.find('@')); }
// The account part of an account-and-department code (before "-", at most 7 characters).
std::string AccountPart(const std::string& text) { return text.substr(0, std::min(text.find('-'), std::size_t(7))); }

void SetFloatField(CRecord& record, std::int16_t field, double value) {
  const auto single = static_cast<float>(value);
  std::uint32_t bits = 0;
  std::memcpy(&bits, &single, sizeof bits);
  SetField32(record, field, bits);
}

// A numeric field of the record from a value, as its stored type asks.
void SetNumber(CRecord& record, std::int16_t field, double value) {
  switch (record.Field(field).type) {
    case kFloatField: SetFloatField(record, field, value); break;
    case kShortField:
    case kBooleanField: SetField16(record, field, std::uint16_t(std::int16_t(std::lround(value)))); break;
    case kLongField: SetField32(record, field, std::uint32_t(std::int32_t(std::lround(value)))); break;
    default: SetDoubleField(record, field, value); break;
  }
}

// A numeric field's value whatever its stored type.
double Num(CRecord& record, std::int16_t field) {
  switch (record.Field(field).type) {
    case kShortField: return std::int16_t(RawField16(record, field));
    case kBooleanField: return RawField16(record, field) != 0;
    case kLongField: return std::int32_t(RawField32(record, field));
    default: return record.GetNumber(field);
  }
}

bool Exists(std::int16_t table, std::int16_t field, const std::string& text) {
  if (text.empty()) return false;
  OwnedRecord record = NewRecordOnSelection(table);
  return SelectText(*record, field, text) > 0;
}

// The account record of a code's account part, read into account; false when none.
bool FindAccount(const std::string& code, OwnedRecord& account) {
  account = NewRecordOnSelection(kAccountTable);
  if (SelectText(*account, AccountFields::Code, AccountPart(code)) < 1) return false;
  account->Selection()->GoToFirst();
  return account->ReadCurrent() == noErr;
}

// Whether the text, with "-" appended when it has none, names a ledger.
bool NamesLedger(const std::string& code) {
  return Exists(kLedgerTable, LedgerFields::Concat, code.find('-') == std::string::npos ? code + "-" : code);
}

std::string AccountName(const std::string& code) {
  if (code.empty()) return {};
  Str255 key = {0}, name = {0};
  StringToPStr(code, key);
  return PStrToString(LookupAccountDeptName(key, name, false));
}

std::string GlobalText(const char* slot) { return gGlobal->Text(slot); }

// The document's item settings change only where the document may be changed.
bool SettingsWritable() { return !DocumentHooks().IsReadOnly(); }

void StoreGlobalText(const char* slot, const std::string& text) {
  if (gGlobal->Text(slot) == text || !SettingsWritable()) return;
  gGlobal->SetText(slot, text);
  gGlobal->WriteArea(kGeneralBlockArea);
}

void StoreBoolean(int index, bool on) {
  if (gGlobal->Boolean(index) == on || !SettingsWritable()) return;
  gGlobal->SetBoolean(index, on);
  gGlobal->WriteArea(kBooleansArea);
}

void StoreChar(int index, std::uint8_t value) {
  if (gGlobal->Char(index) == value || !SettingsWritable()) return;
  gGlobal->SetChar(index, value);
  gGlobal->WriteArea(kCharsArea);
}

CPopup* Popup(CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

void Refill(CForm& form, std::int16_t item, const std::string& list) {
  if (CPopup* popup = Popup(form, item)) {
    popup->DeleteAllItems();
    popup->AppendItems(list);
  }
}

// A read-only grid of rows of texts (locations, serials, history lines).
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
    highlighted = cell.row >= 0 && cell.row < rowCount ? cell.row : -1;
    Refresh();
    (void)event;
    if (highlighted >= 0 && gClickCount >= 2 && form) form->DoCommand(3009);
    return true;
  }
};

// The serial and batch list: its Count column is typed into during a stocktake; a count
// accepted is committed at once (a serial-tracked item counts 0 or 1).
class CSerialCountGrid : public CEditCList {
 public:
  bool countsEditable = false, wholeUnits = false;
  std::function<void(std::int32_t row, double count)> commit;
  bool IsCellEditable(CellRef cell) override {
    return countsEditable && cell.column == 3 && cell.row >= 0 && cell.row < rowCount;
  }
  std::int16_t Type(CellRef cell) override { return cell.column >= 2 ? kCellNumber : kCellText; }
  std::int16_t Format(CellRef cell) override { return cell.column >= 2 ? 9 : -1; }
  bool ValidateCell(CellRef cell, const std::string& text) override {
    if (cell.column != 3) return true;
    const double count = std::strtod(text.c_str(), nullptr);
    if (count < 0 || (wholeUnits && count > 1)) {
      if (!HeadlessFlag) SysBeep();
      return false;
    }
    return true;
  }
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override {
    CEditCList::SetText(row, column, text);
    if (column == 3 && commit) commit(row, std::strtod(text.c_str(), nullptr));
  }
};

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
  grid.SetLines(std::move(lines));
}

std::string Number(std::int32_t format, double value) {
  Str255 out = {0};
  return PStrToString(StartNumFormatter().FormatNumber(format, value, out));
}

}  // namespace

void SetInventoryAdjustmentRoutines(InventoryAdjustmentAsk ask, InventoryAdjustmentCommit commit) {
  sAskAdjustment = ask;
  sCommitAdjustment = commit;
}

CRecord* CProdForm::MakeRecord() { return NewRecordForTable(kProductTable); }

std::int16_t CProdForm::Table() const { return kProductTable; }

bool CProdForm::InitForm(std::int16_t id, void* parameter, CBureaucrat* formOwner) {
  forCodeField = parameter == nullptr;
  return CRForm::InitForm(id, parameter, formOwner);
}

void CProdForm::UpdateNavButtons(std::int16_t prev, std::int16_t next, std::int16_t ok) {
  CRForm::UpdateNavButtons(prev, next, ok);
  if (!forCodeField) return;
  DisableItem(prev);
  DisableItem(next);
  SetDefaultButton(ok);
}

CProduct& CProdForm::Item() const { return static_cast<CProduct&>(*record); }

std::int16_t CProdForm::N(const char* name) const {
  const auto found = mItems.find(name);
  if (found == mItems.end()) BV_FAIL((std::string("bad item name ") + name).c_str());
  return found->second;
}

void CProdForm::Enable(const char* name, bool enable) { enable ? EnableItem(N(name)) : DisableItem(N(name)); }

void CProdForm::Show(const char* name, bool show) { show ? ShowItem(N(name)) : HideItem(N(name)); }

std::int16_t CProdForm::ValidationOf(std::int16_t item) const {
  const std::string name = const_cast<CProdForm*>(this)->GetItemName(item);
  for (std::size_t row = 0; row < kItemWindowItemsTable.rows; ++row)
    if (name == kItemWindowItemsTable.Cell(row, 0)) return std::int16_t(std::atoi(kItemWindowItemsTable.Cell(row, 3)));
  return 0;
}

void CProdForm::EnableGroup(const char* group, bool enable) {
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
    auto* counts = new CSerialCountGrid;
    counts->commit = [this](std::int32_t row, double count) {
      if (!readOnly) CommitStocktakeCount(codeAsRead, row, count);
    };
    serials = MakeTextGrid(*this, window, spec, item,
                           {{"Location", 100}, {"Identifier", 120}, {"Quantity", 80}, {"Count", 80}}, counts);
    return serials;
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
    if (!label.empty()) SetTextString(N(levels[k]), CustomFieldLabel(label));
  }
  for (int k = 1; k <= 4; ++k) {
    const std::string cat = "T_CAT" + std::to_string(k), user = "T_USER" + std::to_string(k);
    SetFieldLabel(N(cat.c_str()), std::int16_t(ProductFields::Category1 + k - 1),
                  GlobalText(("prodCat" + std::to_string(k) + "Name").c_str()));
    SetFieldLabel(N(user.c_str()), 0, GlobalText(("prodUser" + std::to_string(k) + "Name").c_str()));
  }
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
  const Limit limits[] = {{"E_CODE", 31},       {"E_NAME", 255},     {"E_SUPP", 11},      {"E_SCODE", 39},
                          {"E_CAT1", 15},       {"E_CAT2", 15},      {"E_CAT3", 15},      {"E_CAT4", 15},
                          {"E_USER1", 255},     {"E_USER2", 255},    {"E_USER3", 15},     {"E_USER4", 15},
                          {"E_USER5", 15},      {"E_USER6", 15},     {"E_USER7", 15},     {"E_USER8", 15},
                          {"E_SALESACCT", 13},  {"E_PURCHACCT", 13}, {"E_PURCHACCT2", 13}, {"E_ASSETACCT", 13},
                          {"E_BARCODE", 19},    {"E_BUYUNIT", 5},    {"E_SELLUNIT", 5},   {"E_SELLUNITB", 5}};
  for (const Limit& limit : limits) LimitField(*this, N(limit.item), limit.most, 0);
  LimitField(*this, N("E_COMMENT"), 1020, kEditLineEnds);
  for (const char* shownOnly : {"E_VALUE", "E_AVERAGE"}) LimitField(*this, N(shownOnly), 255, kEditReadOnly);
  SetPopupItem(N("M_MARGIN"), gGlobal->Boolean(kBooleanItemMargins) ? 2 : 1);
  SetChecked(N("C_CALC"), gGlobal->Boolean(kBooleanItemIncludeUnposted));
  SetChecked(N("C_SHOWLOC"), gGlobal->Boolean(kBooleanItemTotalsByLocation));
  SetChecked(N("C_NOZERO"), gGlobal->Boolean(kBooleanItemExcludeZeroQty));
  Enable("C_SHOWLOC", gGlobal->Boolean(kBooleanStockLocationTracking));
  SelectRadio(N("R_HISTORIC"));
  FillPopups();
  const std::int16_t tab = gGlobal->Char(kCharLastItemTab);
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
    if (std::isinf(DocumentTaxTable().RateForCode(key, DateToday()))) continue;
    taxes += ";" + code + " \xE2\x80\x94 " + ShortText(*rate, TaxRateFields::RateName);
  }
  Refill(*this, N("M_SELLTAXCODE"), taxes);
  Refill(*this, N("M_BUYTAXCODE"), taxes);
  for (const char* item : {"M_SELLTAXCODE", "M_BUYTAXCODE", "M_COLOUR"})
    if (CPopup* popup = Popup(*this, N(item))) popup->DisableItem(2);
  std::string colours = "None;-";
  for (std::int16_t colour = 1; colour <= 7; ++colour) {
    Str255 name = {0};
    colours += ";" + (DocumentColourLabel(kProductTable, colour, name) ? PStrToString(name)
                                                                      : std::string(DefaultColourLabel(colour)));
  }
  Refill(*this, N("M_COLOUR"), colours);
  if (CPopup* popup = Popup(*this, N("M_COLOUR"))) popup->DisableItem(2);
  if (gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) {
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
  const bool codeLocked = readOnly || DocumentReadOnly() || (mode == kBrowse && !CanChangeCode(N("E_CODE")));
  codeAsRead = ShortText(item, ProductFields::Code);
  pictureChanged = false;
  storedFlags = mode == kBrowse ? RawField32(item, ProductFields::Flags) : 0;
  storedStockOnHand = mode == kBrowse ? item.GetNumber(ProductFields::StockOnHand) : 0;
  if (item.isNew) {
    // The code a code field offered to create.
    item.SetTextFromString(ProductFields::Code, Cut(CodeFields().newProductCode, 31), 32);
    currentTab = 1;
  }
  if (mode == kNewRecord) SetField16(item, ProductFields::Colour, gGlobal->Char(kCharNextItemColour));
  codeLocked ? DisableItem(N("E_CODE")) : EnableItem(N("E_CODE"));
  Enable("B_STOCKTAKEADD", false);
  FillFromRecord();
  LoadPicture();
  // The parts list of the stored item.
  if (parts) {
    parts->SetLines(ReadBillOfMaterials(mode == kBrowse ? RawField32(item, ProductFields::SequenceNumber) : 0));
    partsChecksum = 0;
  }
  partsChanged = false;
  RunEnablingRules();
  const bool verdict = CRForm::Before(parameter);
  if (CTabControl* tabs = dynamic_cast<CTabControl*>(GetPane(N("L_TABPANE")))) tabs->SetValue(currentTab);
  ShowTab(currentTab);
  mayBeSaved = false;
  currentItem = N("E_CODE");
  AdjustControls();
  SelectItem(mode == kBrowse && tabFocus[currentTab] > 0 ? tabFocus[currentTab] : N("E_CODE"));
  return verdict;
}

void CProdForm::FillFromRecord() {
  CProduct& item = Item();
  auto text = [&](const char* name, std::int16_t field) { SetTextString(N(name), ShortText(item, field)); };
  const std::int16_t colour = std::int16_t(RawField16(item, ProductFields::Colour));
  SetPopupItem(N("M_COLOUR"), colour >= 1 && colour <= 7 ? std::int16_t(colour + 2) : 1);
  SetTextString(N("E_CODE"), ShortText(item, ProductFields::Code));
  text("E_NAME", ProductFields::Description);
  text("E_SCODE", ProductFields::SuppliersCode);
  text("E_SUPP", ProductFields::Supplier);
  SetTextString(N("T_SUPPNAME"), "");
  if (const std::string supplier = ShortText(item, ProductFields::Supplier); !supplier.empty()) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    if (SelectText(*name, NameFields::Code, supplier) > 0 && name->LoadAt(0))
      SetTextString(N("T_SUPPNAME"), ShortText(*name, NameFields::Name));
  }
  SetTextString(N("E_COMMENT"), item.GetFieldString(ProductFields::Comment));
  for (int k = 1; k <= 4; ++k)
    SetTextString(N(("E_CAT" + std::to_string(k)).c_str()), ShortText(item, std::int16_t(ProductFields::Category1 + k - 1)));
  for (int k = 1; k <= 8; ++k)
    SetTextString(N(("E_USER" + std::to_string(k)).c_str()), ShortText(item, std::int16_t(ProductFields::Custom1 + k - 1)));
  text("E_BARCODE", ProductFields::BarCode);
  text("E_SALESACCT", ProductFields::SalesAcct);
  text("E_PURCHACCT", ProductFields::COGAcct);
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
  const bool averaged = (flags & kStock) && ShortText(item, ProductFields::Type) == "P" && std::fabs(onHand) > 0.00001;
  SetFloat(N("E_AVERAGE"), averaged ? value / onHand : item.GetCostPrice());
  SetFloat(N("E_VALUE"), value);
  SetFloat(N("E_REORDER"), item.GetNumber(ProductFields::ReorderLevel));
  SetFloat(N("E_COUNT"), item.GetNumber(ProductFields::Count));
  const double factor = item.GetNumber(ProductFields::ConversionFactor);
  SetFloat(N("E_UCONVERT"), (flags & kSerial) || factor == 0 ? 1 : 1 / factor);
  for (const FlagBox& box : kFlagBoxes) SetChecked(N(box.item), flags & box.bit);
  SetChecked(N("C_UPDATEBUY"), !(flags & kNoBuyUpdate));
  const std::string type = ShortText(item, ProductFields::Type);
  const char* letter = type.empty() ? nullptr : std::strchr(kClasses, type[0]);
  SetPopupItem(N("M_CLASS"), letter ? std::int16_t(letter - kClasses + 1) : 1);
  SetPopupItem(N("M_JOBPRICE"), std::max<std::int16_t>(1, std::int16_t(Num(item, ProductFields::JobPricingMode))));
  MirrorSellUnit(sellUnit);
  if (gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) {
    const std::string currency = ShortText(item, ProductFields::BuyPriceCurrency);
    SetPopupText(N("M_BUYCURRENCY"), currency.empty() ? TaxDocumentSettings().BaseCurrency() : currency);
  }
  const double conversion = GetFloat(N("E_UCONVERT"));
  SetTextString(N("T_BUYPRICE"), Number(12, item.GetNumber(ProductFields::BuyPrice) / (conversion != 0 ? conversion : 1) /
                                                 Rate(ShortText(item, ProductFields::BuyPriceCurrency))));
  for (std::int16_t field : {std::int16_t(ProductFields::MinBuildQty), std::int16_t(ProductFields::NormalBuildQty)})
    if (std::fabs(item.GetNumber(field)) < 0.0001) SetDoubleField(item, field, 1);
  SetFloat(N("E_MINQTY"), item.GetNumber(ProductFields::MinBuildQty));
  for (const char* mirror : {"E_QTY_BUY", "E_QTY_INV", "E_QTY_BOM"})
    SetFloat(N(mirror), item.GetNumber(ProductFields::NormalBuildQty));
  auto taxEntry = [&](const char* popup, std::int16_t field) {
    const std::string code = Cut(ShortText(item, field), 5);
    std::int16_t entry = 1;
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
  SetFloat(N("E_SELLPRICEA"), item.GetSellPrice('A', 0, 0, nullptr, false));
  SetFloat(N("E_SELLPRICEB"), item.GetSellPrice('B', 0, 0, nullptr, false));
  SetFloat(N("E_SELLPRICEC"), item.GetSellPrice('C', 0, 0, nullptr, false));
  SetFloat(N("E_SELLPRICED"), item.GetNumber(ProductFields::SellPriceD));
  SetFloat(N("E_SELLPRICEE"), item.GetNumber(ProductFields::SellPriceE));
  SetFloat(N("E_SELLPRICEF"), item.GetNumber(ProductFields::SellPriceF));
  for (const PriceField& price : kPriceFields) {
    if (price.breakNumber == 0) continue;
    const double quantity = item.GetNumber(kBreakQuantityFields[price.breakNumber - 1]);
    SetFloat(N(price.item), item.GetSellPrice(price.level, 0, quantity, nullptr, false));
  }
  for (int k = 0; k < 4; ++k) SetFloat(N(kBreakFields[k]), item.GetNumber(kBreakQuantityFields[k]));
  SetChecked(N("C_BREAKS"), std::fabs(item.GetNumber(ProductFields::QtyBreak1)) >= 0.0001);
  SetChecked(N("C_BREAKADD"), flags & kBreakAdd);
  for (int k = 0; k < 6; ++k) SetPopupItem(N(kModePopups[k]), std::int16_t(PriceModeOf(flags, char('A' + k))));
  SetFloat(N("E_MARGIN"), item.GetNumber(ProductFields::MarginWarning));
  SetFloat(N("E_DISC"), item.GetNumber(ProductFields::SellDiscount));
  SetPopupItem(N("M_DISC"), std::max<std::int16_t>(1, std::int16_t(Num(item, ProductFields::SellDiscountMode))));
  SetChecked(N("C_MULTPRICE"), Num(item, ProductFields::UseMultiplePrices) != 0);
  currentPriceField = N("E_SELLPRICEA");
}

void CProdForm::RunEnablingRules() {
  ApplyClass();
  const std::string code = GetTextString(N("E_CODE"));
  Enable("C_STOCK", code != kJobMisc && GetPopupItem(N("M_CLASS")) == 1 && !On("C_COUNT"));
  for (const char* item : {"C_REORDER", "C_BUY", "C_SELL", "M_DISC", "C_STOCK", "C_COUNT", "C_MULTPRICE"})
    ItemHit(N(item));
  ItemHit(N("C_AUTO"));
  PartsGridChanged();
}

bool CProdForm::RefersToCode(std::int16_t table, const std::string& code) {
  if (readOnly || !record) return false;
  if (table == kProductTable) return code == codeAsRead;
  if (table == kAccountTable)
    for (const char* field : {"E_PURCHACCT", "E_ASSETACCT", "E_SALESACCT"})
      if (GetTextString(N(field)) == code) return true;
  return false;
}

// ---- Tabs ----

void CProdForm::ShowTab(std::int16_t tab) {
  currentTab = tab;
  for (std::size_t row = 0; row < kItemWindowItemsTable.rows; ++row) {
    const std::int16_t itemTab = std::int16_t(std::atoi(kItemWindowItemsTable.Cell(row, 1)));
    if (itemTab == 0) continue;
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
      const bool tracked = storedFlags & (kSerial | kBatch);
      Enable("B_STOCKTAKEADD", gGlobal->Boolean(kBooleanSerialTrackingEnabled) &&
                                   gGlobal->Boolean(kBooleanStocktakeModeActive) && tracked &&
                                   (!gGlobal->Boolean(kBooleanMultiUserPasswords) || CheckPrivilege(129, true)));
      break;
    }
    case 5: {
      Show("C_SLOW", false);
      const bool pending = On("R_PENDING");
      Show("C_CALC", pending);
      for (const char* figure : kPendingFigures) Show(figure, pending);
      if (history) history->BecomeTarget();
      if (!GetTextString(N("E_CODE")).empty()) LoadStockFigures();
      break;
    }
    case 6: {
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
  if (focused >= 1 && focused <= ItemCount() && !GetPane(focused)->shown) {
    const std::int16_t remembered = tabFocus[tab];
    if (remembered > 0 && GetPane(remembered)->shown && GetPane(remembered)->active) SelectItem(remembered);
    else SelectFirstItem();
  }
}

void CProdForm::BreakCascade() {
  const bool breaks = On("C_BREAKS"), multiple = On("C_MULTPRICE");
  Enable("C_BREAKADD", breaks);
  if (!breaks) SetChecked(N("C_BREAKADD"), false);
  if (currentTab == 3) {
    double quantities[4];
    for (int k = 0; k < 4; ++k) quantities[k] = GetFloat(N(kBreakFields[k]));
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
    for (int k = 3; k < 6; ++k) {
      const auto mode = PriceMode(GetPopupItem(N(kModePopups[k])));
      const std::string percent = std::string("T_CPPERC") + char('A' + k), unit = std::string("T_SELLUNIT") + char('A' + k);
      const bool percentage = mode == PriceMode::kCostPlus || mode == PriceMode::kDiscount;
      Show(percent.c_str(), multiple && percentage);
      SetTextString(N(percent.c_str()), mode == PriceMode::kCostPlus ? "% markup" : "% discount");
      Show(unit.c_str(), multiple && !percentage);
    }
  }
  UpdateMargin();
}

// ---- Margin ----

double CProdForm::Rate(const std::string& currency) const {
  if (currency.empty() || !gGlobal->Boolean(kBooleanMultiCurrencyEnabled) ||
      currency == TaxDocumentSettings().BaseCurrency())
    return 1;
  Str255 code = {0};
  StringToPStr(currency, code);
  const double rate = ProductServices().CurrencyRateToday(code);
  return rate > 0 ? rate : 1;
}

double CProdForm::SalesTaxRate() {
  OwnedRecord account;
  if (!FindAccount(GetTextString(N("E_SALESACCT")), account)) return 0;
  Str255 code = {0}, taxCode = {0};
  StringToPStr(ShortText(*account, AccountFields::Code), code);
  DefaultTaxCodeForAccount(code, taxCode);
  return DocumentTaxTable().RateForCode(taxCode, DateToday());
}

double CProdForm::PriceInBase(double price, std::int16_t field) {
  if (!gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) return price;
  for (const PriceField& entry : kPriceFields)
    if (N(entry.item) == field) {
      const std::string label = std::string("T_") + entry.level;
      const std::string currency = CurrencyOfLevelLabel(GetTextString(N(label.c_str())));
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
  basis.conversion = conversionField != 0 ? 1 / conversionField : 1;
  const std::string buyCurrency =
      gGlobal->Boolean(kBooleanMultiCurrencyEnabled) ? GetPopupText(N("M_BUYCURRENCY")) : std::string();
  const double plussage = GetFloat(N("E_PLUSSAGE"));
  const double cost = GetFloat(N("E_BUYPRICE")) / Rate(buyCurrency) + plussage;
  double discount = GetFloat(N("E_DISC"));
  bool discountApplies = true;
  const PriceField* current = nullptr;
  for (const PriceField& price : kPriceFields)
    if (N(price.item) == currentPriceField) current = &price;
  if (current) {
    StoreBoolean(kBooleanItemMargins, margin);
    SetTextString(N("T_MARGIN1"), MarginLabel(margin, current->level, current->breakNumber, On("C_MULTPRICE")));
    const char* modeItem = current->breakNumber ? kModePopups[current->level - 'A'] : current->mode;
    const auto mode = PriceMode(GetPopupItem(N(modeItem)));
    const double net = NetPrice(GetFloat(currentPriceField), mode, basis, &discountApplies);
    const double sell = PriceInBase(SellPerBuyUnit(net, discountApplies ? discount : 0, basis), currentPriceField);
    const double result = MarginOrMarkup(sell, cost, margin);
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
    if (both && GetPane(N(price.item))->shown) {
      double value = PriceInBase(GetFloat(N(price.item)), N(price.item));
      if (price.mode) value = NetPrice(value, PriceMode(GetPopupItem(N(price.mode))), basis, nullptr);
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
      currentPriceField = item;
      UpdateMargin();
    }
}

// ---- Enabling rules ----

void CProdForm::MirrorSellUnit(const std::string& unit) {
  SetTextString(N("E_SELLUNIT"), unit);
  SetTextString(N("E_SELLUNITB"), unit);
  for (const char* label : kSellUnitLabels) SetTextString(N(label), unit);
}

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
    Enable("C_STOCK", GetTextString(N("E_CODE")) != kJobMisc);
  }
  const bool shipping = entry == 4;
  for (const char* popup : kModePopups) {
    if (shipping) SetPopupItem(N(popup), 1);
    Enable(popup, !shipping && On("C_SELL"));
  }
}

std::string CProdForm::LastAccountIfLedger(const char* slot, bool needsGroup) {
  const std::string code = GlobalText(slot);
  if (code.empty()) return {};
  if (needsGroup) {
    OwnedRecord account;
    return FindAccount(code, account) && !ShortText(*account, AccountFields::Group).empty() ? code : std::string();
  }
  return NamesLedger(code) ? code : std::string();
}

void CProdForm::ApplyBuy() {
  EnableGroup("buy", On("C_BUY"));
  ExpenseAccountRule();
}

void CProdForm::ApplySell() {
  const bool on = On("C_SELL");
  EnableGroup("sell", on);
  ApplyClass();
  if (on) {
    Enable("E_SALESACCT", true);
    Enable("T_SALESACCT", true);
    if (GetTextString(N("E_SALESACCT")).empty()) {
      const std::string last = LastAccountIfLedger("defaultProductSales", On("C_SALESAPPEND"));
      if (!last.empty()) {
        SetTextString(N("E_SALESACCT"), last);
        ShowAccountName(N("E_SALESACCT"));
        modified = true;
      } else if (!GlobalText("defaultProductSales").empty()) {
        StoreGlobalText("defaultProductSales", "");
      }
    }
    Enable("T_INCOMEHEAD", true);
    Enable("C_SALESAPPEND", true);
  } else {
    SetTextString(N("E_SALESACCT"), "");
    SetTextString(N("T_SALESACCT"), "");
    SetChecked(N("C_SALESAPPEND"), false);
    for (const char* item : {"E_SALESACCT", "T_INCOMEHEAD", "C_SALESAPPEND"}) Enable(item, false);
  }
  ExpenseAccountRule();
}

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
    const char* slot = On("C_STOCK") ? "defaultProductCOGS" : "defaultProductPurchases";
    const std::string last = LastAccountIfLedger(slot, On("C_PURCHAPPEND"));
    if (!last.empty()) {
      SetTextString(N("E_PURCHACCT"), last);
      SetTextString(N("E_PURCHACCT2"), last);
      ShowAccountName(N("E_PURCHACCT"));
      ShowAccountName(N("E_PURCHACCT2"));
      modified = true;
    }
  }
  Enable("T_EXPENSEHEAD", applies);
  Enable("C_PURCHAPPEND", applies);
  const bool both = On("C_BUY") && On("C_SELL");
  EnableGroup("margin", both);
  UpdateMargin();
}

void CProdForm::ApplyStock() {
  const bool on = On("C_STOCK");
  if (on == ((storedFlags & kStock) != 0)) stockAdjustment.reset();
  if (!on && (storedFlags & kStock) && std::fabs(storedStockOnHand) >= 0.0001 && !ConfirmLeavingInventory()) {
    SetChecked(N("C_STOCK"), true);
    return;
  }
  Enable("C_COUNT", !on);
  const bool tracking = gGlobal->Boolean(kBooleanSerialTrackingEnabled);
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
    SetPopupItem(N("M_CLASS"), 1);
    Enable("M_CLASS", false);
    SetTextString(N("T_EXPENSEHEAD"), "Cost-of-Goods Expense Acct:");
  } else {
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
  if (!sAskAdjustment || !sCommitAdjustment) {
    DoAlert("This item still has stock on hand.",
            "To stop stocking it, remove its stock first (with a stock journal or a stocktake).", 2, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  SInventoryAdjustment adjustment;
  adjustment.adds = false;
  adjustment.quantity = storedStockOnHand;
  adjustment.value = storedStockOnHand * Item().GetUnitCost();
  adjustment.commit.adjustmentAccount = GetTextString(N("E_PURCHACCT"));
  if (!sAskAdjustment(adjustment)) return false;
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
    if ((storedFlags & kStock) && !(storedFlags & kCount)) SetFloat(N("E_COUNT"), storedStockOnHand);
  } else {
    Enable("C_STOCK", GetTextString(N("E_CODE")) != kJobMisc && GetPopupItem(N("M_CLASS")) == 1);
  }
  if (currentTab == 4) ShowTab(4);
}

void CProdForm::ApplyTracking(std::int16_t item) {
  const bool storedTracked = storedFlags & (kSerial | kBatch);
  const bool trackedNow = On("C_SERIAL") || On("C_BATCH");
  const bool holds = mode == kBrowse ? ItemHoldsStock(Item(), true) : std::fabs(storedStockOnHand) > 0;
  const std::string refusal =
      TrackingChangeRefusal(gGlobal->Boolean(kBooleanStocktakeModeActive), storedTracked, trackedNow, holds);
  if (!refusal.empty()) {
    DoAlert(refusal.c_str(), "", 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    SetChecked(N("C_SERIAL"), storedFlags & kSerial);
    SetChecked(N("C_BATCH"), storedFlags & kBatch);
  }
  (void)item;
  if (!On("C_BATCH")) SetChecked(N("C_EXPIRES"), false);
  const bool tracking = gGlobal->Boolean(kBooleanSerialTrackingEnabled) && On("C_STOCK");
  Enable("C_SERIAL", tracking && !On("C_BATCH"));
  Enable("C_BATCH", tracking && !On("C_SERIAL"));
  Enable("C_EXPIRES", tracking && On("C_BATCH"));
  if (On("C_SERIAL")) SetFloat(N("E_UCONVERT"), 1);
}

void CProdForm::BuyPriceChanged() {
  const double conversion = GetFloat(N("E_UCONVERT"));
  const std::string currency =
      gGlobal->Boolean(kBooleanMultiCurrencyEnabled) ? GetPopupText(N("M_BUYCURRENCY")) : std::string();
  const double standard = GetFloat(N("E_BUYPRICE")) / (conversion != 0 ? conversion : 1) / Rate(currency);
  SetFloat(N("E_STANDARDCOST"), standard);
  SetTextString(N("T_BUYPRICE"), Number(12, standard));
  UpdateMargin();
}

void CProdForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  const std::string name = GetItemName(item);
  if (name == "B_OK") CodeFields().newProductCode = GetTextString(N("E_CODE"));
  if (name == "B_NEXT") CodeFields().newProductCode.clear();
  if ((name == "B_NEXT" || name == "B_PREV") && CurrentItemIndex() <= ItemCount()) tabFocus[currentTab] = CurrentItemIndex();
  if (HandleNavigation(*this, item, N("B_OK"), N("B_PREV"), N("B_NEXT"))) return;
  static const char* const kQuiet[] = {"L_TABPANE", "L_HISTORY", "R_HISTORIC", "R_PENDING", "C_CALC", "C_NOZERO"};
  const bool quiet = std::any_of(std::begin(kQuiet), std::end(kQuiet), [&](const char* q) { return name == q; });
  if (!quiet) modified = true;
  if (name == "L_TABPANE") {
    const std::int16_t focused = CurrentItemIndex();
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
    const bool own = GetPopupItem(item) >= 3;
    if (!own) SetFloat(N("E_DISC"), 0);
    Enable("E_DISC", own && On("C_SELL"));
    ExpenseAccountRule();
  } else if (name == "C_MAKE") {
    ApplyMake();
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
    if (!On("C_SELL")) MirrorSellUnit(unit);
  } else if (name == "E_STANDARDCOST") {
    const std::string currency =
        gGlobal->Boolean(kBooleanMultiCurrencyEnabled) ? GetPopupText(N("M_BUYCURRENCY")) : std::string();
    SetFloat(N("E_BUYPRICE"), GetFloat(item) * GetFloat(N("E_UCONVERT")) * Rate(currency));
    BuyPriceChanged();
  } else if (name == "E_UCONVERT") {
    for (const char* mirror : {"E_QTY_BUY", "E_QTY_BOM", "E_QTY_INV"}) SetFloat(N(mirror), GetFloat(item));
    BuyPriceChanged();
  } else if (name == "E_BUYPRICE" || name == "M_BUYCURRENCY") {
    BuyPriceChanged();
  } else if (name == "B_STOCKTAKEADD") {
    auto* add = new CAddSerial;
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
    if (parts) parts->DoCommand(9);
  } else if (name == "B_NOTE") {
    DoCommand(6950);
  } else {
    for (const PriceField& price : kPriceFields)
      if (name == price.item || (price.mode && name == price.mode)) {
        if (price.mode && name == price.mode) BreakCascade();
        UpdateMargin();
      }
    if (name == "E_PLUSSAGE" || name == "E_DISC" || name == "E_MARGIN" || name == "M_MARGIN") UpdateMargin();
  }
  AdjustControls();
}

void CProdForm::PartsGridChanged() {
  if (!parts) return;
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
    const int n = std::atoi(name.c_str() + (category ? 5 : 6));
    const auto field = std::int16_t((category ? ProductFields::Category1 : ProductFields::Custom1) + n - 1);
    const std::string text = GetTextString(item);
    if (!text.empty() && text == ShortText(*record, field)) return true;
    return ValidateFieldValue(GetPane(item), rule, false, HeadlessFlag);
  }
  if (name == "E_CODE") {
    const std::string code = GetTextString(item);
    if (!code.empty() && code != codeAsRead && RefuseCodeInUse(kProductTable, ProductFields::Code, code)) return false;
    Enable("C_STOCK", code != kJobMisc && GetPopupItem(N("M_CLASS")) == 1 && !On("C_COUNT"));
    return true;
  }
  if (name == "E_UCONVERT") {
    if (std::fabs(GetFloat(item)) < 0.000001 || On("C_SERIAL")) {
      if (GetFloat(item) != 1 && !HeadlessFlag) SysBeep();
      SetFloat(item, 1);
    }
  }
  if (name == "E_UCONVERT" || name == "E_MINQTY" || name == "E_QTY_BOM") {
    if (On("C_AUTO"))
      SetFloat(N("E_QTY_BOM"), RoundToMinimumBuild(GetFloat(N("E_QTY_BOM")), GetFloat(N("E_MINQTY"))));
    SetFloat(N("E_QTY_BUY"), GetFloat(N("E_QTY_BOM")));
    SetFloat(N("E_QTY_INV"), GetFloat(N("E_QTY_BOM")));
    return true;
  }
  if (name == "E_QTY_BUY" || name == "E_QTY_INV") {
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
    SetTextString(N("T_SUPPNAME"), supplier);
    AdjustControls();
    return true;
  }
  for (std::size_t row = 0; row < kItemAccountFieldsTable.rows; ++row) {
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
      const std::uint16_t stored = RawField16(*account, AccountFields::Type);
      if (std::string{char(stored >> 8), char(stored & 0xFF)} != type) return false;
    }
    const std::string append = kItemAccountFieldsTable.Cell(row, 4);
    if (found && append != "-") {
      const bool grouped = !ShortText(*account, AccountFields::Group).empty();
      SetChecked(N(append.c_str()), grouped && code.find('-') == std::string::npos);
    }
    if (name == "E_PURCHACCT2") {
      SetChecked(N("C_PURCHAPPEND"), false);
      if (!code.empty() && !found) return false;
    }
    AdjustControls();
    return true;
  }
  return true;
}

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
  const std::string code = GetTextString(N("E_CODE"));
  bool may = !code.empty();
  for (const char* field : {"E_PURCHACCT", "E_SALESACCT", "E_ASSETACCT"})
    if (IsEnabled(*this, N(field)) && GetTextString(N(field)).empty()) may = false;
  if (may && (mode != kBrowse || code != codeAsRead) && Exists(kProductTable, ProductFields::Code, code)) may = false;
  if (may && code == kJobMisc && On("C_STOCK")) may = false;
  for (const char* field : {"E_PURCHACCT", "E_PURCHACCT2", "E_SALESACCT", "E_ASSETACCT"}) {
    if (!may) break;
    const std::int16_t item = N(field);
    if (!IsEnabled(*this, item)) continue;
    if (std::strcmp(field, "E_PURCHACCT2") == 0 && GetTextString(item).empty()) continue;
    if (!AccountFieldPasses(item)) may = false;
  }
  mayBeSaved = valid = may;
  UpdateNavButtons(N("B_PREV"), N("B_NEXT"), N("B_OK"));
}

// ---- Stock lists ----

void CProdForm::LoadLocationTotals() {
  if (!locations) return;
  const bool shown = gGlobal->Boolean(kBooleanStockLocationTracking) && On("C_SHOWLOC") && mode == kBrowse;
  std::vector<std::vector<std::string>> rows;
  if (shown)
    for (const CLocationRow& row : StockByLocation(Item()).rows) rows.push_back({row.Text(0), row.Text(1)});
  Rows(*locations, rows);
  Show("L_LOCS", shown && currentTab == 4);
}

void CProdForm::LoadSerials() {
  if (!serials) return;
  const bool shown = (On("C_SERIAL") || On("C_BATCH")) && mode == kBrowse;
  std::vector<std::vector<std::string>> rows;
  if (shown) {
    Owned<CSelection> inventory = Item().InventoryRecords();
    if (inventory) {
      OwnedRecord serial(NewRecordForTable(kInventoryTable));
      serial->AttachSelection(inventory.get());
      for (std::int32_t i = 0, n = inventory->Count(); i < n; ++i)
        if (serial->LoadAt(i))
          rows.push_back({ShortText(*serial, InventoryFields::Location), ShortText(*serial, InventoryFields::Identifier),
                          Number(9, serial->GetNumber(InventoryFields::Qty)),
                          Number(9, serial->GetNumber(InventoryFields::StockTakeNewQty))});
    }
  }
  Rows(*serials, rows);
  if (auto* counts = dynamic_cast<CSerialCountGrid*>(serials)) {
    counts->countsEditable = shown && !readOnly && gGlobal->Boolean(kBooleanStocktakeModeActive) &&
                             (!gGlobal->Boolean(kBooleanMultiUserPasswords) || CheckPrivilege(129, true));
    counts->wholeUnits = storedFlags & kSerial;
  }
  Show("L_SERIALS", shown && currentTab == 4);
}

void CProdForm::LoadStockFigures() {
  if (mode != kBrowse || !history) return;
  double committed = 0, onOrder = 0, transfers = 0;
  Owned<CSelection> lines(NewSelection(kDetailTable));
  const bool historic = On("R_HISTORIC");
  Item().OrderAwareStock(&committed, &onOrder, &transfers, lines.get(), historic, On("C_CALC"));
  std::vector<std::vector<std::string>> rows;
  auto* grid = static_cast<CHistoryGrid*>(history);
  grid->transactions.clear();
  grid->highlighted = -1;
  OwnedRecord line(NewRecordForTable(kDetailTable));
  line->AttachSelection(lines.get());
  for (std::int32_t i = 0, n = lines->Count(); i < n; ++i) {
    if (!line->LoadAt(i)) continue;
    const double quantity = line->GetNumber(DetailFields::StockQty);
    if (On("C_NOZERO") && quantity == 0) continue;
    rows.push_back({ShortText(*line, DetailFields::TransactionType), ShortText(*line, DetailFields::Account),
                    ShortText(*line, DetailFields::Description), Number(9, quantity),
                    Number(12, line->GetNumber(DetailFields::Gross))});
    grid->transactions.push_back(RawField32(*line, DetailFields::ParentSeq));
  }
  Rows(*history, rows);
  const double onHand = Item().GetNumber(ProductFields::StockOnHand);
  SetTextString(N("T_PENSOH"), Number(9, onHand));
  SetTextString(N("T_COMMITTED"), Number(9, committed));
  SetTextString(N("T_ORDERED"), Number(9, onOrder));
  SetTextString(N("T_XFER"), Number(9, transfers));
  SetTextString(N("T_EFFECTIVE"), Number(9, onHand - committed + onOrder + transfers));
}

// ---- Picture ----

void CProdForm::LoadPicture() {
  if (!picture) return;
  picture->ClearPicture();
  CFileSpec spec;
  const bool found = mode == kBrowse && FindPictureFile(ShortText(Item(), ProductFields::Code), spec);
  if (found) picture->SetImageFile(spec.GetPathString());
  Enable("B_DELETEPIC", found);
}

bool CProdForm::SavePicture(const std::string& code) {
  if (!picture || !picture->HasPicture()) {
    DeletePictureFiles(code);
    return true;
  }
  if (picture->hasFile) {
    CFileSpec source;
    source.SetPath(picture->filePath.c_str());
    return ImportProductPictureFile(code, source);
  }
  return StorePictureData(code, picture->GetPictureData(), kProductPictureKind);
}

// ---- Saving ----

void CProdForm::StoreSelling(std::uint32_t& flags) {
  CProduct& item = Item();
  SetDoubleField(item, ProductFields::SellPrice, GetFloat(N("E_SELLPRICEA")));
  const bool multiple = On("C_MULTPRICE");
  SetNumber(item, ProductFields::UseMultiplePrices, multiple ? 1 : 0);
  if (multiple)
    for (const PriceField& price : kPriceFields)
      if (price.breakNumber == 0 && price.level != 'A') SetDoubleField(item, price.field, GetFloat(N(price.item)));
  for (const PriceField& price : kPriceFields)
    if (price.breakNumber > 0) SetDoubleField(item, price.field, GetFloat(N(price.item)));
  const bool breaks = On("C_BREAKS");
  for (int k = 0; k < 4; ++k) SetNumber(item, kBreakQuantityFields[k], breaks ? GetFloat(N(kBreakFields[k])) : 0);
  flags = On("C_BREAKADD") ? flags | kBreakAdd : flags & ~kBreakAdd;
  SetDoubleField(item, ProductFields::MarginWarning, GetFloat(N("E_MARGIN")));
  SetDoubleField(item, ProductFields::SellDiscount, GetFloat(N("E_DISC")));
  SetNumber(item, ProductFields::SellDiscountMode, GetPopupItem(N("M_DISC")));
  for (int k = 0; k < 6; ++k) flags = WithPriceMode(flags, char('A' + k), PriceMode(GetPopupItem(N(kModePopups[k]))));
  auto taxCode = [&](const char* popup) {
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
  SetField16(item, ProductFields::Colour, std::uint16_t(colour >= 3 ? colour - 2 : 0));
  if (item.isNew) StoreChar(kCharNextItemColour, std::uint8_t(colour >= 3 ? colour - 2 : 0));
  item.SetTextFromString(ProductFields::SuppliersCode, GetTextString(N("E_SCODE")), 40);
  item.SetTextFromString(ProductFields::Supplier, GetTextString(N("E_SUPP")), 12);
  item.SetTextFromString(ProductFields::Description, GetTextString(N("E_NAME")), 256);
  item.SetTextFromString(ProductFields::Comment, GetTextString(N("E_COMMENT"), 1020), 1021);
  for (int k = 1; k <= 4; ++k)
    item.SetTextFromString(std::int16_t(ProductFields::Category1 + k - 1), GetTextString(N(("E_CAT" + std::to_string(k)).c_str())), 16);
  for (int k = 1; k <= 8; ++k)
    item.SetTextFromString(std::int16_t(ProductFields::Custom1 + k - 1), GetTextString(N(("E_USER" + std::to_string(k)).c_str())),
                           k <= 2 ? 256 : 16);
  item.SetTextFromString(ProductFields::BarCode, GetTextString(N("E_BARCODE")), 20);
  item.SetTextFromString(ProductFields::SalesAcct, GetTextString(N("E_SALESACCT")), 14);
  const char* cost = IsEnabled(*this, N("E_PURCHACCT")) ? "E_PURCHACCT" : "E_PURCHACCT2";
  item.SetTextFromString(ProductFields::COGAcct, GetTextString(N(cost)), 14);
  item.SetTextFromString(ProductFields::StockAcct, GetTextString(N("E_ASSETACCT")), 14);
  std::uint32_t flags = RawField32(item, ProductFields::Flags);
  StoreSelling(flags);
  SetNumber(item, ProductFields::BuyWeight, GetFloat(N("E_BUYWEIGHT")));
  SetNumber(item, ProductFields::SellWeight, GetFloat(N("E_SELLWEIGHT")));
  SetNumber(item, ProductFields::Plussage, GetFloat(N("E_PLUSSAGE")));
  SetDoubleField(item, ProductFields::BuyPrice, GetFloat(N("E_BUYPRICE")));
  if (gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) {
    const std::string currency = GetPopupText(N("M_BUYCURRENCY"));
    item.SetTextFromString(ProductFields::BuyPriceCurrency,
                           currency == TaxDocumentSettings().BaseCurrency() ? std::string() : currency, 4);
  }
  SetDoubleField(item, ProductFields::CostPrice, GetFloat(N("E_STANDARDCOST")));
  item.SetTextFromString(ProductFields::BuyUnit, GetTextString(N("E_BUYUNIT")), 6);
  SetDoubleField(item, ProductFields::MinBuildQty, std::max(0.0001, GetFloat(N("E_MINQTY"))));
  SetDoubleField(item, ProductFields::NormalBuildQty, std::max(0.0001, GetFloat(N("E_QTY_BUY"))));
  SetDoubleField(item, ProductFields::ReorderLevel, GetFloat(N("E_REORDER")));
  const double conversion = GetFloat(N("E_UCONVERT"));
  SetDoubleField(item, ProductFields::ConversionFactor, conversion != 0 ? 1 / conversion : 1);
  SetNumber(item, ProductFields::JobPricingMode, GetPopupItem(N("M_JOBPRICE")));
  SetNumber(item, ProductFields::LeadTimeDays, GetFloat(N("E_LEADTIME")));
  for (const FlagBox& box : kFlagBoxes) flags = On(box.item) ? flags | box.bit : flags & ~box.bit;
  if (!On("C_BATCH")) flags &= ~kExpires;
  flags = On("C_UPDATEBUY") ? flags & ~kNoBuyUpdate : flags | kNoBuyUpdate;
  SetField32(item, ProductFields::Flags, flags);
  if (mode != kBrowse) SetDoubleField(item, ProductFields::Count, GetFloat(N("E_COUNT")));
  const std::int16_t type = GetPopupItem(N("M_CLASS"));
  item.SetTextFromString(ProductFields::Type, std::string(1, kClasses[type >= 1 && type <= 5 ? type - 1 : 0]), 2);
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
  struct InAfter {
    bool& flag;
    explicit InAfter(bool& f) : flag(f) { flag = true; }
    ~InAfter() { flag = false; }
  } scope(inAfter);
  if ((serials && !serials->CommitCell()) || (parts && !parts->CommitCell())) {
    valid = false;
    return;
  }
  if (!readOnly) {
    if (pictureChanged && picture && picture->hasFile && !picture->HasPicture()) {
      DoAlert("Image missing", "The image file added to this item has been moved or deleted.", 2, nullptr,
              kDefaultButtons, nullptr, nullptr, 0);
      picture->ClearPicture();
      valid = false;
      return;
    }
    for (const char* field : {"E_CAT1", "E_CAT2", "E_CAT3", "E_CAT4", "E_USER1", "E_USER2", "E_USER3", "E_USER5",
                              "E_USER6", "E_USER7", "E_USER8", "E_USER4"})
      if (!ValidateFieldValue(GetPane(N(field)), ValidationOf(N(field)), true, HeadlessFlag)) {
        valid = false;
        SelectItem(N(field));
        return;
      }
    CProduct& item = Item();
    const std::string code = Cut(GetTextString(N("E_CODE")), 31);
    const bool added = item.isNew;
    if (added && Exists(kProductTable, ProductFields::Code, code)) {
      ErrorAlert(2, 71);
      valid = false;
      return;
    }
    {
      StSessionTransaction transaction(added ? kTransAddProduct : kTransModifyProduct);
      if (mode == kBrowse && !codeAsRead.empty() && code != codeAsRead) {
        if (gGlobal->Boolean(kBooleanCarryItemCodeChanges) &&
            DoAlert("Change product code in existing transactions?", "", 0, nullptr, "Change codes", "Don't change",
                    nullptr, 0) == 1)
          ReplaceProductCode(codeAsRead, code);
        if (picture && picture->HasPicture()) pictureChanged = true;
      }
      item.SetTextFromString(ProductFields::Code, code, 32);
      StoreIntoRecord();
      if (added && On("C_STOCK")) SetDoubleField(item, ProductFields::StockTakeValue, item.GetCostPrice());
      if (stockAdjustment && !On("C_STOCK") && sCommitAdjustment && !added) {
        // The stock leaves inventory while the item is still stocked.
        OwnedRecord stocked = NewRecordOnSelection(kProductTable);
        if (SelectText(*stocked, ProductFields::Code, codeAsRead) > 0) sCommitAdjustment(*stockAdjustment, *stocked->Selection());
        stockAdjustment.reset();
        storedStockOnHand = 0;
      }
      if (item.Write() != noErr) {
        valid = false;
        return;
      }
      if (mode == kBrowse) {
        // The fields an ordinary write skips, under the record's priority lock.
        OwnedRecord locked = NewRecordOnSelection(kProductTable);
        if (SelectText(*locked, ProductFields::Code, code) > 0) {
          locked->Selection()->GoToFirst();
          {
            StLockedRecord lock(*locked);
            SetDoubleField(*locked, ProductFields::CostPrice, GetFloat(N("E_STANDARDCOST")));
            SetDoubleField(*locked, ProductFields::BuyPrice, GetFloat(N("E_BUYPRICE")));
            locked->SetTextFromString(ProductFields::BuyPriceCurrency, ShortText(item, ProductFields::BuyPriceCurrency), 4);
            if (locked->GetNumber(ProductFields::Count) != GetFloat(N("E_COUNT")))
              SetDoubleField(*locked, ProductFields::Count, GetFloat(N("E_COUNT")));
            locked->Unlock();
          }
        }
      }
      if (pictureChanged && !DocumentHooks().IsServerClient()) SavePicture(code);
      if (partsChanged && parts)
        WriteBillOfMaterials(RawField32(item, ProductFields::SequenceNumber), parts->lines);
    }
    recordWritten = true;
    codeAsRead = code;
    storedFlags = RawField32(item, ProductFields::Flags);
    NotifyTablesChanged({kProductTable, kBuildTable});
  }
  modified = false;
  pictureChanged = partsChanged = false;
  StoreChar(kCharLastItemTab, std::uint8_t(currentTab));
  CForm::After();
  SendDoneCommand();
}

void CProdForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  switch (command) {
    case 8:
    case 9:
      if (parts && currentTab == 7) parts->DoCommand(command);
      return;
    case 3008:
    case 3010:
      if (parts && currentTab == 7 && On("C_MAKE") && !readOnly) {
        parts->DoCommand(command == 3008 ? kAddLineCommand : kDeleteLineCommand);
        PartsGridChanged();
      }
      return;
    case 3009:
      OpenHighlightedTransaction();
      return;
    case 80007:
      pictureChanged = modified = true;
      if (picture) picture->ClearPicture();
      return;
    case 90100:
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
  if (currentTab != 5 || !grid || grid->highlighted < 0 ||
      grid->highlighted >= static_cast<std::int32_t>(grid->transactions.size()))
    return false;
  CSelection* found = NewSelection(kTransactionTable);
  const std::uint32_t sequence = grid->transactions[static_cast<std::size_t>(grid->highlighted)];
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
  if (request.selection) request.selection->Dispose();
  return true;
}

void CProdForm::UpdateMenus() {
  CRForm::UpdateMenus();
  if (mItems.empty()) return;
  if (auto* grid = dynamic_cast<CHistoryGrid*>(history); grid && currentTab == 5 && grid->highlighted >= 0)
    EnableMenuCommand(3009);
  const bool grid = currentTab == 7 && parts;
  if (grid && On("C_MAKE") && !readOnly) {
    EnableMenuCommand(3008);
    if (parts->rowCount > 0) EnableMenuCommand(3010);
  }
  if (grid) {
    EnableMenuCommand(8);
    EnableMenuCommand(9);
  }
  EnableMenuCommand(6950);
}

void CProdForm::Dispose() {
  if (window) {
    StoreChar(kCharLastItemTab, std::uint8_t(currentTab));
    if (!mItems.empty()) {
      StoreBoolean(kBooleanItemIncludeUnposted, On("C_CALC"));
      StoreBoolean(kBooleanItemTotalsByLocation, On("C_SHOWLOC"));
      StoreBoolean(kBooleanItemExcludeZeroQty, On("C_NOZERO"));
    }
  }
  CRForm::Dispose();
}

CProdForm* OpenItemWindow(CSelection* selection) {
  auto* window = new CProdForm;
  RecordWindowRequest request;
  request.selection = selection;
  if (!window->InitForm(kItemForm, &request, nullptr)) return nullptr;
  return window;
}
