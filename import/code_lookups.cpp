#include "import/code_lookups.h"

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "foundation/pstring.h"
#include "import/import_fast_paths.h"
#include "import/transaction_fields.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

std::string SearchAccountCurrency(const std::string& account) {
  Str255 code, currency;
  StringToPStr(account, code);
  ::AccountCurrency(code, currency);
  return PStrToString(currency);
}

std::string SearchControlAccount(const std::string& system, const std::string& currency) {
  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  accounts->Selection()->SelectAll();
  for (std::int32_t i = 0; i < accounts->Selection()->Count(); ++i)
    if (accounts->LoadAt(i) && AccountSystem(*accounts) == system && TextOf(*accounts, AccountFields::Currency) == currency)
      return TextOf(*accounts, AccountFields::Code);
  return {};
}

}  // namespace

CRecord* CCodeLookups::Find(std::int16_t table, std::int16_t field, const std::string& code) {
  if (code.empty()) return nullptr;
  if (!gImportFastPaths) {
    mFoundUncached.push_back(FindOneByCode(table, field, code));
    return mFoundUncached.back().get();
  }
  auto [place, added] = mFound.try_emplace(Key{table, field, code});
  if (added) place->second = FindOneByCode(table, field, code);
  return place->second.get();
}

std::string CCodeLookups::AccountCurrency(const std::string& account) {
  if (!gImportFastPaths) return SearchAccountCurrency(account);
  auto [place, added] = mCurrencies.try_emplace(account);
  if (added) place->second = SearchAccountCurrency(account);
  return place->second;
}

std::string CCodeLookups::ControlAccount(const std::string& system, const std::string& currency) {
  if (!gImportFastPaths) return SearchControlAccount(system, currency);
  auto [place, added] = mControls.try_emplace({system, currency});
  if (added) place->second = SearchControlAccount(system, currency);
  return place->second;
}

void CCodeLookups::Forget(std::int16_t table, const std::string& code) {
  for (auto entry = mFound.begin(); entry != mFound.end();)
    entry = std::get<0>(entry->first) == table && std::get<2>(entry->first) == code ? mFound.erase(entry) : std::next(entry);
}

void CCodeLookups::EndTransaction() { mFoundUncached.clear(); }

void CCodeLookups::Clear() {
  mFound.clear();
  mFoundUncached.clear();
  mCurrencies.clear();
  mControls.clear();
}
