/*
 * Holds the account record's rules: its starting values, the field text it accepts, and when it
 * may be written or deleted. Codes are Pascal strings, with the length in byte 0, made of an
 * account part, a hyphen and a department part. Settings and privileges are asked of
 * AccountServices(), while use by other records is found by counting matches in temporary
 * selections. A search that fails counts as use, so a deletion is refused when the answer is
 * unknown.
 */
#include "records/account.h"

#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/failure.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/colour_labels.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/name.h"
#include "records/raw_fields.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "storage/field_codec.h"

namespace {

MAccountServices sDefaultAccountServices;
MAccountServices* sAccountServices = nullptr;
const ProcessStateReset kResetAccountServices([] { sAccountServices = nullptr; });

constexpr std::uint16_t kBlankSystem = TwoCharCode(' ', ' ');
// Also bounds the hyphen search below: a department separator stands at position 8 at the latest.
constexpr std::int16_t kAccountCodeMax = 7;
constexpr std::int16_t kDeptCodeMax = 5;


// A new selection of the table, owned by the guard.
class StTableSelection {
 public:
  explicit StTableSelection(std::int16_t table) : mSelection(NewSelection(table)), mDisposer(&mSelection) {}
  // A copied guard would dispose of the same selection a second time.
  StTableSelection(const StTableSelection&) = delete;
  StTableSelection& operator=(const StTableSelection&) = delete;
  CSelection* operator->() const { return mSelection; }
  CSelection* get() const { return mSelection; }

 private:
  // Must stay declared before mDisposer, which is built from this member's address.
  CSelection* mSelection;
  StObjectDisposer mDisposer;
};

// The records of the table whose text field equals text (a pattern with '@' when pattern).
std::int32_t CountEqual(CSelection* selection, std::int16_t table, std::int16_t field, const std::string& text,
                        std::int16_t conjunction = kSearchNew, bool pattern = false) {
  // Search gets only the address of these bytes, so they are held in a local until it returns.
  const auto value = StoredTextValue(table, field, text);
  const std::int16_t flags = pattern ? kSearchPatternFlag : 0;
  if (selection->Search(std::int16_t(conjunction | flags), field, kRelationEqual, std::intptr_t(value.data())) !=
      noErr) {
    return -1;  // cannot tell: counts as in use
  }
  return selection->Count();
}

// A failed search comes back as -1, so callers compare with 0 and must not test for a positive
// count.
std::int32_t CountInTable(std::int16_t table, std::int16_t field, const std::string& text, bool pattern = false) {
  StTableSelection selection(table);
  return CountEqual(selection.get(), table, field, text, kSearchNew, pattern);
}

// Every ledger of the account (any department) is empty.
bool LedgersAreZero(const std::string& pattern) {
  Owned<CLedger> ledger(new CLedger);
  ledger->AttachSelection(NewSelection(kLedgerTable));
  // The ledger now disposes of the selection, so no separate guard is needed.
  ledger->ownsSelection = 1;
  if (CountEqual(ledger->selection, kLedgerTable, LedgerFields::Concat, pattern, kSearchNew, true) < 0) return false;
  for (std::int32_t i = 0; i < ledger->selection->Count(); ++i) {
    // One ledger that cannot be loaded refuses as surely as one with a balance. With no ledgers
    // the loop never runs and the answer is true.
    if (!ledger->LoadAt(i) || !ledger->IsZero()) return false;
  }
  return true;
}

// The checks of the system roles other than BK: no tax rate, account or name relies on it.
bool SystemRoleAllows(std::uint16_t system, ConstStr255Param code, const std::string& c) {
  // Each role asks about the one kind of record that relies on it; a role not listed, the blank
  // one included, passes.
  if (system == TwoCharCode('G', 'P') || system == TwoCharCode('G', 'R')) return !AccountServices().TaxRateUsesAccount(code);
  if (system == TwoCharCode('P', 'L')) return CountInTable(kAccountTable, AccountFields::PandL, c) == 0;
  if (system == TwoCharCode('A', 'P')) return CountInTable(kNameTable, NameFields::PayAccount, c) == 0;
  if (system == TwoCharCode('A', 'R')) return CountInTable(kNameTable, NameFields::RecAccount, c) == 0;
  return true;
}

// A foreign-currency bank account, or one of several local-currency ones.
bool BankAccountMayGo(CAccount& account) {
  Str255 currency = {0};
  account.GetFieldText(AccountFields::Currency, currency);
  // Any currency text marks a foreign account, which may go without counting the others.
  if (currency[0] != 0) return true;
  StTableSelection accounts(kAccountTable);
  if (CountEqual(accounts.get(), kAccountTable, AccountFields::Currency, "") < 0) return false;
  const std::uint16_t bank = TwoCharCode('B', 'K');
  if (accounts->Search(kSearchNarrow, AccountFields::System, kRelationEqual, std::intptr_t(bank)) != noErr) return false;
  // The account being deleted is itself among those counted: a count of 1 means it is the last
  // local bank account and stays, while 2 leaves one behind.
  return accounts->Count() > 1;
}

}  // namespace

