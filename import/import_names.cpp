/*
 * Checks imported name records and writes them as new records or as updates of existing ones, on
 * top of the general import in CImport. SetUpParser prepares the account list, an empty set of
 * codes and a lookup record with its own selection. FitToField and StashSmart shape values for
 * mRecord, and ImportRecord then checks the record and, outside pass 0, writes it.
 * CountNamesWithCode leaves the shared selection mLookup on a single match, which FindExisting,
 * CheckRecord and WriteRecord load through mFound, so no other search on mLookup may come between
 * the count and the load.
 */
#include "import/import_names.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "accounting/currency.h"
#include "accounting/reference_numbers.h"
#include "foundation/app_flags.h"
#include "foundation/byte_order.h"
#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "storage/schema.h"

namespace {

constexpr std::int16_t kNameTable = 10;
constexpr std::int16_t kAccountTable = 0;
// StashSmart may nest this deep; the eleventh nested call gives up and sets mDependencyError.
constexpr int kSmartDepthLimit = 10;

std::int16_t NameField(const char* name) {
  Str255 pname;
  CToPStr(name, pname);
  return FindFieldIndex(kNameTable, pname);
}

// The Name fields this importer handles itself, resolved once in the current schema.
struct NameFieldNumbers {
  std::int16_t code = NameField("Code");
  std::int16_t name = NameField("Name");
  std::int16_t customerType = NameField("CustomerType");
  std::int16_t supplierType = NameField("SupplierType");
  std::int16_t recAccount = NameField("RecAccount");
  std::int16_t payAccount = NameField("PayAccount");
  std::int16_t comment = NameField("Comment");
  std::int16_t taxCode = NameField("TaxCode");
  std::int16_t currency = NameField("Currency");
  std::int16_t productPricing = NameField("ProductPricing");
  std::int16_t custDiscount = NameField("CustPromptPaymentDiscount");
  std::int16_t suppDiscount = NameField("SuppPromptPaymentDiscount");
};

// The numbers are looked up at the first call and kept for the rest of the run, so the schema must
// be installed before then.
const NameFieldNumbers& Fields() {
  static const NameFieldNumbers fields;
  return fields;
}

// Builds the search key for a text field: a length byte, at most 255 bytes of text, then zeros up
// to 256 bytes. "AB" becomes 2, 'A', 'B' and 253 zeros.
std::vector<unsigned char> StoredText(const std::string& value) {
  std::vector<unsigned char> stored(256, 0);
  stored[0] = std::uint8_t(std::min<std::size_t>(value.size(), 255));
  std::memcpy(stored.data() + 1, value.data(), stored[0]);
  return stored;
}

std::string Upper(const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  PStrToUpper(p);
  return PStrToString(p);
}

// Blanks and the wildcard '@' become '_'; true when anything changed.
bool ReplaceBlanksAndWildcards(std::string& code) {
  bool changed = false;
  for (char& c : code)
    if (c == ' ' || c == '@') {
      c = '_';
      changed = true;
    }
  return changed;
}

// Sets the first ParamText string, so it has to run before the ReportError whose message is to
// show the code.
void ParamCode(const std::string& code) {
  Str255 p;
  StringToPStr(code, p);
  ParamText(p, nullptr, nullptr, nullptr);
}

}  // namespace

CImportNames::CImportNames() : CImport(kNameTable) {}

CImportNames::~CImportNames() = default;

// The update option is copied once the base class has opened the source; a later change to
// mMap.options alone does not alter what FindExisting, CheckRecord and WriteRecord do.
void CImportNames::OpenSource(CTextFile* source) {
  CImport::OpenSource(source);
  mUpdateIfExists = (mMap.options & kMapUpdateIfExists) != 0;
}

void CImportNames::SetUpParser() {
  mKeys.clear();
  mLookup.reset(NewSelection(kNameTable));
  // mFound reads through mLookup, so the last search made there decides which record LoadAt(0)
  // gives. It is separate from mRecord, which holds the values being imported.
  mFound.reset(NewRecordForTable(kNameTable));
  mFound->AttachSelection(mLookup.get());
  LoadAccounts();
  CImport::SetUpParser();
}

