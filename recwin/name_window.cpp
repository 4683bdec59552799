/*
 * Edits one name in a tabbed window and saves it with its persons and memos. Setup prepares
 * limits, labels and popups; Before reads the record and fills the items through LoadItems. While
 * the window is open the persons live in mPersons, where positions 0 and 1 stand for the Name
 * record's two groups and later ones for contact sub-records. After checks the input, lets
 * StoreItems fill the record, and writes record, sub-records and any change of code in one session
 * transaction. Its check of the debtor and creditor sides must precede StoreItems, which
 * overwrites the types it compares.
 */
#include "recwin/name_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "accounting/convert_trans_names.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/tax_table.h"
#include "books/chart_codes.h"
#include "books/name_window_rules.h"
#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "controls/tab_control.h"
#include "dialogs/popup_builders.h"
#include "dialogs/record_fields.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/card_number.h"
#include "foundation/encodings.h"
#include "foundation/money.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "dialogs/code_field_state.h"
#include "dialogs/header_edit_list.h"
#include "dialogs/list_pane.h"
#include "dialogs/list_print.h"
#include "dialogs/mail_attachment_window.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/record_window_request.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "records/change_notices.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/sub_record.h"
#include "dialogs/chart_code_window.h"
#include "recwin/contact_memo_grid.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/machine_event.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;
namespace N = NameFields;

constexpr std::int16_t kHistoryColumns = 1210, kMemoColumns = 310;
// Bytes that a selection's record length counts but a sub-record's data does not hold: a record
// length of 116 leaves 100 bytes to copy.
constexpr int kSubRecordHeader = 16;

// The window's settings that outlive it: the tab last used and the colour of the last new name.
struct NameWindowMemory {
  std::int16_t tab = 1;
  // Holds the stored colour, not the popup item: choosing item 5 keeps 3, and 0 means no colour.
  std::int16_t newNameColour = 0;
};
NameWindowMemory gMemory;
PendingName gPending;
// Puts both statics back to their defaults. Any further state kept at this level belongs in here
// too, or it survives the reset.
const ProcessStateReset kReset([] {
  gMemory = {};
  gPending = {};
});

CPopup* Popup(CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

// Replaces a popup's whole list, given as items separated by semicolons. The old choice is lost
// with the old items, so callers select an item again afterwards. An empty list leaves the popup
// without items.
void Refill(CForm& form, std::int16_t item, const std::string& list) {
  if (CPopup* popup = Popup(form, item)) {
    popup->DeleteAllItems();
    if (!list.empty()) popup->AppendItems(list);
  }
}

// Stores the float's bit pattern, because SetField32 takes an integer and passing the value itself
// would convert it: 2.5 would be stored as 2 instead of the bits 0x40200000.
void SetFloatField(CRecord& record, std::int16_t field, float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  SetField32(record, field, bits);
}

std::string Cut(const std::string& text, std::size_t most) { return text.substr(0, most); }

// The person fields of the Name record's two groups.
struct PersonFields {
  // Field numbers of one person group, so that the same code can read and write either group of
  // the Name record.
  std::int16_t contact, position, ddi, email, mobile, afterHours, salutation, memo, role;
};
constexpr PersonFields kFirstPerson = {N::Contact, N::Position, N::DDI, N::eMail, N::Mobile,
                                       N::AfterHours, N::Salutation, N::Memo, N::Role};
constexpr PersonFields kSecondPerson = {N::Contact2, N::Position2, N::DDI2, N::eMail2, N::Mobile2,
                                        N::AfterHours2, N::Salutation2, N::Memo2, N::Role2};

NamePerson PersonOf(CRecord& name, const PersonFields& f) {
  NamePerson p;
  p.contact = ShortText(name, f.contact);
  p.position = ShortText(name, f.position);
  p.ddi = ShortText(name, f.ddi);
  p.email = ShortText(name, f.email);
  p.mobile = ShortText(name, f.mobile);
  p.afterHours = ShortText(name, f.afterHours);
  p.salutation = ShortText(name, f.salutation);
  p.memo = ShortText(name, f.memo);
  p.role = RawField16(name, f.role);
  return p;
}

// The sizes match those WritePersonsAndMemos uses for contact sub-records, so a person that moves
// between the record and the sub-records keeps the same room for its text. An empty NamePerson
// clears the group.
void StorePerson(CRecord& name, const PersonFields& f, const NamePerson& p) {
  name.SetTextFromString(f.contact, p.contact, 40);
  name.SetTextFromString(f.position, p.position, 40);
  name.SetTextFromString(f.ddi, p.ddi, 20);
  name.SetTextFromString(f.email, p.email, 140);
  name.SetTextFromString(f.mobile, p.mobile, 20);
  name.SetTextFromString(f.afterHours, p.afterHours, 20);
  name.SetTextFromString(f.salutation, p.salutation, 40);
  name.SetTextFromString(f.memo, p.memo, 256);
  SetField16(name, f.role, p.role);
}

// Salutation, memo and role are not looked at: a group with only those filled is not listed as a
// person. NamePerson::Empty is stricter and counts them.
bool GroupHasPerson(CRecord& name, const PersonFields& f) {
  for (std::int16_t field : {f.contact, f.position, f.ddi, f.email, f.mobile, f.afterHours})
    if (!ShortText(name, field).empty()) return true;
  return false;
}

// A sub-record's data as a record object of its table, bound to the selection.
CRecord* RecordOfRow(CSubRecord& row, CSelection* selection) {
  // The caller owns the returned record. It stays bound to the selection, which therefore has to
  // outlive it.
  CRecord* record = NewSubRecordForTable(row.Table());
  record->AttachSelection(selection);
  const std::size_t size = std::size_t(selection->RecordLength() - kSubRecordHeader);
  // The copy stops at the shorter of the two, so a row with less data than the table's record
  // neither reads nor writes past an end.
  std::memcpy(record->RecordData(), row.Data().data(), std::min(size, row.Data().size()));
  return record;
}

// The reverse of RecordOfRow, with the same header subtracted and the same limit on the length.
void CopyToRow(CRecord& record, CSubRecord& row, CSelection* selection) {
  const std::size_t size = std::size_t(selection->RecordLength() - kSubRecordHeader);
  std::memcpy(row.Data().data(), record.RecordData(), std::min(size, row.Data().size()));
}

// Writes records as the parent's sub-records of their table.
OSErr WriteRows(std::int16_t table, std::int32_t parent, const std::vector<CRecord*>& records) {
  // Callers pass the complete set of records in the order wanted, not just the changed ones. The
  // records stay theirs; the rows made here receive copies of the data.
  CSelection* selection = NewSelection(table);
  Owned<CSubFile> list(new CSubFile);
  list->Init(selection, table);
  for (CRecord* record : records) {
    CSubRecord* row = list->MakeSubRecord();
    CopyToRow(*record, *row, selection);
    list->Append(row);
  }
  const OSErr error = list->WriteSubRecords(parent);
  // The sub-file was set up on the selection, so it has to go before the selection does. The error
  // is kept until both are released.
  list.reset();
  selection->Dispose();
  return error;
}

// The person list pane: rows are the window's persons.
class CPersonListPane : public CListPane {
 public:
  // Holds no rows of its own: the text is read from the form's persons at each call, so a change
  // there needs a Refresh, and a change in their number needs RowCountChanged.
  explicit CPersonListPane(CNameForm& form) : mForm(form) {}
  std::string GetText(std::int32_t row, std::int16_t column) override {
    const auto& persons = mForm.Persons();
    // Rows outside the persons give empty text, which covers a list drawn while its row count and
    // the persons differ.
    if (row < 0 || row >= std::int32_t(persons.size())) return {};
    if (column == 0) return persons[std::size_t(row)].contact;
    Str255 roles = {0};
    RolesToText(persons[std::size_t(row)].role, roles);
    return PStrToString(roles);
  }

 private:
  CNameForm& mForm;
};

// Empty stands for the home currency, and is also the result for an empty code, an account that is
// not found, and any account while multi-currency is off. In that last case all accounts match a
// name without a currency.
std::string AccountCurrency(const std::string& code) {
  if (code.empty() || !gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) return {};
  // Only the part before the first hyphen is looked up: 1200-AB finds account 1200. A code without
  // a hyphen is used whole.
  const std::string plain = code.substr(0, code.find('-'));
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  if (SelectText(*account, AccountFields::Code, plain) == 0 || !account->LoadAt(0)) return {};
  return ShortText(*account, AccountFields::Currency);
}

// The second letter picks the side, R for receivable and P for payable. Codes that start with a
// tilde are left out, as are accounts whose currency differs from the one asked for; empty asks
// for home currency accounts.
std::vector<std::string> ControlAccounts(char second, const std::string& currency) {
  std::vector<std::string> codes;
  for (const std::string& code : AccountCodesOfSystem(TwoCharCode('A', second)))
    if (!code.empty() && code[0] != '~' && SameIgnoringCase(AccountCurrency(code), currency)) codes.push_back(code);
  return codes;
}

}  // namespace

