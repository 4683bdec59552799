/*
 * Checks both codes, cuts the new one to length and hands a single rewrite the table and field
 * pairs to change.
 */
#include "accounting/replace_product_code.h"

#include "accounting/record_rewrite.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

namespace {

// A table and field missing from this list keeps the old code.
constexpr SCodeField kProductCodeFields[] = {
    {kDetailTable, DetailFields::StockCode},
    {kJobSheetTable, JobSheetFields::Resource},
    {kBuildTable, BuildFields::PartCode},
};

}  // namespace

int ReplaceProductCode(const std::string& oldCode, const std::string& newCode) {
  if (!IsExactCode(oldCode) || !IsExactCode(newCode)) return 0;
  return RewriteCodeFields(kProductCodeFields, oldCode, CutUTF8(newCode, ProductTextMax::Code));
}
