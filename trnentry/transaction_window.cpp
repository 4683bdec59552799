#include "trnentry/transaction_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/line_mirror.h"
#include "accounting/reference_numbers.h"
#include "accounting/smart_distribute.h"
#include "accounting/system_lines.h"
#include "books/line_operations.h"
#include "books/transaction_save.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "controls/tab_control.h"
#include "dialogs/bank_menus.h"
#include "dialogs/record_fields.h"
#include "dialogs/sticky_note_editor.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/builtin_strings.h"
#include "foundation/dialog_utils.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/record_window_request.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "records/account.h"
#include "records/change_notices.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "records/transaction_services.h"
#include "records/transaction_type_names.h"
#include "dialogs/chart_code_window.h"
#include "script/builtins/window_access_builtins.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "trnentry/attachment_picture.h"
#include "trnentry/data/transaction_field_limits_table.h"
#include "trnentry/entry_tables.h"
#include "trnentry/ship_quantities.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window_types.h"
#include "trnentry/typing_history.h"
#include "ui/framework/bartender.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

using trnentry_data::kTransactionFieldLimitsTable;

namespace {

constexpr std::int16_t kStockJournalNamesList = 131;  // by journal kind
constexpr std::int16_t kNoLinesSet = 999, kGeneralJournalSet = 199, kStockJournalSet = 195;
constexpr std::uint32_t kEnteredByGrossFlag = 0x1000000;

std::string Text(CRecord& record, std::int16_t field) { return TextOf(record, field); }

// The record field of user field i (0-7).
std::int16_t UserField(std::int16_t i) {
  return std::int16_t(i < 3 ? TransactionFields::User1 + i : TransactionFields::User4 + (i - 3));
}

std::string DateText(Date1904 date) {
  Str255 out = {0};
  if (date == 0) return {};
  StartNumFormatter().FormatDate(0, date, out);
  return PStrToString(out);
}

// The column set of a journal kind.
std::int16_t JournalSet(std::int16_t kind) {
  switch (kind) {
    case 0: return kGeneralJournalSet;
    case 1: case 2: return 196;
    case 7: return 194;
    default: return 195;
  }
}

bool TaxUsed() { return !AccountServices().NoAccountTaxCodes(); }

// Whether the document works out the amount of the type from its lines (sales invoices,
// receipts, purchase invoices, payments each by its own setting).
bool TotalFromLines(std::uint16_t type) {
  constexpr int kBooleanTotalFromLinesDI = 20, kBooleanTotalFromLinesCR = 21, kBooleanTotalFromLinesCI = 22,
                kBooleanTotalFromLinesCP = 23;
  if (!gGlobal) return false;
  switch (type) {
    case kTransDI: return gGlobal->Boolean(kBooleanTotalFromLinesDI);
    case kTransCR: return gGlobal->Boolean(kBooleanTotalFromLinesCR);
    case kTransCI: return gGlobal->Boolean(kBooleanTotalFromLinesCI);
    case kTransCP: return gGlobal->Boolean(kBooleanTotalFromLinesCP);
    default: return false;
  }
}

int CountRecordsWithText(std::int16_t table, std::int16_t field, const std::string& text) {
  if (text.empty()) return 0;
  OwnedRecord records = NewRecordOnSelection(table);
  return posting_records::SelectText(*records, field, text);
}

// The account an invoice's or a payment's other side goes to when it names none: the
// name's receivable (sales) or payable (purchases) account, else the first control account
// of that kind; the default bank account of receipts or payments.
std::string DefaultContra(std::uint16_t type, const std::string& nameCode) {
  if (type == kTransCP || type == kTransCR) {
    Str255 bank = {0};
    TransactionServices().DefaultBankAccount(type == kTransCP, bank);
    return PStrToString(bank);
  }
  if (type != kTransDI && type != kTransCI) return {};
  const bool sale = type == kTransDI;
  if (!nameCode.empty())
    if (OwnedRecord name = FindRecordByText(kNameTable, NameFields::Code, nameCode)) {
      const std::string account = Text(*name, sale ? NameFields::RecAccount : NameFields::PayAccount);
      if (!account.empty()) return account;
    }
  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  accounts->Selection()->SelectAll();
  const std::uint16_t control = sale ? TwoCharCode('A', 'R') : TwoCharCode('A', 'P');
  for (std::int32_t i = 0; i < accounts->Selection()->Count(); ++i)
    if (accounts->LoadAt(i) && RawField16(*accounts, AccountFields::System) == control)
      return Text(*accounts, AccountFields::Code);
  return {};
}

}  // namespace

bool CTrnForm::InitForm(std::int16_t id, void* request, CBureaucrat* formOwner) {
  // The type the opener asked for; Before makes a new transaction of it.
  const auto* asked = static_cast<const RecordWindowRequest*>(request);
  typeCode = asked && asked->newType.size() == 2 ? TwoCharCode(asked->newType[0], asked->newType[1]) : 0;
  return CRForm::InitForm(id, request, formOwner);
}

CRecord* CTrnForm::MakeRecord() { return NewRecordForTable(kTransactionTable); }

std::int16_t CTrnForm::Table() const { return kTransactionTable; }

CTransaction& CTrnForm::Transaction() { return static_cast<CTransaction&>(*record); }
CTransaction& CTrnForm::GridTransaction() { return Transaction(); }

CPane* CTrnForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == kEntry) {
    if (CPane* pane = InstallInvoiceGrid(spec, item)) return pane;
  }
  if (item != kList) {
    // The invoice grid, the toolbar and the picture stand in for panes to come: hidden ones
    // must not take the clicks meant for the lines below them.
    CPane* pane = CRForm::InstallListPane(spec, item);
    if (!(spec.flags & kItemVisible)) pane->shown = false;
    return pane;
  }
  detailSelection = NewSelection(kDetailTable);
  detailList = new CEdList;
  grid = new CEditTrnDetails;
  grid->host = this;
  grid->detailSelection = detailSelection;
  grid->maxLines = kMaxDetailLines;
  grid->canInsertLines = true;
  detailList->table = kDetailTable;  // scripts may append columns of the lines' fields
  detailList->Install(this, window, grid, kNoLinesSet, spec.bounds, item);
  return detailList;
}