// Any one filled field or a role other than zero makes the person count as present.
bool NamePerson::Empty() const {
  return contact.empty() && position.empty() && salutation.empty() && ddi.empty() && email.empty() &&
         mobile.empty() && afterHours.empty() && memo.empty() && role == 0;
}

// Gives the shared object itself, to be filled before a name window opens. Before takes the name
// out once it has used it, but leaves viewOnly as it was.
PendingName& ThePendingName() { return gPending; }

CRecord* CNameForm::MakeRecord() { return NewRecordForTable(kNameTable); }

std::int16_t CNameForm::Table() const { return kNameTable; }

// Builds the three panes this window needs itself and keeps a pointer to each; other items go to
// the base. The history record with its selection, and the memo selection, are made here and
// released in Dispose.
CPane* CNameForm::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == kPeople) {
    auto* pane = new CPersonListPane(*this);
    ColumnTable table;
    table.columns.push_back({99, ContactsFields::Contact, 'L', 0, std::string("Name"), ""});
    table.columns.push_back({90, ContactsFields::Role, 'L', 0, std::string("Role"), ""});
    table.stretch = 0;
    pane->Setup(window, this, this, spec.bounds, std::move(table), 0, item, FIXEDLEFT, FIXEDTOP);
    // A single selectable row, because the contact fields beside the list show one person at a
    // time.
    pane->selection.flags = kListSelectable | kListSingle;
    mPeople = pane;
    return pane;
  }
  if (item == kMemos) {
    // One selection serves the grid and the memo records that ReadPersonsAndMemos makes, so it has
    // to last as long as the window.
    mMemoSelection = NewSelection(kMemoTable);
    mMemoGrid = new CContactEditList;
    mMemoGrid->memoSelection = mMemoSelection;
    mMemoFrame = new CEdList;
    mMemoFrame->Install(this, window, mMemoGrid, kMemoColumns, spec.bounds, item);
    return mMemoFrame;
  }
  if (item == kHistory) {
    mHistoryRecord = NewRecordForTable(kTransactionTable);
    mHistoryRecord->AttachSelection(NewSelection(kTransactionTable));
    mHistory = new CRecList;
    mHistory->Install(this, window, kHistoryColumns, mHistoryRecord, spec.bounds, item);
    return mHistory;
  }
  return CRForm::InstallListPane(spec, item);
}

void CNameForm::Setup(void*) {
  mBuilt = true;
  prevItem = kPrev;
  nextItem = kNext;
  okItem = kOK;
  // A remembered tab outside 1 to 6 falls back to the first.
  mTab = gMemory.tab >= 1 && gMemory.tab <= 6 ? gMemory.tab : 1;
  // These limits stay below the sizes StoreItems writes with, for example 11 against 12 for the
  // code and 255 against 256 for the name, so typed text is not cut when it is stored.
  LimitField(*this, kCode, 11, kEditNoAt);
  LimitField(*this, kName, 255, 0);
  for (std::int16_t item : {kAddr1, kAddr2, kAddr3, kAddr4, kAddr5, kDeliv1, kDeliv2, kDeliv3, kDeliv4, kDeliv5})
    LimitField(*this, item, 59, 0);
  for (std::int16_t item : {kState, kStateD}) LimitField(*this, item, 3, 0);
  for (std::int16_t item : {kPostCode, kPostCodeD}) LimitField(*this, item, 11, 0);
  for (std::int16_t item : {kPhone, kFax, kDDI}) LimitField(*this, item, 19, 0);
  for (std::int16_t item : {kMobile, kAfterHours}) LimitField(*this, item, 20, 0);
  LimitField(*this, kWebURL, 63, 0);
  LimitField(*this, kTheirRef, 15, 0);
  LimitField(*this, kTaxNumber, 19, 0);
  LimitField(*this, kComment, 1020, kEditLineEnds);
  for (std::int16_t item : {kCat1, kCat2, kCat3, kCat4, kUser3, kUser4, kUser5, kUser6, kUser7, kUser8})
    LimitField(*this, item, 15, 0);
  for (std::int16_t item : {kUser1, kUser2}) LimitField(*this, item, 255, 0);
  LimitField(*this, kBank, 7, 0);
  LimitField(*this, kBranch, 21, 0);
  LimitField(*this, kAccountName, 31, 0);
  LimitField(*this, kAccountNumber, 23, 0);
  LimitField(*this, kCard, 19, 0);
  LimitField(*this, kCardName, 29, 0);
  LimitField(*this, kExpiry, 5, 0);
  LimitField(*this, kEInvoicing, 31, 0);
  LimitField(*this, kSalesperson, 5, 0);
  for (std::int16_t item : {kSplitAcct1, kSplitAcct2}) LimitField(*this, item, 13, 0);
  for (std::int16_t item : {kContact, kPosition}) LimitField(*this, item, 39, 0);
  LimitField(*this, kEmail, 139, 0);
  // Labels of the user-named fields.
  const std::int16_t cats[] = {101, 102, 103, 104}, users[] = {178, 179, 180, 181, 204, 205, 206, 207};
  const std::int16_t userFields[] = {N::Custom1, N::Custom2, N::Custom3, N::Custom4,
                                     N::Custom5, N::Custom6, N::Custom7, N::Custom8};
  for (int i = 0; i < 4; ++i) SetFieldLabel(cats[i], std::int16_t(N::Category1 + i), "");
  for (int i = 0; i < 8; ++i) SetFieldLabel(users[i], userFields[i], "");
  if (!CheckPrivilege(kChangeBankAccountPrivilege, true)) DisableItem(kAccountNumber);
  // The home currency, then the document's currencies.
  std::string currencies = TaxDocumentSettings().BaseCurrency();
  // The first item has to exist even when no base currency is set, because ChosenCurrency takes
  // item 1 to mean the home currency.
  if (currencies.empty()) currencies = "Home";
  {
    OwnedRecord currency = NewRecordOnSelection(kOffLedgerTable);
    for (std::int32_t i = 0, n = SelectText(*currency, OffLedgerFields::Kind, "CUR"); i < n; ++i)
      if (currency->LoadAt(i)) currencies += ";" + ShortText(*currency, OffLedgerFields::Name);
  }
  Refill(*this, kCurrency, currencies);
  if (!gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) DisableItem(kCurrency);
  // The tax override: no override, then each code with its description.
  std::string taxes = "No override";
  {
    OwnedRecord tax = NewRecordOnSelection(kTaxRateTable);
    tax->Selection()->SelectAll();
    tax->Selection()->SortByField(1, TaxRateFields::TaxCode, kDirectionAscending);
    for (std::int32_t i = 0; i < tax->Selection()->Count(); ++i) {
      if (!tax->LoadAt(i)) continue;
      const std::string code = ShortText(*tax, TaxRateFields::TaxCode);
      // Rates without a code, or with one that starts with an asterisk, are not offered. The
      // others become entries such as "S — Sales", and later code recovers S by cutting at the
      // first space.
      if (code.empty() || code[0] == '*') continue;
      taxes += ";" + code + " \xE2\x80\x94 " + ShortText(*tax, TaxRateFields::RateName);
    }
  }
  Refill(*this, kTaxOverride, taxes);
  const std::string mask = BankAccountMask(CountryTypeFromLetter(gGlobal->CountryLetter()));
  SetTextString(127, mask.empty() ? "" : "(in the form " + mask + ")");
  const int country = CountryTypeFromLetter(gGlobal->CountryLetter());
  if (country == 9 || country == 17)
    for (std::int16_t item : {130, 170}) SetTextString(item, "Province:");
  if (country == 3)
    for (std::int16_t item : {131, 171}) SetTextString(item, "Zip Code:");
  if (gPending.viewOnly) DisableItem(kCode);
  // Starts with the home currency's accounts. LoadItems fills the lists again once the name's own
  // currency is known.
  FillControlAccountPopups("");
}

