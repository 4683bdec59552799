// Val: evaluates a text as an expression of the language with a fresh parser and returns
// its value (an error value when the text has an error). Evaluations nest at most
// kMaxValNesting deep, so a text that evaluates itself ends instead of exhausting the stack.
// Registered from data/intrinsics/val.tsv.
#pragma once

#include "script/operand_node.h"

class CParser;

constexpr int kMaxValNesting = 32;

void IntrinsicVal(CParser* parser, ParameterArray* parameters, ScriptValue* result);
