/*
 * Shows one account in a form, keeps its type, group and heading-only items consistent while the
 * user edits, and writes it back on save. Setup fills the popups and sets the text limits; Before
 * then loads the record into the items and keeps the stored values in loaded. ItemHit passes type
 * and group changes to ApplyType and ApplyGroup, which write Type, System and Group to the record
 * at once, so later rules read them there. Most other items reach the record only through
 * StoreItems. After runs StoreItems first and then hands the record, with loaded for comparison,
 * to SaveAccount.
 */
#include "recwin/account_window.h"

#include "accounting/ledger_posting_records.h"
#include "accounting/tax_table.h"
#include "books/chart_codes.h"
#include "books/heading_only_check.h"
#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/popup.h"
#include "dialogs/record_fields.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "dialogs/record_window_request.h"
#include "platform/ui_port.h"
#include "records/account.h"
#include "records/colour_labels.h"
#include "records/field_numbers.h"
#include "records/privileges.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "dialogs/chart_code_window.h"
#include "recwin/receiving_department.h"
#include "storage/field_codec.h"

namespace {

using namespace posting_records;

// One row ties a popup position to two-letter codes, each with its terminating zero. A system of
// two blanks marks an ordinary account.
struct TypePosition {
  std::int16_t position;
  char type[3], system[3];
};
// The type popup: positions 1-10 the ordinary types, 12-16 the system roles, 17 a bank
// account (its type from the bank type popup).
constexpr TypePosition kTypes[] = {
    {1, "IN", "  "},  {2, "SA", "  "},  {3, "EX", "  "},  {4, "CS", "  "},  {5, "CL", "  "},  {6, "CA", "  "},
    {7, "TL", "  "},  {8, "TA", "  "},  {9, "FA", "  "},  {10, "SF", "  "}, {12, "SF", "PL"}, {13, "CL", "GR"},
    {14, "CA", "GP"}, {15, "CL", "AP"}, {16, "CA", "AR"},
};
// In the order of the bank type popup, positions 1 to 4. Before maps the letters back to the same
// positions by hand, so the two must change together.
constexpr const char* kBankTypes[] = {"CA", "TA", "CL", "TL"};
// The bank position has no row in kTypes and is handled apart. It still counts as a system
// position wherever a test says "at least kFirstSystemPosition".
constexpr std::int16_t kBankPosition = 17, kFirstSystemPosition = 12;

// The first letter goes into the high byte, so "EX" becomes 0x4558. The terminating zero is not
// used.
std::uint16_t Code(const char text[3]) { return TwoCharCode(text[0], text[1]); }
constexpr std::uint16_t kBlank = TwoCharCode(' ', ' '), kBK = TwoCharCode('B', 'K');

// Gives null when the item has no pane or the pane is not a popup, which is why the callers test
// the result.
CPopup* Popup(CForm& form, std::int16_t item) { return dynamic_cast<CPopup*>(form.GetPane(item)); }

// Replaces the whole list, so a caller that wants a certain entry chosen has to select it
// afterwards, as RefreshGroups does.
void Refill(CForm& form, std::int16_t item, const std::string& list) {
  if (CPopup* popup = Popup(form, item)) {
    popup->DeleteAllItems();
    popup->AppendItems(list);
  }
}

// With no codes the list is the first entry alone, without a trailing semicolon that would leave
// an empty entry behind it.
std::string Prefixed(const char* first, const std::vector<std::string>& codes) {
  std::string list = first;
  if (!codes.empty()) list += ";" + PopupList(codes);
  return list;
}

}  // namespace