// Lists the control accounts of one currency and tries to keep the accounts chosen before. False
// means a ticked side has nothing to choose from: a debtor without a receivable account, or a
// creditor without a payable one.
bool CNameForm::FillControlAccountPopups(const std::string& currency) {
  // Both choices have to be read before the lists are refilled, which discards them.
  const std::string receivable = GetPopupText(kReceivables), payable = GetPopupText(kPayables);
  const std::vector<std::string> rec = ControlAccounts('R', currency), pay = ControlAccounts('P', currency);
  Refill(*this, kReceivables, PopupList(rec));
  Refill(*this, kPayables, PopupList(pay));
  SetPopupItem(kReceivables, 1);
  SetPopupItem(kPayables, 1);
  if (!receivable.empty()) SetPopupText(kReceivables, receivable);
  if (!payable.empty()) SetPopupText(kPayables, payable);
  return !((rec.empty() && IsSet(kDebtor)) || (pay.empty() && IsSet(kCreditor)));
}

// Empty for item 1, the home currency, and for no choice at all; otherwise the first three
// characters of the entry.
std::string CNameForm::ChosenCurrency() {
  if (GetPopupItem(kCurrency) <= 1) return {};
  return Cut(GetPopupText(kCurrency), 3);
}

// The base currency's own code selects item 1 as well, so a name that has it spelled out is shown,
// and later stored, as home currency.
void CNameForm::SetCurrencyPopup(const std::string& code) {
  if (code.empty() || SameIgnoringCase(code, TaxDocumentSettings().BaseCurrency())) SetPopupItem(kCurrency, 1);
  else SetPopupText(kCurrency, code);
}

// Starts from empty lists, so a failed read leaves no persons or memos of an earlier name behind.
// Before adds the Name record's own two persons afterwards.
void CNameForm::ReadPersonsAndMemos(std::int32_t sequence) {
  mPersons.clear();
  if (mMemoGrid) mMemoGrid->SetLines({});
  // Zero means there is no stored name to read sub-records for, as with a new one.
  if (sequence == 0) return;
  {
    CSelection* selection = NewSelection(kContactsTable);
    Owned<CSubFile> list(new CSubFile);
    list->Init(selection, kContactsTable);
    if (list->ReadSubRecords(sequence) == noErr)
      for (std::int32_t i = 1; i <= list->Count(); ++i) {
        // Sub-records are counted from 1. The record is only a means of reading the fields; the
        // person keeps copies, so the temporary selection can go right after the loop.
        OwnedRecord person(RecordOfRow(*list->SubRecord(i), selection));
        NamePerson p;
        p.contact = ShortText(*person, ContactsFields::Contact);
        p.position = ShortText(*person, ContactsFields::Position);
        p.salutation = ShortText(*person, ContactsFields::Salutation);
        p.ddi = ShortText(*person, ContactsFields::DDI);
        p.email = ShortText(*person, ContactsFields::Email);
        p.mobile = ShortText(*person, ContactsFields::Mobile);
        p.afterHours = ShortText(*person, ContactsFields::AfterHours);
        p.memo = ShortText(*person, ContactsFields::Memo);
        p.role = RawField16(*person, ContactsFields::Role);
        mPersons.push_back(p);
      }
    list.reset();
    selection->Dispose();
  }
  if (mMemoGrid && mMemoSelection) {
    Owned<CSubFile> list(new CSubFile);
    list->Init(mMemoSelection, kMemoTable);
    // Unlike the persons, memo lines keep their records, which is why those are bound to the
    // window's own selection and not to a temporary one.
    std::vector<std::unique_ptr<CEditLine>> lines;
    if (list->ReadSubRecords(sequence) == noErr)
      for (std::int32_t i = 1; i <= list->Count(); ++i)
        lines.push_back(std::make_unique<CMemoLine>(RecordOfRow(*list->SubRecord(i), mMemoSelection)));
    list.reset();
    mMemoGrid->SetLines(std::move(lines));
  }
}

// Rewrites each kind of sub-record only when its flag says it changed. It needs the sequence
// number of a name already written, and runs inside the transaction that After opens.
bool CNameForm::WritePersonsAndMemos(std::int32_t sequence) {
  if (personsChanged) {
    // Owns the records while rows passes plain pointers to them, so it must keep them until
    // WriteRows has returned.
    std::vector<OwnedRecord> owned;
    std::vector<CRecord*> rows;
    CSelection* selection = NewSelection(kContactsTable);
    // Persons 0 and 1 are skipped because After stores them in the Name record itself. With five
    // persons, three sub-records are written.
    for (std::size_t i = 2; i < mPersons.size(); ++i) {
      const NamePerson& p = mPersons[i];
      OwnedRecord person(NewSubRecordForTable(kContactsTable));
      person->AttachSelection(selection);
      person->Clear();
      person->SetTextFromString(ContactsFields::Contact, p.contact, 40);
      person->SetTextFromString(ContactsFields::Position, p.position, 40);
      person->SetTextFromString(ContactsFields::Salutation, p.salutation, 40);
      person->SetTextFromString(ContactsFields::DDI, p.ddi, 20);
      person->SetTextFromString(ContactsFields::Email, p.email, 140);
      person->SetTextFromString(ContactsFields::Mobile, p.mobile, 20);
      person->SetTextFromString(ContactsFields::AfterHours, p.afterHours, 20);
      person->SetTextFromString(ContactsFields::Memo, p.memo, 256);
      SetField16(*person, ContactsFields::Role, p.role);
      rows.push_back(person.get());
      owned.push_back(std::move(person));
    }
    const OSErr error = WriteRows(kContactsTable, sequence, rows);
    // The records are bound to the selection and have to be released before it.
    owned.clear();
    selection->Dispose();
    if (error != noErr) return false;
  }
  if (memosChanged && mMemoGrid) {
    std::vector<CRecord*> rows;
    for (std::int32_t row = 0; row < std::int32_t(mMemoGrid->lines.size()); ++row)
      rows.push_back(mMemoGrid->Memo(row)->record.get());
    if (WriteRows(kMemoTable, sequence, rows) != noErr) return false;
  }
  return true;
}

