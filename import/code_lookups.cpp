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

std::string SearchAccountCurrency(std::string_view account) {
  Str255 code, currency;
  StringToPStr(std::string(account), code);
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

CRecord* CCodeLookups::Find(std::int16_t table, std::int16_t field, std::string_view code) {
  if (code.empty()) return nullptr;
  if (!gImportFastPaths) {
    mFoundUncached.push_back(FindOneByCode(table, field, std::string(code)));
    return mFoundUncached.back().get();
  }
  SFoundByField* byField = nullptr;
  for (SFoundByField& kept : mFound)
    if (kept.table == table && kept.field == field) byField = &kept;
  if (!byField) byField = &mFound.emplace_back(SFoundByField{table, field, {}});
  if (auto place = byField->records.find(code); place != byField->records.end()) return place->second.get();
  std::string key(code);
  Owned<CRecord> found = FindOneByCode(table, field, key);
  return byField->records.emplace(std::move(key), std::move(found)).first->second.get();
}

std::string CCodeLookups::AccountCurrency(std::string_view account) {
  if (!gImportFastPaths) return SearchAccountCurrency(account);
  if (auto place = mCurrencies.find(account); place != mCurrencies.end()) return place->second;
  return mCurrencies.emplace(std::string(account), SearchAccountCurrency(account)).first->second;
}

std::string CCodeLookups::ControlAccount(const std::string& system, const std::string& currency) {
  if (!gImportFastPaths) return SearchControlAccount(system, currency);
  auto [place, added] = mControls.try_emplace({system, currency});
  if (added) place->second = SearchControlAccount(system, currency);
  return place->second;
}

void CCodeLookups::Forget(std::int16_t table, std::string_view code) {
  for (SFoundByField& kept : mFound)
    if (auto place = kept.records.find(code); kept.table == table && place != kept.records.end()) kept.records.erase(place);
}

void CCodeLookups::EndTransaction() { mFoundUncached.clear(); }

void CCodeLookups::Clear() {
  mFound.clear();
  mFoundUncached.clear();
  mCurrencies.clear();
  mControls.clear();
}