// Position 17 with bank position 3 gives CL and BK; position 14 gives CA and GP whatever the bank
// position is. When the result is false, type and system are left as they were.
bool AccountTypeOfPosition(std::int16_t position, std::int16_t bankPosition, std::uint16_t& type,
                           std::uint16_t& system) {
  if (position == kBankPosition) {
    // A bank position outside 1 to 4 falls back to the first entry, CA, so the index stays inside
    // the array.
    type = Code(kBankTypes[bankPosition >= 1 && bankPosition <= 4 ? bankPosition - 1 : 0]);
    system = kBK;
    return true;
  }
  for (const TypePosition& row : kTypes)
    if (row.position == position) {
      type = Code(row.type);
      system = Code(row.system);
      return true;
    }
  return false;
}

// A system role decides the position by itself: AR gives 16 whatever the type. Only a blank role
// compares the type, so SF with blanks gives 10 while SF with PL gives 12. A role without a row
// gives 0 as well.
std::int16_t PositionOfAccountType(std::uint16_t type, std::uint16_t system) {
  // A System field never set holds zero and means the same as two blanks.
  if (system == 0) system = kBlank;
  if (system == kBK) return kBankPosition;
  for (const TypePosition& row : kTypes)
    if (Code(row.system) == system && (system != kBlank || Code(row.type) == type)) return row.position;
  return 0;
}

bool CAccountForm::MultiCurrency() { return gGlobal->Boolean(kBooleanMultiCurrencyEnabled); }

CRecord* CAccountForm::MakeRecord() { return NewRecordForTable(kAccountTable); }

std::int16_t CAccountForm::Table() const { return kAccountTable; }

void CAccountForm::Setup(void*) {
  prevItem = kPrev;
  nextItem = kNext;
  okItem = kOK;
  // Here and below, each text limit is one less than the size StoreItems passes for the same
  // field: 7 here against 8 there. Change both together.
  LimitField(*this, kCode, 7, kEditUpperCase | kEditSpaceToUnderscore | kEditNoAt | kEditNoHyphen);
  LimitField(*this, kDesc, 63, 0);
  LimitField(*this, kAccountant, 9, 0);
  // "None" at position 1 stands for an empty field. Before selects it for an empty category, and
  // StoreItems turns it back into empty text.
  Refill(*this, kCategory, Prefixed("None", GeneralCodes('C')));
  Refill(*this, kClass, Prefixed("None", GeneralCodes('D')));
  // Codes starting with "~" belong to disabled accounts and are not offered as a profit-and-loss
  // account.
  std::vector<std::string> pandl;
  for (const std::string& code : AccountCodesOfSystem(TwoCharCode('P', 'L')))
    if (!code.empty() && code[0] != '~') pandl.push_back(code);
  Refill(*this, kPandL, PopupList(pandl));
  // "*" has to be in the list because ApplyType selects it for every system account.
  Refill(*this, kTax, Prefixed("*", TableCodes(kTaxRateTable, TaxRateFields::TaxCode)));
  // Position 11 is the separator between the ordinary types and the system roles. It has no row in
  // kTypes, so it must not be chosen.
  if (CPopup* types = Popup(*this, kType)) types->DisableItem(kFirstSystemPosition - 1);
  for (std::int16_t item : {kCat2, kCat3, kCat4}) LimitField(*this, item, 15, 0);
  LimitField(*this, kAccNum, 23, 0);
  LimitField(*this, kCashflow, 7, 0);
  LimitField(*this, kForecast, 31, 0);
  LimitField(*this, kComments, 1020, kEditLineEnds);
  // "None" and the separator take positions 1 and 2, so colour n sits at n + 2: colour 1 at 3,
  // colour 7 at 9. Before and StoreItems rely on this shift.
  std::string colours = "None;-";
  for (std::int16_t colour = 1; colour <= 7; ++colour) {
    // The document's own label for the colour is used if there is one, otherwise the default
    // label.
    Str255 name = {0};
    colours += ";" + (DocumentColourLabel(kAccountTable, colour, name) ? PStrToString(name)
                                                                      : std::string(DefaultColourLabel(colour)));
  }
  Refill(*this, kColour, colours);
  for (std::int16_t item : {kColour, kEbitda})
    if (CPopup* popup = Popup(*this, item)) popup->DisableItem(2);
  // The home currency, then the document's currencies; only with multi-currency.
  Refill(*this, kCurrency, Prefixed(TaxDocumentSettings().BaseCurrency().c_str(), [] {
           std::vector<std::string> codes;
           // A currency record that fails to load is left out of the list and the loop goes on.
           OwnedRecord currency = NewRecordOnSelection(kOffLedgerTable);
           for (std::int32_t i = 0, n = SelectText(*currency, OffLedgerFields::Kind, "CUR"); i < n; ++i)
             if (currency->LoadAt(i)) codes.push_back(ShortText(*currency, OffLedgerFields::Name));
           return codes;
         }()));
  if (!MultiCurrency()) HideItem(kCurrency);
}

