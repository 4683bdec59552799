// Fuzz target of the script compiler: any text is compiled (also in check-only mode), and
// when it compiles every handler runs once without arguments, without file access and
// with a stop request that ends runaway loops. Compile and run-time errors are expected;
// crashes, sanitizer reports and a call stack left behind are not.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/app_flags.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/compiler.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"

namespace {

void CompileAndRun(const std::string& text, bool checkOnly) {
  Owned<CCompiler> compiler(new CCompiler);
  compiler->mCheckOnly = checkOnly;
  compiler->mNoFileAccess = true;
  CNameTable* table = new CNameTable(gScriptIntrinsics, "property");
  std::string error;
  compiler->Compile(text, table, error);
  if (!checkOnly && error.empty()) {
    for (std::int32_t i = 1; i <= table->Count(); ++i) {
      auto* handler = dynamic_cast<CHandler*>(table->IdentifierAt(i));
      if (!handler || !handler->mCompiler) continue;
      ScriptValue result;
      CallScriptHandler(handler, table, nullptr, &result);
      result.Clear();
      if (gFrameTop != -1 || compiler->mCallDepth != 0) std::abort();
    }
  }
  table->DisposeAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResetProcessState();
  InstallBuiltinFunctions();
  HeadlessFlag = true;
  MakeParser();
  InitScriptNameTables();
  SetScriptStopRequest([] { return true; });
  const std::string text(reinterpret_cast<const char*>(data), size);
  CompileAndRun(text, true);
  CompileAndRun(text, false);
  DisposeScriptNameTables();
  DisposeParser();
  return 0;
}