MAccountServices& AccountServices() { return sAccountServices ? *sAccountServices : sDefaultAccountServices; }
// Only the pointer is kept, so the object must live until it is replaced. Null brings back the
// default services.
void SetAccountServices(MAccountServices* services) { sAccountServices = services; }

// ---- CAccount ----

void CAccount::GetFieldText(std::int16_t field, StringPtr text) {
  // The asterisk replaces only the text handed out; the stored tax code is not changed.
  if (field == AccountFields::TaxCode && AccountServices().NoAccountTaxCodes()) {
    CToPStr("*", text);
    return;
  }
  CRecord::GetFieldText(field, text);
}

std::uint16_t CAccount::GetColour() {
  return RawField16(*this, AccountFields::Colour);
}

// A blank code stops the write through BV_FAIL. For a type that is not profit and loss the PandL
// link is emptied first, so an account whose type has changed does not keep closing into another
// one.
OSErr CAccount::Write() {
  Str255 code = {0};
  ShortFieldText(AccountFields::Code, code);
  if (code[0] == 0) BV_FAIL("Failsafe exit: Attempting to write account with blank code. This 'cannot happen'");
  if (!CLedger::IsProfitAndLossType(RawField16(*this, AccountFields::Type))) {
    const Str255 empty = {0};
    SetField(AccountFields::PandL, empty);
  }
  return CRecord::Write();
}

void CAccount::Clear() {
  // The base clears first; done later, it could wipe the defaults set below.
  CRecord::Clear();
  // No system role is two spaces, not zero; AcceptsFieldText compares with this value before it
  // allows a tax code.
  SetField16(*this, AccountFields::System, kBlankSystem);
  SetField16(*this, AccountFields::Type, TwoCharCode('E', 'X'));
  Str255 text = {0};
  CToPStr("G", text);
  SetField(AccountFields::TaxCode, text);
  text[0] = 0;
  SetField(AccountFields::Group, text);
  SetField32(*this, AccountFields::Created, DateTimeNow());
}

void CAccount::PrepareDuplicate() {
  CRecord::PrepareDuplicate();
  // The copy gets its own creation time instead of the source's.
  SetField32(*this, AccountFields::Created, DateTimeNow());
}

bool CAccount::AcceptsFieldText(std::int16_t field, ConstStr255Param text) {
  switch (field) {
    case AccountFields::TaxCode: {
      // An account with a system role refuses every tax code, even a valid one.
      if (RawField16(*this, AccountFields::System) != kBlankSystem) return false;
      PStrToUpper(const_cast<StringPtr>(text));  // the caller's text is changed in place
      return DocumentTaxTable().HasCode(text) || CRecord::AcceptsFieldText(field, text);
    }
    case AccountFields::Colour:
      return IsValidCategoryLabel(text, kAccountTable);
    case AccountFields::EBITDA:
      // Empty, or exactly one capital letter: "D" passes, while "d" and "DI" are refused.
      return text[0] == 0 || (text[0] == 1 && (text[1] == 'D' || text[1] == 'I' || text[1] == 'T'));
    default:
      return CRecord::AcceptsFieldText(field, text);
  }
}

// Each step can only refuse, and the first refusal ends the check. Nothing is changed here, so the
// caller still has to do the deletion.
bool CAccount::CanDelete() {
  // 1. The privilege.
  if (!AccountServices().MayDeleteAccounts()) return false;
  Str255 code = {0};
  ShortFieldText(AccountFields::Code, code);
  const std::string c = PStrToString(code);
  // The hyphen keeps longer codes out: for account 400 the pattern is "400-@", which takes in
  // 400-10 but not 4000-10.
  const std::string pattern = c + "-@";
  // 2. The default work-in-progress account.
  const std::string wip = AccountServices().DefaultWIPAccount();
  if (CompareBytesCaseless(c.data(), std::int32_t(c.size()), wip.data(), std::int32_t(wip.size())) == 0) return false;
  // 3. Detail lines of any department.
  if (CountInTable(kDetailTable, DetailFields::Account, pattern, true) != 0) return false;
  // 4. Accounts closing into it.
  if (CountInTable(kAccountTable, AccountFields::PandL, c) != 0) return false;
  // 5. The last account of a controlled system role.
  const std::uint16_t system = RawField16(*this, AccountFields::System);
  // The count includes this account, so at least two must hold the role for one to go.
  if (AccountServices().IsControlledSystemType(system)) {
    StTableSelection accounts(kAccountTable);
    if (accounts->Search(kSearchNew, AccountFields::System, kRelationEqual, std::intptr_t(system)) != noErr ||
        accounts->Count() < 2) {
      return false;
    }
  }
  // 6. Its ledgers.
  if (!LedgersAreZero(pattern)) return false;
  // 7. By system role; a bank account answers here.
  if (system == TwoCharCode('B', 'K')) return BankAccountMayGo(*this);
  if (!SystemRoleAllows(system, code, c)) return false;
  // 8. Currency off-ledgers linked to it.
  for (std::int16_t linked : {OffLedgerFields::LinkedAccountU, OffLedgerFields::LinkedAccountR}) {
    // A fresh selection for each link field: the second search narrows it to "CUR" rows, which
    // would spoil it for the next field.
    StTableSelection offLedgers(kOffLedgerTable);
    if (CountEqual(offLedgers.get(), kOffLedgerTable, OffLedgerFields::Kind, "CUR") < 0 ||
        CountEqual(offLedgers.get(), kOffLedgerTable, linked, c, kSearchNarrow) != 0) {
      return false;
    }
  }
  // 9. Items.
  {
    // The three searches add up in one selection, so only the last count decides; the first two
    // are tested just for failure. Two items found by COGAcct and none by the other fields still
    // give 2, and the account stays.
    StTableSelection products(kProductTable);
    if (CountEqual(products.get(), kProductTable, ProductFields::COGAcct, c) < 0 ||
        CountEqual(products.get(), kProductTable, ProductFields::StockAcct, c, kSearchAdd) < 0 ||
        CountEqual(products.get(), kProductTable, ProductFields::SalesAcct, c, kSearchAdd) != 0) {
      return false;
    }
  }
  // 10. Jobs.
  return CountInTable(kJobTable, JobFields::WIPAccount, c) == 0;
}

