// Test support for the built-in families: a fixture whose global name table got the real
// built-ins (the adder this library installs), with a local table for test variables, and
// helpers that evaluate an expression through the real parser and show its value as text.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foundation/document_settings.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_table.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "script/value_conversions.h"

namespace builtin_test {

// One expression and how its value shows: the text of the value (numbers and dates in the
// default forms), or "error N" for an error value of code N.
struct Case {
  const char* expression;
  std::string shown;
};

inline void PrintTo(const Case& c, std::ostream* out) { *out << c.expression; }

class BuiltinTest : public ParserStateTest {
 protected:
  void SetUp() override {
    // The parser fixture resets the adder after every test: put this library's back.
    InstallBuiltinFunctions();
    ParserStateTest::SetUp();
    ResetDocumentSettings();
    mLocals = new CNameTable(gNameTable, "test");
  }
  void TearDown() override {
    mParser.ReleaseOperands();
    mLocals->DisposeAll();
    ResetDocumentSettings();
    ParserStateTest::TearDown();
  }

  // Evaluates text against the local table; the value, or {-1, code} on error.
  ScriptValue Evaluate(const std::string& text) {
    ScriptValue value;
    mParser.ParseExpression(text.c_str(), value, mLocals);
    return value;
  }
  // The value of text as Case::shown describes it.
  std::string Shown(const std::string& text) {
    ScriptValue value = Evaluate(text);
    std::string shown;
    if (value.IsError()) {
      shown = "error " + std::to_string(value.payload.code);
    } else {
      ValueToText(mParser.Modes(), value, kFormatDefault, 0);
      shown.assign(value.Text());
    }
    value.Clear();
    return shown;
  }
  double Number(const std::string& text) {
    ScriptValue value = Evaluate(text);
    const double number = value.kind == kValueNumber ? value.payload.number : -999999;
    value.Clear();
    return number;
  }
  // A variable of the local table.
  CVariable* Local(const char* name, std::int32_t kind) {
    Str255 pname;
    CToPStr(name, pname);
    CVariable* variable = NewIdentifier(pname, kind);
    mLocals->Insert(variable);
    return variable;
  }
  void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Shown(c.expression), c.shown) << c.expression;
  }

  CParser mParser;
  CNameTable* mLocals = nullptr;
};

}  // namespace builtin_test
