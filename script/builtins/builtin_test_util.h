// Test support for the built-in families: a fixture whose global name table got the real
// built-ins (the adder this library installs), with the script-only tables in a scripts'
// table below it and a local table for test variables, and helpers that evaluate an
// expression through the real parser and show its value.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/document_settings.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/script_windows.h"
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

// One expression and the error code its evaluation raises.
struct ErrorCase {
  const char* expression;
  int error;
};

class BuiltinTest : public ParserStateTest {
 protected:
  void SetUp() override {
    // The parser fixture resets the adder after every test: put this library's back.
    InstallBuiltinFunctions();
    ParserStateTest::SetUp();
    ResetDocumentSettings();
    mScriptTable = new CNameTable(gNameTable, "scripts");
    RegisterIntrinsics(mScriptTable, true);
    mLocals = new CNameTable(mScriptTable, "test");
  }
  void TearDown() override {
    mParser.ReleaseOperands();
    mLocals->DisposeAll();
    mScriptTable->DisposeAll();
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
  // The value as text ("#error N" for an error value, "#kind N" for another non-text).
  std::string Text(const std::string& text) {
    ScriptValue value = Evaluate(text);
    std::string out = value.IsText()     ? std::string(value.Text())
                      : value.IsError() ? "#error " + std::to_string(value.payload.code)
                                        : "#kind " + std::to_string(value.kind);
    value.Clear();
    return out;
  }
  // The handle an expression gives (0 for a handle with no object); -1 for another kind.
  std::int64_t HandleValue(const std::string& text) {
    ScriptValue value = Evaluate(text);
    const std::int64_t out = value.kind == kValueHandle ? std::int64_t(value.payload.scriptHandle) : -1;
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
  void SetText(const char* name, const std::string& text) { mLocals->Insert(NewVariableWithText(name, text)); }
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
  void ExpectErrors(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) EXPECT_EQ(Error(c.expression), c.error) << c.expression;
  }

  CParser mParser;
  CNameTable* mScriptTable = nullptr;
  CNameTable* mLocals = nullptr;
};

// A windowed run: the window table bound to its own handlers (the locals see it) and the
// given answers of the windows installed.
class WindowedBuiltinTest : public BuiltinTest {
 protected:
  explicit WindowedBuiltinTest(MScriptWindows& windows) : mInstalled(windows) {}
  void SetUp() override {
    BuiltinTest::SetUp();
    mWindowed = new CNameTable(gNameTable, "windowed");
    RegisterIntrinsics(mWindowed, false);
    mLocals->mParent = mWindowed;
    SetScriptWindows(&mInstalled);
  }
  void TearDown() override {
    SetScriptWindows(nullptr);
    mLocals->mParent = mScriptTable;
    mWindowed->DisposeAll();
    BuiltinTest::TearDown();
  }

  CNameTable* mWindowed = nullptr;

 private:
  MScriptWindows& mInstalled;
};

}  // namespace builtin_test
