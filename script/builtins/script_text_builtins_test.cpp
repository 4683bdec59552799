// _GetHelpForKeywords asks the program to show the manual's entry for the word; when the
// program shows none, the word asked for is logged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/log.h"
#include "script/builtins/builtin_test_util.h"
#include "script/builtins/script_application.h"

namespace {

class CHelpShown : public MScriptApplication {
 public:
  std::vector<std::string> asked;
  bool hasEntry = true;
  bool ShowHelpForKeywords(const std::string& word) override {
    asked.push_back(word);
    return hasEntry;
  }
};

class ScriptTextBuiltinsTest : public builtin_test::BuiltinTest {
 protected:
  void SetUp() override {
    BuiltinTest::SetUp();
    InstallScriptApplication(&mApplication);
  }
  void TearDown() override {
    InstallScriptApplication(nullptr);
    BuiltinTest::TearDown();
  }
  CHelpShown mApplication;
};

TEST_F(ScriptTextBuiltinsTest, HelpForAWordShowsItsManualEntry) {
  EXPECT_EQ(Error("_GetHelpForKeywords(\"Alert\")"), 0);
  EXPECT_EQ(mApplication.asked, std::vector<std::string>{"Alert"});
  mApplication.hasEntry = false;
  EXPECT_EQ(Error("_GetHelpForKeywords(\"NoSuchWord\")"), 0);
  EXPECT_NE(GetLastMessage().find("help asked for: NoSuchWord"), std::string::npos) << GetLastMessage();
  EXPECT_EQ(Error("_GetHelpForKeywords()"), kErrWrongArgumentCount);
}

}  // namespace
