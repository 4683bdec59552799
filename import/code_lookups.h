// CCodeLookups: the records a transaction import finds by code (accounts, names,
// departments, products, jobs), with the fields the checks read of each account and name,
// each account's currency and the control account of each currency, found once in a pass
// and kept for the pass's later transactions. What the
// import itself writes (a name or job it makes or updates) is forgotten when written, so
// the next lookup finds it afresh. With gFastPaths.import off every lookup searches again.
// Codes are looked up as views (of a field's bytes, most often), hashed in place: the common
// path, a code found before, makes no text and copies none (code_map.h).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/object.h"
#include "import/code_map.h"

class CRecord;

class CCodeLookups {
 public:
  // The record of the table whose text field equals the code exactly; null unless exactly
  // one record has it. The record is the lookups' own, to be read only, and lives until
  // the end of the transaction (Clear with the switch off) or of the pass.
  CRecord* Find(std::int16_t table, std::int16_t field, std::string_view code);
  // What the checks read of an account, read when it is found and kept with it.
  struct SAccountFacts {
    CRecord* record = nullptr;  // as Find gives it
    std::int16_t flags = 0;     // AccountFields::Flags: negative for a header account
    std::uint16_t securityLevel = 0;
    std::uint16_t system = 0;   // the System code, 0 for none (zero or two blanks)
    std::string currency;       // AccountFields::Currency as stored
  };
  // What the checks read of a name.
  struct SNameFacts {
    CRecord* record = nullptr;
    std::int16_t customerType = 0;
    std::int16_t supplierType = 0;
    std::int16_t kind = 0;  // 0 for sundries
    std::string currency;
  };
  // Find of the account or name code with its facts, kept as Find keeps the record; null as
  // Find. The pointer lasts until the next call of the same function.
  const SAccountFacts* FindAccount(std::string_view code);
  const SNameFacts* FindName(std::string_view code);
  // The currency of the account code (its department part ignored); empty for none or
  // when the document keeps one currency. The text lasts until the next call.
  const std::string& AccountCurrency(std::string_view account);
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
  // The records found by one field of one table (a few such a pass).
  struct SFoundByField {
    std::int16_t table = 0;
    std::int16_t field = 0;
    CCodeMap<Owned<CRecord>> records;
  };
  std::vector<SFoundByField> mFound;
  std::vector<Owned<CRecord>> mFoundUncached;
  // The facts of the table's code, found once (with the switch off, each time into searched).
  template <class Facts>
  const Facts* FindWithFacts(CCodeMap<Facts>& kept, Facts& searched, std::int16_t table, std::int16_t field,
                             std::string_view code);
  CCodeMap<SAccountFacts> mAccounts;
  SAccountFacts mAccountSearched;  // FindAccount's answer with the switch off
  CCodeMap<SNameFacts> mNames;
  SNameFacts mNameSearched;
  CCodeMap<std::string> mCurrencies;
  std::string mCurrencySearched;  // AccountCurrency's answer with the switch off
  std::map<std::pair<std::string, std::string>, std::string> mControls;
};
