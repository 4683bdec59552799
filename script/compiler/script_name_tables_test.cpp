#include <gtest/gtest.h>

#include "script/compiler/compiler_test_util.h"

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

}  // namespace
