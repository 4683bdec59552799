// The two calls a foreach compiles to: the loop start makes the iterator over the loop's
// source, the loop step advances it.
#include <cmath>
#include <string>

#include "foundation/exceptions.h"
#include "foundation/object.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "script/builtins/builtin_args.h"
#include "script/compiler/compiler.h"
#include "script/foreach_iterator.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/token_kinds.h"
#include "script/value_conversions.h"

namespace {

// 2^63: start and end of a range must lie strictly inside.
constexpr double kRangeLimit = 9223372036854775808.0;

// Does not return, so code after a failed check can rely on the checked condition. A parser that
// is a CCompiler gets RuntimeError first.
[[noreturn]] void Fail(CParser* parser, ScriptErrorCode code) {
  if (auto* compiler = dynamic_cast<CCompiler*>(parser)) compiler->RuntimeError(code);
  parser->SetError(code);
  throw Exception(code, "");
}

// Item 0 is the loop type, so the count includes it: 3 means start and end, 4 adds a step, and
// items after the step are ignored. Without a step the loop counts by 1.
CForLoopIdent* StartRange(CParser* parser, ParameterArray* parameters) {
  const std::int32_t count = parameters->Count();
  if (count < 3) Fail(parser, kErrNumberRange);
  double values[3] = {0, 0, 1};
  for (std::int32_t i = 1; i < count && i <= 3; ++i) {
    ScriptValue* value = (*parameters)[i];
    // Converts the parameter in place; whatever is still not a number afterwards ends the loop
    // start with a type error.
    ValueToNumber(*value);
    if (value->kind != kValueNumber) Fail(parser, kErrTypeConversion);
    values[i - 1] = value->payload.number;
  }
  // Written as a negated test so that NaN fails too. It must come before the casts below, which
  // are undefined for a double outside the 64-bit range. The casts drop the fraction: 2.9 starts
  // at 2, -2.9 at -2.
  for (int i = 0; i < 2; ++i)
    if (!(values[i] > -kRangeLimit && values[i] < kRangeLimit)) Fail(parser, kErrNumberRange);
  const std::int64_t step = count > 3 ? SaturatingInt64(values[2]) : 1;
  return new CForLoopNumericRangeIdent(static_cast<std::int64_t>(values[0]), static_cast<std::int64_t>(values[1]),
                                       step, 0, parser->mNames);
}

CForLoopIdent* StartTable(CParser* parser, std::int16_t table, ScriptValue* source) {
  if (!RequireDocument(parser)) Fail(parser, kErrNoContext);
  // Owned until release() hands it to the iterator, so a Fail in between, which throws, still
  // frees the record.
  Owned<CRecord> record(NewRecordForTable(table));
  if (!record || !source || source->kind != kValueSelection || !source->payload.selection ||
      source->payload.selection->TableNumber() != table)
    Fail(parser, kErrTypeConversion);
  // The record gets a clone, so the loop does not share the selection object held by the source
  // value.
  auto* copy = static_cast<CSelection*>(source->payload.selection->Clone());
  record->AttachSelection(copy);
  return new CForLoopSelectionIdent(record.release(), 0, parser->mNames);
}

}  // namespace

void ForEachStart(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  result->Clear();
  result->kind = kValueLoopControl;
  // A missing or non-numeric loop type becomes -1, so it cannot be taken for 0, the range loop.
  const std::int32_t loopType = parameters->Count() > 0 && (*parameters)[0]->kind == kValueNumber
                                    ? static_cast<std::int32_t>((*parameters)[0]->payload.number)
                                    : -1;
  ScriptValue* source = parameters->Count() > 1 ? (*parameters)[1] : nullptr;
  CForLoopIdent* iterator = nullptr;
  const std::int16_t table = LoopTableNumber(loopType);
  if (loopType == 0) {
    iterator = StartRange(parser, parameters);
  } else if (table >= 0) {
    iterator = StartTable(parser, table, source);
  } else if (loopType == kTokenLoopText) {
    // Converts the source in place, so the iterator below is built from a value that is already
    // text.
    if (!source || !ValueToText(parser->Modes(), *source, -2, -2)) Fail(parser, kErrTypeConversion);
    iterator = new CForLoopListIdent(*source, 0, parser->mNames, true);
  } else if (loopType == kTokenLoopArray) {
    if (!source || source->kind != kValueArray) Fail(parser, kErrTypeConversion);
    iterator = new CForLoopArrayIdent(source->payload.array, 0, parser->mNames);
  } else if (loopType == kTokenLoopTextFile) {
    if (!source || !ValueToText(parser->Modes(), *source, -2, -2)) Fail(parser, kErrTypeConversion);
    // The same string serves the privilege test and the iterator, so what is checked is what is
    // opened.
    const std::string path(source->Text());
    // One scheme test for the check and the opener: only a real download skips the check.
    if (!parser->MayAccessFiles() && !IsDownloadAddress(path)) Fail(parser, kErrPrivilege);
    iterator = new CForLoopFileIdent(path.c_str(), 0, parser->mNames);
  } else {
    Fail(parser, kErrSyntax);
  }
  result->payload.identifier = iterator;
}

// Answers 1 after advancing to an item and 0 at the end. Unlike the loop start it reports failure
// as an error value in result and does not throw.
void ForEachNext(CParser*, ParameterArray* parameters, ScriptValue* result) {
  CIdentifier* loop = parameters->Count() > 0 && (*parameters)[0]->kind == kValueLoopControl
                          ? (*parameters)[0]->payload.identifier
                          : nullptr;
  CForLoopIdent* iterator = loop ? loop->AsLoopIterator() : nullptr;
  // The null test comes first: iterator is null whenever loop is, so loop is not dereferenced
  // then.
  if (!iterator || loop->IdentifierClass() != kClassLoopControl) {
    result->SetError(kErrLoopVariableDestroyed);
    return;
  }
  result->SetNumber(iterator->Next() ? 1 : 0);
}
