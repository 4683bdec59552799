/*
 * Gives scripts built-ins that rename a record's code, tell whether a record window or a picture
 * exists, set a tax rate, and look up currency and privilege names. A rename passes the common
 * checks of ChangePrimaryKeyCode, made in single-user mode, then goes to RenameTaxCode for tax
 * rates or to RenameRecord for accounts, names and products. RenameRecord takes its limits and its
 * way of updating other records from a row of kCodedTables. A rename refused here is logged and
 * answers 0 instead of raising a script error. The one variable kept between calls is the picture
 * probe, which is installed from outside.
 */
#include "script/builtins/record_code_builtins.h"

#include <cmath>
#include <string>

#include "accounting/account_codes.h"
#include "accounting/convert_trans_names.h"
#include "accounting/record_rewrite.h"
#include "accounting/replace_product_code.h"
#include "accounting/shared_locks.h"
#include "accounting/tax_code_rename.h"
#include "accounting/tax_table.h"
#include "foundation/builtin_strings.h"
#include "foundation/encodings.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/raw_fields.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "records/tax_rate.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/builtin_args.h"
#include "script/global_value_source.h"
#include "script/script_value.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Texts the built-ins read at most.
constexpr std::size_t kCodeArgumentMax = 31;
constexpr std::size_t kTaxNameArgumentMax = 62;
// A rate name is read up to 62 bytes and then cut again, so at most 59 bytes reach the record.
constexpr std::size_t kTaxNameMax = 59;
constexpr std::size_t kMnemonicMax = 255;
constexpr std::size_t kShortCurrencyNameMax = 99;
// The currency list (string list 456) and where a name begins in its items.
constexpr std::int16_t kCurrencyList = 456;
// The first three bytes of an item are matched against the code and the name starts at byte 6, so
// a 10-byte item has a 4-byte name and one of six bytes or fewer has none.
constexpr std::size_t kCurrencyNameOffset = 6;
constexpr int kUnitedStatesCountryType = 3;
constexpr std::int16_t kShortestCode = 2;
constexpr std::size_t kTaxCodeMax = 5;

// While this is null, HavePicture answers 0 for transaction, key and product pictures; the logo
// does not depend on it.
PictureProbe sPictureProbe = nullptr;
const ProcessStateReset kResetPictureProbe([] { sPictureProbe = nullptr; });

// The argument as text cut to limit bytes on a character boundary.
bool CutTextArgument(CParser* parser, ParameterArray* parameters, std::int32_t index, std::size_t limit,
                     std::string& out) {
  // On failure the callers return at once and add no error of their own.
  if (!TextArgument(parser, parameters, index, out)) return false;
  out = CutUTF8(out, limit);
  return true;
}

// The text passes through a Str255, so it may hold at most 255 bytes; the longest argument limit
// here, kMnemonicMax, is exactly that.
std::string UpperCase(const std::string& text) {
  Str255 code;
  StringToPStr(text, code);
  PStrToUpper(code);
  return PStrToString(code);
}