// The steps depend on their order: the record is read, loaded is taken from it before any rule
// changes it, the items are filled, and ApplyType comes last because it reads the type popups.
bool CAccountForm::Before(void* parameter) {
  // A user without Modify Accounts sees an existing account read-only.
  if (mode == kBrowse && !CheckPrivilege(kModifyAccountsPrivilege, true)) forceReadOnly = true;
  ReadRecord();
  CRecord& account = *record;
  // Starts from an empty snapshot so that nothing of an account shown earlier remains. A new
  // account keeps these defaults apart from isNew.
  loaded = LoadedAccount();
  loaded.isNew = mode != kBrowse;
  if (loaded.isNew) {
    // A duplicate keeps the copied values except the code, which must be typed anew. The presets
    // below are for a wholly new account only, as they would overwrite copied values.
    account.SetTextFromString(AccountFields::Code, "", 8);
    if (mode == kNewRecord) {
      const AccountPresets& last = LastSavedAccount();
      // A zero type means there are no presets to take over.
      if (last.type) {
        SetField16(account, AccountFields::Type, last.type);
        SetField16(account, AccountFields::System, last.system);
        account.SetTextFromString(AccountFields::TaxCode, last.taxCode, 6);
        account.SetTextFromString(AccountFields::Category, last.category, 8);
      }
    }
  } else {
    loaded.code = ShortText(account, AccountFields::Code);
    loaded.group = ShortText(account, AccountFields::Group);
    loaded.category = ShortText(account, AccountFields::Category);
    loaded.type = RawField16(account, AccountFields::Type);
    loaded.system = RawField16(account, AccountFields::System);
    // ApplyType writes two blanks for an ordinary account. Without this step a stored zero would
    // look like a change of role when compared with the record.
    if (loaded.system == 0) loaded.system = kBlank;
    loaded.securityLevel = std::int16_t(RawField16(account, AccountFields::SecurityLevel));
    OwnedRecord own = NewRecordOnSelection(kLedgerTable);
    // The account's own ledger has nothing after the dash in its key, such as "6999-" for account
    // 6999. The comma expression moves to the first record and ignores that call's result. If no
    // ledger is found or read, the classification stays empty.
    if (SelectText(*own, LedgerFields::Concat, loaded.code + "-") > 0 && (own->Selection()->GoToFirst(), true) &&
        own->ReadCurrent() == noErr)
      loaded.classification = ShortText(*own, LedgerFields::Classification);
  }
  const bool locked = readOnly || (mode == kBrowse && !CanChangeCode(kCode));
  // Another open window (a transaction's line, an item's account) names the account: its
  // code stays.
  const bool shownElsewhere = !loaded.isNew && CodeShownElsewhere(kAccountTable, loaded.code, this);
  (locked || shownElsewhere) ? DisableItem(kCode) : EnableItem(kCode);
  SetTextString(kCode, ShortText(account, AccountFields::Code));
  SetTextString(kDesc, ShortText(account, AccountFields::Description));
  SetTextString(kAccountant, ShortText(account, AccountFields::AccountantCode));
  SetTextString(kCat2, ShortText(account, AccountFields::Category2));
  SetTextString(kCat3, ShortText(account, AccountFields::Category3));
  SetTextString(kCat4, ShortText(account, AccountFields::Category4));
  SetTextString(kAccNum, ShortText(account, AccountFields::BankAccountNumber));
  SetTextString(kCashflow, ShortText(account, AccountFields::Cashflow));
  SetTextString(kForecast, ShortText(account, AccountFields::Cashforecast));
  SetTextString(kComments, account.GetFieldString(AccountFields::Comments));
  const std::uint16_t colour = RawField16(account, AccountFields::Colour);
  // A colour of 0 or above 7 is shown as "None".
  SetPopupItem(kColour, colour >= 1 && colour <= 7 ? std::int16_t(colour + 2) : 1);
  const std::string ebitda = ShortText(account, AccountFields::EBITDA);
  SetPopupItem(kEbitda, ebitda == "D" ? 3 : ebitda == "I" ? 4 : ebitda == "T" ? 5 : 1);
  const std::string currency = ShortText(account, AccountFields::Currency);
  SetPopupText(kCurrency, currency.empty() ? TaxDocumentSettings().BaseCurrency() : currency);
  // Levels count from 0 and popup positions from 1, so level 0 is the first entry.
  SetPopupItem(kSecurity, std::int16_t(RawField16(account, AccountFields::SecurityLevel) + 1));
  SetPopupText(kClass, loaded.classification.empty() ? "None" : loaded.classification);
  const auto flags = RawField16(account, AccountFields::Flags);
  SetChecked(kHeadingOnly, flags & 0x8000);
  // The bit has the opposite sense to the checkbox: set means not discountable, so an account with
  // no flags shows the box checked.
  SetChecked(kDiscountable, !(flags & 0x0020));
  SetChecked(kJobRequired, flags & 0x0004);
  const std::string category = ShortText(account, AccountFields::Category);
  SetPopupText(kCategory, category.empty() ? "None" : category);
  SetPopupText(kPandL, ShortText(account, AccountFields::PandL));
  SetPopupText(kTax, ShortText(account, AccountFields::TaxCode));
  const std::uint16_t type = RawField16(account, AccountFields::Type);
  const std::uint16_t system = RawField16(account, AccountFields::System);
  const std::int16_t position = PositionOfAccountType(type, system);
  // Position 0 is no popup entry, so an account whose type and role match no row is reported as a
  // failure.
  if (position == 0) BV_FAIL("bad acct type");
  SetPopupItem(kType, position);
  const std::string bank = std::string{char(type >> 8), char(type & 0xFF)};
  // Letters other than TA, CL and TL select CA. The popup is set for every account, but ApplyType
  // shows it only for a bank account.
  SetPopupItem(kBankType, bank == "TA" ? 2 : bank == "CL" ? 3 : bank == "TL" ? 4 : 1);
  // A new account may take any type; an existing one may become a bank account but no
  // other system role, and a system account keeps its role.
  if (CPopup* types = Popup(*this, kType)) {
    for (std::int16_t p = kFirstSystemPosition; p < kBankPosition; ++p)
      loaded.isNew ? types->EnableItem(p) : types->DisableItem(p);
  }
  (locked || (mode == kBrowse && position >= kFirstSystemPosition)) ? DisableItem(kType) : EnableItem(kType);
  // ApplyType has to follow RefreshGroups: for a system account it disables the group popup again,
  // and it settles the items that depend on the type.
  RefreshGroups(ShortText(account, AccountFields::Group));
  ApplyType();
  return CRForm::Before(parameter);
}

