/*
 * Answers lookups by code from what earlier ones found, misses included, and searches the tables
 * only for a code not yet asked for. Account and name lookups go through Find and keep the fields
 * they read beside a plain pointer to the record Find owns, so record and facts have to be dropped
 * together. With gFastPaths.import off nothing is reused, and the records found pile up in
 * mFoundUncached until EndTransaction or Clear.
 */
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
#include "storage/field_codec.h"

namespace {

std::string SearchAccountCurrency(std::string_view account) {
  Str255 code, currency;
  StringToPStr(std::string(account), code);
  ::AccountCurrency(code, currency);
  return PStrToString(currency);
}

// Walks the whole chart until the first match, loading each account into the same record; an
// account that fails to load is passed over.
std::string SearchControlAccount(const std::string& system, const std::string& currency) {
  OwnedRecord accounts = NewRecordOnSelection(kAccountTable);
  accounts->Selection()->SelectAll();
  for (std::int32_t i = 0; i < accounts->Selection()->Count(); ++i)
    if (accounts->LoadAt(i) && AccountSystem(*accounts) == system && TextOf(*accounts, AccountFields::Currency) == currency)
      return TextOf(*accounts, AccountFields::Code);
  return {};
}

void ReadFacts(CRecord& account, CCodeLookups::SAccountFacts& facts) {
  // The cast keeps the top bit as a sign: 0x8020 becomes -32736, so a test for below zero sees it.
  facts.flags = std::int16_t(RawField16(account, AccountFields::Flags));
  facts.securityLevel = RawField16(account, AccountFields::SecurityLevel);
  const std::uint16_t system = RawField16(account, AccountFields::System);
  facts.system = system == TwoCharCode(' ', ' ') ? 0 : system;
  facts.currency = TextOf(account, AccountFields::Currency);
}

void ReadFacts(CRecord& name, CCodeLookups::SNameFacts& facts) {
  facts.customerType = std::int16_t(RawField16(name, NameFields::CustomerType));
  facts.supplierType = std::int16_t(RawField16(name, NameFields::SupplierType));
  facts.kind = std::int16_t(RawField16(name, NameFields::Kind));
  facts.currency = TextOf(name, NameFields::Currency);
}

}  // namespace

CRecord* CCodeLookups::Find(std::int16_t table, std::int16_t field, std::string_view code) {
  if (code.empty()) return nullptr;
  if (!gFastPaths.import) {
    // Each search adds its own owner, even for a code searched before, so a record returned
    // earlier in the transaction stays readable.
    mFoundUncached.push_back(FindOneByCode(table, field, std::string(code)));
    return mFoundUncached.back().get();
  }
  // Taken afresh on each call, because emplace_back may move the entries of mFound.
  SFoundByField* byField = nullptr;
  for (SFoundByField& kept : mFound)
    if (kept.table == table && kept.field == field) byField = &kept;
  if (!byField) byField = &mFound.emplace_back(SFoundByField{table, field, {}});
  // The owner found may hold null: a code that was missing once stays missing until Forget, even
  // if its record has been written since.
  if (Owned<CRecord>* kept = byField->records.Find(code)) return kept->get();
  return byField->records.Insert(code, FindOneByCode(table, field, std::string(code))).get();
}

// The type of Facts picks the ReadFacts overload. That overload leaves the record pointer alone,
// so it is set here first.
template <class Facts>
const Facts* CCodeLookups::FindWithFacts(CCodeMap<Facts>& kept, Facts& searched, std::int16_t table,
                                         std::int16_t field, std::string_view code) {
  Facts* facts = gFastPaths.import ? kept.Find(code) : nullptr;
  if (!facts) {
    Facts found;
    found.record = Find(table, field, code);
    if (found.record) ReadFacts(*found.record, found);
    // With the switch off the answer overwrites the single searched member, which is why it lasts
    // only until the next call.
    facts = gFastPaths.import ? &kept.Insert(code, std::move(found)) : &(searched = std::move(found));
  }
  // A miss is kept as facts with a null record, so asking again gives null without a search.
  return facts->record ? facts : nullptr;
}

const CCodeLookups::SAccountFacts* CCodeLookups::FindAccount(std::string_view code) {
  return FindWithFacts(mAccounts, mAccountSearched, kAccountTable, AccountFields::Code, code);
}

const CCodeLookups::SNameFacts* CCodeLookups::FindName(std::string_view code) {
  return FindWithFacts(mNames, mNameSearched, kNameTable, NameFields::Code, code);
}

// Kept under the text as given, so "4000" and "4000-" take an entry each.
const std::string& CCodeLookups::AccountCurrency(std::string_view account) {
  if (!gFastPaths.import) return mCurrencySearched = SearchAccountCurrency(account);
  if (const std::string* kept = mCurrencies.Find(account)) return *kept;
  return mCurrencies.Insert(account, SearchAccountCurrency(account));
}

std::string CCodeLookups::ControlAccount(const std::string& system, const std::string& currency) {
  if (!gFastPaths.import) return SearchControlAccount(system, currency);
  // try_emplace adds an empty text for a new pair, and added tells that apart from a pair whose
  // search found no account, so the chart is not walked again for it.
  auto [place, added] = mControls.try_emplace({system, currency});
  if (added) place->second = SearchControlAccount(system, currency);
  return place->second;
}

// The code goes from the records of every field the table was searched by. The facts go in the
// same call, as they point to a record erased here.
void CCodeLookups::Forget(std::int16_t table, std::string_view code) {
  for (SFoundByField& kept : mFound)
    if (kept.table == table) kept.records.Erase(code);
  if (table == kAccountTable) mAccounts.Erase(code);
  if (table == kNameTable) mNames.Erase(code);
}

// Pointers that Find gave with the switch off, also those inside facts, end here; what was kept
// with it on stays for the next transaction.
void CCodeLookups::EndTransaction() { mFoundUncached.clear(); }

void CCodeLookups::Clear() {
  mFound.clear();
  mFoundUncached.clear();
  mAccounts.Clear();
  mNames.Clear();
  mCurrencies.Clear();
  mControls.clear();
}