bool EqualsNoCase(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

// A text shorter than the prefix never matches, so after a match the caller may take the rest with
// substr at the prefix's length.
bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// Fails the rename with its log line.
bool Refuse(const char* why) {
  // The reason is an argument and not the format, so a percent sign in an exception's text is
  // printed as it is. The constant false lets callers refuse in a single return statement.
  LogMessage("[ERROR] %s", why);
  return false;
}

// The coded tables ChangePrimaryKeyCode renames by record: the Code field, the longest
// code and what carries the change through the document.
struct SCodedTable {
  std::int16_t table;
  std::size_t longest;
  // Runs inside the rename's transaction; a DieException thrown from it abandons the rename.
  void (*carry)(const std::string& oldCode, const std::string& newCode);
  // Tables announced as changed after success. The name row lists two, so its third entry is 0 and
  // is passed on as 0.
  std::int32_t changed[3];
};

void CarryAccountCode(const std::string& oldCode, const std::string& newCode) { CarryCodeChange(2, oldCode, newCode); }
// ConvertTransNames reports refusal by its return value; turning that into an exception makes
// RenameRecord leave its transaction instead of going on to write the name.
void CarryNameCode(const std::string& oldCode, const std::string& newCode) {
  if (!ConvertTransNames(oldCode, newCode)) throw DieException("ConvertTransNames refused");
}
void CarryProductCode(const std::string& oldCode, const std::string& newCode) { ReplaceProductCode(oldCode, newCode); }

// Lengths are in bytes: an 8-byte account code is refused, while a product code was already cut to
// 31 when the argument was read.
const SCodedTable kCodedTables[] = {
    {kAccountTable, 7, &CarryAccountCode, {kAccountTable, kLedgerTable, kTransactionTable}},
    {kNameTable, 11, &CarryNameCode, {kNameTable, kTransactionTable}},
    {kProductTable, 31, &CarryProductCode, {kProductTable, kTransactionTable, kDetailTable}},
};

// Every coded table keeps its code in field 4.
constexpr std::int16_t kCodeField = 4;
// RenameRecord searches and writes kCodeField whatever the table, so a table with its code in
// another field must not be added without changing that.
static_assert(AccountFields::Code == kCodeField && NameFields::Code == kCodeField && ProductFields::Code == kCodeField);

// Checks the lengths and that the new code is free and the old one unique, then writes the record
// and its references together. Returns false, with a log line, when any of this fails.
bool RenameRecord(const SCodedTable& coded, const std::string& oldCode, const std::string& newCode) {
  if (newCode.size() > coded.longest || oldCode.size() > coded.longest) return Refuse("code too long");
  if (newCode.size() < kShortestCode || oldCode.size() < kShortestCode) return Refuse("code too short");
  OwnedRecord record = NewRecordOnSelection(coded.table);
  CSelection& selection = *record->Selection();
  if (SearchText(selection, kSearchNew, kCodeField, newCode) > 0) return Refuse("new code exists");
  // This search must come second: it replaces the selection left by the search for the new code,
  // and the steps below lock, read and write the record it finds.
  const std::int32_t found = SearchText(selection, kSearchNew, kCodeField, oldCode);
  if (found == 0) return Refuse("old code does not exist");
  if (found != 1) return Refuse("not found");
  // The record's lock first, then the records holding its code (all locked before any is
  // written), then the writes: one database transaction, all or nothing.
  try {
    StRecordLocks lock;
    selection.GoToFirst();
    lock.Lock(coded.table, selection.CurrentSequenceNumber());
    // Declared after the lock and therefore destroyed before it, so the transaction ends while the
    // record lock is still held, on success and on an exception alike.
    StSessionTransaction transaction(kTransSpecialOperation);
    // Just one of the two carry calls runs. For names and products the references change before
    // the record itself; for accounts the record must be written first.
    if (coded.table != kAccountTable) coded.carry(oldCode, newCode);
    record->ReadWithLock();
    SetTextField(*record, kCodeField, newCode);
    record->Write();
    selection.UnlockCurrentRecord();
    // The code change entry reads the account under its new code.
    if (coded.table == kAccountTable) coded.carry(oldCode, newCode);
  } catch (const DieException& refusal) {
    // Only DieException becomes a refusal; other exceptions pass through to the caller.
    return Refuse(refusal.what());
  }
  // Reached only when the block above finished, so no change is announced for a rename that was
  // abandoned.
  NotifyTablesChanged({coded.changed[0], coded.changed[1], coded.changed[2]});
  return true;
}

// The old code must exist, the new one must be free, and the old one must not be part of a
// combined tax. There is no two-byte minimum as in RenameRecord, and the final answer is that of
// ChangeTaxCode.
bool RenameTaxCode(const std::string& oldCode, const std::string& newCode) {
  if (newCode.size() > kTaxCodeMax || oldCode.size() > kTaxCodeMax) return Refuse("code too long");
  if (oldCode[0] == '*' || newCode[0] == '*') return Refuse("* may not be changed");
  auto* table = dynamic_cast<CTaxTab*>(&DocumentTaxTable());
  Str255 oldText, newText;
  StringToPStr(oldCode, oldText);
  StringToPStr(newCode, newText);
  if (!table || !table->FindRate(oldText)) return Refuse("old code does not exist");
  if (table->FindRate(newText)) return Refuse("new code exists");
  if (table->IsUsedInCombination(oldText)) return Refuse("code used in combined tax");
  return ChangeTaxCode(*table, oldText, newText);
}

bool ChangePrimaryKeyCode(const std::string& tableName, const std::string& oldCode, const std::string& newCode) {
  if (!IsExactCode(oldCode) || !IsExactCode(newCode)) return Refuse("bad code");
  // Letter case is ignored, so changing "ab1" to "AB1" counts as no change and is refused.
  if (EqualsNoCase(oldCode, newCode)) return Refuse("codes the same");
  // Lives until the function returns, so the window check and the whole rename run while
  // single-user mode is held.
  StSingleUser singleUser;
  if (!singleUser.held) return Refuse("single user mode required");
  Str255 name, code;
  StringToPStr(tableName, name);
  StringToPStr(oldCode, code);
  // A negative result, for an unknown name, skips the window check, matches no row and ends as
  // "unsupported table".
  const std::int16_t table = FindTableByName(name);
  if (table >= 0 && AnyRecordWindowOpen(table, code, nullptr)) return Refuse("close open windows containing old code");
  if (table == kTaxRateTable) return RenameTaxCode(oldCode, newCode);
  for (const SCodedTable& coded : kCodedTables)
    if (coded.table == table) return RenameRecord(coded, oldCode, newCode);
  return Refuse("unsupported table");
}

// The document may be changed by this client alone: a local document, or a server
// document during a single-user operation.
bool HaveExclusiveUse() {
  if (!GlobalValueSource().IsServerDocument()) return true;
  StSingleUser singleUser;
  return singleUser.held;
}

// The control accounts of a new tax rate: those of the first rate that has both, else the
// accounts of system type GP and GR.
void NewRateAccounts(CTaxTab& table, std::string& paid, std::string& received) {
  // Entries are numbered from 1. A rate with only one of the two accounts is passed over, so both
  // always come from the same rate.
  for (std::int32_t i = 1; i <= table.EntryCount(); ++i) {
    CTaxRate& rate = *table.EntryAt(i);
    Str255 p = {0}, r = {0};
    rate.ShortFieldText(TaxRateFields::PaidAccount, p);
    rate.ShortFieldText(TaxRateFields::RecAccount, r);
    if (p[0] && r[0]) {
      paid = PStrToString(p);
      received = PStrToString(r);
      return;
    }
  }
  // Looks up the first account whose System field holds the two letters packed into one number.
  // With no such account the text is empty, and the new rate is then stored with that account
  // blank.
  const auto systemAccount = [](const char system[3]) {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    const std::uint16_t code = TwoCharCode(system[0], system[1]);
    if (account->Selection()->Search(kSearchNew, AccountFields::System, kRelationEqual, std::intptr_t(code)) != noErr ||
        !account->LoadAt(0))
      return std::string();
    Str255 text = {0};
    return PStrToString(account->ShortFieldText(AccountFields::Code, text));
  };
  paid = systemAccount("GP");
  received = systemAccount("GR");
}

}  // namespace

