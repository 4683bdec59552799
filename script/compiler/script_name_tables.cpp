#include "script/compiler/script_name_tables.h"

#include "foundation/app_flags.h"
#include "foundation/process_state.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/code_signing_builtins.h"
#include "script/compiler/script_profile.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "script/lexer_hooks.h"
#include "script/lexer_keywords.h"
#include "script/name_table.h"
#include "script/parser.h"

CNameTable* gScriptIntrinsics = nullptr;
CNameTable* gScriptStatementKeywords = nullptr;
CNameTable* gScriptLoopTypeKeywords = nullptr;
CNameTable* gReportScriptIntrinsics = nullptr;
CNameTable* gScriptProperties = nullptr;

namespace {

const ProcessStateReset kResetScriptNameTables([] { DisposeScriptNameTables(); });

void DisposeTable(CNameTable*& table) {
  if (table) table->DisposeAll();
  table = nullptr;
}

}  // namespace

void InitScriptNameTables() {
  if (gScriptIntrinsics) return;
  gCompiledHandlerRoutine = reinterpret_cast<void*>(&CallCompiledHandler);
  gScriptIntrinsics = new CNameTable(gNameTable, "gScriptIntrinsics");
  gScriptStatementKeywords = new CNameTable(gScriptIntrinsics, "gScriptStatementKeywords");
  gScriptLoopTypeKeywords = new CNameTable(gScriptIntrinsics, "gScriptLoopTypeKeywords");
  gReportScriptIntrinsics = new CNameTable(nullptr, "gReportScriptIntrinsics");
  gScriptProperties = new CNameTable(nullptr, "gScriptProperties");
  // The declaration words are visible wherever the built-ins are; the compiler's reserved
  // words are the statement words only.
  AddKeywordsToNameTable(gScriptIntrinsics, gDeclarationWords, gDeclarationWordTokens);
  RegisterIntrinsics(gScriptIntrinsics, HeadlessFlag);
  RegisterRunTimeIntrinsics(gScriptIntrinsics);
  RegisterCodeSigningIntrinsics(gScriptIntrinsics);
  AddBuiltins(gReportScriptIntrinsics);
  AddKeywordsToNameTable(gScriptStatementKeywords, gStatementWords, gStatementWordTokens);
  AddKeywordsToNameTable(gScriptLoopTypeKeywords, gLoopTypeWords, gLoopTypeWordTokens);
}

void DisposeScriptNameTables() {
  DisposeTable(gScriptProperties);
  DisposeTable(gReportScriptIntrinsics);
  DisposeTable(gScriptLoopTypeKeywords);
  DisposeTable(gScriptStatementKeywords);
  DisposeTable(gScriptIntrinsics);
  gCompiledHandlerRoutine = nullptr;
}
