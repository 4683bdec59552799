// Test fixture of the script editor's units that compile: the script language as the
// program has it, with the built-in functions and the script tables, made for each test
// and disposed after it.
#pragma once

#include <gtest/gtest.h>

#include "foundation/app_flags.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/script_name_tables.h"
#include "script/parser.h"

class ScriptLanguageTest : public testing::Test {
 protected:
  void SetUp() override {
    InstallBuiltinFunctions();
    HeadlessFlag = true;
    MakeParser();
    InitScriptNameTables();
  }
  void TearDown() override {
    DisposeScriptNameTables();
    DisposeParser();
  }
};
