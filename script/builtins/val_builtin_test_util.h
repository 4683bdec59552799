// Test support for built-in functions: a fixture that registers the real built-in tables
// (the general table through the parser's adder, the script-only tables into a scripts'
// table below a local table) and evaluates expression texts through the real parser, as
// Val and every expression do.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_table.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/parser_test_util.h"

class BuiltinExpressionTest : public ParserStateTest {
 protected:
  void SetUp() override {
    InstallBuiltinFunctions();
    ParserStateTest::SetUp();
    mScriptTable = new CNameTable(gNameTable, "scripts");
    RegisterIntrinsics(mScriptTable, true);
    mLocals = new CNameTable(mScriptTable, "test");
  }
  void TearDown() override {
    mParser.ReleaseOperands();
    mLocals->DisposeAll();
    mScriptTable->DisposeAll();
    ParserStateTest::TearDown();
  }

  // The value of text evaluated directly; {-1, code} on error.
  ScriptValue Evaluate(const std::string& text) {
    ScriptValue value;
    mParser.ParseExpression(text.c_str(), value, mLocals);
    return value;
  }
  // The value as text ("#error N" for an error value, "#kind N" for another non-text).
  std::string Text(const std::string& text) {
    ScriptValue value = Evaluate(text);
    std::string out = value.IsText()     ? std::string(value.Text())
                      : value.IsError() ? "#error " + std::to_string(value.payload.code)
                                        : "#kind " + std::to_string(value.kind);
    value.Clear();
    return out;
  }
  // The number value (NaN when the result is not a number).
  double Number(const std::string& text) {
    ScriptValue value = Evaluate(text);
    const double out = value.kind == kValueNumber ? value.payload.number : std::nan("");
    value.Clear();
    return out;
  }
  // The date value (0 when the result is not a date).
  Date1904 DateOf(const std::string& text) {
    ScriptValue value = Evaluate(text);
    const Date1904 out = value.kind == kValueDate ? value.payload.date : 0;
    value.Clear();
    return out;
  }
  // The error code of the evaluation (0 when none).
  int Error(const std::string& text) {
    ScriptValue value = Evaluate(text);
    const int code = value.IsError() ? value.payload.code : 0;
    value.Clear();
    return code;
  }
  // Evaluates text and keeps its value as a variable of the local table.
  void Keep(const char* name, const std::string& text) {
    ScriptValue value = Evaluate(text);
    ASSERT_FALSE(value.IsError()) << text;
    Str255 pname;
    CToPStr(name, pname);
    CVariable* variable = NewIdentifier(pname, kValueEmpty);
    value.MoveTo(variable->mValue);
    mLocals->Insert(variable);
  }
  // A text variable of the local table.
  void SetText(const char* name, const std::string& text) {
    CVariable* variable = NewVariableWithText(name, text);
    mLocals->Insert(variable);
  }

  CParser mParser;
  CNameTable* mScriptTable = nullptr;
  CNameTable* mLocals = nullptr;
};
