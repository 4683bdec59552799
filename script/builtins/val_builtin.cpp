#include "script/builtins/val_builtin.h"

#include <string>

#include "foundation/process_state.h"
#include "script/builtins/builtin_args.h"
#include "script/parser.h"

namespace {

// Evaluations of given text under way, innermost included, and those refused.
int sTextEvaluations = 0;
std::uint64_t sRefusals = 0;
const ProcessStateReset kResetTextEvaluations([] {
  sTextEvaluations = 0;
  sRefusals = 0;
});

}  // namespace

StTextEvaluation::StTextEvaluation() : mEntered(sTextEvaluations < kMaxValNesting) {
  if (mEntered) {
    ++sTextEvaluations;
  } else {
    ++sRefusals;
  }
}

std::uint64_t StTextEvaluation::Refusals() { return sRefusals; }

StTextEvaluation::~StTextEvaluation() {
  if (mEntered) --sTextEvaluations;
}

// The optional second argument asks for evaluation on the server; with a local document
// (the only kind until the server client exists) it has no effect.
void IntrinsicVal(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string text;
  if (!TextArgument(parser, args, 0, text)) return;
  // A text that evaluates itself (a variable holding "Val(x)") would nest without end.
  const StTextEvaluation nesting;
  if (!nesting.Entered()) {
    result->SetError(kErrStackLimit);
    return;
  }
  // Inside a named script the text sees the global names; elsewhere the caller's own
  // (the fields of a report or list, for instance).
  CNameTable* names = parser->ScriptName()[0] ? gNameTable : parser->mNames;
  CParser evaluator;
  evaluator.mUseDefaultFormats = parser->mUseDefaultFormats;
  evaluator.mRawFormats = parser->mRawFormats;
  // The nested parse ends the object; the caller's goes on.
  const StObjectNumber sameObject(gCurrentObjectNumber);
  ScriptValue value;
  evaluator.ParseExpression(text.c_str(), value, names);
  value.MoveTo(*result);
}
