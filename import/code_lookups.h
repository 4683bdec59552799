// CCodeLookups: the records a transaction import finds by code (accounts, names,
// departments, products, jobs), each account's currency and the control account of each
// currency, found once in a pass and kept for the pass's later transactions. What the
// import itself writes (a name or job it makes or updates) is forgotten when written, so
// the next lookup finds it afresh. With gImportFastPaths off every lookup searches again.
// Codes are looked up as views (of a field's bytes, most often), hashed in place: the common
// path, a code found before, makes no text.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/object.h"

class CRecord;

class CCodeLookups {
 public:
  // The record of the table whose text field equals the code exactly; null unless exactly
  // one record has it. The record is the lookups' own, to be read only, and lives until
  // the end of the transaction (Clear with the switch off) or of the pass.
  CRecord* Find(std::int16_t table, std::int16_t field, std::string_view code);
  // The currency of the account code (its department part ignored); empty for none or
  // when the document keeps one currency.
  std::string AccountCurrency(std::string_view account);
  // The code of the first account of the chart whose system is system ("AR", "AP") and
  // whose currency is currency; empty when none.
  std::string ControlAccount(const std::string& system, const std::string& currency);
  // The table's record of the code changed: the next lookup searches again.
  void Forget(std::int16_t table, std::string_view code);
  // Between transactions: with the switch off, what this transaction found goes.
  void EndTransaction();
  // All of it goes (a new pass).
  void Clear();

 private:
  struct STextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  template <class Value>
  using TextMap = std::unordered_map<std::string, Value, STextHash, std::equal_to<>>;
  // The records found by one field of one table (a few such a pass).
  struct SFoundByField {
    std::int16_t table = 0;
    std::int16_t field = 0;
    TextMap<Owned<CRecord>> records;
  };
  std::vector<SFoundByField> mFound;
  std::vector<Owned<CRecord>> mFoundUncached;
  TextMap<std::string> mCurrencies;
  std::map<std::pair<std::string, std::string>, std::string> mControls;
};