void CTrnForm::Setup(void*) {
  prevItem = kPrev;
  nextItem = kNext;
  okItem = kOK;
  itemColumnsId = TaxUsed() ? 198 : 209;
  accountColumnsId = TaxUsed() ? 200 : 208;
  if (auto* prices = dynamic_cast<CPopup*>(GetPane(kPriceCode))) prices->AppendItems("A;B;C;D;E;F");
  const TsvTable& limits = kTransactionFieldLimitsTable;
  for (std::size_t row = 0; row < limits.rows; ++row)
    LimitField(*this, std::int16_t(std::atoi(limits.Cell(row, 0))), std::atoi(limits.Cell(row, 1)),
               std::uint32_t(std::strtoul(limits.Cell(row, 2), nullptr, 16)));
  for (std::int16_t item : kTypeLabelItems) formLabels.push_back(GetTextString(item));
  InstallToolbar();
}

std::vector<CDetail*> CTrnForm::Details() const { return grid ? grid->Lines() : std::vector<CDetail*>(); }

Date1904 CTrnForm::GridDate() {
  Str255 text = {0};
  StringToPStr(GetTextString(kDate), text);
  const Date1904 date = text[0] ? StartNumFormatter().ParseDate(text) : 0;
  return date ? date : Date1904(RawField32(Transaction(), TransactionFields::TransDate));
}

double CTrnForm::ItemNumber(std::int16_t item) {
  Str255 text = {0};
  StringToPStr(GetTextString(item), text);
  return CNumFormatter::ParseNumber(1, text);
}

double CTrnForm::GridEnteredGross() { return ItemNumber(kGross); }

bool CTrnForm::GridEnteredByGross() {
  return GetTextString(kFlag) == "?" || (RawField32(Transaction(), TransactionFields::Flags) & kEnteredByGrossFlag);
}

void CTrnForm::SetTabTitles(const std::string& titles) {
  if (tabTitles == &titles) return;
  tabTitles = &titles;
  if (auto* tabs = dynamic_cast<CTabControl*>(GetPane(kTabs))) tabs->SetTabs(titles);
}

void CTrnForm::LoadLines() {
  parkedLines.Clear();
  enteredRow = -1;
  CTransaction& trans = Transaction();
  std::vector<CDetail*> rows;
  const std::int32_t parent =
      mode != kNewRecord || !record->isNew ? std::int32_t(selection->CurrentSequenceNumber()) : 0;
  if (parent > 0) {
    CSubFile stored;
    stored.Init(detailSelection, kDetailTable);
    if (stored.ReadSubRecords(parent) == noErr) {
      CLineMirror mirror(detailSelection);
      mirror.OnDetailRecords(stored, [&](CSubFile& lines) {
        // A copy starts unposted and unshipped; the lines posting added are not the user's.
        if (record->isNew) ResetDetailsForCopy(lines);
        RemoveSystemLines(trans, lines);
        for (std::int32_t i = 1; i <= lines.Count(); ++i) rows.push_back(static_cast<CDetail*>(DetailAt(lines, i).Clone()));
      });
    }
    stored.DisposeItems();
  }
  grid->SetDetails(std::move(rows));
}

void CTrnForm::ApplyTab() {
  auto* tabs = dynamic_cast<CTabControl*>(GetPane(kTabs));
  const std::int16_t tab = tabs ? tabs->GetValue() : 1;
  std::int16_t set;
  if (typeCode == kTransJN) {
    journalKind = JournalKindOfTab(tab);
    itemLines = journalKind != 0;
    set = JournalSet(journalKind);
  } else if (isOrder) {
    itemLines = true;
    set = itemColumnsId;
  } else {
    itemLines = tab == 2;
    set = itemLines ? itemColumnsId : accountColumnsId;
  }
  grid->itemMode = itemLines;
  // Split (a named allocation) cuts an amount over accounts: account lines only, not journals.
  itemLines || typeCode == kTransJN || payingInvoices ? HideItem(kSplit) : ShowItem(kSplit);
  // Ex Tax works on a line of the grid: not while invoices are paid, nor on a journal.
  typeCode == kTransJN || payingInvoices ? HideItem(kExTax) : ShowItem(kExTax);
  grid->journalKind = journalKind;
  grid->columnSet = set;
  // Optional columns appended before go with a reload of the declared ones.
  if (!grid->optionalFields.empty()) {
    grid->optionalFields.clear();
    detailList->columnSet = -1;
  }
  detailList->SetColumnSet(set);
  AddOptionalColumns(set);
  // An order's freight row shows with its lines; a window that is no order gives it back.
  ShowFreightRow(isOrder && itemLines);
  if (typeCode == kTransSO || typeCode == kTransPO) ShowBackorders(tab == 2);
  grid->Refresh();
  // What the lines total, what answers a click and the margins follow the set shown.
  RecalcTotals();
  RefreshMargins();
}

void CTrnForm::ShowBackorders(bool on) {
  if (!on && parkedLines.Empty()) return;
  std::vector<CDetail*> lines = grid->ReleaseLines();
  CStringSpace* space = Transaction().stringSpace;
  parkedLines.Restore(lines, space);
  if (on) parkedLines.Park(lines, space);
  grid->SetDetails(std::move(lines));
}

