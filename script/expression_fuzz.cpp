// Fuzz target of the expression language: any text is parsed in evaluating mode and in
// tree mode; a tree is printed, and the printed text must parse back to an equal tree
// (numbers within the printed precision); the tree is then evaluated, folded, printed and
// parsed again. Errors are expected; crashes, sanitizer reports and a failed round trip
// are not.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "script/expression_code.h"
#include "script/expression_test_builtins.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/operators.h"
#include "script/parser.h"

namespace {

// Numbers print with eight decimals: the round trip holds to that precision.
constexpr double kPrintedPrecision = 1e-8;

struct Setting {
  CNameTable* names = nullptr;
  CParser* parser = nullptr;
  CParser* reader = nullptr;  // reads the printed text back, with slots of its own
};

void AddNumber(CNameTable* table, const char* name, double number) {
  Str255 pname;
  CToPStr(name, pname);
  table->Insert(NewIdentifier(pname, kValueNumber, number));
}

Setting& TheSetting() {
  static Setting setting = [] {
    StartNumFormatter();
    gMaxTextResult = 1 << 20;  // keep memory within the fuzzer's limit
    SetAddBuiltinsHook(expression_test::AddTestBuiltins);
    MakeParser();
    Setting s;
    s.names = new CNameTable(gNameTable, "fuzz");
    AddNumber(s.names, "x", 3);
    AddNumber(s.names, "y", -2.5);
    s.names->Insert(NewVariableWithText("s", "abc"));
    Str255 name;
    CToPStr("a", name);
    CVariable* array = NewIdentifier(name, kValueArray, static_cast<void*>(new CAssociativeArray));
    array->ElementForNumber(1)->SetNumber(10);
    s.names->Insert(array);
    s.parser = new CParser;
    s.reader = new CParser;
    return s;
  }();
  return setting;
}

// Parses text in tree mode into root, keeping the slots below the current count.
bool ParseTree(CParser& parser, const char* text, ScriptValue& root, CNameTable* names) {
  parser.mBuildTree = true;
  const bool ok = parser.ParseExpression(text, root, names);
  parser.mBuildTree = false;
  return ok && !root.IsError();
}

// Random answers anew at every call.
bool HasRandom(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find("random") != std::string::npos;
}

void Print(CParser& parser, ScriptValue* root, char (&buffer)[1000]) {
  buffer[0] = 0;
  parser.NodeToText(root, buffer, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Setting& setting = TheSetting();
  CParser& parser = *setting.parser;
  const std::string text(reinterpret_cast<const char*>(data), size);

  ScriptValue value;
  parser.mBuildTree = false;
  parser.ParseExpression(text.c_str(), value, setting.names);
  value.Clear();

  ScriptValue root;
  if (ParseTree(parser, text.c_str(), root, setting.names)) {
    char printed[1000];
    Print(parser, &root, printed);
    if (parser.mError == kScriptNoError && std::strlen(printed) < 999) {
      CParser& reader = *setting.reader;
      ScriptValue again;
      const bool ok = ParseTree(reader, printed, again, setting.names);
      if (!ok || !SameOperandTree(&root, &again, kPrintedPrecision)) std::abort();
      again.Clear();
      reader.ReleaseOperands();
    }
    // The compiled code gives what the walk gives: the same error, slots and value (a
    // random number aside).
    parser.mError = kScriptNoError;
    parser.mOperandFloor = parser.mOperandCount;
    ScriptValue walked;
    parser.EvaluateNode(&root)->CopyTo(walked);
    const ScriptErrorCode walkedError = parser.mError;
    const std::int16_t walkedSlots = parser.mOperandCount;
    parser.ReleaseOperands();
    parser.mError = kScriptNoError;
    {
      const CExpressionCode code(&root);
      ScriptValue compiled;
      code.Evaluate(&parser)->CopyTo(compiled);
      if (parser.mError != walkedError || parser.mOperandCount != walkedSlots || parser.mNesting != 0) std::abort();
      if (!HasRandom(text) && !SameOperandTree(&walked, &compiled)) std::abort();
      compiled.Clear();
    }
    walked.Clear();
    parser.ReleaseOperands();

    parser.mError = kScriptNoError;
    parser.FoldConstants(&root);
    Print(parser, &root, printed);
    ScriptValue folded;
    ParseTree(parser, printed, folded, setting.names);
    folded.Clear();
    parser.mOperandFloor = 0;
  }
  root.Clear();
  parser.ReleaseOperands();
  return 0;
}
