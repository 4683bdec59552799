#include "script/builtins/table_builtins.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/log.h"
#include "script/builtins/builtin_args.h"
#include "script/parser.h"
#include "script/script_table.h"
#include "script/script_value.h"
#include "script/tabular_text.h"
#include "script/value_conversions.h"

const char kTableGetTextWarning[] =
    "Passed a non-table type to TableGet(). This is incorrect usage and will make your report extremely slow. "
    "Please fix your usage to pass a table object. Tab-delimited text is not a table object.";

namespace {

constexpr ScriptErrorCode kErrIllegalTableKey = 35;
constexpr char kRowDelimiter = '\n';
constexpr char kCellDelimiter = '\t';

// The first argument made a table (text is parsed into a new one); null when its conversion
// failed, with the error raised.
ScriptTable* TableArgument(CParser* parser, ParameterArray* args) {
  ScriptValue& value = *(*args)[0];
  if (CoerceToScriptTable(parser->Modes(), value)) return value.payload.table;
  ReportError(parser, value.IsError() ? value.payload.code : kErrTypeConversion);
  return nullptr;
}

// The result shares the table.
void SetTableResult(ScriptValue* result, ScriptTable* table) {
  ++table->refCount;
  result->SetTable(table);
}

// A key is one row's first cell: a line break in it raises 35.
bool CheckKey(CParser* parser, const std::string& key) {
  if (key.find_first_of("\r\n") == std::string::npos) return true;
  ReportError(parser, kErrIllegalTableKey);
  return false;
}

// The one-byte delimiter of the list built-ins: the first byte of the argument, none for an
// empty text and, unless highBytes, none for a byte of 0x80 or more.
bool DelimiterArgument(CParser* parser, ParameterArray* args, std::int32_t index, bool highBytes,
                       ListDelimiter& delimiter) {
  std::string_view text;
  if (!TextArgumentView(parser, args, index, text)) return false;
  delimiter.reset();
  if (!text.empty() && (highBytes || static_cast<unsigned char>(text[0]) < 0x80)) delimiter = text[0];
  return true;
}

// Item n (1-based) of a list; n of 0 or less gives the last item.
std::string SliceItem(std::string_view list, std::int32_t n, ListDelimiter delimiter) {
  return n <= 0 ? ExtractListItems(list, -1, 1, delimiter) : ExtractListItems(list, n - 1, 1, delimiter);
}

// The list, count and delimiter of Head and Tail, then the items from start.
void ExtractItems(CParser* parser, ParameterArray* args, ScriptValue* result, bool fromEnd) {
  std::string_view list;
  std::int32_t count = 0;
  ListDelimiter delimiter;
  if (!TextArgumentView(parser, args, 0, list) || !TruncatedArgument(parser, args, 1, count) ||
      !DelimiterArgument(parser, args, 2, !fromEnd, delimiter))
    return;
  SetTextResult(result, ExtractListItems(list, fromEnd ? -1 : 0, count, delimiter));
}

// An optional truncated whole-number argument, 0 when absent.
bool OptionalTruncated(CParser* parser, ParameterArray* args, std::int32_t index, std::int32_t& out) {
  out = 0;
  return index >= args->Count() || TruncatedArgument(parser, args, index, out);
}

}  // namespace

void IntrinsicCreateTable(CParser*, ParameterArray* args, ScriptValue* result) {
  ScriptTable* table = NewScriptTable();
  if (args->Count() == 1 && (*args)[0]->kind == kValueNumber) {
    const std::int32_t columns = SaturatingInt32((*args)[0]->payload.number);
    if (columns >= 1 && std::size_t(columns) <= kMaxScriptTableColumns) {
      table->keyColumn.emplace();
      table->valueColumns.resize(std::size_t(columns));
    }
  }
  result->SetTable(table);
}

void IntrinsicTableAccumulate(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  ScriptTable* table = TableArgument(parser, args);
  if (!table) return;
  if (args->Count() == 2) return ReportError(parser, kErrWrongArgumentCount);
  if (args->Count() >= 3) {
    std::string key;
    if (!TextArgument(parser, args, 1, key)) return;
    const std::int32_t end = std::min<std::int32_t>(args->Count(), 2 + std::int32_t(kMaxScriptTableColumns));
    std::vector<double> values(std::size_t(end - 2), 0);
    for (std::int32_t i = 2; i < end; ++i)
      if (!NumberArgument(parser, args, i, values[std::size_t(i - 2)])) return;
    if (!CheckKey(parser, key)) return;
    ScriptTableAccumulateRow(*table, key, values);
  }
  SetTableResult(result, table);
}

