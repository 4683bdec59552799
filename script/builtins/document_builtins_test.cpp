#include "script/builtins/document_builtins.h"

#include <gtest/gtest.h>

#include "foundation/app_flags.h"
#include "foundation/last_message.h"
#include "foundation/log.h"
#include "script/builtins/builtin_test_util.h"

namespace {

using builtin_test::BuiltinTest;

// The menu command is the window table's own in a run with windows.
class DocumentBuiltinsTest : public BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    HeadlessFlag = false;
    mWindowed = new CNameTable(gNameTable, "windowed");
    RegisterIntrinsics(mWindowed, false);
    mLocals->mParent = mWindowed;
  }
  void TearDown() override {
    mLocals->mParent = mScriptTable;
    mWindowed->DisposeAll();
    HeadlessFlag = true;
    BuiltinTest::TearDown();
  }
  CNameTable* mWindowed = nullptr;
};

TEST_F(DocumentBuiltinsTest, ScriptCommandsOfTheCommandMenu) {
  const std::size_t before = ScriptMenuCommands().size();
  EXPECT_EQ(Shown("InstallMenuCommand(\"Tidy\", \"DoTidy\", \"pref\")"), "1");
  EXPECT_EQ(Shown("InstallMenuCommand(\"Tidy\", \"Other\")"), "1");  // already there: unchanged
  EXPECT_EQ(Shown("InstallMenuCommand(\"\", \"DoTidy\")"), "0");
  ASSERT_EQ(ScriptMenuCommands().size(), before + 1);
  EXPECT_EQ(ScriptMenuIcon(ScriptMenuCommands().back().icon), 79);
  EXPECT_EQ(ScriptMenuCommands().back().command, 3230 + std::int16_t(before));
  Evaluate("InstallMenuCommand(\"Three\", \"x\", \"pre\")");
  EXPECT_EQ(ScriptMenuIcon(ScriptMenuCommands().back().icon), 77);  // three bytes: the default
  for (std::size_t i = ScriptMenuCommands().size(); i < 30; ++i)
    EXPECT_EQ(Shown("InstallMenuCommand(\"Item " + std::to_string(i) + "\", \"x\")"), "1");
  EXPECT_EQ(Shown("InstallMenuCommand(\"One too many\", \"x\")"), "0");
  EXPECT_EQ(GetLastMessage(), "Too meny script commands in menu");
  ExpectErrors({{"InstallMenuCommand(\"x\")", 6}});
}

TEST_F(DocumentBuiltinsTest, DocumentsAndTheLastError) {
  LogMessage("[ERROR] something failed");
  EXPECT_EQ(Text("GetLastErrorMessage()"), "something failed");
  EXPECT_EQ(Shown("CloseDocument()"), "1");  // none open
  EXPECT_EQ(Shown("OpenDocument(\"/no/such.brantovale\")"), "0");
  EXPECT_EQ(Text("GetLastErrorMessage()"), "File not found at /no/such.brantovale");
  ForgetLastMessage();
  EXPECT_EQ(Text("GetLastErrorMessage()"), "");
  ExpectErrors({{"OpenDocument()", 6}, {"ExportImage(\"product\")", 6}, {"ImportImage(\"a\", \"b\")", 6}});
  EXPECT_EQ(Shown("ImportImage(\"product\", \"W1\", \"\")"), "0");
  EXPECT_EQ(Text("GetLastErrorMessage()"), "no document open");
}

}  // namespace