void CTrnForm::AddOptionalColumns(std::int16_t set) {
  // The columns the document asks for, in order: the job of account and item lines ("Show
  // Job column in transaction entry window"), and the serial or batch number of item lines
  // and of stock journals moving items ("Serial/Batch Number Tracking").
  constexpr int kBooleanJobColumn = 71;
  struct Optional {
    std::int16_t field;
    const char* title;
    std::int16_t width;
    int setting;
    bool accountLines, stockJournal;
  };
  static constexpr Optional kOptional[] = {
      {DetailFields::JobCode, "Job", 49, kBooleanJobColumn, true, false},
      {DetailFields::SerialNumber, "Serial/Batch", 100, kBooleanSerialTrackingEnabled, false, true},
  };
  if (!gGlobal) return;
  grid->declaredColumns = static_cast<std::int32_t>(grid->columns.size());
  for (const Optional& optional : kOptional) {
    const bool inSet = set == itemColumnsId || (optional.accountLines && set == accountColumnsId) ||
                       (optional.stockJournal && set == kStockJournalSet);
    if (!inSet || !gGlobal->Boolean(optional.setting)) continue;
    GridColumn column;
    column.width = detailList->SavedColumnWidth(grid->columns.size())
                       .value_or(std::int16_t(optional.width * detailList->screenScale));
    column.title = optional.title;
    column.flag = kEditableColumn;
    grid->optionalFields.push_back(optional.field);
    grid->columns.push_back(column);
  }
  if (!grid->optionalFields.empty()) grid->FitStretchColumn(grid->frame.Width());
}

bool CTrnForm::Before(void* parameter) {
  ReadRecord();
  loadedSequence = mode == kBrowse ? selection->CurrentSequenceNumber() : 0;
  infoEdited = false;
  LoadAttachmentState();
  CTransaction& trans = Transaction();
  if (mode == kNewRecord && record->isNew && LookOfType(typeCode)) {
    const std::string letters = TypeLetters(typeCode);
    Str255 type = {0};
    StringToPStr(letters, type);
    trans.WType(type);
  }
  typeCode = trans.TypeCode();
  if (!LookOfType(typeCode)) typeCode = kTransCR;
  if ((mode == kNewRecord || mode == kDuplicate) && !MayEnterType()) {
    abortOpening = true;
    return false;
  }
  // A receipt or payment of a name's invoices carries allocations that no copy may take.
  if (mode == kDuplicate && (typeCode == kTransCP || typeCode == kTransCR) &&
      Text(trans, TransactionFields::Type).size() == 3 && !Text(trans, TransactionFields::NameCode).empty()) {
    ErrorAlert(2, 116);
    abortOpening = true;
    return false;
  }
  keepReference = false;
  if (mode == kDuplicate && !StartDuplicate()) {
    abortOpening = true;
    return false;
  }
  isOrder = IsOrderType(typeCode);
  journalKind = JournalKindOfFlags(RawField32(trans, TransactionFields::Flags));
  if (isOrder) {
    itemColumnsId = typeCode == kTransPO ? 213 : typeCode == kTransSO ? 212 : 211;
    SetTextField(trans, TransactionFields::Status, "");
    SetField16(trans, TransactionFields::Period, 0);
  } else {
    itemColumnsId = TaxUsed() ? 198 : 209;
  }
  processItem = typeCode == kTransPO ? kProcessPO : typeCode == kTransSO ? kProcessSO : kProcessQU;
  isOrder ? HideItem(kPost) : ShowItem(kPost);
  isOrder ? HideItem(kGross) : ShowItem(kGross);
  isOrder ? ShowItem(kOrderTotal) : HideItem(kOrderTotal);
  posted = trans.IsPosted();
  for (std::int16_t item : {kName, kUserRef, kDate, kGross, kOrderNum, kProdCode, kWriteOffAccount, kQty})
    posted || readOnly ? DisableItem(item) : EnableItem(item);
  posted || readOnly ? DisableItem(kPriceCode) : EnableItem(kPriceCode);
  grid->editFlags = posted || readOnly ? kGridReadOnly : 0;
  SetTitle();
  LoadLines();
  // Tabs and the column set: a journal by its kind, an order by its type, others by their first line.
  auto* tabs = dynamic_cast<CTabControl*>(GetPane(kTabs));
  if (typeCode == kTransJN) {
    SetTabTitles(kJournalKindTitles);
    if (tabs) tabs->SetValue(TabOfJournalKind(journalKind));
  } else {
    const std::vector<CDetail*> lines = Details();
    const bool items = isOrder || (!lines.empty() && !Text(*lines.front(), DetailFields::StockCode).empty());
    SetTabTitles(typeCode == kTransPO || typeCode == kTransSO ? kOrderLineTitles
                 : typeCode == kTransQU                      ? kItemsTitle
                                                             : kAccountItemTitles);
    if (tabs) tabs->SetValue(items && !isOrder ? 2 : 1);
  }
  // An invoice not yet posted may be given discount terms of its own.
  (typeCode == kTransCI || typeCode == kTransDI) && !posted ? ShowItem(kTerms) : HideItem(kTerms);
  ShowTransactionCurrency();
  if (payingInvoices) SetPayingInvoices(false);
  invoicesNameCode.clear();
  ApplyTab();
  SetLabelsForType(typeCode);
  ShowFields();
  if (record->isNew) DetermineCurrency();
  SetLayout(userRowsShown, analysisRowShown);
  // A posted transaction takes no deposit and cannot be posted again, nor can one on hold.
  if (posted) HideItem(kDepositBox);
  SetChecked(kDepositBox, false);
  posted || posted || readOnly || DocumentReadOnly() || IsSet(kHold) ? DisableItem(kPost) : EnableItem(kPost);
  // An order's lines keep their prices; their order values follow the date.
  if (isOrder) RepriceLines(true);
  if (mode == kDuplicate) FinishDuplicate();
  // A payment or receipt saved against invoices shows its allocations.
  const std::string stored = Text(trans, TransactionFields::Type);
  if (stored == "CRD" || stored == "CPC") LoadInvoicesToPay(stored == "CRD" ? 2 : 0, stored == "CPC" ? 2 : 0);
  RecalcTotals();
  ItemHit(kRefreshLineButtons);
  mRowsSeen = grid->rowCount;
  mGrossSeen = totals.gross;
  const bool verdict = CRForm::Before(parameter);
  if (mode == kBrowse) modified = false;
  if (verdict && mode != kDuplicate && typeCode == kTransSO && !record->isNew && !posted && !readOnly)
    OfferShipQuantityUpdate();
  return verdict;
}

