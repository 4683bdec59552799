// Where account and department codes are held, as renames and merges find and rewrite
// them: the tests that pick the records (a field equal to a code, a combined code of an
// account "code-..."), the facts of an account that decide how its references are
// written, and the queueing of a text rewrite over several fields of a table. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "accounting/account_types.h"
#include "accounting/record_rewrite.h"

// The longest account code and department code, in bytes.
constexpr std::size_t kAccountCodeBytes = 7;
constexpr std::size_t kDepartmentCodeBytes = 5;

// The eight account fields of an asset category, in the order they are visited.
extern const std::vector<std::int16_t> kAssetCategoryFields;

// text is a combined code of the account: "account-..." (letter case ignored).
bool OfAccount(const std::string& text, const std::string& account);
// text is the bare account code or a combined code of it.
bool OfAccountOrBare(const std::string& text, const std::string& account);
// Filters: the field equals code / holds a combined code of the account.
RecordFilter FieldEquals(std::int16_t field, const std::string& code);
RecordFilter FieldOfAccount(std::int16_t field, const std::string& account);
// Off-ledger records of Kind "CUR" (currencies).
bool IsCurrency(CRecord& offLedger);

// What a code change needs to know of an account.
struct SAccountFacts {
  bool found = false;
  std::uint16_t system = 0;  // two-character code
  std::uint32_t flags = 0;
  bool grouped = false;  // Group is not empty
  bool split = false;    // grouped, or in a currency other than the base currency
  bool Is(const char system2[3]) const;
};
// The facts of the account with that code (found false when there is none).
SAccountFacts ReadAccountFacts(const std::string& code);
// The number of accounts with that code.
std::int32_t CountAccounts(const std::string& code);

// Queues every record of the table (that keep accepts) in which rewrite changes the text of
// one of the fields: those fields get the rewritten text.
using TextRewrite = std::function<std::string(const std::string& text)>;
void QueueEachField(CRecordRewrite& rewrite, std::int16_t table, const std::vector<std::int16_t>& fields,
                    const TextRewrite& rewriteText, const RecordFilter& keep = nullptr);