// Prepares the window for one name, in an order that matters: the record first, then the lists,
// then the defaults of a new or duplicated name, and only then the items, which are filled from
// all of these.
bool CNameForm::Before(void* parameter) {
  mPerson = 0;
  ReadRecord();
  CRecord& name = *record;
  // Locking concerns the code field of an existing name. A new name or a duplicate keeps its code
  // open, unless the pending request is for viewing only.
  bool locked = readOnly || DocumentReadOnly() || (mode == kBrowse && !CanChangeCode(kCode));
  // Lacking the privilege to modify names makes an existing name read-only, but does not stop a
  // new one here.
  if (!name.isNew && !CheckPrivilege(kModifyNamesPrivilege, true)) {
    readOnly = true;
    locked = true;
  }
  // At most one of the two is set: browsing reads the name's own sub-records, duplicating those of
  // the name copied from. A new name has neither and reads nothing.
  const std::int32_t sequence = mode == kBrowse && selection ? std::int32_t(selection->CurrentSequenceNumber()) : 0;
  const std::int32_t source = mode == kDuplicate && selection ? std::int32_t(selection->CurrentSequenceNumber()) : 0;
  ReadPersonsAndMemos(sequence ? sequence : source);
  memosChanged = personsChanged = false;
  // The name's own two persons come first.
  if (GroupHasPerson(name, kSecondPerson)) mPersons.insert(mPersons.begin(), PersonOf(name, kSecondPerson));
  if (GroupHasPerson(name, kFirstPerson)) mPersons.insert(mPersons.begin(), PersonOf(name, kFirstPerson));
  if (mode == kNewRecord && name.isNew) {
    name.SetTextFromString(N::Code, Cut(CodeFields().newNameCode, 11), 12);
    CodeFields().newNameCode.clear();  // consumed: the next new name starts without it
    if (!gPending.name.empty()) {
      name.SetTextFromString(N::Name, gPending.name, 256);
      gPending.name.clear();
    }
    SetField16(name, N::Colour, std::uint16_t(gMemory.newNameColour));
    mTab = 1;
  }
  if (mode == kDuplicate) {
    // Kind 0 is a template. A duplicate made from one takes the code waiting for the new name; any
    // other duplicate starts with an empty code, since the original still uses its own.
    const bool fromTemplate = RawField16(name, N::Kind) == 0 && !CodeFields().newNameCode.empty();
    name.SetTextFromString(N::Code, fromTemplate ? Cut(CodeFields().newNameCode, 11) : std::string(), 12);
    SetField16(name, N::Kind, 1);
    // The balances belong to the original's transactions, so the copy starts at zero.
    // SetMoneyField changes the record here, before LoadItems shows it.
    for (std::int16_t field : {N::D90Plus, N::D60Plus, N::D30Plus, N::DCurrent, N::CCurrent, N::DBalance})
      SetMoneyField(name, field, 0);
    // Memos stay with the original. Of the persons, at most the first two are kept, which are the
    // ones the Name record itself can hold.
    if (mMemoGrid) mMemoGrid->SetLines({});
    memosChanged = true;
    if (mPersons.size() > 2) mPersons.resize(2);
    personsChanged = true;
  }
  // The code as stored, against which After detects a renaming. It stays empty for a new or
  // duplicated name, which has no transactions to carry over.
  openingCode = mode == kBrowse ? ShortText(name, N::Code) : std::string();
  (locked && mode == kBrowse) || gPending.viewOnly ? DisableItem(kCode) : EnableItem(kCode);
  LoadItems();
  EnableTypeBoxes();
  ShowPersons(mPersons.empty() ? -1 : 0);
  ShowHistory();
  SetControlValue(kTabs, mTab);
  ShowNamePage(kTabs);
  SelectItem(mode == kBrowse ? kName : kCode);
  const bool ok = CRForm::Before(parameter);
  // A new or duplicated name counts as modified without any typing. Close takes that back for a
  // new one whose code and name are both empty.
  if (mode != kBrowse) modified = true;
  return ok;
}