void CTrnForm::OfferShipQuantityUpdate() {
  constexpr int kBooleanNoShipUpdating = 38;  // "Sales Order Ship Qty Updating", kept inverted
  const std::string stored = Text(Transaction(), TransactionFields::Type);
  if (stored.size() == 3 && stored[2] == 'C') return;  // complete
  const std::vector<CDetail*> lines = Details();
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    CDetail& line = **it;
    if (line.GetNumber(DetailFields::BackorderQty) <= 0.00005) continue;
    Owned<CRecord> item = FindRecordByText(kProductTable, ProductFields::Code, Text(line, DetailFields::StockCode));
    if (!item || item->GetNumber(ProductFields::StockOnHand) <= line.GetNumber(DetailFields::StockQty)) continue;
    // Only the first such line counts, asked or not.
    if (!gGlobal || gGlobal->Boolean(kBooleanNoShipUpdating) ||
        !AskYesNo("Update ship quantities to match current stock levels?", "", nullptr, "Update", "Don't Update", 1, 0))
      return;
    SetShipQuantities(lines, false, [this](CDetail& changed) { grid->RecomputeItemAmounts(changed); });
    grid->Refresh();
    modified = true;
    currentItem = 0;
    AdjustControls();
    return;
  }
}

void CTrnForm::ShowFields() {
  CTransaction& trans = Transaction();
  SetTextString(kName, Text(trans, TransactionFields::NameCode));
  // Every type's own number (an invoice's "Invoice #", a receipt's "Receipt #") is its
  // OurRef beside the reference label; the other party's (an order number, a purchase
  // order's supplier invoice) its TheirRef.
  SetTextString(kUserRef, Text(trans, TransactionFields::OurRef));
  SetTextString(kOrderNum, Text(trans, TransactionFields::TheirRef));
  SetTextString(kDate, DateText(Date1904(RawField32(trans, TransactionFields::TransDate))));
  SetTextString(kDueDate, DateText(Date1904(RawField32(trans, TransactionFields::DueDate))));
  SetTextString(kGross, AmountText(trans.GetNumber(TransactionFields::Gross)));
  Str255 text = {0};
  SetTextString(kTo, PStrToString(trans.GetToFrom(text)));
  SetTextString(kDesc, Text(trans, TransactionFields::Description));
  SetTextString(kAnalysis, Text(trans, TransactionFields::Analysis));
  SetTextString(kFlag, Text(trans, TransactionFields::Flag));
  SetTextString(kDept, Text(trans, TransactionFields::Salesperson));
  // An order's freight: its item, details and amount (the amount only with an item).
  SetTextString(kFreight, Text(trans, TransactionFields::FreightCode));
  SetTextString(kFreightDetails, Text(trans, TransactionFields::FreightDetails));
  SetTextString(kFreightAmount, AmountText(trans.GetNumber(TransactionFields::FreightAmount)));
  Text(trans, TransactionFields::FreightCode).empty() || posted ? DisableItem(kFreightAmount) : EnableItem(kFreightAmount);
  const std::int16_t period = std::int16_t(RawField16(trans, TransactionFields::Period));
  if (auto* periods = dynamic_cast<CPopup*>(GetPane(kPeriod))) {
    Str255 name = {0};
    TransactionServices().GetPeriodName(period, name);
    periods->SetChoices(posted ? PStrToString(name) + " (posted)" : PStrToString(name));
    periods->SetValue(1);
  }
  posted ? ShowItem(kPosted) : HideItem(kPosted);
  if (typeCode == kTransCP || typeCode == kTransCR) ShowBanks();
  SetChecked(kHold, trans.IsOnHold());
  recurredBefore = RawField16(trans, TransactionFields::Recurring) != 0;
  SetChecked(kRecurring, recurredBefore);
  const std::int16_t colour = std::int16_t(RawField16(trans, TransactionFields::Colour));
  SetPopupItem(kColour, colour > 0 ? std::int16_t(colour + 2) : 1);
  nameDiscount = 0;
  // A stored address overrides the name's; the others follow the name.
  Str255 address = {0};
  const std::string mail = PStrToString(trans.GetMailingAddress(address));
  const std::string delivery = PStrToString(trans.GetDeliveryAddress(address));
  SetChecked(kMailBox, !mail.empty());
  SetChecked(kDelivBox, !delivery.empty());
  FillAddressesFromName(mail.empty(), delivery.empty());
  if (!mail.empty()) {
    SetTextString(kMail, mail);
    EnableItem(kMail);
  }
  if (!delivery.empty()) {
    SetTextString(kDeliv, delivery);
    EnableItem(kDeliv);
  }
  for (std::int16_t i = 0; i < 8; ++i) SetTextString(std::int16_t(kUser1 + i), Text(trans, UserField(i)));
  ShowPayerBankDetails();
  const std::string price = Text(trans, TransactionFields::ProdPriceCode);
  const std::int16_t level = price.empty() || price[0] < 'A' || price[0] > 'F' ? 1 : std::int16_t(price[0] - 'A' + 1);
  SetPopupItem(kPriceCode, level);
}

