// Test support for the script compiler and run time: a fixture with the real built-ins, the
// global script tables of a run without windows and one compiled script, and helpers that
// call its handlers and show their results.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "foundation/string_list.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/compiler.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/value_conversions.h"

namespace script_test {

// Handler arguments: a list of temporaries ({Text("a"), Number(1)}) whose bytes it takes
// over, or a vector handed over whole.
struct Arguments : std::vector<ScriptValue> {
  Arguments() = default;
  Arguments(std::vector<ScriptValue>&& values) : std::vector<ScriptValue>(std::move(values)) {}
  Arguments(std::initializer_list<ScriptValue> values) {
    for (const ScriptValue& value : values) push_back(value.Bits());
  }
};

// Lines logged while a fixture runs ("[ERROR] " lines with their level word).
inline std::vector<std::string>& LoggedErrors() {
  static std::vector<std::string> lines;
  return lines;
}

class ScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallBuiltinFunctions();
    HeadlessFlag = true;
    MakeParser();
    InitScriptNameTables();
    LoggedErrors().clear();
    MessageCallback = [](bool isError, const char* text) {
      LoggedErrors().emplace_back(std::string(isError ? "[ERROR] " : "") + text);
    };
    NewScript();
  }
  void TearDown() override {
    DisposeScript();
    MessageCallback = nullptr;
    DisposeScriptNameTables();
    DisposeParser();
    SetAddBuiltinsHook(nullptr);
  }
  void NewScript() {
    mCompiler = new CCompiler;
    CToPStr("Test", mCompiler->mScriptName, 31);
    mTable = new CNameTable(gScriptIntrinsics, "property");
  }
  void DisposeScript() {
    mTable->DisposeAll();
    mCompiler->Dispose();
  }
  // The error text of compiling source ("" on success).
  std::string Compile(const std::string& source) {
    std::string error;
    mCompiler->Compile(source, mTable, error);
    return error;
  }
  // Calls a handler of the script with number or text arguments; the result as text, or
  // "error N".
  std::string Call(const std::string& handler, Arguments arguments = {}) {
    Str255 name;
    CToPStr(handler.c_str(), name, 255);
    auto* found = dynamic_cast<CHandler*>(CNameTable::Lookup(mTable, name, 1));
    if (!found) return "no handler";
    ParameterArray parameters;
    for (ScriptValue& argument : arguments) parameters.values.push_back(&argument);
    ScriptValue result;
    CallScriptHandler(found, mTable, &parameters, &result);
    for (ScriptValue& argument : arguments) argument.Clear();
    return Shown(result);
  }
  static std::string Shown(ScriptValue& value) {
    std::string shown;
    if (value.IsError()) {
      shown = "error " + std::to_string(value.payload.code);
    } else {
      ValueToText(gParser->Modes(), value, kFormatDefault, 0);
      shown.assign(value.Text());
    }
    value.Clear();
    return shown;
  }
  static ScriptValue Number(double number) {
    ScriptValue value;
    value.SetNumber(number);
    return value;
  }

  CCompiler* mCompiler = nullptr;
  CNameTable* mTable = nullptr;
};

}  // namespace script_test
