/*
 * Answers questions about chart codes by searching the account, department and ledger tables, and
 * adds system accounts to the chart. A display name is built by splitting the code and looking up
 * its parts in turn, while the next free code comes from a descending pass over one system type
 * followed by trial increments. Those increments and the making of an account rely on the same
 * existence check. A new account is reported through one process-wide hook, which must be
 * installed beforehand if the change is to reach anyone.
 */
#include "accounting/account_codes.h"

#include <cstring>

#include "accounting/account_types.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/reference_numbers.h"
#include "foundation/failure.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/field_codec.h"
#include "storage/session.h"

namespace {

using namespace posting_records;

// Counts the tries after the first: the loop in NextAccountCodeOfSystemType runs while tries <=
// 10, so up to eleven candidates are looked up.
constexpr int kMostCodeTries = 10;

// Stands in when no hook is installed, so gCodeChange can be called without a null check.
void NoCodeChange(std::int16_t, const std::string&, const std::string&) {}
CodeChangeHook gCodeChange = NoCodeChange;
const ProcessStateReset kResetCodeChangeHook([] { gCodeChange = NoCodeChange; });

// Whether a record of the table has the code; its Description into description.
bool FindDescription(std::int16_t table, std::int16_t codeField, std::int16_t descriptionField,
                     const std::string& code, std::string& description) {
  OwnedRecord record = NewRecordOnSelection(table);
  Str255 key;
  CToPStr(code.c_str(), key);
  // A miss leaves description as the caller passed it.
  if (!FindFirst(*record, codeField, std::intptr_t(key))) return false;
  description = record->GetFieldString(descriptionField);
  return true;
}

bool AccountExists(const std::string& code) {
  std::string ignored;
  return FindDescription(kAccountTable, AccountFields::Code, AccountFields::Description, code, ignored);
}

// The key is the whole stored text with its dash, so an account's own ledger is found as "1000-"
// and not as "1000".
bool LedgerExists(const std::string& concat) {
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  Str255 key;
  CToPStr(concat.c_str(), key);
  return FindFirst(*ledger, LedgerFields::Concat, std::intptr_t(key));
}

void Answer(StringPtr out, const std::string& text) { CToPStr(text.c_str(), out); }

// The maximum cuts the text before it reaches the field: "EURO" with maximum 3 is stored as "EUR".
void PutText(CRecord& record, std::int16_t field, const std::string& text, int maximum) {
  Str255 bytes;
  CToPStr(text.c_str(), bytes, maximum);
  record.SetField(field, bytes);
}

}  // namespace

BV_STARTUP_CODE void SetCodeChangeHook(CodeChangeHook hook) { gCodeChange = hook ? hook : NoCodeChange; }

void CarryCodeChange(std::int16_t selector, const std::string& oldCode, const std::string& newCode) {
  gCodeChange(selector, oldCode, newCode);
}

bool AccountDeptDisplayName(ConstStr255Param code, std::int16_t mode, StringPtr out) {
  const std::string text = PStrToString(code);
  // Returns before out is written, so the caller's text stays. The emptiness test comes first
  // because back() is undefined on an empty string.
  if (!text.empty() && text.back() == '-') return false;
  if (text.empty()) {
    out[0] = 0;
    return false;
  }
  if (text.front() == '@') {
    Answer(out, "unknown a/c");
    return false;
  }
  const SAccountDeptParts parts = SplitAccountDeptCode(text);
  // The key is rebuilt from the parts, so a bare "1000" is looked up as "1000-".
  if (mode == 1 && !LedgerExists(parts.account + "-" + parts.department)) {
    Answer(out, "unknown");
    return false;
  }
  if (mode == 2 && !parts.department.empty()) {
    out[0] = 0;
    return false;
  }
  // Other modes are turned away here, after the empty and "@" cases, which have given their own
  // answers whatever the mode.
  if (mode < 0 || mode > 2) return false;
  std::string name;
  if (!FindDescription(kAccountTable, AccountFields::Code, AccountFields::Description, parts.account, name)) {
    Answer(out, "unknown a/c");
    return false;
  }
  bool known = true;
  if (!parts.department.empty()) {
    // "@" is the searches' wildcard, never the start of a department's code.
    std::string department;
    // The order decides the label: a stored department beginning "~~" shows its own Description,
    // and the currency label is the fallback.
    if (parts.department.front() == '@') {
      name += " (all depts)";
    } else if (FindDescription(kDepartmentTable, DepartmentFields::Code, DepartmentFields::Description,
                               parts.department, department)) {
      name += " (" + department + ")";
    } else if (parts.department.rfind("~~", 0) == 0) {
      name += " (currency delta)";
    } else {
      name += " (unknown dept)";
      known = false;
    }
  }
  Answer(out, name);
  return known;
}