void IntrinsicTableAccumulateColumn(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 4)) return;
  ScriptTable* table = TableArgument(parser, args);
  std::string key;
  std::int32_t column = 0;
  if (!table || !TextArgument(parser, args, 1, key) || !TruncatedArgument(parser, args, 2, column)) return;
  const std::size_t columns = std::min(table->valueColumns.size(), kMaxScriptTableColumns);
  if (column < 1 || std::size_t(column) > columns) return ReportError(parser, kErrNumberRange);
  std::vector<double> values(table->valueColumns.size(), 0);
  if (!NumberArgument(parser, args, 3, values[std::size_t(column - 1)]) || !CheckKey(parser, key)) return;
  ScriptTableAccumulateRow(*table, key, values);
  SetTableResult(result, table);
}

void IntrinsicTableFind(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  ScriptTable* table = TableArgument(parser, args);
  std::string key;
  if (!table || !TextArgument(parser, args, 1, key)) return;
  SetNumberResult(result, double(ScriptTableFindKey(*table, key) + 1));
}

void IntrinsicTableGet(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  if ((*args)[0]->kind != kValueTable) LogMessage("[ERROR] %s", kTableGetTextWarning);
  ScriptTable* table = TableArgument(parser, args);
  if (!table) return;
  if (args->Count() == 1) return SetNumberResult(result, double(table->Rows()));
  const bool numericRow = (*args)[1]->kind == kValueNumber;
  std::int64_t row = -1;
  if (numericRow) {
    row = std::int64_t(SaturatingInt32((*args)[1]->payload.number)) - 1;
  } else {
    std::string key;
    if (!TextArgument(parser, args, 1, key)) return;
    row = ScriptTableFindKey(*table, key);
  }
  std::int32_t column = 0;
  if (!CheckExactCount(parser, args, 3) || !TruncatedArgument(parser, args, 2, column)) return;
  const bool rowOutside = numericRow && (row < 0 || std::size_t(row) >= table->Rows());
  if (rowOutside || column < 0 || std::size_t(column) > table->valueColumns.size()) {
    // The compiler's checking pass has no table contents to check against.
    if (parser->mCheckOnly) return SetNumberResult(result, 0);
    return ReportError(parser, kErrNumberRange);
  }
  if (column == 0) return SetTextResult(result, row >= 0 ? table->keyColumn->keys[std::size_t(row)] : std::string());
  SetNumberResult(result, row >= 0 ? table->Value(std::size_t(column - 1), std::size_t(row)) : 0);
}

void IntrinsicSort(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  const bool table = (*args)[0]->kind == kValueTable;
  std::string_view text;
  std::int32_t column = 0, mode = 0, descending = 0, skipFirst = 0;
  if (!TextArgumentView(parser, args, 0, text) || !TruncatedArgument(parser, args, 1, column) ||
      !OptionalTruncated(parser, args, 2, mode) || !OptionalTruncated(parser, args, 3, descending) ||
      !OptionalTruncated(parser, args, 4, skipFirst))
    return;
  const TableSortMode sortMode = mode == 1 ? TableSortMode::kNumeric
                                 : mode == 2 ? TableSortMode::kCaseless
                                             : TableSortMode::kBytes;
  const std::string sorted = ScriptTableSort(text, column, descending != 0, sortMode, skipFirst != 0, kRowDelimiter);
  if (!table) return SetTextResult(result, sorted);
  ScriptTable* parsed = NewScriptTable();
  ScriptTableFromText(sorted, *parsed);
  result->SetTable(parsed);
}

void IntrinsicTranspose(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string_view text;
  if (!CheckExactCount(parser, args, 1) || !TextArgumentView(parser, args, 0, text)) return;
  SetTextResult(result, TransposeTabularText(text));
}

void IntrinsicHead(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (CheckArgumentCount(parser, args, 3)) ExtractItems(parser, args, result, false);
}

void IntrinsicTail(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (CheckExactCount(parser, args, 3)) ExtractItems(parser, args, result, true);
}

void IntrinsicSlice(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string_view list;
  std::int32_t n = 0;
  ListDelimiter delimiter;
  if (!CheckExactCount(parser, args, 3) || !TextArgumentView(parser, args, 0, list) ||
      !TruncatedArgument(parser, args, 1, n) || !DelimiterArgument(parser, args, 2, false, delimiter))
    return;
  SetTextResult(result, SliceItem(list, n, delimiter));
}

void IntrinsicDice(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::int32_t row = 0, column = 0;
  std::string_view text;
  if (!CheckExactCount(parser, args, 3) || !TruncatedArgument(parser, args, 1, row) ||
      !TruncatedArgument(parser, args, 2, column) || !TextArgumentView(parser, args, 0, text))
    return;
  SetTextResult(result, SliceItem(SliceItem(text, row, kRowDelimiter), column, kCellDelimiter));
}