// Copies the record into the items, and StoreItems is its counterpart: a field added to one needs
// its place in the other, with the same mapping between stored value and popup item. Persons,
// memos and history are handled elsewhere.
void CNameForm::LoadItems() {
  CRecord& name = *record;
  const auto text = [&](std::int16_t item, std::int16_t field) { SetTextString(item, ShortText(name, field)); };
  text(kCode, N::Code);
  text(kName, N::Name);
  const std::pair<std::int16_t, std::int16_t> texts[] = {
      {kAddr1, N::Address1},   {kAddr2, N::Address2},     {kAddr3, N::Address3},        {kAddr4, N::Address4},
      {kAddr5, N::AddressCountry}, {kDeliv1, N::Delivery1}, {kDeliv2, N::Delivery2},  {kDeliv3, N::Delivery3},
      {kDeliv4, N::Delivery4}, {kDeliv5, N::DeliveryCountry}, {kState, N::State},       {kPostCode, N::PostCode},
      {kStateD, N::DeliveryState}, {kPostCodeD, N::DeliveryPostcode}, {kPhone, N::Phone}, {kFax, N::Fax},
      {kWebURL, N::WebURL},    {kTheirRef, N::TheirRef},  {kTaxNumber, N::TaxNumber},   {kCat1, N::Category1},
      {kCat2, N::Category2},   {kCat3, N::Category3},     {kCat4, N::Category4},        {kUser1, N::Custom1},
      {kUser2, N::Custom2},    {kUser3, N::Custom3},      {kUser4, N::Custom4},         {kUser5, N::Custom5},
      {kUser6, N::Custom6},    {kUser7, N::Custom7},      {kUser8, N::Custom8},         {kBank, N::Bank},
      {kBranch, N::BankBranch}, {kAccountName, N::AccountName}, {kAccountNumber, N::BankAccountNumber},
      {kCard, N::CreditCardNum}, {kCardName, N::CreditCardName}, {kExpiry, N::CreditCardExpiry},
      {kEInvoicing, N::EInvoicingID}, {kSalesperson, N::Salesperson}, {kSplitAcct1, N::SplitAcct1},
      {kSplitAcct2, N::SplitAcct2}};
  for (const auto& [item, field] : texts) text(item, field);
  // A card number is shown, and changed, only by a user who may change bank accounts.
  if (!CheckPrivilege(kChangeBankAccountPrivilege, true)) {
    SetTextString(kCard, MaskedCardNumber(ShortText(name, N::CreditCardNum)));
    DisableItem(kCard);
  }
  SetTextString(kComment, name.GetFieldString(N::Comment));
  const std::uint16_t colour = RawField16(name, N::Colour);
  // Colours 1 to 7 sit two places further down the popup: colour 3 is item 5. Any other value
  // shows item 1, which StoreItems turns into 0.
  SetPopupItem(kColour, colour >= 1 && colour <= 7 ? std::int16_t(colour + 2) : 1);
  SetChecked(kTemplate, RawField16(name, N::Kind) == 0);
  mode != kNewRecord ? DisableItem(kTemplate) : EnableItem(kTemplate);
  const std::int16_t customer = std::int16_t(RawField16(name, N::CustomerType));
  const std::int16_t supplier = std::int16_t(RawField16(name, N::SupplierType));
  // Type 2 ticks both the debtor and the customer box, type 1 only the customer box. The supplier
  // side works alike, and Other is ticked when neither side is set.
  SetChecked(kDebtor, customer == 2);
  SetChecked(kCustomer, customer > 0);
  SetChecked(kCreditor, supplier == 2);
  SetChecked(kSupplier, supplier > 0);
  SetChecked(kOther, customer <= 0 && supplier <= 0);
  SetChecked(kHold, RawField16(name, N::Hold) != 0);
  SetChecked(kOnRequest, RawField16(name, N::Flags) & 1);
  const std::int16_t payment = std::int16_t(RawField16(name, N::PaymentMethod));
  // Stored methods are offset by two as well, so method 1 is item 3. The upper limit of 32765
  // keeps the sum within a 16-bit item number, whose largest value is 32767.
  SetPopupItem(kPaymentMethod, payment >= 1 && payment <= 32765 ? std::int16_t(payment + 2) : 1);
  const std::int16_t receipt = std::int16_t(RawField16(name, N::ReceiptMethod));
  SetPopupItem(kReceiptMethod, receipt >= 1 && receipt <= 32765 ? std::int16_t(receipt + 2) : 1);
  const std::string price = ShortText(name, N::ProductPricing);
  // One letter from A to F becomes items 1 to 6: C gives 'C' - 'A' + 1 = 3. Empty, longer or other
  // text shows item 1.
  SetPopupItem(kPriceCode, price.size() == 1 && price[0] >= 'A' && price[0] <= 'F' ? std::int16_t(price[0] - 'A' + 1) : 1);
  const TermsEntry debtor = TermsToEntry(std::int16_t(RawField16(name, N::DebtorTerms)));
  const TermsEntry creditor = TermsToEntry(std::int16_t(RawField16(name, N::CreditorTerms)));
  SetPopupItem(kTermsMenu, debtor.item);
  SetLong(kTerms, debtor.days);
  SetPopupItem(kCredTermsMenu, creditor.item);
  SetLong(kCredTerms, creditor.days);
  const TermsEntry prompt = PromptTermsToEntry(std::int16_t(RawField16(name, N::CustPromptPaymentTerms)));
  const TermsEntry credPrompt = PromptTermsToEntry(std::int16_t(RawField16(name, N::SuppPromptPaymentTerms)));
  SetPopupItem(kPromptMenu, prompt.item);
  // With prompt item 1 the days shown are those of the ordinary terms, not days of the prompt
  // entry.
  SetLong(kPromptTerms, prompt.item == 1 ? debtor.days : prompt.days);
  SetPopupItem(kCredPromptMenu, credPrompt.item);
  SetLong(kCredPromptTerms, credPrompt.item == 1 ? creditor.days : credPrompt.days);
  SetFloat(kPromptDiscount, name.GetNumber(N::CustPromptPaymentDiscount));
  SetFloat(kCredPromptDiscount, name.GetNumber(N::SuppPromptPaymentDiscount));
  for (std::int16_t item : {kTermsMenu, kCredTermsMenu, kPromptMenu, kCredPromptMenu}) TermsHit(item);
  const std::pair<std::int16_t, std::int16_t> balances[] = {{kBal90, N::D90Plus},   {kBal60, N::D60Plus},
                                                             {kBal30, N::D30Plus},   {kBalCurrent, N::DCurrent},
                                                             {kBalTotal, N::DBalance}, {kCredCurrent, N::CCurrent}};
  // Balances are for reading only: their items are disabled here and StoreItems does not write
  // them back.
  for (const auto& [item, field] : balances) {
    SetFloat(item, name.GetNumber(field));
    DisableItem(item);
  }
  SetFloat(kDiscount, name.GetNumber(N::Discount));
  SetLong(kCreditLimit, std::int32_t(RawField32(name, N::CreditLimit)));
  const Date1904 lastSale = RawField32(name, N::DateOfLastSale);
  Str255 date = {0};
  if (lastSale) FormatDateDefault(lastSale, date);
  SetTextString(kLastSale, PStrToString(date));
  bool anyBalance = false;
  for (std::int16_t field : {N::D90Plus, N::D60Plus, N::D30Plus, N::DCurrent, N::CCurrent})
    anyBalance = anyBalance || !IsZeroAmount(name.GetNumber(field));
  if (RawField16(name, N::Kind) == 1 && anyBalance) DisableItem(kTemplate);
  SetCurrencyPopup(ShortText(name, N::Currency));
  // The currency popup must be set first, since ChosenCurrency reads it to decide which accounts
  // are listed. The name's own accounts are then selected, as the refill ends with what was chosen
  // before.
  FillControlAccountPopups(ChosenCurrency());
  const std::string receivable = ShortText(name, N::RecAccount), payable = ShortText(name, N::PayAccount);
  SetPopupItem(kReceivables, 1);
  SetPopupItem(kPayables, 1);
  if (!receivable.empty()) SetPopupText(kReceivables, receivable);
  if (!payable.empty()) SetPopupText(kPayables, payable);
  const std::string tax = ShortText(name, N::TaxCode);
  SetPopupItem(kTaxOverride, 1);
  if (CPopup* popup = Popup(*this, kTaxOverride); popup && !tax.empty())
    for (std::int16_t i = 2; i <= popup->LineCount(); ++i) {
      const std::string entry = popup->GetItemText(i);
      // Compares the text before the first space, so the entry "S — Sales" matches a stored code S
      // whatever its description says.
      if (SameIgnoringCase(entry.substr(0, entry.find(' ')), tax)) {
        SetPopupItem(kTaxOverride, i);
        break;
      }
    }
  TaxOverrideHit();
  SetFloat(kSplitPercent, name.GetNumber(N::SplitPercent));
  SplitHit();
}