void CTrnForm::ShowBanks(bool sameCurrency) {
  auto* banks = dynamic_cast<CPopup*>(GetPane(kBank));
  if (!banks) return;
  const std::string contra = Text(Transaction(), TransactionFields::Contra);
  // Posted, only its own bank; a receipt may go into any bank account, a payment comes
  // from an active one (of any currency when the document keeps several).
  BankMenuFilter filter = BankMenuFilter::kAll;
  const std::string currency = Text(Transaction(), TransactionFields::Currency);
  if (posted) {
    SetSingleBankCode(contra);
    filter = BankMenuFilter::kOneBank;
  } else if (sameCurrency) {
    // The home currency's accounts keep no code or the home code.
    SetBankLocateCurrency(currency);
    filter = currency.empty() ? BankMenuFilter::kNone : BankMenuFilter::kSameCurrency;
  } else if (typeCode == kTransCP) {
    filter = Currencies().multiCurrency ? BankMenuFilter::kActive : BankMenuFilter::kActiveLocal;
  }
  BankMenu menu = BankMenuFor(filter);
  if (posted && menu.codes.empty() && !contra.empty()) menu = {{contra}, {contra}};  // its bank, no longer offered
  bankAccounts = menu.codes;
  banks->DeleteAllItems();
  for (const std::string& entry : menu.entries) banks->AppendLiteralItem(entry);
  if (menu.entries.empty()) banks->AppendLiteralItem("-");
  // A new one starts on the document's bank account of its kind; a Contra not offered, or
  // no such account, becomes the first account offered in the home currency.
  const std::string wanted = contra.empty() ? DefaultContra(typeCode, {}) : contra;
  auto found = std::find(bankAccounts.begin(), bankAccounts.end(), wanted);
  // Of one currency, the document's bank account of the kind when offered, else the list's.
  if (found == bankAccounts.end() && sameCurrency)
    found = std::find(bankAccounts.begin(), bankAccounts.end(), DefaultContra(typeCode, {}));
  if (found == bankAccounts.end() && sameCurrency)
    found = menu.located > 0 && std::size_t(menu.located) <= bankAccounts.size()
                ? bankAccounts.begin() + (menu.located - 1)
                : bankAccounts.begin();
  if (found == bankAccounts.end())
    found = std::find_if(bankAccounts.begin(), bankAccounts.end(), [](const std::string& code) {
      OwnedRecord account = FindRecordByText(kAccountTable, AccountFields::Code, code);
      const std::string currency = account ? Text(*account, AccountFields::Currency) : std::string();
      return currency.empty() || SameCaseless(currency, Currencies().homeCode);
    });
  const std::size_t chosen = found == bankAccounts.end() ? 0 : std::size_t(found - bankAccounts.begin());
  banks->SetValue(std::int16_t(chosen + 1));
  if (!posted && chosen < bankAccounts.size() && bankAccounts[chosen] != contra)
    SetTextField(Transaction(), TransactionFields::Contra, bankAccounts[chosen]);
}

std::string CTrnForm::ChosenBank() {
  auto* banks = dynamic_cast<CPopup*>(GetPane(kBank));
  if (!banks || !banks->shown) return {};
  const std::int16_t value = banks->GetValue();
  return value >= 1 && std::size_t(value) <= bankAccounts.size() ? bankAccounts[std::size_t(value - 1)] : std::string();
}

void CTrnForm::SetTitle() {
  if (!window || !record) return;
  Str255 name = {0};
  TransactionTypeName(typeCode, name, 200);
  std::string title = PStrToString(name);
  // A negative amount names the reversal (a credit note, a return).
  const bool negative = ItemNumber(kGross) < 0;
  if (const auto look = LookOfType(typeCode); look && !look->reversal.empty() && negative) title = look->reversal;
  // A stock journal is named by its kind ("Stock Write Off Journal").
  if (typeCode == kTransJN && journalKind != 0) {
    Str255 kind = {0};
    GetIndString(kind, kStockJournalNamesList, journalKind);
    if (kind[0]) title = PStrToString(kind) + " " + title;
  }
  // A credit note takes no deposit; a new invoice offers one.
  if (typeCode == kTransDI && negative) {
    SetChecked(kDepositBox, false);
    HideItem(kDepositBox);
  } else if (typeCode == kTransDI && record->isNew) {
    ShowItem(kDepositBox);
  }
  const std::string reference = Text(Transaction(), TransactionFields::OurRef);
  if (record->isNew) title = "New " + title;
  else if (!reference.empty()) title += " " + reference;
  CWindow::SetTitle(window, title);
  ShowTypeTool(typeCode);
}

void CTrnForm::SetLabelsForType(std::uint16_t type) {
  if (type == labelledType && type != kTransJN) return;
  if (type == kTransJN && labelledType != kTransJN) SetTabTitles(kJournalKindTitles);
  labelledType = type;
  ShowTypeColour(type);
  // A label the type leaves alone shows the FORM's text, whatever type the window showed.
  const TypeLabels labels = LabelsOfType(type).value_or(TypeLabels{});
  const auto label = [this](std::int16_t item, const std::string& text) {
    if (formLabels.empty()) return;
    std::size_t at = 0;
    while (at < std::size(kTypeLabelItems) && kTypeLabelItems[at] != item) ++at;
    SetTextString(item, text.empty() ? formLabels[at] : text);
  };
  label(kNameLabel, labels.name);
  label(kToLabel, labels.to);
  label(kRefLabel, labels.ref == "%cheque" ? "Cheque #:" : labels.ref);
  label(kNameBox, labels.nameBox);
  label(kOrderLabel, labels.order);
  label(kGrossLabel, Currencies().multiCurrency ? AmountLabel() : labels.gross);
  const bool isNew = record && record->isNew;
  const bool open = !IsCompleteType(Text(Transaction(), TransactionFields::Type));
  if (type != kTransJN) {
    ForEachTypedItem(type, isNew, open, [&](std::int16_t item, bool shown) { shown ? ShowItem(item) : HideItem(item); });
    ShowAddressArea(addressExpanded);
    // The quote and order radios name the kind being entered.
    if (type == kTransQU || type == kTransSO) {
      SetChecked(kQuote, type == kTransQU);
      SetChecked(kSale, type == kTransSO);
    }
  } else {
    ShowAddressArea(false);
    for (std::int16_t item : {kQuote, kSale, kPriceCode, kDepositBox, kTo, kToLabel, kGross, kGrossLabel, kPayMethod,
                              kPayMethodButton, kNameLabel, kName, kNameBox, kPrint, kDisclosure, kDueDate,
                              kPromptPay, kDueDateLabel, kOrderLabel, kOrderNum, kNameInfo, kBank, kPin})
      HideItem(item);
    ShowItem(kPeriod);
    static const char* const kPrompts[] = {"",
                                           "Parts used for manufacture...",
                                           "Parts resulting from disassembly...",
                                           "",
                                           "Items to remove from inventory...",
                                           "Items to add to inventory...",
                                           "Items whose quantities have changed (positive or negative)",
                                           "Items whose value has changed..."};
    SetTextString(kDetailPrompt, kPrompts[journalKind & 7]);
    journalKind == 0 ? HideItem(kDetailPrompt) : ShowItem(kDetailPrompt);
    journalKind == 2 ? ShowItem(kTransferLabel) : HideItem(kTransferLabel);
    journalKind == 2 ? ShowItem(kTransferValue) : HideItem(kTransferValue);
    const bool product = journalKind == 1 || journalKind == 2;
    const bool account = journalKind >= 4;
    for (std::int16_t item : {kProdCodeLabel, kProdCode, kProductName, kQtyLabel, kQty, kProductButton})
      product ? ShowItem(item) : HideItem(item);
    for (std::int16_t item : {kWriteOffLabel, kWriteOffButton, kWriteOffAccount, kWriteOffAccountName})
      account ? ShowItem(item) : HideItem(item);
  }
  const bool openOrder = open;
  type == kTransPO && openOrder ? ShowItem(kProcessPO) : HideItem(kProcessPO);
  type == kTransSO && openOrder ? ShowItem(kProcessSO) : HideItem(kProcessSO);
  type == kTransQU && openOrder ? ShowItem(kProcessQU) : HideItem(kProcessQU);
  processItem = type == kTransPO ? kProcessPO : type == kTransSO ? kProcessSO : kProcessQU;
}

