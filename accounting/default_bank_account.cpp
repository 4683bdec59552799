/*
 * Settles on a bank account code for work that has none chosen. DefaultBankAccountIn asks the
 * transaction services for the document's account and tests it; if that fails, FirstBankAccountIn
 * walks the bank accounts in code order. Both paths end in the same test, Suits, so the type,
 * currency and holding-account rules agree.
 */
#include "accounting/default_bank_account.h"

#include <cstdint>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction_services.h"

namespace {

constexpr std::uint16_t kBankSystem = TwoCharCode('B', 'K');
constexpr std::uint16_t kReceiptsHolding = 0x2;

bool IsHome(const std::string& currency) { return currency.empty() || SameCaseless(currency, Currencies().homeCode); }

bool Suits(CRecord& account, const std::string& currency, bool realOnly) {
  if (RawField16(account, AccountFields::System) != kBankSystem) return false;
  const std::string kept = account.GetFieldString(AccountFields::Currency);
  // Home matches home whether it is written empty or as the code. Otherwise both must be foreign
  // with the same code: where neither is home, USD suits usd but not EUR.
  if (IsHome(kept) != IsHome(currency) || (!IsHome(kept) && !SameCaseless(kept, currency))) return false;
  return !realOnly || !(RawField16(account, AccountFields::Flags) & kReceiptsHolding);
}

}  // namespace

bool IsBankAccountIn(const std::string& code, const std::string& currency, bool realOnly) {
  if (code.empty()) return false;
  Owned<CRecord> account = FindRecordByText(kAccountTable, AccountFields::Code, code);
  return account && Suits(*account, currency, realOnly);
}

std::string FirstBankAccountIn(const std::string& currency, bool realOnly) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  CSelection* accounts = account->Selection();
  if (accounts->Search(kSearchNew, AccountFields::System, kRelationEqual, std::intptr_t(kBankSystem)) != noErr) return {};
  const std::int16_t fields[] = {AccountFields::Code};
  const std::uint32_t directions[] = {kDirectionAscending};
  accounts->VSortByField(1, fields, directions);
  for (accounts->GoToFirst(); !accounts->EndSelection(); accounts->NextRecord()) {
    // One record serves the whole walk and takes the fields of the row the selection stands on; a
    // row that fails to read is skipped.
    if (account->ReadCurrent() != noErr) continue;
    const std::string code = account->GetFieldString(AccountFields::Code);
    // The ~ exclusion belongs to this walk alone: a preferred account starting with ~ can still be
    // taken by DefaultBankAccountIn.
    if (!code.empty() && code.front() != '~' && Suits(*account, currency, realOnly)) return code;
  }
  return {};
}

std::string DefaultBankAccountIn(bool payments, const std::string& currency, bool realOnly) {
  // Starts as an empty Pascal string; if it stays empty, IsBankAccountIn refuses the code and the
  // search decides.
  Str255 preferred = {0};
  TransactionServices().DefaultBankAccount(payments, preferred);
  const std::string code = PStrToString(preferred);
  return IsBankAccountIn(code, currency, realOnly) ? code : FirstBankAccountIn(currency, realOnly);
}