// Fills the record from the items without writing it. After calls this once its checks have
// passed, because the old values those checks rely on are overwritten here.
void CNameForm::StoreItems() {
  CRecord& name = *record;
  const auto text = [&](std::int16_t field, std::int16_t item, std::int16_t size) {
    name.SetTextFromString(field, GetTextString(item), size);
  };
  name.SetTextFromString(N::Code, Cut(GetTextString(kCode), 11), 12);
  name.SetTextFromString(N::Currency, ChosenCurrency(), 4);
  const std::int16_t colour = GetPopupItem(kColour);
  SetField16(name, N::Colour, std::uint16_t(colour >= 3 ? colour - 2 : 0));
  // Remembered only for a new name, so that Before can offer the same colour to the next one;
  // editing an existing name does not change it.
  if (name.isNew) gMemory.newNameColour = std::int16_t(colour >= 3 ? colour - 2 : 0);
  SetDoubleField(name, N::SplitPercent, GetFloat(kSplitPercent));
  text(N::SplitAcct1, kSplitAcct1, 14);
  text(N::SplitAcct2, kSplitAcct2, 14);
  text(N::Name, kName, 256);
  const std::tuple<std::int16_t, std::int16_t, std::int16_t> texts[] = {
      {N::Phone, kPhone, 20},          {N::Fax, kFax, 20},           {N::Category1, kCat1, 16},
      {N::Category2, kCat2, 16},       {N::Category3, kCat3, 16},    {N::Category4, kCat4, 16},
      {N::Custom1, kUser1, 256},       {N::Custom2, kUser2, 256},    {N::Custom3, kUser3, 16},
      {N::Custom4, kUser4, 16},        {N::Custom5, kUser5, 16},     {N::Custom6, kUser6, 16},
      {N::Custom7, kUser7, 16},        {N::Custom8, kUser8, 16},     {N::Address1, kAddr1, 60},
      {N::Address2, kAddr2, 60},       {N::Address3, kAddr3, 60},    {N::Address4, kAddr4, 60},
      {N::AddressCountry, kAddr5, 60}, {N::Delivery1, kDeliv1, 60},  {N::Delivery2, kDeliv2, 60},
      {N::Delivery3, kDeliv3, 60},     {N::Delivery4, kDeliv4, 60},  {N::DeliveryCountry, kDeliv5, 60},
      {N::Bank, kBank, 8},             {N::BankBranch, kBranch, 22}, {N::AccountName, kAccountName, 64},
      {N::CreditCardExpiry, kExpiry, 6}, {N::CreditCardName, kCardName, 64},
      {N::BankAccountNumber, kAccountNumber, 24}, {N::TheirRef, kTheirRef, 16}, {N::TaxNumber, kTaxNumber, 32},
      {N::Salesperson, kSalesperson, 6}, {N::State, kState, 8},      {N::PostCode, kPostCode, 12},
      {N::DeliveryState, kStateD, 8},  {N::DeliveryPostcode, kPostCodeD, 12}, {N::WebURL, kWebURL, 64},
      {N::EInvoicingID, kEInvoicing, 32}};
  for (const auto& [field, item, size] : texts) text(field, item, size);
  // Without the privilege the item holds the masked number that LoadItems put there. Storing it
  // would replace the real card number with the mask.
  if (CheckPrivilege(kChangeBankAccountPrivilege, true)) text(N::CreditCardNum, kCard, 20);
  name.SetTextFromString(N::Comment, GetTextString(kComment, 1020), 1021);
  const std::int16_t price = GetPopupItem(kPriceCode);
  // Items 1 to 6 become A to F again: item 3 gives 'A' + 2 = C. No choice gives A.
  name.SetTextFromString(N::ProductPricing, std::string(1, char('A' + (price >= 1 && price <= 6 ? price - 1 : 0))), 2);
  // Undoes the offset of two: item 3 is method 1. For item 1 the difference is -1, which max
  // raises to 0, the value for no method.
  SetField16(name, N::PaymentMethod, std::uint16_t(std::max(GetPopupItem(kPaymentMethod) - 2, 0)));
  SetField16(name, N::ReceiptMethod, std::uint16_t(std::max(GetPopupItem(kReceiptMethod) - 2, 0)));
  // The stronger box wins, so a ticked debtor is stored as 2 whether or not the customer box is
  // ticked.
  SetField16(name, N::CustomerType, IsSet(kDebtor) ? 2 : IsSet(kCustomer) ? 1 : 0);
  SetField16(name, N::SupplierType, IsSet(kCreditor) ? 2 : IsSet(kSupplier) ? 1 : 0);
  SetField16(name, N::Hold, IsSet(kHold) ? 1 : 0);
  // Only the lowest bit belongs to this box and the other flags are carried over: flags of 6
  // become 7 when it is ticked and stay 6 when it is not.
  SetField16(name, N::Flags, std::uint16_t((RawField16(name, N::Flags) & ~1u) | (IsSet(kOnRequest) ? 1 : 0)));
  SetField16(name, N::Kind, IsSet(kTemplate) ? 0 : 1);
  // Rounded to two decimals, so 7.128 is stored as 7.13. The credit limit below is cut to whole
  // units instead: 999.9 becomes 999.
  SetMoneyField(name, N::Discount, std::round(GetFloat(kDiscount) * 100) / 100);
  SetField32(name, N::CreditLimit, std::uint32_t(std::int32_t(std::trunc(GetFloat(kCreditLimit)))));
  SetField16(name, N::CreditorTerms, std::uint16_t(EntryToTerms(GetPopupItem(kCredTermsMenu), GetLong(kCredTerms))));
  SetField16(name, N::DebtorTerms, std::uint16_t(EntryToTerms(GetPopupItem(kTermsMenu), GetLong(kTerms))));
  SetField16(name, N::SuppPromptPaymentTerms,
             std::uint16_t(EntryToPromptTerms(GetPopupItem(kCredPromptMenu), GetLong(kCredPromptTerms))));
  SetFloatField(name, N::SuppPromptPaymentDiscount, float(GetFloat(kCredPromptDiscount)));
  SetField16(name, N::CustPromptPaymentTerms,
             std::uint16_t(EntryToPromptTerms(GetPopupItem(kPromptMenu), GetLong(kPromptTerms))));
  SetFloatField(name, N::CustPromptPaymentDiscount, float(GetFloat(kPromptDiscount)));
  const std::string tax = GetPopupItem(kTaxOverride) <= 1 ? std::string() : GetPopupText(kTaxOverride);
  // Keeps the code and drops the description by cutting at the first space. With no override the
  // text is empty and the field is cleared.
  name.SetTextFromString(N::TaxCode, Cut(tax.substr(0, tax.find(' ')), 5), 6);
}