// Takes a copy of the code, system and currency of the accounts, so that checking a record needs
// no account search. An account changed afterwards is not noticed until SetUpParser runs again.
void CImportNames::LoadAccounts() {
  mAccounts.clear();
  std::unique_ptr<CSelection, ObjectDisposer> accounts(NewSelection(kAccountTable));
  std::unique_ptr<CRecord, ObjectDisposer> account(NewRecordForTable(kAccountTable));
  account->AttachSelection(accounts.get());
  Str255 name;
  auto field = [&](const char* n) {
    CToPStr(n, name);
    return FindFieldIndex(kAccountTable, name);
  };
  const std::int16_t code = field("Code"), system = field("System"), currency = field("Currency");
  accounts->SelectAll();
  const std::int32_t count = accounts->Count();
  for (std::int32_t i = 0; i < count; ++i) {
    if (!account->LoadAt(i)) continue;
    Str255 text;
    AccountInfo info;
    info.code = PStrToString(account->ShortFieldText(code, text));
    unsigned char code2[2] = {};
    account->GetRawField(system, code2);
    const std::uint16_t packed = ReadLittle16(code2);
    // The two letters are packed in a 16-bit number with the first in the high byte: stored bytes
    // 0x52 0x41 read as 0x4152, which gives "AR".
    info.system = {char(packed >> 8), char(packed & 0xFF)};
    info.currency = PStrToString(account->ShortFieldText(currency, text));
    mAccounts.push_back(std::move(info));
  }
}

// Compares the code exactly, case included. The pointer leads into mAccounts and is valid only
// until LoadAccounts refills it.
const CImportNames::AccountInfo* CImportNames::FindAccount(const std::string& code) const {
  for (const AccountInfo& account : mAccounts)
    if (account.code == code) return &account;
  return nullptr;
}

// Takes the first match in the order the accounts were loaded. A null currency accepts any, while
// an empty one matches only accounts whose currency is empty.
const CImportNames::AccountInfo* CImportNames::FirstAccountOfSystem(const std::string& system,
                                                                   const std::string* currency) const {
  for (const AccountInfo& account : mAccounts)
    if (account.system == system && (!currency || account.currency == *currency)) return &account;
  return nullptr;
}

// Long text needs its own route because a Str255 holds at most 255 bytes.
std::string CImportNames::FieldText(std::int16_t field) {
  if (mRecord->Field(field).IsLongText()) return mRecord->GetFieldString(field);
  Str255 text;
  return PStrToString(mRecord->ShortFieldText(field, text));
}

void CImportNames::SetFieldText(std::int16_t field, const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  mRecord->Stash(field, p);
  NoteAssigned(field);
}

// Short fields are read raw and keep their sign, so bytes FF FF give -1. Other types are rounded
// to the nearest whole number, halves away from zero: 1.5 gives 2.
std::int32_t CImportNames::FieldNumber(std::int16_t field) {
  if (mRecord->Field(field).type == kShortField) {
    unsigned char bytes[2] = {};
    mRecord->GetRawField(field, bytes);
    return std::int16_t(ReadLittle16(bytes));
  }
  return std::int32_t(std::lround(mRecord->GetNumber(field)));
}

// Replaces the selection in mLookup. With exactly one match it also moves there, which WriteRecord
// relies on when it locks the record without giving an index. A search that fails counts as no
// match.
std::int32_t CImportNames::CountNamesWithCode(const std::string& code) {
  const std::vector<unsigned char> stored = StoredText(code);
  if (mLookup->SearchField(kSearchNew, Fields().code, kRelationEqual, stored.data(), nullptr) != noErr) return 0;
  const std::int32_t count = mLookup->Count();
  if (count == 1) mLookup->GoToFirst();
  return count;
}


void CImportNames::FitToField(StringPtr text, std::int16_t table, std::int16_t field) {
  const bool code = table == kNameTable && field == Fields().code;
  // Measured before the base call, which is handed the same buffer and may shorten it; afterwards
  // the excess could no longer be seen. The length byte counts bytes, not characters.
  const bool tooLong = code && text[0] > NameTextMax::Code;
  CImport::FitToField(text, table, field);
  if (code) {
    if (tooLong && Checking()) ReportWarning(kMsgCodeTooLong);
    std::string value = PStrToString(text);
    if (ReplaceBlanksAndWildcards(value)) ReportWarning(kMsgCodeHadBlanks);
    StringToPStr(value, text);
  }
  // Codes and price codes are kept in capitals. CheckRecord accepts only 'A' to 'F' as a price
  // code, so a lower-case "c" would fail there without this step.
  if (code || (table == kNameTable && field == Fields().productPricing)) PStrToUpper(text);
}