void CTrnForm::ShowTypeColour(std::uint16_t type) {
  const auto look = LookOfType(type);
  if (!look) return;
  const COLORREF tint = RGBColour(look->red, look->green, look->blue);
  if (detailList) detailList->SetHeaderColour(tint);
  if (type != kTransCP && type != kTransCR) return;
  if (auto* invoices = dynamic_cast<CEdList*>(GetPane(kEntry))) invoices->SetHeaderColour(tint);
}

void CTrnForm::RecalcTotals() {
  if (!grid || !detailList) return;
  // An order's freight counts on its side of the totals, with its tax.
  const double freight = isOrder ? ItemNumber(kFreightAmount) : 0;
  const double freightTax = isOrder ? CalcLineTax(typeCode, GetTextString(kFreight), freight, GridDate()) : 0;
  totals = SumLines(Details(), typeCode, GridDate(), itemLines, isOrder, freight, freightTax);
  const std::vector<FooterCell> cells =
      FooterCells(totals, typeCode, journalKind, isOrder, itemLines, detailList->FooterLines(), TaxUsed(),
                  [this](std::int16_t field) { return grid->FieldToColumn(field); });
  for (const FooterCell& cell : cells) detailList->SetFooterText(cell.column, cell.line - 1, cell.text);
  if (isOrder) SetTextString(kOrderTotal, AmountText(totals.orderTotal));
  SetFooterHotCells();
}

void CTrnForm::AdjustControls() {
  const std::int16_t hit = currentItem;
  RecalcTotals();
  // After a load, a line's change or an order's freight an amount worked out from the lines
  // follows them.
  const bool lines = hit == 0 || hit == kList || hit == kEntry || (isOrder && hit == kFreightAmount);
  const double former = ItemNumber(kGross);
  if (lines && !payingInvoices && (isOrder || TotalFromLines(typeCode)) &&
      std::fabs(former - totals.gross) >= 0.0001 && !posted && !readOnly) {
    SetTextString(kGross, AmountText(totals.gross));
    if (isOrder) SetMoneyField(Transaction(), TransactionFields::OrderTotal, totals.orderTotal);
    // An amount that came to something (or back to nothing) takes the name's prompt terms
    // (or gives them up).
    if ((former <= 0.005) != (totals.gross <= 0.005)) UpdatePromptPayment(false, true);
  }
  // The title follows the amount's sign (a credit note) and the journal's kind.
  SetTitle();
  valid = EntryIsValid(EntryFactsOfWindow(hit), EntryCodeCounts{
      [](const std::string& code) { return CountRecordsWithText(kNameTable, NameFields::Code, code); },
      [](const std::string& code) { return CountRecordsWithText(kProductTable, ProductFields::Code, code); },
      [](const std::string& code) { return CountRecordsWithText(kAccountTable, AccountFields::Code, code); }});
  UpdateNavButtons(kPrev, kNext, kOK);
  RefreshMargins();
  UpdateBaseAmount();
}

EntryFacts CTrnForm::EntryFactsOfWindow(std::int16_t hit) {
  EntryFacts facts;
  facts.type = typeCode;
  facts.journalKind = journalKind;
  if (auto* tabs = dynamic_cast<CTabControl*>(GetPane(kTabs))) facts.tab = tabs->GetValue();
  switch (hit) {
    case 0: case kList: case kEntry: facts.hit = EntryHit::kLines; break;
    case kTabs: facts.hit = EntryHit::kTabs; break;
    case kWriteOffAccount: facts.hit = EntryHit::kContra; break;
    case kProdCode: facts.hit = EntryHit::kProduct; break;
    case kName: facts.hit = EntryHit::kName; break;
    case kQty: facts.hit = EntryHit::kQuantity; break;
    default: facts.hit = EntryHit::kOther; break;
  }
  facts.posted = posted;
  facts.payingInvoices = payingInvoices;
  facts.isOrder = isOrder;
  facts.name = GetTextString(kName);
  facts.product = GetTextString(kProdCode);
  facts.contra = GetTextString(kWriteOffAccount);
  facts.quantity = ItemNumber(kQty);
  facts.gross = ItemNumber(kGross);
  facts.totalGross = totals.gross;
  facts.totalDebits = totals.debits;
  facts.totalCredits = totals.credits;
  return facts;
}