// Saves the name. Each failed check, and a failed write of the record, sets valid to false and
// returns early, which leaves modified set and skips the done command. A read-only window skips
// the saving and goes straight to the closing steps.
void CNameForm::After() {
  CRecord& name = *record;
  // A memo cell still being edited belongs to what is saved.
  if (mMemoGrid && mMemoGrid->editor && mMemoGrid->CommitCell()) memosChanged = true;
  const std::string code = Cut(GetTextString(kCode), 11);
  if (name.isNew) {
    // Uses a record and selection of its own, so the search leaves the window's selection alone.
    // The check applies to new records, for which any match belongs to another name.
    OwnedRecord others = NewRecordOnSelection(kNameTable);
    if (SelectText(*others, N::Code, code) > 0) {
      ErrorAlert(2, 71);
      valid = false;
      return;
    }
  }
  if (!readOnly) {
    // Cut to seven characters for fields written with size 8. The accounts are read here and
    // stored after StoreItems, which does not handle them.
    const std::string receivable = Cut(GetPopupText(kReceivables), 7), payable = Cut(GetPopupText(kPayables), 7);
    const std::string currency = ChosenCurrency();
    // Checked for a ticked side only. Example: a creditor in USD whose payable account has no
    // currency is refused, because USD and empty differ.
    if (IsSet(kCreditor) && !SameIgnoringCase(AccountCurrency(payable), currency)) {
      DoAlert("Accounts Payable control account must match currency", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
      valid = false;
      return;
    }
    if (IsSet(kDebtor) && !SameIgnoringCase(AccountCurrency(receivable), currency)) {
      DoAlert("Accounts Receivable control account must match currency", "", 0, nullptr, kDefaultButtons, nullptr, nullptr,
              0);
      valid = false;
      return;
    }
    // Must run before StoreItems: it compares the boxes with the customer and supplier types still
    // in the record.
    if (!KeepsInvoicedSides()) {
      valid = false;
      return;
    }
    StoreItems();
    name.SetTextFromString(N::RecAccount, receivable, 8);
    name.SetTextFromString(N::PayAccount, payable, 8);
    // The contact fields may hold typing that mPersons does not have yet. They are taken over
    // first, then emptied, so that a later store cannot pick them up again.
    StoreContactPerson();
    LoadContactPerson(0);
    {
      // Covers the name, its sub-records and the change of code together, and ends with this
      // block, before the window announces the changed names.
      StSessionTransaction transaction(name.isNew ? kTransAddRecord : kTransModifyRecord);
      // The first two persons go into the record itself. When there are fewer, an empty person
      // clears the group, so a deleted person does not linger there.
      StorePerson(name, kFirstPerson, mPersons.size() > 0 ? mPersons[0] : NamePerson{});
      StorePerson(name, kSecondPerson, mPersons.size() > 1 ? mPersons[1] : NamePerson{});
      if (name.Write() != noErr) {
        valid = false;
        return;
      }
      recordWritten = true;
      StoreNewStickyNotes();
      // Read after the write, as a new name is stored only by then and its sub-records are filed
      // under this number.
      const std::int32_t sequence = std::int32_t(selection->CurrentSequenceNumber());
      if (!WritePersonsAndMemos(sequence)) BV_FAIL("the contacts of a name could not be written");
      // Transactions refer to a name by its code and would lose it after a renaming, so they are
      // converted in the same transaction. A change of case alone does not count as a renaming.
      if (mode == kBrowse && !openingCode.empty() && !SameIgnoringCase(code, openingCode)) {
        ConvertTransNames(openingCode, code);
        NotifyTablesChanged({kTransactionTable, kJobTable, kProductTable});
      }
    }
    // A second save from the same window must compare with the code just stored, or it would
    // convert the transactions again.
    openingCode = code;
    memosChanged = personsChanged = false;
    NotifyTablesChanged({kNameTable});
  }
  modified = false;
  gMemory.tab = mTab;
  CForm::After();
  SendDoneCommand();
}

// Brings the list and the contact fields in line with mPersons. The highlight is a row counted
// from 0; -1 or a row that does not exist highlights nobody.
void CNameForm::ShowPersons(std::int32_t highlight) {
  if (mPeople) {
    // The new count has to be known before a row is selected, since a person just added has no row
    // until then.
    mPeople->RowCountChanged(std::int32_t(mPersons.size()));
    if (highlight >= 0 && highlight < std::int32_t(mPersons.size())) mPeople->selection.SelectRow(highlight, false, true);
    else mPeople->selection.SelectNone();
    mPeople->Refresh();
  }
  const std::int32_t row = mPeople ? mPeople->selection.First() : -1;
  // Rows count from 0 and persons from 1, so row 0 loads person 1. Without a highlighted row, 0
  // empties and disables the fields.
  LoadContactPerson(row >= 0 ? row + 1 : 0);
  row >= 0 ? EnableItem(kDeletePerson) : DisableItem(kDeletePerson);
}

// Shows person n in the contact fields. It does not save what they held before, so
// StoreContactPerson has to come first where typing is to be kept.
void CNameForm::LoadContactPerson(std::int32_t n) {
  mPerson = n;
  const std::int16_t fields[] = {kContact, kEmail, kPosition, kDDI, kMobile, kAfterHours, kSalutation, kPersonMemo};
  if (n < 1) {
    for (std::int16_t item : fields) {
      SetTextString(item, "");
      DisableItem(item);
    }
    DisableItem(kRole);
    DisableItem(kMail);
    mRoleBits = 0;
    return;
  }
  while (std::int32_t(mPersons.size()) < n) mPersons.emplace_back();
  const NamePerson& p = mPersons[std::size_t(n - 1)];
  SetTextString(kContact, p.contact);
  SetTextString(kEmail, p.email);
  SetTextString(kPosition, p.position);
  SetTextString(kDDI, p.ddi);
  SetTextString(kMobile, p.mobile);
  SetTextString(kAfterHours, p.afterHours);
  SetTextString(kSalutation, p.salutation);
  SetTextString(kPersonMemo, p.memo);
  mRoleBits = p.role;
  // The role popup: the set roles' names, a separator, then every role ticked when set.
  if (CPopup* popup = Popup(*this, kRole)) {
    // The popup is rebuilt for each person, because its first entries name the roles that this
    // person has.
    popup->DeleteAllItems();
    SetRolesPopup(*popup, mRoleBits);
  }
  SetPopupItem(kRole, 1);
  for (std::int16_t item : fields) EnableItem(item);
  EnableItem(kRole);
  p.email.empty() ? DisableItem(kMail) : EnableItem(kMail);
}

// Takes the contact fields over into the highlighted person. The role comes from mRoleBits, as the
// popup shows names only.
void CNameForm::StoreContactPerson() {
  const std::int32_t row = mPeople ? mPeople->selection.First() : -1;
  // The fields are empty after LoadContactPerson(0). Without the test on mPerson, storing them
  // then would blank the person still highlighted.
  if (row < 0 || mPerson < 1) return;
  while (std::int32_t(mPersons.size()) <= row) mPersons.emplace_back();
  NamePerson& p = mPersons[std::size_t(row)];
  p.contact = Cut(GetTextString(kContact), 39);
  p.email = Cut(GetTextString(kEmail), 139);
  p.position = Cut(GetTextString(kPosition), 39);
  p.ddi = Cut(GetTextString(kDDI), 19);
  p.mobile = Cut(GetTextString(kMobile), 19);
  p.afterHours = Cut(GetTextString(kAfterHours), 19);
  p.salutation = Cut(GetTextString(kSalutation), 39);
  p.memo = GetTextString(kPersonMemo);
  p.role = mRoleBits;
  // Set without comparing old and new text, so the contact sub-records are rewritten on saving
  // whenever a person was highlighted.
  personsChanged = true;
  if (mPeople) mPeople->Refresh();
}

// Lists the transactions of the code now in the code field, which need not be saved yet. LoadItems
// has to fill that field first.
void CNameForm::ShowHistory() {
  if (!mHistory || !mHistoryRecord) return;
  const std::string code = GetTextString(kCode);
  CSelection* history = mHistoryRecord->Selection();
  // An empty code skips the search and clears the list, so a new name shows no history.
  if (code.empty() || SelectText(*mHistoryRecord, TransactionFields::NameCode, code) == 0) history->Clear();
  // The incomplete view keeps only types DII and CII. It walks from the last row to the first,
  // because removing a row shifts those after it and a forward walk would skip some.
  if (!code.empty() && IsSet(kIncomplete))
    for (std::int32_t i = history->Count() - 1; i >= 0; --i) {
      if (!mHistoryRecord->LoadAt(i)) continue;
      const std::string type = ShortText(*mHistoryRecord, TransactionFields::Type);
      if (type != "DII" && type != "CII") history->RemoveCurrentRecordFromSelection();
    }
  if (mHistory->list) {
    mHistory->list->ReloadRows();
    mHistory->list->ScrollTo(0);
  }
}

// A null prefix counts every transaction of the code straight from the selection. With a prefix
// each one is loaded and its type has to start with it: DI counts DII but not CII. An empty code
// gives 0.
std::int32_t CNameForm::CountTransactions(const std::string& code, const char* typePrefix) {
  if (code.empty()) return 0;
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  const std::int32_t count = SelectText(*trans, TransactionFields::NameCode, code);
  if (!typePrefix) return count;
  std::int32_t matching = 0;
  for (std::int32_t i = 0; i < count; ++i)
    if (trans->LoadAt(i) && ShortText(*trans, TransactionFields::Type).rfind(typePrefix, 0) == 0) ++matching;
  return matching;
}

bool CNameForm::NameSideIsClear(char side) {
  CRecord& name = *record;
  // Transactions carry the code as stored, so the opening code is preferred to one that may be
  // changing.
  const std::string code = openingCode.empty() ? ShortText(name, N::Code) : openingCode;
  if (side == 'D') {
    for (std::int16_t field : {N::D90Plus, N::D60Plus, N::D30Plus, N::DCurrent})
      if (!IsZeroAmount(name.GetNumber(field))) return false;
    // Paid invoices count too: a name with sales invoices must stay a debtor.
    return CountTransactions(code, "DI") == 0;
  }
  // Any side other than D is taken as the creditor side, which has a single balance to test before
  // its invoices are counted.
  if (!IsZeroAmount(name.GetNumber(N::CCurrent))) return false;
  return CountTransactions(code, "CI") == 0;
}

// Refuses to drop a debtor or creditor type that is still needed. Only a stored type of 2 with its
// box now unticked is examined, so the transactions are counted just when a side is being given
// up.
bool CNameForm::KeepsInvoicedSides() {
  if (mode == kNewRecord) return true;
  const struct {
    std::int16_t field, box, kindBox;
    char side;
    const char *message, *detail;
  } sides[] = {
      {N::CustomerType, kDebtor, kCustomer, 'D', "This name must stay a Debtor",
       "It has sales invoices or a debtor balance. Names with invoices keep their debtor or creditor type."},
      {N::SupplierType, kCreditor, kSupplier, 'C', "This name must stay a Creditor",
       "It has purchase invoices or a creditor balance. Names with invoices keep their debtor or creditor type."},
  };
  for (const auto& side : sides) {
    if (RawField16(*record, side.field) != 2 || IsSet(side.box) || NameSideIsClear(side.side)) continue;
    DoAlert(side.message, side.detail, 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    // Ticks the boxes again and shows their page, so the window agrees with the record. The other
    // side is looked at in the next attempt to save.
    SetChecked(side.box, true);
    SetChecked(side.kindBox, true);
    ShowNamePage(side.box);
    return false;
  }
  return true;
}

// Stricter than NameSideIsClear: both sides must be at zero and not one transaction of any type
// may exist.
bool CNameForm::NameHasNoBalances() {
  CRecord& name = *record;
  for (std::int16_t field : {N::CCurrent, N::D90Plus, N::D60Plus, N::D30Plus, N::DCurrent})
    if (!IsZeroAmount(name.GetNumber(field))) return false;
  return CountTransactions(openingCode.empty() ? ShortText(name, N::Code) : openingCode, nullptr) == 0;
}

namespace {

// The Details tab's two columns of single fields, in reading order.
constexpr std::int16_t kDetailsRows[] = {CNameForm::kPhone,    CNameForm::kFax,       CNameForm::kWebURL,
                                         CNameForm::kTheirRef, CNameForm::kTaxNumber, CNameForm::kComment};

// A synthesised event carries its own modifiers, since the keyboard does not show them. For a real
// one the window system is asked; a negative key state means the key is down.
bool ShiftHeld(const CMachineEvent& event) {
  if (event.synthesised) return (event.modifiers & 4) != 0;
  return gWindowSystem && gWindowSystem->GetKeyState(VK_SHIFT) < 0;
}

}  // namespace

void CNameForm::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const std::int16_t current = CurrentItemIndex();
  const auto at = std::find(std::begin(kDetailsRows), std::end(kDetailsRows), current);
  if (character != '\t' || at == std::end(kDetailsRows)) return CRForm::DoKeyDown(character, event);
  const int step = ShiftHeld(event) ? -1 : 1;
  // Skips items that are missing, inactive or hidden: from the fax field, Tab goes to the web
  // address, or to the reference if that one is inactive. Shift+Tab on the phone field finds
  // nothing before it and falls through to the base.
  for (auto next = at + step; next >= std::begin(kDetailsRows) && next < std::end(kDetailsRows); next += step) {
    const CPane* pane = GetPane(*next);
    if (pane && pane->active && pane->IsVisible()) {
      SelectItem(*next);
      return;
    }
  }
  // Past either end of the rows the item order takes over again.
  CRForm::DoKeyDown(character, event);
}

// On tab 5, tabbing past the last item moves into the memo grid if it has rows. That marks the
// memos as changed at once, so they are rewritten on saving even if nothing was typed.
bool CNameForm::TabPastLast(std::int16_t level) {
  if (mTab == 5 && mMemoGrid && mMemoGrid->rowCount > 0) {
    mMemoGrid->NextMemoCell();
    memosChanged = true;
    return true;
  }
  return CRForm::TabPastLast(level);
}

bool CNameForm::Close(bool quitting) {
  // Nothing can be saved from a read-only window, so it must not count as modified when it closes.
  // An untouched new name, with code and name both empty, is treated the same way.
  if (readOnly) modified = false;
  if (mode == kNewRecord && GetTextString(kCode).empty() && GetTextString(kName).empty()) modified = false;
  return CRForm::Close(quitting);
}

void CNameForm::Dispose() {
  // The pane pointers are cleared before the base disposes the window, so that a call arriving
  // meanwhile meets the null checks and not a pane already gone.
  mPeople = nullptr;
  mMemoGrid = nullptr;
  mMemoFrame = nullptr;
  mHistory = nullptr;
  CRecord* history = mHistoryRecord;
  CSelection* memos = mMemoSelection;
  mHistoryRecord = nullptr;
  mMemoSelection = nullptr;
  CRForm::Dispose();
  // Released after the base, because the history list and the memo lines refer to them until then.
  // The selection is fetched before its record goes, as it can be reached only through it.
  if (history) {
    CSelection* selection = history->Selection();
    history->Dispose();
    if (selection) selection->Dispose();
  }
  if (memos) memos->Dispose();
}

// Tells whether the window now shows the given code of the given table, judged by its items and
// not by the stored record. Tables other than the three below give false, and so does a read-only
// window.
bool CNameForm::RefersToCode(std::int16_t table, const std::string& code) {
  if (readOnly) return false;
  if (table == kTaxRateTable) {
    const std::string entry = GetPopupItem(kTaxOverride) > 1 ? GetPopupText(kTaxOverride) : "";
    return !entry.empty() && SameIgnoringCase(entry.substr(0, entry.find(' ')), code);
  }
  if (table == kAccountTable)
    return SameIgnoringCase(GetPopupText(kReceivables), code) || SameIgnoringCase(GetPopupText(kPayables), code);
  if (table == kNameTable) return SameIgnoringCase(GetTextString(kCode), code);
  return false;
}

CNameForm* OpenNameWindow(CSelection* selection) {
  auto* window = new CNameForm;
  // Lives on the stack, so the window may use the request during InitForm but must not keep a
  // pointer to it.
  RecordWindowRequest request;
  request.selection = selection;
  // Callers have to expect null, which means that the window could not be set up.
  if (!window->InitForm(kNameForm, &request, nullptr)) return nullptr;
  return window;
}
