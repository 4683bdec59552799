// SortSelectionByExpression: the expression is read twice against the record's field names,
// once evaluated for an empty record (which decides the key type) and once as a tree that
// the selection's calculated sort evaluates per record through SortValue. The folded tree
// printed back as text goes along for engines that evaluate it themselves (the server).
#include "script/builtins/selection_expression_sort.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/byte_order.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "script/value_conversions.h"
#include "selection/compiled_expression.h"
#include "selection/record_field_names.h"
#include "storage/schema.h"

namespace {

constexpr std::int16_t kTextKeyLength = 32;
constexpr std::int16_t kNumberKeyLength = 8;
constexpr std::int16_t kDateKeyLength = 4;
// NodeToText writes at most this many bytes and a zero.
constexpr std::size_t kNodeTextSize = 1000;

// The sort in progress: the calculated sort's value function has no argument of its own.
struct SortInProgress {
  CompiledExpression* expression = nullptr;
  std::int16_t keyType = 0;
};
SortInProgress gSortInProgress;
const ProcessStateReset kResetSortInProgress([] { gSortInProgress = {}; });

// Sets the sort in progress for a scope.
class StSortInProgress {
 public:
  StSortInProgress(CompiledExpression& expression, std::int16_t keyType) : mSaved(gSortInProgress) {
    gSortInProgress = {&expression, keyType};
  }
  ~StSortInProgress() { gSortInProgress = mSaved; }
  StSortInProgress(const StSortInProgress&) = delete;
  StSortInProgress& operator=(const StSortInProgress&) = delete;

 private:
  SortInProgress mSaved;
};

// The key type of a value's kind, 0 for a kind that cannot be sorted by.
std::int16_t KeyTypeOf(const ScriptValue& value) {
  switch (value.kind) {
    case kValueText:
      return kTextField;
    case kValueNumber:
      return kDoubleField;
    case kValueDate:
      return kDateField;
    default:
      return 0;
  }
}

// The calculated sort's value function: the expression's value for the record the sort has
// just read, in the stored form of the key type. An evaluation error gives the empty value.
void SortValue(CRecord&, void* out) {
  CompiledExpression& expression = *gSortInProgress.expression;
  ScriptValue& value = expression.Evaluate();
  auto* bytes = static_cast<unsigned char*>(out);
  switch (gSortInProgress.keyType) {
    case kTextField: {
      const std::string text = value.IsError() ? std::string() : value.IsText() ? std::string(value.Text())
                                                                               : expression.Text(value);
      const std::size_t length = std::min<std::size_t>(text.size(), kTextKeyLength - 1);
      bytes[0] = static_cast<unsigned char>(length);
      std::memcpy(bytes + 1, text.data(), length);
      break;
    }
    case kDoubleField: {
      double number = 0;
      if (!value.IsError()) {
        ValueToNumber(value);
        if (value.kind == kValueNumber) number = value.payload.number;
      }
      std::memcpy(bytes, &number, sizeof number);
      break;
    }
    case kDateField: {
      Date1904 date = 0;
      if (value.kind == kValueDate) date = value.payload.date;
      if (value.kind == kValueNumber && value.payload.number > 0) date = Date1904(value.payload.number);
      WriteLittle32(bytes, date);
      break;
    }
    default:
      break;
  }
  expression.Release();
}

// The key type from one evaluation against the (empty) record; -1 when the text does not
// parse.
std::int16_t EvaluateKeyType(const char* text, CNameTable* names) {
  CParser parser;
  ScriptValue value;
  const bool parsed = parser.ParseExpression(text, value, names);
  const std::int16_t type = parsed && !value.IsError() ? KeyTypeOf(value) : 0;
  value.Clear();
  parser.ReleaseOperands();
  return parsed ? type : -1;
}

// The expression folded and printed back as canonical text with the schema's field names.
std::string CanonicalText(const char* text, CNameTable* names) {
  CParser parser;
  parser.mBuildTree = true;
  ScriptValue root;
  std::string canonical = text;
  if (parser.ParseExpression(text, root, names) && !root.IsError()) {
    parser.FoldConstants(&root);
    char buffer[kNodeTextSize] = {0};
    parser.NodeToText(&root, buffer, true);
    canonical = buffer;
  }
  parser.mOperandFloor = 0;
  root.Clear();
  parser.ReleaseOperands();
  return canonical;
}

}  // namespace

void SortSelectionByExpression(CSelection& selection, const char* expression, std::int16_t direction) {
  if (!expression) return;
  Owned<CRecord> record(NewRecordForTable(selection.TableNumber()));
  if (!record) return;
  record->AttachSelection(&selection);
  OwnedNames names(new CNameTable(gNameTable, "sort"));
  AddRecordFields(names.get(), record.get(), false);
  // Sort expressions come from callers' parameters: like searches they run without side
  // effects.
  SavedFlagRestorer noSideEffects;
  const std::int16_t keyType = EvaluateKeyType(expression, names.get());
  if (keyType == 0) return;
  CompiledExpression compiled(names.get());
  if (keyType < 0 || !compiled.Compile(expression)) {
    LogMessage("[ERROR] error in column calc - not sorting");
    return;
  }
  FieldDescriptor key;
  key.type = keyType;
  key.length = keyType == kTextField ? kTextKeyLength : keyType == kDoubleField ? kNumberKeyLength : kDateKeyLength;
  const std::string text = CanonicalText(expression, names.get());
  StSortInProgress inProgress(compiled, keyType);
  selection.CalculatedSort(record.get(), &SortValue, &key, std::uint32_t(direction), text.c_str());
}