void CTrnForm::Accept() {
  // OK greyed does not stop a save reached otherwise: the checks before saving refuse it
  // with their messages.
  valid = true;
  CRForm::Accept();
}

std::string CTrnForm::StoredTypeText() {
  const std::string letters = TypeLetters(typeCode);
  switch (typeCode) {
    case kTransCI: case kTransDI:
      return letters + "I";  // an unpaid invoice
    case kTransPO: case kTransSO:
      // An order stays complete once complete; otherwise it is open.
      return letters + (IsCompleteType(Text(Transaction(), TransactionFields::Type)) ? "C" : "I");
    case kTransJN:
      return journalKind != 0 ? "JNS" : "JN";
    case kTransCR: case kTransCP:
      // Paid against invoices: the debtor's receipt, the creditor's payment.
      return letters + (!payingInvoices ? "" : typeCode == kTransCR ? "D" : "C");
    default:
      return letters;
  }
}

bool CTrnForm::SaveTransaction() {
  CTransaction& trans = Transaction();
  if (LookOfType(typeCode)) {
    Str255 type = {0};
    StringToPStr(StoredTypeText(), type);
    trans.WType(type);
  }
  SetTextField(trans, TransactionFields::NameCode, GetTextString(kName).substr(0, 11));
  SetTextField(trans, TransactionFields::OurRef, GetTextString(kUserRef));
  SetTextField(trans, TransactionFields::TheirRef, GetTextString(kOrderNum));
  SetField32(trans, TransactionFields::TransDate, GridDate());
  SetTextField(trans, TransactionFields::Description, GetTextString(kDesc));
  SetTextField(trans, TransactionFields::Analysis, GetTextString(kAnalysis));
  SetTextField(trans, TransactionFields::Flag, GetTextString(kFlag));
  SetTextField(trans, TransactionFields::Salesperson, GetTextString(kDept));
  SetTextField(trans, TransactionFields::FreightCode, GetTextString(kFreight));
  SetTextField(trans, TransactionFields::FreightDetails, GetTextString(kFreightDetails));
  SetMoneyField(trans, TransactionFields::FreightAmount, ItemNumber(kFreightAmount));
  StoreUserFieldsAndAddresses();
  SetField16(trans, TransactionFields::Hold, IsSet(kHold));
  // A stock journal does not recur.
  if (typeCode == kTransJN && journalKind != 0) SetChecked(kRecurring, false);
  SetField16(trans, TransactionFields::Recurring, IsSet(kRecurring) ? 1 : 0);
  const std::int16_t colourItem = GetPopupItem(kColour);
  SetField16(trans, TransactionFields::Colour, colourItem > 2 ? std::uint16_t(colourItem - 2) : 0);
  RecalcTotals();
  double gross = ItemNumber(kGross);
  if (isOrder || (!payingInvoices && std::fabs(gross) < 0.005 && grid->rowCount > 0)) gross = totals.gross;
  // A journal amounts to what it moves: the larger of its debits and credits.
  if (typeCode == kTransJN) gross = std::max(totals.debits, totals.credits);
  trans.WGross(gross);
  // An invoice with a prompt-payment date is paid in full by the amount less the discount
  // on what the discount applies to.
  if ((typeCode == kTransDI || typeCode == kTransCI) && RawField32(trans, TransactionFields::PromptPaymentDate) != 0) {
    const double percent = trans.GetNumber(TransactionFields::PromptPaymentDisc);
    const int mode = gGlobal ? std::int8_t(gGlobal->Char(kCharPromptPaymentMode)) : 0;
    SetMoneyField(trans, TransactionFields::PromptPaymentAmt,
                  gross - DiscountableAmount(gross, Details(), mode) * percent / 100);
  }
  SetMoneyField(trans, TransactionFields::TaxAmount, payingInvoices ? 0 : totals.tax);
  if (!isOrder && Text(trans, TransactionFields::Contra).empty())
    SetTextField(trans, TransactionFields::Contra, DefaultContra(typeCode, GetTextString(kName)));
  if (isOrder) SetMoneyField(trans, TransactionFields::OrderTotal, totals.orderTotal);
  // The lines worth keeping (those naming an account or an item); a payment against
  // invoices gets its lines from the allocation posting. A stock journal is balanced by a
  // system line on its item or its contra account; the others get theirs in the save.
  CSubFile lines;
  lines.Init(detailSelection, kDetailTable);
  for (CDetail* line : payingInvoices ? std::vector<CDetail*>() : Details()) {
    const std::string account = Text(*line, DetailFields::Account);
    if ((account.empty() || account == "-") && Text(*line, DetailFields::StockCode).empty()) continue;
    lines.Append(line->Clone());
  }
  if (typeCode == kTransJN) AddJournalBalancingLine(lines);
  // A payment in another currency is written on its clearing account; the bank is kept aside.
  if (payingInvoices && viaClearing) {
    clearingBank = Text(trans, TransactionFields::Contra);
    SetTextField(trans, TransactionFields::Contra, clearingAccount.substr(0, 7));
    // In the name's currency at the period's rate, as the clearing account keeps it.
    Str255 code = {0};
    StringToPStr(clearingCurrency, code);
    SetTextField(trans, TransactionFields::Currency, clearingCurrency);
    SetDoubleField(trans, TransactionFields::ExchangeRate,
                   GetCurrencyRateForPeriod(code, std::int16_t(RawField16(trans, TransactionFields::Period))));
  }
  TransactionSave save;
  save.header = &trans;
  save.lines = &lines;
  save.type = typeCode;
  save.isNew = record->isNew;
  save.reference = LookOfType(typeCode) ? ReferencePolicy::kTypeSequence : ReferencePolicy::kAsGiven;
  save.keepsOriginalReference = keepReference && mode == kDuplicate;
  if (payingInvoices && viaClearing) save.chequeBank = clearingBank;
  save.systemLines = typeCode != kTransJN || journalKind == 0;
  save.sessionKind = record->isNew ? kTransAddTransaction : kTransModifyTransaction;
  if (mode == kBrowse) save.storedSequence = loadedSequence;
  save.afterWrite = [this](std::uint32_t sequence, CSubFile&) {
    // A transaction that no longer recurs loses its schedule.
    if (!IsSet(kRecurring)) DeleteSchedule(sequence);
    if (payingInvoices) PostInvoicePayment(std::int32_t(sequence));
    if (payingInvoices && viaClearing) TransferThroughClearing(std::int32_t(sequence));
  };
  const TransactionSaveAnswer answer = SaveTransactionRecord(save);
  lines.DisposeItems();
  // The number the save gave a new transaction is shown.
  if (save.isNew && save.reference == ReferencePolicy::kTypeSequence && answer.stage != SaveStage::kSystemLines)
    SetTextString(kUserRef, answer.reference);
  const bool saved = answer.Saved();
  if (!saved) {
    LogMessage("[ERROR] transaction not saved: %s", answer.detail.c_str());
    DoAlert("The transaction could not be saved", answer.detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  }
  if (saved) {
    recordWritten = true;
    StoreNewStickyNotes();  // the notes added before the save go with it
    if (typeCode == kTransJN) RememberJournalKind(journalKind);
    SaveAttachmentImage();
    NotifyTablesChanged({kTransactionTable, kDetailTable});
  }
  return saved;
}

JournalHeader CTrnForm::StockJournalHeader() {
  JournalHeader header;
  header.productCode = GetTextString(kProdCode);
  header.quantity = ItemNumber(kQty);
  header.contraAccount = GetTextString(kWriteOffAccount);
  return header;
}

void CTrnForm::AddJournalBalancingLine(CSubFile& lines) {
  auto* line = static_cast<CDetail*>(NewRecordForTable(kDetailTable));
  line->AttachSelection(detailSelection);
  line->Clear();
  if (!FillJournalBalancingLine(*line, journalKind, totals, StockJournalHeader())) {
    line->Dispose();
    return;
  }
  SetField16(*line, DetailFields::TransactionType, typeCode);
  SetField16(*line, DetailFields::Period, RawField16(Transaction(), TransactionFields::Period));
  lines.Append(line);
}

bool CTrnForm::UserFieldsChanged() {
  for (std::int16_t i = 0; i < 8; ++i)
    if (CutUTF8(GetTextString(std::int16_t(kUser1 + i)), i < 3 ? 255 : 15) != Text(Transaction(), UserField(i))) return true;
  return false;
}

void CTrnForm::StoreUserFields() {
  for (std::int16_t i = 0; i < 8; ++i)
    SetTextField(Transaction(), UserField(i), CutUTF8(GetTextString(std::int16_t(kUser1 + i)), i < 3 ? 255 : 15));
}

void CTrnForm::StoreUserFieldsAndAddresses() {
  CTransaction& trans = Transaction();
  StoreUserFields();
  // An address is stored only when the user took it over from the name.
  SetTextField(trans, TransactionFields::MailingAddress, IsSet(kMailBox) ? CutUTF8(GetTextString(kMail), 255) : "");
  SetTextField(trans, TransactionFields::DeliveryAddress, IsSet(kDelivBox) ? CutUTF8(GetTextString(kDeliv), 255) : "");
  // With the addresses shown, the To line is the mailing address's first line.
  const std::string mail = GetTextString(kMail);
  Str255 to = {0};
  StringToPStr(addressExpanded && !mail.empty() ? mail.substr(0, mail.find('\r')) : GetTextString(kTo), to);
  trans.SetToFrom(to);
}

void CTrnForm::After() {
  // The Backorders view gives its parked lines back before anything is checked or saved.
  if (!parkedLines.Empty()) {
    if (auto* tabs = dynamic_cast<CTabControl*>(GetPane(kTabs))) tabs->SetValue(1);
    ApplyTab();
  }
  // A read-only or posted transaction is not written; it may still be printed.
  if (readOnly) {
    PostingStep();
    return;
  }
  if (posted) {
    try {
      if (!SavePostedEdit()) {
        valid = false;
        return;
      }
    } catch (const Exception& failure) {
      LogMessage("[ERROR] transaction not saved: %s", failure.what());
      DoAlert("The transaction could not be saved", failure.what(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      valid = false;
      return;
    }
    PostingStep();
    return;
  }
  if (payingInvoices) {
    valid = invoiceGrid->CommitEdit() && ValidateForSave() && CheckInvoicePayment() && SaveTransaction();
    if (valid) PostingStep();
    return;
  }
  if (!grid->CommitCell() || !ValidateForSave() || !DropLinesWithoutAccount()) {
    valid = false;
    return;
  }
  // The lines must make up the amount typed in the window (a journal's sides each other).
  RecalcTotals();
  const double typed = ItemNumber(kGross);
  if (!isOrder && typeCode != kTransJN && std::fabs(typed) >= 0.005 && std::fabs(typed - totals.gross) >= 0.0001) {
    ErrorAlert(2, 73);
    SelectItem(kGross);
    valid = false;
    return;
  }
  valid = SaveTransaction();
  if (valid) PostingStep();
}

bool CTrnForm::Close(bool quitting) {
  if (readOnly || (record && Transaction().IsPosted())) modified = false;
  if (mode == kNewRecord && std::fabs(ItemNumber(kGross)) < 0.0000001 && GetTextString(kName).empty() &&
      grid && grid->rowCount <= 1 && std::fabs(totals.gross) < 0.005) {
    modified = false;
    valid = true;
  }
  return CRForm::Close(quitting);
}

void CTrnForm::Dispose() {
  parkedLines.Clear();
  // Lists of quotes and of orders show the switched transaction under its new type.
  if (orderKindSwitched) NotifyTablesChanged({kTransactionTable});
  CSelection* lines = detailSelection;
  detailSelection = nullptr;
  grid = nullptr;
  detailList = nullptr;
  CRForm::Dispose();
  if (lines) lines->Dispose();
}