// Works out a code or a control account from other fields of the record; further fields are left
// alone. The depth counter stops fields that depend on one another from recursing without end, so
// every exit after the increment has to lower it again.
void CImportNames::StashSmart(std::int16_t table, std::int16_t field, std::int16_t) {
  if (table != kNameTable) return;
  if (++mSmartDepth > kSmartDepthLimit) {
    mDependencyError = true;
    --mSmartDepth;
    return;
  }
  const NameFieldNumbers& f = Fields();
  if (field == f.code) {
    // The name "Al Smith" is cut to "Al ", which becomes "Al_" and, in capitals, "AL_" as the stem
    // for the suggested code.
    std::string stem = CutUTF8(FieldText(f.name), 3);
    ReplaceBlanksAndWildcards(stem);
    stem = Upper(CutUTF8(stem, NameTextMax::Code));
    std::string code;
    SuggestCodeForName(stem, code);
    SetFieldText(f.code, code);
  } else if (field == f.recAccount || field == f.payAccount) {
    const std::string currency = FieldText(f.currency);
    // Only an account in the name's own currency will do. Without one the field is emptied, which
    // CheckRecord accepts unless the matching type is 2.
    const AccountInfo* account = FirstAccountOfSystem(field == f.recAccount ? "AR" : "AP", &currency);
    SetFieldText(field, account ? CutUTF8(account->code, NameTextMax::RecAccount) : std::string());
  }
  --mSmartDepth;
}

// Answers true only when updating is on and exactly one name has the code. Currency and control
// accounts are then taken from that name whatever the map says, the two types only where the map
// does not supply them.
bool CImportNames::FindExisting() {
  if (!mUpdateIfExists) return false;
  const NameFieldNumbers& f = Fields();
  if (CountNamesWithCode(FieldText(f.code)) != 1 || !mFound->LoadAt(0)) return false;
  Str255 text;
  for (std::int16_t field : {f.currency, f.recAccount, f.payAccount}) SetFieldText(field, PStrToString(mFound->ShortFieldText(field, text)));
  if (!MapApplies(f.customerType)) SetFieldText(f.customerType, PStrToString(mFound->ShortFieldText(f.customerType, text)));
  if (!MapApplies(f.supplierType)) SetFieldText(f.supplierType, PStrToString(mFound->ShortFieldText(f.supplierType, text)));
  return true;
}

std::int32_t CImportNames::ImportRecord() {
  const NameFieldNumbers& f = Fields();
  // Discounts are brought into 0 to 99 before the checks and the write, without an error: -5
  // becomes 0 and 120 becomes 99.
  for (std::int16_t field : {f.custDiscount, f.suppDiscount}) {
    const double discount = mRecord->GetNumber(field);
    if (discount < 0 || discount > 99) SetFieldText(field, discount < 0 ? "0" : "99");
  }
  const std::int32_t errors = Checking() ? CheckRecord() : 0;
  // Pass 0 only counts errors. In a later pass a record with errors is skipped, and with checking
  // off it goes straight to WriteRecord.
  if (mPass == 0 || errors > 0) return errors;
  return WriteRecord();
}

// Gathers the errors of one record so that a single run reports as many as possible; only a code
// already in use ends the checks early.
std::int32_t CImportNames::CheckRecord() {
  const NameFieldNumbers& f = Fields();
  std::int32_t errors = 0;
  const std::string code = FieldText(f.code);
  if (code.empty()) {
    ReportError(mLine, kMsgNameCodeMissing);
    ++errors;
  }
  if (!mUpdateIfExists) {
    const CMapEntry* entry = mMap.Find(kNameTable, f.code);
    // mKeys catches a code repeated within the source, which a search of the stored names would
    // miss while the earlier record is unwritten. A code the map works out is exempt, and so is
    // the whole test when updating, where a known code is expected.
    if ((!entry || entry->kind != kMapWorkItOut) && !code.empty() &&
        (mKeys.count(code) != 0 || CountNamesWithCode(code) > 0)) {
      ParamCode(code);
      ReportError(mLine, kMsgCodeInUse);
      return errors + 1;
    }
  }
  mKeys.insert(code);
  const std::int32_t customerType = FieldNumber(f.customerType);
  const std::int32_t supplierType = FieldNumber(f.supplierType);
  std::string receivables = FieldText(f.recAccount);
  std::string payables = FieldText(f.payAccount);
  // A blank control account in an update is judged by the one the existing name already has.
  if (mUpdateIfExists && (receivables.empty() || payables.empty()) && CountNamesWithCode(code) == 1 &&
      mFound->LoadAt(0)) {
    Str255 text;
    if (receivables.empty()) receivables = PStrToString(mFound->ShortFieldText(f.recAccount, text));
    if (payables.empty()) payables = PStrToString(mFound->ShortFieldText(f.payAccount, text));
  }
  // A blank account passes unless the type is 2. An account that is given must exist and belong to
  // the right system even when the type is 0.
  auto controlValid = [this](const std::string& account, std::int32_t type, const char* system) {
    if (account.empty()) return type != 2;
    const AccountInfo* found = FindAccount(account);
    return found && found->system == system;
  };
  if (!controlValid(receivables, customerType, "AR")) {
    ReportError(mLine, kMsgReceivablesAccount);
    ++errors;
  }
  if (!controlValid(payables, supplierType, "AP")) {
    ReportError(mLine, kMsgPayablesAccount);
    ++errors;
  }
  if (supplierType > 2 || customerType < 0 || customerType > 2) {
    LogMessage("[ERROR] Name Type out of range. Must be 0..2");
    ParamCode(code);
    ReportError(mLine, kMsgNameWrongType);
    ++errors;
  }
  const std::string pricing = FieldText(f.productPricing);
  if (pricing.size() != 1 || pricing[0] < 'A' || pricing[0] > 'F') {
    ReportError(mLine, kMsgPriceCode);
    ++errors;
  }
  const std::string taxCode = FieldText(f.taxCode);
  if (!taxCode.empty()) {
    Str255 p;
    StringToPStr(Upper(taxCode), p);
    if (!DocumentTaxTable().FindRate(p)) {
      ParamCode(taxCode);
      ReportError(mLine, kMsgTaxCodeMissing);
      ++errors;
    }
  }
  const std::string currency = FieldText(f.currency);
  Str255 p;
  StringToPStr(currency, p);
  if (!currency.empty()) {
    if (!Currencies().multiCurrency) {
      ReportError(mLine, kMsgCurrencyError);
      ++errors;
    }
    if (!CurrencyExists(p)) {
      ReportError(mLine, kMsgCurrencyError);
      ++errors;
    }
  }
  // The comparison is exact, so a name without a currency matches only an account whose currency
  // comes back empty. It is made only for a type of 2.
  auto currencyMatches = [&](const std::string& account) {
    Str255 accountCode, accountCurrency;
    StringToPStr(account, accountCode);
    AccountCurrency(accountCode, accountCurrency);
    return PStrToString(accountCurrency) == currency;
  };
  if (customerType == 2 && !currencyMatches(receivables)) {
    ReportError(mLine, kMsgCurrencyError);
    ++errors;
  }
  if (supplierType == 2 && !currencyMatches(payables)) {
    ReportError(mLine, kMsgCurrencyError);
    ++errors;
  }
  return errors;
}