// An account in a group is offered only "None" and that group, so it must leave the group before
// it can join another. System is read from the record, so it has to be current there before the
// call.
void CAccountForm::RefreshGroups(const std::string& group) {
  const std::uint16_t system = RawField16(*record, AccountFields::System);
  if (!group.empty()) Refill(*this, kGroup, "None;-;" + group);
  else if (system != kBlank && system != 0) Refill(*this, kGroup, "None;-");
  else Refill(*this, kGroup, Prefixed("None;-", GeneralCodes('S')));
  if (CPopup* groups = Popup(*this, kGroup)) groups->DisableItem(2);
  SetPopupText(kGroup, group.empty() ? "None" : group);
  // Remembered so that ApplyGroup can put the popup back when the user cancels.
  groupPosition = GetPopupItem(kGroup);
  group.empty() ? EnableItem(kClass) : DisableItem(kClass);
  group.empty() ? EnableItem(kHeadingOnly) : DisableItem(kHeadingOnly);
}

// Type and System go into the record before anything else, because RefreshGroups and the
// heading-only check read System from there.
void CAccountForm::ApplyType() {
  std::uint16_t type = 0, system = 0;
  if (!AccountTypeOfPosition(GetPopupItem(kType), GetPopupItem(kBankType), type, system)) BV_FAIL("bad acct type");
  SetField16(*record, AccountFields::Type, type);
  SetField16(*record, AccountFields::System, system);
  const std::int16_t position = GetPopupItem(kType);
  const bool bank = system == kBK, ordinary = system == kBlank;
  bank ? ShowItem(kBankType) : HideItem(kBankType);
  // The roles at positions 12 to 16 hide the security level; ordinary and bank accounts show it.
  position >= kFirstSystemPosition && !bank ? HideItem(kSecurity) : ShowItem(kSecurity);
  // Positions 1 to 4 are IN, SA, EX and CS. StoreItems uses the same limit and stores an empty
  // profit-and-loss account for the rest.
  position <= 4 ? EnableItem(kPandL) : DisableItem(kPandL);
  position <= 4 ? ShowItem(kEbitda) : HideItem(kEbitda);
  // A currency only for receivable, payable and bank accounts, chosen when they are made.
  const bool currencyType = position >= 15;
  if (MultiCurrency() && currencyType) {
    ShowItem(kCurrency);
    mode != kBrowse ? EnableItem(kCurrency) : DisableItem(kCurrency);
  } else {
    HideItem(kCurrency);
    // Clears a currency copied by a duplicate, so it is not saved with a type that has none.
    if (mode != kBrowse) record->SetTextFromString(AccountFields::Currency, "", 4);
  }
  bank ? EnableItem(kAccNum) : DisableItem(kAccNum);
  if (!ordinary) {
    // A system account has no department group and no tax code of its own.
    record->SetTextFromString(AccountFields::Group, "", 6);
    RefreshGroups("");
    DisableItem(kGroup);
    SetPopupText(kTax, "*");
    DisableItem(kTax);
    SetChecked(kJobRequired, false);
    DisableItem(kJobRequired);
  } else {
    // An existing account whose code item is disabled keeps its group too; a new account may
    // choose one.
    IsEnabled(*this, kCode) || mode != kBrowse ? EnableItem(kGroup) : DisableItem(kGroup);
    // Has to come after the line above, which would enable the group again. A heading-only account
    // and a department group exclude each other.
    if (IsSet(kHeadingOnly)) DisableItem(kGroup);
    EnableItem(kTax);
    EnableItem(kJobRequired);
  }
}

