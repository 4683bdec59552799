// CCodeLookups: the records a transaction import finds by code (accounts, names,
// departments, products, jobs), each account's currency and the control account of each
// currency, found once in a pass and kept for the pass's later transactions. What the
// import itself writes (a name or job it makes or updates) is forgotten when written, so
// the next lookup finds it afresh. With gImportFastPaths off every lookup searches again.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/object.h"

class CRecord;

class CCodeLookups {
 public:
  // The record of the table whose text field equals the code exactly; null unless exactly
  // one record has it. The record is the lookups' own, to be read only, and lives until
  // the end of the transaction (Clear with the switch off) or of the pass.
  CRecord* Find(std::int16_t table, std::int16_t field, const std::string& code);
  // The currency of the account code (its department part ignored); empty for none or
  // when the document keeps one currency.
  std::string AccountCurrency(const std::string& account);
  // The code of the first account of the chart whose system is system ("AR", "AP") and
  // whose currency is currency; empty when none.
  std::string ControlAccount(const std::string& system, const std::string& currency);
  // The table's record of the code changed: the next lookup searches again.
  void Forget(std::int16_t table, const std::string& code);
  // Between transactions: with the switch off, what this transaction found goes.
  void EndTransaction();
  // All of it goes (a new pass).
  void Clear();

 private:
  using Key = std::tuple<std::int16_t, std::int16_t, std::string>;
  std::map<Key, Owned<CRecord>> mFound;
  std::vector<Owned<CRecord>> mFoundUncached;
  std::map<std::string, std::string> mCurrencies;
  std::map<std::pair<std::string, std::string>, std::string> mControls;
};
