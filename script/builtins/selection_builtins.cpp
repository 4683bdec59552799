/*
 * Answers two summing built-ins by turning their arguments into a selection of records and adding
 * up a value over it. Both set the result to 0 first, so an early return leaves 0, and store the
 * sum only once it is complete. A plain field is added up by SumField, an expression by DoSum with
 * the parser's names. Selections built here are freed on return, while one passed in by the script
 * is only borrowed.
 */
#include "script/builtins/selection_builtins.h"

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
#include "script/builtins/book_builtin_args.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "selection/search_expression.h"
#include "selection/selection_operation.h"
#include "selection/selection_sum.h"
#include "storage/schema.h"

namespace {

constexpr std::int32_t kParseMode = 9;

// The field's text read as a number, summed over the selection.
double SumField(CSelection* selection, std::int16_t field) {
  Owned<CRecord> record(NewRecordForTable(selection->TableNumber()));
  record->AttachSelection(selection);
  double sum = 0;
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    // A record that cannot be loaded adds nothing and the loop goes on, so the sum covers the
    // readable records.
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
  if (!CheckExactCount(parser, parameters, 2) || !RequireDocumentAccess(parser)) return;
  if (gListCalculationInProgress) return;
  std::string what;
  if (!TextArgument(parser, parameters, 0, what)) return;
  const FileDotField target = ParseFileDotField(CutUTF8(what, kBookArgumentMax));
  if (target.table < 0) {
    ReportError(parser, kErrUnknownFile);
    return;
  }
  const ScriptValue& second = *(*parameters)[1];
  Owned<CSelection> made;
  CSelection* selection = nullptr;
  // A selection is used directly only when it belongs to the table named in the first argument,
  // since the field index and expression are resolved against that table. Any other second
  // argument is read as search text.
  if (second.kind == kValueSelection && second.payload.selection &&
      second.payload.selection->TableNumber() == target.table) {
    selection = second.payload.selection;
  } else {
    std::string search;
    if (!TextArgument(parser, parameters, 1, search)) return;
    search = CutUTF8(search, kBookArgumentMax);
    made.reset(NewSelection(target.table));
    if (!made || !RunBuiltinSearch(parser, search, made.get(), NamesSubRecords(search), false)) {
      ReportError(parser, kErrBadSearch);
      return;
    }
    selection = made.get();
  }
  Str255 fieldName;
  StringToPStr(target.field, fieldName);
  const std::int16_t field = FindFieldIndex(target.table, fieldName);
  double sum = 0;
  // A name that matches a field of the table is summed from its text. Anything else, such as
  // "DebtorTerms * 2", has no field index and is evaluated as an expression: terms of 30 on the
  // one record found give 60.
  if (field >= 0) {
    sum = SumField(selection, field);
  } else if (!DoSum(target.field.c_str(), selection, sum, parser->mNames)) {
    ReportError(parser, kErrBadEmbeddedExpression);
    return;
  }
  result->SetNumber(sum);
}

void IntrinsicSumDetail(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  result->SetNumber(0);
  if (!CheckArgumentCount(parser, parameters, 2) || !RequireDocumentAccess(parser)) return;
  if (gListCalculationInProgress) return;
  std::string expression, detailSearch, transactionSearch;
  if (!TextArgument(parser, parameters, 0, expression) || !TextArgument(parser, parameters, 1, detailSearch)) return;
  const bool byTransaction = parameters->Count() == 3;
  if (byTransaction && !TextArgument(parser, parameters, 2, transactionSearch)) return;
  Owned<CSelection> lines(NewSelection(kDetailTable));
  if (!lines) {
    ReportError(parser, kErrBadSearch);
    return;
  }
  if (byTransaction) {
    Owned<CSelection> transactions(NewSelection(kTransactionTable));
    if (!transactions ||
        !RunBuiltinSearch(parser, CutUTF8(transactionSearch, kBookArgumentMax), transactions.get(), false, false)) {
      ReportError(parser, kErrBadSearch);
      return;
    }
    // The lines of the found transactions become the candidates that the detail search then
    // narrows.
    JoinSelections(transactions.get(), lines.get());
  } else {
    lines->SelectAll();
  }
  if (!RunBuiltinSearch(parser, CutUTF8(detailSearch, kBookArgumentMax), lines.get(), false, true)) {
    ReportError(parser, kErrBadSearch);
    return;
  }
  double sum = 0;
  if (!DoSum(CutUTF8(expression, kBookArgumentMax).c_str(), lines.get(), sum, parser->mNames)) {
    ReportError(parser, kErrBadEmbeddedExpression);
    return;
  }
  result->SetNumber(sum);
}
