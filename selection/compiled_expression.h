// An expression read once into a tree against a name table, compiled once into code and
// evaluated again for every record of a walk (expression searches and sums over
// selections). The code lives beside its tree and goes first: it never outlives it.
#pragma once

#include <cstdint>
#include <memory>

#include "script/expression_code.h"
#include "script/parser.h"
#include "script/script_value.h"

class CNameTable;

class CompiledExpression {
 public:
  explicit CompiledExpression(CNameTable* names);
  ~CompiledExpression();
  CompiledExpression(const CompiledExpression&) = delete;
  CompiledExpression& operator=(const CompiledExpression&) = delete;

  // False when the text does not parse; ErrorCode and ErrorPosition then tell why.
  bool Compile(const char* text);
  // The value for the records as they stand now; valid until Release. An evaluation error
  // comes as an error value.
  ScriptValue& Evaluate();
  // Frees what the last Evaluate made.
  void Release();
  // Evaluates as a search condition: 1 true (a number other than 0, or NaN), 0 false, -1
  // an error or a value that is not a number.
  int Condition();
  // The value as text in the parser's modes.
  std::string Text(const ScriptValue& value) const;

  // The tree read by Compile (for compilers of their own, such as the packed predicate).
  const ScriptValue& Tree() const { return mRoot; }

  ScriptErrorCode ErrorCode() const { return mParser.mError; }
  std::int32_t ErrorPosition() const { return mParser.mErrorPos; }

 private:
  CParser mParser;
  CNameTable* mNames;
  ScriptValue mRoot;
  std::unique_ptr<CExpressionCode> mCode;  // of mRoot's tree, made by Compile
  ScriptValue mError;
};
