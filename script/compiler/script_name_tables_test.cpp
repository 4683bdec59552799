#include <gtest/gtest.h>

#include "script/builtins/data/intrinsic_names_table.h"
#include "script/compiler/code_signing_builtins.h"
#include "script/compiler/compiler_test_util.h"
#include "script/compiler/script_profile.h"
#include "script/global_variables.h"
#include "script/name_table_scope.h"
#include "script/lexer_keywords.h"
#include "platform/tsv_table.h"

using script_builtins_data::kIntrinsicNamesTable;

namespace {

using script_test::ScriptTest;

std::int32_t TokenOf(CNameTable* table, const char* word) {
  Str255 name;
  CToPStr(word, name, 255);
  CIdentifier* found = CNameTable::Lookup(table, name, 1);
  return found && found->mValue.kind == kValueKeyword ? found->mValue.payload.integer : -1;
}

TEST_F(ScriptTest, TheFiveTablesHangInTheirTree) {
  EXPECT_EQ(gScriptIntrinsics->mParent, gNameTable);
  EXPECT_EQ(gScriptStatementKeywords->mParent, gScriptIntrinsics);
  EXPECT_EQ(gScriptLoopTypeKeywords->mParent, gScriptIntrinsics);
  EXPECT_EQ(gReportScriptIntrinsics->mParent, nullptr);
  EXPECT_EQ(gScriptStatementKeywords->Count(), 18);
  EXPECT_EQ(gScriptLoopTypeKeywords->Count(), 35);
  // A second call changes nothing.
  CNameTable* before = gScriptIntrinsics;
  const std::int32_t count = gScriptIntrinsics->Count();
  InitScriptNameTables();
  EXPECT_EQ(gScriptIntrinsics, before);
  EXPECT_EQ(gScriptIntrinsics->Count(), count);
}

TEST_F(ScriptTest, KeywordsLandInTheirTables) {
  EXPECT_EQ(TokenOf(gScriptStatementKeywords, "uses"), 106);
  EXPECT_EQ(TokenOf(gScriptStatementKeywords, "ENDWHILE"), 39);
  EXPECT_EQ(TokenOf(gScriptStatementKeywords, "public"), -1);
  EXPECT_EQ(TokenOf(gScriptIntrinsics, "public"), 96);
  EXPECT_EQ(TokenOf(gScriptIntrinsics, "library_function"), 108);
  EXPECT_EQ(TokenOf(gScriptLoopTypeKeywords, "assetlog"), 105);
  EXPECT_EQ(TokenOf(gScriptLoopTypeKeywords, "textfile"), 83);
  EXPECT_EQ(TokenOf(gScriptLoopTypeKeywords, "payments"), 62);
  EXPECT_EQ(TokenOf(gScriptStatementKeywords, "property"), 29);
  EXPECT_EQ(TokenOf(gScriptIntrinsics, "persistent"), 98);
  // Built-ins of scripts are fixed: a script's namesake cannot replace them.
  CIdentifier* builtin = CNameTable::Lookup(gScriptIntrinsics, PStrConstant("CreateArray"), 1);
  ASSERT_NE(builtin, nullptr);
  EXPECT_TRUE(builtin->mFixed);
  EXPECT_NE(CNameTable::Lookup(gReportScriptIntrinsics, PStrConstant("PATH_SEP"), 1), nullptr);
}

// The names of a table in order, each with its value's kind and, for a function, its routine.
std::vector<std::string> Contents(CNameTable* table) {
  std::vector<std::string> contents;
  for (std::int32_t i = 1; i <= table->Count(); ++i) {
    CIdentifier* identifier = table->IdentifierAt(i);
    std::string entry = PStrToString(identifier->mName) + " " + std::to_string(identifier->mValue.kind);
    if (identifier->mValue.kind == kValueFunction)
      entry += " " + std::to_string(reinterpret_cast<std::uintptr_t>(CalleeRoutine(identifier->mValue)));
    contents.push_back(entry);
  }
  return contents;
}

// The tables as the start-up filled them before they were made on first use.
struct EagerTables {
  CNameTable* global = new CNameTable(nullptr, "global");
  CNameTable* intrinsics = new CNameTable(global, "intrinsics");
  CNameTable* report = new CNameTable(nullptr, "report");
  CNameTable* statements = new CNameTable(intrinsics, "statements");
  explicit EagerTables(bool headless) {
    AddBuiltins(global);
    InstallGlobalVariables(global, DateToday());
    AddKeywordsToNameTable(intrinsics, DeclarationWords(), DeclarationWordTokens());
    RegisterIntrinsics(intrinsics, headless);
    RegisterRunTimeIntrinsics(intrinsics);
    RegisterCodeSigningIntrinsics(intrinsics);
    AddBuiltins(report);
    AddKeywordsToNameTable(statements, StatementWords(), StatementWordTokens());
  }
  ~EagerTables() {
    for (CNameTable* table : {statements, report, intrinsics, global}) table->DisposeAll();
  }
};

TEST_F(ScriptTest, TablesMadeOnFirstUseHoldWhatTheStartUpFilledInThem) {
  for (CNameTable* table : {gNameTable, gScriptIntrinsics, gReportScriptIntrinsics, gScriptStatementKeywords,
                            gScriptLoopTypeKeywords})
    EXPECT_TRUE(table->FillPending()) << PStrToString(table->mName);
  // The window built-ins keep the substitutes of the headless run the tables were made in,
  // whatever the flag says at the first use.
  HeadlessFlag = false;
  const std::vector<std::string> intrinsics = Contents(gScriptIntrinsics);
  HeadlessFlag = true;
  EagerTables eager(true);
  EXPECT_EQ(Contents(gNameTable), Contents(eager.global));
  EXPECT_EQ(intrinsics, Contents(eager.intrinsics));
  EXPECT_EQ(Contents(gReportScriptIntrinsics), Contents(eager.report));
  EXPECT_EQ(Contents(gScriptStatementKeywords), Contents(eager.statements));
  EXPECT_GT(intrinsics.size(), 100u);
}

// Every built-in name of the language's tables is a function where scripts look for it,
// in a run with windows and in one without: the general names in the global table, the
// others among the scripts' built-ins.
TEST_F(ScriptTest, EveryBuiltinNameOfTheTablesIsRegistered) {
  const TsvTable& names = kIntrinsicNamesTable;
  ASSERT_EQ(names.rows, 160u + 97u + 70u + 1u + 1u);
  for (bool headless : {true, false}) {
    EagerTables tables(headless);
    std::vector<std::string> missing;
    for (std::size_t row = 0; row < names.rows; ++row) {
      const std::string table = names.Cell(row, names.Column("table"));
      Str255 name;
      CToPStr(names.Cell(row, names.Column("name")), name, 255);
      CIdentifier* found = CNameTable::Lookup(table == "general" ? tables.global : tables.intrinsics, name, 1);
      if (!found || found->mValue.kind != kValueFunction) missing.push_back(table + " " + PStrToString(name));
    }
    EXPECT_EQ(missing, std::vector<std::string>()) << (headless ? "without windows" : "with windows");
  }
}

TEST_F(ScriptTest, TheGlobalTableIsFilledInPlaceWhileAScopeStandsInForIt) {
  // A loaded script's scope replaces gNameTable (as the auto-unloader does) before anything
  // searched it: the globals land in the table made at start-up, not in the scope.
  CNameTable* original = gNameTable;
  auto* scope = new CNameTable(original, "LoadedScriptsAutoUnloader");
  CIdentifier* statementDate = nullptr;
  {
    const StNameTableScope inFront(scope);
    statementDate = CNameTable::Lookup(scope, PStrConstant("Stmt_Date"), kWholeChain);
  }
  ASSERT_NE(statementDate, nullptr);
  EXPECT_EQ(scope->Count(), 0);
  EXPECT_GE(original->IndexOf(statementDate->mName), 0);
  scope->DisposeAll();
}

}  // namespace
