#include "script/builtins/book_builtin_args.h"

#include <algorithm>
#include <cctype>

#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/schema_tables.h"
#include "records/table_lookup.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/val_builtin.h"
#include "script/parser.h"
#include "selection/search_expression.h"

bool gReportOnCashBasis = false;
bool gListCalculationInProgress = false;

namespace {

constexpr std::size_t kFieldNameMax = 127;
constexpr const char* kDetailPrefix = "Detail.";

const ProcessStateReset kResetBookFlags([] {
  gReportOnCashBasis = false;
  gListCalculationInProgress = false;
});

}  // namespace

FileDotField ParseFileDotField(const std::string& text) {
  FileDotField parsed;
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos) return parsed;
  parsed.hasDot = true;
  Str255 name;
  StringToPStr(text.substr(0, dot), name);
  parsed.table = FindTableByName(name);
  parsed.field = text.substr(dot + 1);
  if (parsed.table == kDetailTable && parsed.field.rfind(kDetailPrefix, 0) != 0) {
    parsed.field = CutUTF8(kDetailPrefix + parsed.field, kFieldNameMax);
  }
  return parsed;
}

bool NamesSubRecords(const std::string& search) {
  std::string lower(search);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* word : {"detail.", "build.", "memo."}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

bool RunBuiltinSearch(CParser* parser, const std::string& search, CSelection* selection, bool withSubRecords,
                      bool constrict) {
  const StTextEvaluation nesting;
  if (!nesting.Entered()) {
    ReportError(parser, kErrStackLimit);
    return false;
  }
  const std::uint64_t refused = StTextEvaluation::Refusals();
  if (RunSearchExpression(search.c_str(), selection, withSubRecords, true, parser->mNames, constrict)) return true;
  // A search that failed because a text inside it met the limit fails with the limit's error.
  if (StTextEvaluation::Refusals() != refused) ReportError(parser, kErrStackLimit);
  return false;
}
