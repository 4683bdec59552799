// The field completion and check built-ins without the window framework: the form of
// literal completion data line by line, and the argument checks that come before any
// window is looked at. Their work on a real window is tested with the list layer's
// answers (dialogs/list_script_windows_test.cpp).
#include "script/builtins/window_field_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/schema_tables.h"
#include "script/builtins/builtin_test_util.h"
#include "storage/schema.h"
#include "script/builtins/script_windows.h"

namespace {

TEST(CompletionDataTest, EveryCompleteLineIsBlankCodeTabBlankDescription) {
  struct Case {
    const char* lines;
    bool conforms;
  };
  for (const Case& c : {Case{" A\t Apple\n B\t \n", true},  // an empty description
                        Case{" A\t Apple\n B\tBanana", true},  // the unfinished last line is not looked at
                        Case{"", true},
                        Case{" A\tApple\n", false},        // no blank after the TAB
                        Case{"A\t Apple\n", false},        // no blank before the code
                        Case{" \t Apple\n", false},        // no code
                        Case{" A Apple\n", false},         // no TAB
                        Case{" A\v1\t Apple\n", false},    // a vertical tab in the code
                        Case{" A\t Ap\tple\n", false},     // a second TAB
                        Case{" A\t Apple\n B\tBanana\n", false}}) {
    EXPECT_EQ(IsCompletionData(c.lines), c.conforms) << c.lines;
  }
}

class WindowFieldBuiltinsTest : public builtin_test::WindowedBuiltinTest {
 protected:
  WindowFieldBuiltinsTest() : WindowedBuiltinTest(mWindows) {}
  CWindowlessScriptWindows mWindows;
};

TEST_F(WindowFieldBuiltinsTest, ArgumentsAreCheckedBeforeAnyWindow) {
  ExpectErrors({{"AutoFillField(1, 2, \"Account\")", kErrNoContext},  // no document open
                {"ValidateFieldWithValidationString(1, 2)", kErrWrongArgumentCount},
                {"ValidateFieldWithValidationString(1, 2, \"List:x\", 4)", kErrWrongArgumentCount}});
  ExpectCases({{"ValidateFieldWithValidationString(1, 2, \"List:x\")", "0"}});  // no such window
}

constexpr ScriptHandle kWindow = 7;

// One window (reference 7) whose every item is an edit field; the code checks asked of it.
class CCheckedFields : public MScriptWindows {
 public:
  std::vector<ScriptCodeCheck> checks;
  CForm* FindWindowForHandle(ScriptHandle handle) override { return handle == kWindow ? Token<CForm>() : nullptr; }
  std::int16_t ItemCount(CForm&) override { return 3; }
  std::int16_t FindItemIndex(CForm&, const std::string&) override { return 1; }
  CPane* EditField(CForm&, std::int16_t) override { return Token<CPane>(); }
  bool CheckCodeField(CPane&, const ScriptCodeCheck& check) override {
    checks.push_back(check);
    return true;
  }

 private:
  template <typename T>
  T* Token() { return reinterpret_cast<T*>(this); }  // never used as the object
};

class CodeFieldCheckTest : public builtin_test::WindowedBuiltinTest {
 protected:
  CodeFieldCheckTest() : WindowedBuiltinTest(mWindows) {}
  void SetUp() override {
    WindowedBuiltinTest::SetUp();
    Local("w", kValueEmpty)->mValue.SetHandle(kWindow);
    mSchema = gCurrentSchema;
    gCurrentSchema = &CurrentSchema();  // the tables' names
  }
  void TearDown() override {
    gCurrentSchema = mSchema;
    WindowedBuiltinTest::TearDown();
  }
  CCheckedFields mWindows;
  SchemaDescriptor* mSchema = nullptr;
};

// An account field's check: the two flags from arguments 4 and 5 (true when absent), or,
// with a sixth argument, the account types: exactly two characters one type code, any
// other text (one letter, several types, none) a text of types of any ordinary account.
TEST_F(CodeFieldCheckTest, ASixthArgumentNamesTheAccountTypes) {
  struct Case {
    const char* call;
    bool explicitly, departments, byType;
    const char* type;
    const char* types;
  };
  for (const Case& c : {Case{"CheckCodeField(w, \"E\", \"Account\")", true, true, false, "", ""},
                        Case{"CheckCodeField(w, \"E\", \"account\", 0, 1)", false, true, false, "", ""},
                        Case{"CheckCodeField(w, \"E\", \"Account\", 0, 1, \"CA\")", false, true, true, "CA", ""},
                        Case{"CheckCodeField(w, \"E\", \"Account\", 1, 1, \"S\")", true, true, true, "**", "S"},
                        Case{"CheckCodeField(w, \"E\", \"Account\", 1, 0, \"\")", true, false, true, "**", ""},
                        Case{"CheckCodeField(w, \"E\", \"Account\", 1, 1, \"CA,CL\")", true, true, true, "**",
                             "CA,CL"}}) {
    mWindows.checks.clear();
    EXPECT_EQ(Number(c.call), 1) << c.call;
    ASSERT_EQ(mWindows.checks.size(), 1u) << c.call;
    const ScriptCodeCheck& check = mWindows.checks.front();
    EXPECT_EQ(check.table, 0) << c.call;
    EXPECT_EQ(check.chooseExplicitly, c.explicitly) << c.call;
    EXPECT_EQ(check.offerDepartments, c.departments) << c.call;
    EXPECT_EQ(check.byType, c.byType) << c.call;
    EXPECT_EQ(check.accountType, c.type) << c.call;
    EXPECT_EQ(check.accountTypes, c.types) << c.call;
  }
  // The types of another table's check are not read.
  mWindows.checks.clear();
  EXPECT_EQ(Number("CheckCodeField(w, \"E\", \"Name\", 1, 2, \"CA\")"), 1);
  ASSERT_EQ(mWindows.checks.size(), 1u);
  EXPECT_FALSE(mWindows.checks.front().byType);
  EXPECT_EQ(mWindows.checks.front().supplierKind, 2);
  EXPECT_EQ(Number("CheckCodeField(8, \"E\", \"Account\")"), 0) << "no such window";
}

}  // namespace
