// Val: evaluates a text as an expression of the language with a fresh parser and returns
// its value (an error value when the text has an error). Registered from
// data/intrinsics/val.tsv.
#pragma once

#include <cstdint>

#include "script/operand_node.h"

class CParser;

constexpr int kMaxValNesting = 32;

// One evaluation of text that a built-in was given (Val, InsertVars) under way. All such
// evaluations share one depth: at kMaxValNesting the next is not entered and the built-in
// gives error 55 (kErrStackLimit), so that a text that rebuilds its own call ends instead
// of exhausting the stack.
class StTextEvaluation {
 public:
  StTextEvaluation();
  ~StTextEvaluation();
  StTextEvaluation(const StTextEvaluation&) = delete;
  StTextEvaluation& operator=(const StTextEvaluation&) = delete;
  bool Entered() const { return mEntered; }
  // Evaluations refused at the limit so far in the process: a caller that sees it grow while
  // its own text ran knows the error it got came from the limit.
  static std::uint64_t Refusals();

 private:
  bool mEntered;
};

void IntrinsicVal(CParser* parser, ParameterArray* parameters, ScriptValue* result);