// The record still holds the previous group on entry, which is how leaving a group is noticed. A
// cancelled question leaves the record untouched.
void CAccountForm::ApplyGroup() {
  const std::int16_t chosen = GetPopupItem(kGroup);
  // Positions 1 and 2 are "None" and the separator, so real groups start at 3.
  const std::string group = chosen <= 2 ? std::string() : GetPopupText(kGroup);
  const std::string current = ShortText(*record, AccountFields::Group);
  if (group.empty() && !current.empty()) {
    if (DoAlert("Are you sure you want to undepartmentalise this account?",
                "Departmental balances for the account will be merged.", 0, nullptr, "Undepartmentalise", "Cancel",
                nullptr, 0) != 1) {
      SetPopupItem(kGroup, groupPosition);
      return;
    }
    DisableItem(kType);
  }
  // A group without departments is refused and the account ends with no group, in the record as
  // well as in the popup.
  if (!group.empty() && GroupDepartments(group).empty()) {
    ErrorAlert(2, 76);
    record->SetTextFromString(AccountFields::Group, "", 6);
    RefreshGroups("");
    return;
  }
  record->SetTextFromString(AccountFields::Group, group, 6);
  groupPosition = chosen;
  group.empty() ? EnableItem(kClass) : DisableItem(kClass);
  group.empty() ? EnableItem(kHeadingOnly) : DisableItem(kHeadingOnly);
}

