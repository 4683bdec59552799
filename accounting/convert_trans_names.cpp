/*
 * Validates both codes, enters single-user operation and passes the list of holding fields to
 * RewriteCodeFields, which does the locking and writing.
 */
#include "accounting/convert_trans_names.h"

#include "accounting/record_rewrite.h"
#include "accounting/shared_locks.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

namespace {

// Where a name code is held outside the Names table.
constexpr SCodeField kNameCodeFields[] = {
    {kTransactionTable, TransactionFields::NameCode},
    {kJobTable, JobFields::Client},
    {kProductTable, ProductFields::Supplier},
};

}  // namespace

bool ConvertTransNames(const std::string& oldCode, const std::string& newCode) {
  if (oldCode.empty()) {
    LogMessage("[ERROR] ConvertTransNames source code blank");
    return false;
  }
  // An empty new code is refused here too; only an empty old code has its own message.
  if (!IsExactCode(oldCode) || !IsExactCode(newCode)) {
    LogMessage("[ERROR] bad code");
    return false;
  }
  StSingleUser singleUser;
  if (!singleUser.held) {
    LogMessage("[ERROR] ConvertTransNames not in single-user");
    return false;
  }
  // singleUser must stay in scope until this returns. Only the new code is cut.
  RewriteCodeFields(kNameCodeFields, oldCode, CutUTF8(newCode, NameTextMax::Code));
  return true;
}