// Updates the existing name when exactly one has the code, otherwise writes mRecord as a new one.
// Control accounts still blank first get the first AR or AP account in any currency.
std::int32_t CImportNames::WriteRecord() {
  const NameFieldNumbers& f = Fields();
  if (FieldText(f.recAccount).empty())
    if (const AccountInfo* account = FirstAccountOfSystem("AR", nullptr)) SetFieldText(f.recAccount, account->code);
  if (FieldText(f.payAccount).empty())
    if (const AccountInfo* account = FirstAccountOfSystem("AP", nullptr)) SetFieldText(f.payAccount, account->code);
  OSErr error = noErr;
  if (mUpdateIfExists && CountNamesWithCode(FieldText(f.code)) == 1) {
    if (!mFound->LoadWithLock()) {
      // A locked record is passed over with a warning and returns 0, so it counts in mLockedOut
      // and not as an error.
      ++mLockedOut;
      ReportWarning(kMsgRecordLocked);
      return 0;
    }
    // The default map serves as the list of fields an update may touch. Header fields and fields
    // the map does not apply to keep their stored values.
    for (const DefaultMapRow& row : DefaultImportMap(kNameTable)) {
      if (row.field < kRecordHeaderFields || !MapApplies(row.field)) continue;
      if (row.field == f.comment) {
        // The comment can be longer than a Str255 holds, so it is copied as a string, with 1024 as
        // the limit.
        mFound->SetTextFromString(f.comment, mRecord->GetFieldString(f.comment), 1024);
      } else if (row.field == f.customerType || row.field == f.supplierType) {
        // An update can make a name a debtor or creditor, never take that away.
        if (FieldNumber(row.field) == 2) {
          Str255 two;
          StringToPStr("2", two);
          mFound->Stash(row.field, two);
        }
      } else {
        Str255 text;
        mRecord->GetFieldText(row.field, text);
        mFound->Stash(row.field, text);
      }
    }
    error = mFound->Write();
    // The lock is released whether or not the write succeeded; returning on the error before this
    // would leave the name locked.
    mLookup->UnlockCurrentRecord();
    if (error == noErr) {
      ++mResult->updated;
      mLastSequence = mLookup->CurrentSequenceNumber();
    }
  } else {
    error = mRecord->Write();
    if (error == noErr) {
      ++mResult->created;
      mLastSequence = mSelection->CurrentSequenceNumber();
    }
  }
  if (error != noErr) {
    ReportError(mLine, 0, "The record could not be written (error " + std::to_string(error) + ").");
    return 1;
  }
  // Reached only after a successful write, so a locked or failed record leaves the result's
  // sequence number as it was.
  mResult->nextSequence = mLastSequence;
  return 0;
}