bool CAccount::IsOpenInWindow() {
  Str255 code = {0};
  ShortFieldText(AccountFields::Code, code);
  return AnyRecordWindowOpen(kAccountTable, code, nullptr);
}

StringPtr CAccount::GetDescription(StringPtr text) { return ShortFieldText(AccountFields::Description, text); }

std::string CAccount::GetComments() { return GetFieldString(AccountFields::Comments); }

// ---- Codes ----

StringPtr CopyAccountCodePart(ConstStr255Param code, StringPtr out) {
  // Stops at the hyphen, at seven characters or at the end, whichever comes first: "1234-10" gives
  // "1234", and a nine-character code without a hyphen gives its first seven.
  std::uint8_t n = 0;
  while (n < code[0] && n < kAccountCodeMax && code[n + 1] != '-') ++n;
  // The length is known before anything is written and memmove allows overlap, so out may be the
  // same buffer as code.
  std::memmove(out + 1, code + 1, n);
  out[0] = n;
  return out;
}

StringPtr GetDeptCodePart(ConstStr255Param code, StringPtr out) {
  // Starts at 8, the place right after a full seven-character account part. "1234-10" finds its
  // hyphen at 5 and gives 7 - 5 = 2 characters, "10"; "1234567-20" finds none in the first seven
  // and gives 10 - 8 = 2, "20". A short code without a hyphen gives an empty part.
  std::size_t hyphen = kAccountCodeMax + 1;  // 1-based position of the separator
  for (std::size_t i = 1; i <= code[0] && i <= std::size_t(kAccountCodeMax); ++i) {
    if (code[i] == '-') {
      hyphen = i;
      break;
    }
  }
  std::size_t n = code[0] > hyphen ? code[0] - hyphen : 0;
  if (n > std::size_t(kDeptCodeMax)) n = kDeptCodeMax;
  std::memmove(out + 1, code + hyphen + 1, n);
  out[0] = static_cast<unsigned char>(n);
  return out;
}

StringPtr DefaultTaxCodeForAccount(ConstStr255Param code, StringPtr out) {
  if (AccountServices().NoAccountTaxCodes()) {
    CToPStr("*", out);
    return out;
  }
  Str255 account = {0};
  CopyAccountCodePart(code, account);
  // Cleared only after the account part has been copied out of code; it is also the answer when no
  // account has that code.
  out[0] = 0;
  const auto key = StoredTextValue(kAccountTable, AccountFields::Code, PStrToString(account));
  StTableSelection accounts(kAccountTable);
  unsigned char taxCode[6] = {0};
  const FieldDescriptor& def = SchemaTable(kAccountTable)->fields[AccountFields::Code];
  if (accounts->FetchFieldByKey(std::int16_t(def.keyNumber), key.data(), AccountFields::TaxCode, taxCode,
                                sizeof taxCode)) {
    // The buffer holds a length byte and five characters, so a stored length of 6 or more is cut
    // to 5.
    std::size_t n = taxCode[0] < sizeof taxCode ? taxCode[0] : sizeof taxCode - 1;
    std::memcpy(out + 1, taxCode + 1, n);
    out[0] = static_cast<unsigned char>(n);
  }
  return out;
}

// Reads the record in hand instead of searching the table, so a tax code changed but not yet
// written is the one returned.
StringPtr GetDefaultTaxCode(CAccount& account, StringPtr out) {
  if (AccountServices().NoAccountTaxCodes()) {
    CToPStr("*", out);
    return out;
  }
  return account.ShortFieldText(AccountFields::TaxCode, out);
}