std::string NextAccountCodeOfSystemType(const char systemType[3]) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  CSelection* accounts = account->Selection();
  const std::uint16_t stored = TwoCharCode(systemType[0], systemType[1]);
  if (accounts->Search(kSearchNew, AccountFields::System, kRelationEqual, std::intptr_t(stored)) != noErr) {
    return {};
  }
  const std::int16_t fields[] = {AccountFields::Code};
  const std::uint32_t directions[] = {kDirectionDescending};
  accounts->VSortByField(1, fields, directions);
  std::string code;
  for (accounts->GoToFirst(); !accounts->EndSelection(); accounts->NextRecord()) {
    if (account->ReadCurrent() != noErr) continue;
    const std::string candidate = account->GetFieldString(AccountFields::Code);
    // "~" sorts after digits and letters in ASCII, so such codes can head the descending list and
    // must be passed over to reach the highest ordinary one.
    if (!candidate.empty() && candidate.front() == '~') continue;
    code = candidate;
    break;
  }
  // The increment below starts two characters before the end, so shorter codes leave here; this
  // also answers "" when no usable account was read.
  if (code.size() <= 2) return code;
  bool taken = true;
  for (int tries = 0; taken && tries <= kMostCodeTries; ++tries) {
    // With "1099" as the highest code the first candidate is "1100"; if that and "1101" are in
    // use, the third pass settles on "1102".
    IncrementCodeSuffix(code, std::int32_t(code.size()) - 2, true, 1);
    taken = AccountExists(code);
  }
  return !taken && code.size() <= AccountTextMax::Code ? code : std::string();
}

bool MakeNewAccount(const char systemType[3], const std::string& code, const std::string& description,
                    const std::string& currency) {
  const std::string system(systemType, 2);
  // A null type marks an unsupported system type, which fails before the transaction is opened.
  const char* type = system == "AP" ? "CL" : system == "AR" || system == "BK" ? "CA" : nullptr;
  if (!type) BV_FAIL("MakeNewAccount: not a payables, receivables or bank type");
  // Opened before the existence check, so that the check and the write fall within the same
  // transaction.
  StSessionTransaction transaction(kTransAddRecord);
  if (AccountExists(code)) return false;
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Clear();
  PutText(*account, AccountFields::Code, code, AccountTextMax::Code);
  const std::uint16_t systemCode = TwoCharCode(system[0], system[1]);
  const std::uint16_t typeCode = TwoCharCode(type[0], type[1]);
  account->SetField(AccountFields::System, &systemCode);
  account->SetField(AccountFields::Type, &typeCode);
  PutText(*account, AccountFields::Description, description, 63);
  PutText(*account, AccountFields::TaxCode, "*", 255);
  PutText(*account, AccountFields::Currency, currency, 3);
  if (account->Write() != noErr) BV_FAIL("MakeNewAccount: account not written");
  // Announced after a successful write and while the transaction object is still in scope.
  gCodeChange(0, "", code);
  return true;
}
