#include "script/builtins/selection_builtins.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "script/builtins/builtin_args.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "selection/search_expression.h"
#include "selection/selection_sum.h"
#include "storage/schema.h"

namespace {

constexpr ScriptErrorCode kErrBadSearch = 21;
constexpr ScriptErrorCode kErrUnknownFile = 29;
constexpr ScriptErrorCode kErrBadEmbeddedExpression = 30;
constexpr std::size_t kArgumentMax = 255;
constexpr std::size_t kFieldNameMax = 127;
constexpr std::int32_t kParseMode = 9;
constexpr const char* kDetailPrefix = "Detail.";

// A "Table.Field" text split at its first ".": the table's number (-1 when no table has
// that name; 0 without a ".") and the text after it (a Detail field gets its prefix).
struct FileDotField {
  std::int16_t table = 0;
  std::string field;
};

FileDotField ParseFileDotField(const std::string& text) {
  FileDotField parsed;
  const std::size_t dot = text.find('.');
  if (dot == std::string::npos) return parsed;
  Str255 name;
  StringToPStr(text.substr(0, dot), name);
  parsed.table = FindTableByName(name);
  parsed.field = text.substr(dot + 1);
  if (parsed.table == kDetailTable && parsed.field.rfind(kDetailPrefix, 0) != 0) {
    parsed.field = (kDetailPrefix + parsed.field).substr(0, kFieldNameMax);
  }
  return parsed;
}

// Whether the search names fields of a companion table.
bool NamesSubRecords(const std::string& search) {
  std::string lower(search);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* word : {"detail.", "build.", "memo."}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

// The field's text read as a number, summed over the selection.
double SumField(CSelection* selection, std::int16_t field) {
  Owned<CRecord> record(NewRecordForTable(selection->TableNumber()));
  record->AttachSelection(selection);
  double sum = 0;
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    if (!record->LoadAt(i)) continue;
    Str255 text;
    record->GetFieldText(field, text);
    sum += CNumFormatter::ParseNumber(kParseMode, text);
  }
  return sum;
}

}  // namespace

void IntrinsicSumSelection(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  result->SetNumber(0);
  if (!CheckExactCount(parser, parameters, 2) || !RequireDocument(parser)) return;
  std::string what;
  if (!TextArgument(parser, parameters, 0, what)) return;
  const FileDotField target = ParseFileDotField(what.substr(0, kArgumentMax));
  if (target.table < 0) {
    ReportError(parser, kErrUnknownFile);
    return;
  }
  const ScriptValue& second = *(*parameters)[1];
  Owned<CSelection> made;
  CSelection* selection = nullptr;
  if (second.kind == kValueSelection && second.payload.selection &&
      second.payload.selection->TableNumber() == target.table) {
    selection = second.payload.selection;
  } else {
    std::string search;
    if (!TextArgument(parser, parameters, 1, search)) return;
    search.resize(std::min(search.size(), kArgumentMax));
    made.reset(NewSelection(target.table));
    if (!made || !RunSearchExpression(search.c_str(), made.get(), NamesSubRecords(search), true, parser->mNames,
                                      false)) {
      ReportError(parser, kErrBadSearch);
      return;
    }
    selection = made.get();
  }
  Str255 fieldName;
  StringToPStr(target.field, fieldName);
  const std::int16_t field = FindFieldIndex(target.table, fieldName);
  double sum = 0;
  if (field >= 0) {
    sum = SumField(selection, field);
  } else if (!DoSum(target.field.c_str(), selection, sum, parser->mNames)) {
    ReportError(parser, kErrBadEmbeddedExpression);
    return;
  }
  result->SetNumber(sum);
}
