// The field completion and check built-ins without the window framework: the form of
// literal completion data line by line, and the argument checks that come before any
// window is looked at. Their work on a real window is tested with the list layer's
// answers (lists/list_script_windows_test.cpp).
#include "script/builtins/window_field_builtins.h"

#include <gtest/gtest.h>

#include "script/builtins/builtin_test_util.h"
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

}  // namespace