void CAccountForm::ItemHit(std::int16_t item) {
  CRForm::ItemHit(item);
  // A navigation item must not reach the end of this method: setting modified there would mark the
  // account as changed right after After had cleared it.
  if (HandleNavigation(*this, item, kOK, kPrev, kNext)) return;
  switch (item) {
    case kType:
    case kBankType:
      ApplyType();
      break;
    case kGroup:
      ApplyGroup();
      break;
    case kHeadingOnly:
      if (IsSet(kHeadingOnly)) {
        // A new account has no stored code yet: the one typed is the account's.
        std::string code = ShortText(*record, AccountFields::Code);
        if (code.empty()) code = GetTextString(kCode);
        const std::string refusal = HeadingOnlyRefusal(code, RawField16(*record, AccountFields::System));
        if (!refusal.empty()) {
          // An empty refusal means heading-only is allowed. Otherwise the box is unchecked again
          // and the reason appears in the warning item.
          SetChecked(kHeadingOnly, false);
          SetTextString(kWarn, refusal);
        } else {
          DisableItem(kGroup);
        }
      } else if (RawField16(*record, AccountFields::System) == kBlank) {
        // Only an ordinary account gets its group popup back; a system account may not have a
        // group.
        EnableItem(kGroup);
      }
      break;
    default:
      break;
  }
  modified = true;
}

void CAccountForm::AdjustControls() {
  // An empty code makes the window invalid, which takes away OK, Previous and Next. It is set
  // before the buttons are updated.
  valid = !GetTextString(kCode).empty();
  UpdateNavButtons(kPrev, kNext, kOK);
}

// Tells whether this window depends on a code. A read-only window, or one without a record,
// depends on none. The account's own code is the stored one, not what is typed.
bool CAccountForm::RefersToCode(std::int16_t table, const std::string& code) {
  if (readOnly || !record) return false;
  if (table == kTaxRateTable) return GetPopupText(kTax) == code;
  if (table == kGeneralTable)
    return GetPopupText(kCategory) == code || GetPopupText(kGroup) == code || GetPopupText(kClass) == code;
  if (table == kAccountTable)
    return (GetPopupItem(kType) <= 4 && GetPopupText(kPandL) == code) || loaded.code == code;
  return false;
}