BV_STARTUP_CODE void SetPictureProbe(PictureProbe probe) { sPictureProbe = probe; }

void IntrinsicChangePrimaryKeyCode(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  // Set before any check, so a refused rename leaves 0 as the answer. Both codes are upper-cased
  // below, and the new one is stored that way.
  result->SetNumber(0);
  if (!CheckExactCount(parser, parameters, 3) || !RequireDocument(parser)) return;
  std::string table, oldCode, newCode;
  if (!CutTextArgument(parser, parameters, 0, kCodeArgumentMax, table) ||
      !CutTextArgument(parser, parameters, 1, kCodeArgumentMax, oldCode) ||
      !CutTextArgument(parser, parameters, 2, kCodeArgumentMax, newCode)) {
    return;
  }
  if (ChangePrimaryKeyCode(table, UpperCase(oldCode), UpperCase(newCode))) result->SetNumber(1);
}

void IntrinsicCodeUsedInOpenRecord(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!CheckArgumentCount(parser, parameters, 2)) return;
  std::string tableName, code;
  if (!CutTextArgument(parser, parameters, 0, kCodeArgumentMax, tableName)) return;
  Str255 name;
  StringToPStr(tableName, name);
  const std::int16_t table = FindTableByName(name);
  // The table is settled before the code is read, so an unknown table is the error reported even
  // if the second argument is bad too.
  if (table < 0) return ReportError(parser, kErrUnknownFile);
  if (!CutTextArgument(parser, parameters, 1, kCodeArgumentMax, code)) return;
  Str255 text;
  StringToPStr(code, text);
  // The window to leave out is a window handle; no window shows records here.
  result->SetNumber(AnyRecordWindowOpen(table, text, nullptr) ? 1 : 0);
}

