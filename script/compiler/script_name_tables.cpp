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
#include "script/name_table_scope.h"
#include "script/parser.h"

CNameTable* gScriptIntrinsics = nullptr;
CNameTable* gScriptStatementKeywords = nullptr;
CNameTable* gScriptLoopTypeKeywords = nullptr;
CNameTable* gReportScriptIntrinsics = nullptr;
CNameTable* gScriptProperties = nullptr;

namespace {

const ProcessStateReset kResetScriptNameTables([] { DisposeScriptNameTables(); });

// HeadlessFlag when the tables were made: the window, menu and progress built-ins it picks.
bool sHeadlessBuiltins = false;

// Each table's contents, made at its first use.
void FillScriptIntrinsics(CNameTable* table) {
  // The declaration words are visible wherever the built-ins are; the compiler's reserved
  // words are the statement words only.
  AddKeywordsToNameTable(table, DeclarationWords(), DeclarationWordTokens());
  RegisterIntrinsics(table, sHeadlessBuiltins);
  RegisterRunTimeIntrinsics(table);
  RegisterCodeSigningIntrinsics(table);
}
void FillStatementKeywords(CNameTable* table) { AddKeywordsToNameTable(table, StatementWords(), StatementWordTokens()); }
void FillLoopTypeKeywords(CNameTable* table) { AddKeywordsToNameTable(table, LoopTypeWords(), LoopTypeWordTokens()); }

CNameTable* NewTable(CNameTable* parent, const char* name, CNameTable::Fill fill) {
  auto* table = new CNameTable(parent, name);
  if (fill) table->FillOnFirstUse(fill);
  return table;
}

void DisposeTable(CNameTable*& table) {
  if (table) table->DisposeAll();
  table = nullptr;
}

}  // namespace

void InitScriptNameTables() {
  if (gScriptIntrinsics) return;
  SetCompiledHandlerRoutine(reinterpret_cast<void*>(&CallCompiledHandler));
  sHeadlessBuiltins = HeadlessFlag;
  gScriptIntrinsics = NewTable(gNameTable, "gScriptIntrinsics", &FillScriptIntrinsics);
  SetNameTableFollower(gScriptIntrinsics);
  gScriptStatementKeywords = NewTable(gScriptIntrinsics, "gScriptStatementKeywords", &FillStatementKeywords);
  gScriptLoopTypeKeywords = NewTable(gScriptIntrinsics, "gScriptLoopTypeKeywords", &FillLoopTypeKeywords);
  gReportScriptIntrinsics = NewTable(nullptr, "gReportScriptIntrinsics", &AddBuiltins);
  gScriptProperties = NewTable(nullptr, "gScriptProperties", nullptr);
}

void DisposeScriptNameTables() {
  DisposeTable(gScriptProperties);
  DisposeTable(gReportScriptIntrinsics);
  DisposeTable(gScriptLoopTypeKeywords);
  DisposeTable(gScriptStatementKeywords);
  SetNameTableFollower(nullptr);
  DisposeTable(gScriptIntrinsics);
  SetCompiledHandlerRoutine(nullptr);
}
