#include "forms/list_functions.h"

#include <memory>

#include "forms/form_printer.h"
#include "forms/list_item.h"
#include "forms/list_printing.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

namespace {

constexpr ScriptErrorCode kCircularReference = 11;
constexpr ScriptErrorCode kSubtotalUnavailable = 13;
constexpr ScriptErrorCode kListNotFound = 15;
constexpr ScriptErrorCode kColumnNotFound = 16;
constexpr std::int32_t kMostNestedCalls = 5;
constexpr std::int32_t kLastRow = 32767;

// Counts the calls of one function active at once; the sixth nested call is refused (and the
// count starts again).
class StNesting {
 public:
  explicit StNesting(std::int32_t& depth) : mDepth(depth) {
    mRefused = mDepth >= kMostNestedCalls;
    if (mRefused) {
      mDepth = 0;
    } else {
      ++mDepth;
    }
  }
  ~StNesting() {
    if (!mRefused && mDepth > 0) --mDepth;
  }
  StNesting(const StNesting&) = delete;
  StNesting& operator=(const StNesting&) = delete;
  bool Refused() const { return mRefused; }

 private:
  std::int32_t& mDepth;
  bool mRefused = false;
};

std::int32_t sExpandDetailDepth = 0;
std::int32_t sExpandListDepth = 0;

// first and last of the optional arguments from index on: rounded, 1 and 32767 when missing
// or an error value.
void RowRange(ParameterArray* args, std::int32_t index, std::int32_t& first, std::int32_t& last) {
  first = 1;
  last = kLastRow;
  for (std::int32_t i = 0; i < 2 && index + i < args->Count(); ++i) {
    ScriptValue& value = *(*args)[index + i];
    ValueToNumber(value);
    if (value.kind != kValueNumber) continue;
    (i == 0 ? first : last) = RoundedWhole(value.payload.number);
  }
}

void Collect(CFormPrinter& printer, CListItem& list, const std::string& expression, std::int32_t first,
             std::int32_t last, ScriptValue* result) {
  auto* array = new CAssociativeArray;
  printer.CollectListValues(list, expression, first, last, *array);
  result->SetArray(array);
}

void IntrinsicSubTotal(CParser* parser, ParameterArray* args, ScriptValue* result) {
  CFormPrinter* printer = CurrentFormPrinter();
  if (!printer || !printer->totalling) return ReportError(parser, kSubtotalUnavailable);
  if (!CheckExactCount(parser, args, 1)) return;
  std::string reference;
  if (!TextArgument(parser, args, 0, reference)) return;
  const std::size_t dot = reference.find('.');
  CListItem* list = dot == std::string::npos ? nullptr : printer->FindListItem(reference.substr(0, dot));
  if (!list) return ReportError(parser, kListNotFound);
  const std::string column = reference.substr(dot + 1);
  for (std::size_t c = 0; c < list->columns.size(); ++c) {
    if (!StrCaseEqual(list->columns[c].ValueName(c + 1), column)) continue;
    const bool known = list->iteration && c < list->iteration->totals.size();
    return SetNumberResult(result, known ? list->iteration->totals[c] : 0);
  }
  ReportError(parser, kColumnNotFound);
}

void IntrinsicExpandList(CParser* parser, ParameterArray* args, ScriptValue* result) {
  const StNesting nesting(sExpandListDepth);
  if (nesting.Refused()) return ReportError(parser, kCircularReference);
  if (!CheckArgumentCount(parser, args, 2, 4)) return;
  CFormPrinter* printer = CurrentFormPrinter();
  std::string name, expression;
  if (!TextArgument(parser, args, 0, name) || !TextArgument(parser, args, 1, expression)) return;
  CListItem* found = printer ? printer->FindListItem(name) : nullptr;
  if (!found) return ReportError(parser, kListNotFound);
  std::int32_t first = 1, last = kLastRow;
  RowRange(args, 2, first, last);
  Owned<CListItem> copy(static_cast<CListItem*>(found->Clone()));
  Collect(*printer, *copy, expression, first, last, result);
}

void IntrinsicExpandDetail(CParser* parser, ParameterArray* args, ScriptValue* result) {
  const StNesting nesting(sExpandDetailDepth);
  if (nesting.Refused()) return ReportError(parser, kCircularReference);
  CFormPrinter* printer = CurrentFormPrinter();
  if (!printer || printer->TimedOut()) return;
  if (!CheckArgumentCount(parser, args, 1, 4)) return;
  std::string expression;
  if (!TextArgument(parser, args, 0, expression)) return;
  // A list of the form kind's own records with one elastic column and a frame.
  Owned<CListItem> list(new CListItem);
  list->rect = Rect{136, 104, 200, 160};
  list->headingHeight = 16;
  list->columnCounter = 1;
  list->styleFlags = kListFrame | kListColumnLines;
  CListColumn column;
  column.width = 64;
  column.elastic = 1;
  list->columns.push_back(column);
  if (args->Count() > 1 && !TextArgument(parser, args, 1, list->searchFunction)) return;
  std::int32_t first = 1, last = kLastRow;
  RowRange(args, 2, first, last);
  Collect(*printer, *list, expression, first, last, result);
}

}  // namespace

void AddFormListFunctions(CNameTable* table) {
  table->Insert(NewVariable(PStrConstant("SubTotal"), &IntrinsicSubTotal));
  table->Insert(NewVariable(PStrConstant("ExpandList"), &IntrinsicExpandList));
  table->Insert(NewVariable(PStrConstant("ExpandDetail"), &IntrinsicExpandDetail));
}
