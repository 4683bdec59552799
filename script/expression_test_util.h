// Test support for the expression grammar, evaluator, folding and printing: a fixture with
// a fresh gParser and gNameTable that also holds a few built-in functions (the function
// library registers the real ones; these stand in for it through the built-ins hook) and a
// local name table for test variables; helpers that parse in either mode.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/pstring.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/expression_test_builtins.h"
#include "script/parser_test_util.h"

namespace expression_test {

// The expressions of the corpus (testdata/expressions.txt), comment lines left out; none
// when the file cannot be read.
inline std::vector<std::string> CorpusExpressions() {
  std::ifstream corpus(BV_SOURCE_DIR "/script/testdata/expressions.txt");
  std::vector<std::string> expressions;
  for (std::string line; std::getline(corpus, line);)
    if (!line.empty() && line[0] != '#') expressions.push_back(line);
  return expressions;
}

class ExpressionTest : public ParserStateTest {
 protected:
  void SetUp() override {
    SetAddBuiltinsHook(AddTestBuiltins);
    ParserStateTest::SetUp();
    gTouchCalls = 0;
    mLocals = new CNameTable(gNameTable, "test");
  }
  void TearDown() override {
    mParser.ReleaseOperands();
    mLocals->DisposeAll();
    ParserStateTest::TearDown();
  }

  // A variable of the local table (bound: folding leaves it alone).
  CVariable* Variable(const char* name, double number) {
    Str255 pname;
    CToPStr(name, pname);
    CVariable* variable = NewIdentifier(pname, kValueNumber, number);
    mLocals->Insert(variable);
    return variable;
  }

  // The names of the corpus of expressions (testdata/expressions.txt): numbers x, y, z and
  // Total_Amount, the text s, the date d and the array a (2: 20, 3: "three").
  void AddCorpusNames() {
    Variable("x", 3);
    Variable("y", -2.5);
    Variable("z", 0);
    Variable("Total_Amount", 1234.5);
    mLocals->Insert(NewVariableWithText("s", "abc"));
    Str255 name;
    CToPStr("d", name);
    mLocals->Insert(NewIdentifier(name, kValueDate, static_cast<std::int32_t>(3790000000u)));
    CToPStr("a", name);
    CVariable* array = NewIdentifier(name, kValueArray, static_cast<void*>(new CAssociativeArray));
    array->ElementForNumber(2)->SetNumber(20);
    array->ElementForNumber(3)->SetText("three");
    mLocals->Insert(array);
  }

  // Parses in evaluating mode; the value, or {-1, code} on error.
  ScriptValue Evaluate(const std::string& text) {
    mParser.mBuildTree = false;
    ScriptValue value;
    mParser.ParseExpression(text.c_str(), value, mLocals);
    return value;
  }
  // Parses in tree mode; the root node (its slots stay held), or {-1, code}.
  ScriptValue Tree(const std::string& text) {
    mParser.mBuildTree = true;
    ScriptValue root;
    mParser.ParseExpression(text.c_str(), root, mLocals);
    mParser.mBuildTree = false;
    return root;
  }
  // Parses a tree and evaluates it; the value copied out of its slot, or {-1, code} when
  // either step records an error.
  ScriptValue EvaluateTree(const std::string& text) {
    ScriptValue root = Tree(text);
    if (root.IsError()) return root;
    ScriptValue value;
    mParser.EvaluateNode(&root)->CopyTo(value);
    if (mParser.mError) value.SetError(mParser.mError);
    mParser.ReleaseOperands();
    root.Clear();
    return value;
  }
  std::string Print(ScriptValue* root) {
    char buffer[1000] = {0};
    mParser.NodeToText(root, buffer, false);
    return buffer;
  }

  CParser mParser;
  CNameTable* mLocals = nullptr;
};

}  // namespace expression_test