// Type, System and Group are missing here because ApplyType and ApplyGroup have already written
// them. The classification is not an account field; After passes it to SaveAccount.
void CAccountForm::StoreItems() {
  CRecord& account = *record;
  account.SetTextFromString(AccountFields::Code, GetTextString(kCode), 8);
  account.SetTextFromString(AccountFields::AccountantCode, GetTextString(kAccountant), 10);
  account.SetTextFromString(AccountFields::Description, GetTextString(kDesc), 64);
  // Clears just the three bits this window owns and keeps the others. Stored flags of 0x0041 with
  // heading-only and discountable checked become 0x8041.
  std::uint16_t flags = RawField16(account, AccountFields::Flags) & ~std::uint16_t(0x8000 | 0x0020 | 0x0004);
  if (IsSet(kHeadingOnly)) flags |= 0x8000;
  if (!IsSet(kDiscountable)) flags |= 0x0020;
  if (IsSet(kJobRequired)) flags |= 0x0004;
  SetField16(account, AccountFields::Flags, flags);
  // The lower bound keeps a popup without a choice, position 0, from turning into -1 and being
  // stored as 65535.
  SetField16(account, AccountFields::SecurityLevel, std::uint16_t(std::max<std::int16_t>(GetPopupItem(kSecurity) - 1, 0)));
  account.SetTextFromString(AccountFields::PandL, GetPopupItem(kType) <= 4 ? GetPopupText(kPandL) : "", 8);
  const std::string category = GetPopupText(kCategory);
  account.SetTextFromString(AccountFields::Category, category == "None" ? "" : category, 8);
  account.SetTextFromString(AccountFields::TaxCode, GetPopupText(kTax), 6);
  account.SetTextFromString(AccountFields::Category2, GetTextString(kCat2), 16);
  account.SetTextFromString(AccountFields::Category3, GetTextString(kCat3), 16);
  account.SetTextFromString(AccountFields::Category4, GetTextString(kCat4), 16);
  account.SetTextFromString(AccountFields::BankAccountNumber, GetTextString(kAccNum), 24);
  account.SetTextFromString(AccountFields::Cashflow, GetTextString(kCashflow), 8);
  account.SetTextFromString(AccountFields::Cashforecast, GetTextString(kForecast), 32);
  account.SetTextFromString(AccountFields::Comments, GetTextString(kComments, 1020), 1021);
  const std::int16_t colour = GetPopupItem(kColour);
  // Undoes the shift of the colour popup: position 4 stores colour 2, and positions 1 and 2 store
  // 0.
  SetField16(account, AccountFields::Colour, std::uint16_t(colour >= 3 ? colour - 2 : 0));
  const std::int16_t ebitda = GetPopupItem(kEbitda);
  account.SetTextFromString(AccountFields::EBITDA, ebitda == 3 ? "D" : ebitda == 4 ? "I" : ebitda == 5 ? "T" : "", 2);
  // A new receivable, payable or bank account takes its currency; the home one is none.
  if (mode != kBrowse && MultiCurrency() && GetPopupItem(kType) >= 15) {
    const std::string currency = GetPopupText(kCurrency);
    account.SetTextFromString(AccountFields::Currency,
                              currency == TaxDocumentSettings().BaseCurrency() ? std::string() : currency, 4);
  }
}

// A refusal is signalled by valid being false, with an early return before the done command is
// sent, so the window stays open.
void CAccountForm::After() {
  // A new account needs "Create Accounts", however the window was reached.
  if (!readOnly && loaded.isNew && !CheckPrivilege(kCreateAccountsPrivilege, false)) {
    valid = false;
    return;
  }
  if (!readOnly) {
    StoreItems();
    AccountSaveChoices choices;
    const std::string classification = GetPopupText(kClass);
    choices.classification = classification == "None" ? "" : classification;
    choices.chooseReceivingDepartment = ChooseReceivingDepartment;
    // Asked again at save time, since other windows may have opened or closed since Before ran.
    choices.usedInOpenWindow = !loaded.isNew && CodeShownElsewhere(kAccountTable, loaded.code, this);
    if (!SaveAccount(*record, loaded, choices)) {
      valid = false;
      SelectItem(kCode);
      return;
    }
    recordWritten = true;
    StoreNewStickyNotes();
    // The account now exists under the code just saved, so a further save from this window must
    // compare with that code and not create it again.
    loaded.isNew = false;
    loaded.code = ShortText(*record, AccountFields::Code);
  }
  modified = false;
  CForm::After();
  SendDoneCommand();
}

// The request is needed only during InitForm. The result is null when the form cannot be set up.
CAccountForm* OpenAccountWindow(CSelection* selection) {
  auto* window = new CAccountForm;
  RecordWindowRequest request;
  request.selection = selection;
  if (!window->InitForm(kAccountForm, &request, nullptr)) return nullptr;
  return window;
}
