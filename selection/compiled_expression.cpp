/*
 * Parses an expression into a tree, makes code from it and evaluates that repeatedly, turning
 * failures into an error value. Compile must succeed before Evaluate, and Release follows once the
 * value has been used.
 */
#include "selection/compiled_expression.h"

#include <cmath>
#include <string>

#include "script/value_conversions.h"

CompiledExpression::CompiledExpression(CNameTable* names) : mNames(names) { mParser.mBuildTree = true; }

CompiledExpression::~CompiledExpression() {
  // The code refers to the tree in mRoot, so it must go before the tree is cleared.
  mCode.reset();
  mParser.mOperandFloor = 0;
  mRoot.Clear();
  mError.Clear();
  mParser.ReleaseOperands();
}

bool CompiledExpression::Compile(const char* text) {
  mCode.reset();  // the code of an earlier tree goes before the tree does
  if (!mParser.ParseExpression(text, mRoot, mNames) || mRoot.IsError()) {
    if (mParser.mError == kScriptNoError && mRoot.IsError()) mParser.mError = mRoot.payload.code;
    return false;
  }
  mParser.mBuildTree = false;
  // Operands already present after parsing lie below the floor, apart from those later evaluations
  // add.
  mParser.mOperandFloor = mParser.mOperandCount;
  mCode = std::make_unique<CExpressionCode>(&mRoot);
  return true;
}

ScriptValue& CompiledExpression::Evaluate() {
  mParser.mError = kScriptNoError;
  ScriptValue* value = mCode ? mCode->Evaluate(&mParser) : mParser.EvaluateNode(&mRoot);
  if (value && value->IsError() && mParser.mError == kScriptNoError) mParser.mError = value->payload.code;
  if (value && mParser.mError == kScriptNoError) return *value;
  // A missing value without a reported error still becomes an error, so callers always get a value
  // to test.
  if (mParser.mError == kScriptNoError) mParser.mError = kErrSyntax;
  mError.SetError(mParser.mError);
  return mError;
}

void CompiledExpression::Release() { mParser.ReleaseOperands(); }

int CompiledExpression::Condition() {
  ScriptValue& value = Evaluate();
  int result = -1;
  if (!value.IsError()) {
    ValueToNumber(value);
    if (value.kind == kValueNumber) result = (value.payload.number != 0 || std::isnan(value.payload.number)) ? 1 : 0;
  }
  // The answer is already taken, as value is not valid after this.
  Release();
  return result;
}

std::string CompiledExpression::Text(const ScriptValue& value) const {
  return ValueToStdString(mParser.Modes(), value);
}