// Arguments are code, first rate, date, second rate, then optionally type and name. Answers 1 once
// the rate is written, and 0 without exclusive use or when the existing rate's type is neither 1
// nor 2.
void IntrinsicSetTaxRate(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!CheckArgumentCount(parser, parameters, 4)) return;
  auto* table = dynamic_cast<CTaxTab*>(&DocumentTaxTable());
  if (!table || !RequireDocument(parser) || !HaveExclusiveUse()) {
    LogMessage("[ERROR] SetTaxRate requires single user mode");
    result->SetNumber(0);
    return;
  }
  std::string code;
  double rate1 = 0, rate2 = 0;
  if (!CutTextArgument(parser, parameters, 0, kCodeArgumentMax, code) || !NumberArgument(parser, parameters, 1, rate1))
    return;
  const ScriptValue& date = *(*parameters)[2];
  // An argument that is itself an error keeps its own code; only a proper value of the wrong kind
  // becomes a type conversion error.
  if (date.IsError()) return ReportError(parser, ScriptErrorCode(date.payload.code));
  if (date.kind != kValueDate) return ReportError(parser, kErrTypeConversion);
  if (!NumberArgument(parser, parameters, 3, rate2)) return;
  const int countryType = TaxDocumentSettings().CountryType();
  int type = countryType == kUnitedStatesCountryType ? 2 : 1;
  if (parameters->Count() > 4) {
    const ScriptValue& given = *(*parameters)[4];
    // Fractions are dropped, so 1.9 counts as 1; anything but a number becomes 0 and fails the
    // range test below.
    type = given.kind == kValueNumber ? int(std::trunc(given.payload.number)) : 0;
    // With country type 3 only type 2 is accepted, so giving 1 there is an error, though elsewhere
    // it is the default.
    if ((type != 1 && type != 2) || (countryType == kUnitedStatesCountryType && type != 2))
      return ReportError(parser, kErrNumberRange);
  }
  std::string name;
  if (parameters->Count() > 5 && !CutTextArgument(parser, parameters, 5, kTaxNameArgumentMax, name)) return;
  name = CutUTF8(name, kTaxNameMax);
  if (code.empty() || code[0] == '*') return ReportError(parser, kErrCompilerBug);

  Str255 key;
  StringToPStr(code, key);
  // The entry belongs to the table, whether found here or appended below, and is edited in place.
  CTaxRate* rate = table->FindRate(key);
  if (rate) {
    const auto existing = std::int16_t(RawField16(*rate, TaxRateFields::Type));
    if (existing != 1 && existing != 2) {
      result->SetNumber(0);
      return;
    }
  } else {
    std::string paid, received;
    NewRateAccounts(*table, paid, received);
    rate = table->AppendNewEntry();
    SetTextField(*rate, TaxRateFields::TaxCode, code);
    SetTextField(*rate, TaxRateFields::PaidAccount, paid);
    SetTextField(*rate, TaxRateFields::RecAccount, received);
    // The type argument is used only for a new rate; an existing one keeps its type and both
    // accounts.
    SetField16(*rate, TaxRateFields::Type, std::uint16_t(type));
  }
  // Every argument check lies above, so an error leaves an existing rate untouched.
  SetDoubleField(*rate, TaxRateFields::Rate1, rate1);
  SetDoubleField(*rate, TaxRateFields::Rate2, rate2);
  SetField32(*rate, TaxRateFields::Date, std::uint32_t(date.payload.date));
  // An omitted or empty name leaves the rate's present name alone.
  if (!name.empty()) SetTextField(*rate, TaxRateFields::RateName, name);
  table->SetChanged();
  result->SetNumber(1);
}

void IntrinsicCurrencyName(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  std::string code;
  if (parameters->Count() > 0 && !CutTextArgument(parser, parameters, 0, kCodeArgumentMax, code)) return;
  // An empty or missing code stands for the document's base currency; without a document it stays
  // empty and the answer is an empty text.
  if (code.empty() && GlobalValueSource().IsDocumentOpen()) code = GlobalValueSource().DocumentText("BaseCurrency");
  double longForm = 0;
  if (parameters->Count() > 1 && !NumberArgument(parser, parameters, 1, longForm)) return;
  std::string name;
  // Items count from 1 and the first empty one ends the list. A code that is not three bytes long
  // never enters the loop, and the match is sensitive to letter case.
  for (std::int16_t index = 1; code.size() == 3; ++index) {
    Str255 item = {0};
    GetIndString(item, kCurrencyList, index);
    if (item[0] == 0) break;
    const std::string text = PStrToString(item);
    if (text.compare(0, 3, code) != 0) continue;
    name = text.size() > kCurrencyNameOffset ? text.substr(kCurrencyNameOffset) : std::string();
    break;
  }
  // The short form is the last word: in "US Dollar" the last space is at 2, so the text from 3,
  // "Dollar", remains. With no space, npos + 1 wraps to 0 and the whole name is kept.
  if (longForm == 0) name = CutUTF8(name.substr(name.find_last_of(' ') + 1), kShortCurrencyNameMax);
  SetTextResult(result, name);
}

void IntrinsicHavePicture(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  std::string mnemonic;
  if (!CheckArgumentCount(parser, parameters, 1) ||
      !CutTextArgument(parser, parameters, 0, kMnemonicMax, mnemonic)) {
    return;
  }
  bool found = false;
  const auto probe = [](PictureKind kind, const std::string& key) { return sPictureProbe && sPictureProbe(kind, key); };
  if (EqualsNoCase(mnemonic, "logo")) {
    found = GlobalValueSource().HasLogoPicture();
  } else if (StartsWithNoCase(mnemonic, "transaction:")) {
    // The prefix is 12 bytes long. The number is rounded and written back as plain digits, so
    // "transaction:12.0" asks for key "12"; text that is no number asks for "0".
    const double number = std::atof(mnemonic.c_str() + 12);
    found = probe(PictureKind::kTransaction, std::to_string(RoundedWhole(number)));
  } else if (StartsWithNoCase(mnemonic, "key:")) {
    // Only the prefix ignores letter case; the key after it is passed on as given.
    found = probe(PictureKind::kUser, mnemonic.substr(4));
  } else if (StartsWithNoCase(mnemonic, "product:")) {
    found = probe(PictureKind::kProduct, mnemonic.substr(8));
  }
  result->SetNumber(found ? 1 : 0);
}

void IntrinsicGetPrivilegeNameByIndex(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  std::int32_t row = 0;
  if (!CheckExactCount(parser, parameters, 1) || !TruncatedArgument(parser, parameters, 0, row)) return;
  // Rows count from 0, so the last valid one is PrivilegeCount() - 1; a negative or larger row
  // gives "?" and no error.
  SetTextResult(result, row >= 0 && std::size_t(row) < PrivilegeCount() ? PrivilegeNameAt(std::size_t(row)) : "?");
}
