// The list window, selection and navigator built-ins against recorded answers of the
// program's windows: Navigator follows its link with the coach tip, and refuses inside a
// window's field and window events unless the link is empty; DisplaySelection takes only a
// selection; without a document the list windows are error 20; a headless run raises 56.
#include "script/builtins/list_window_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/helper_script.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_test_util.h"
#include "script/builtins/script_windows.h"
#include "script/error_codes.h"

namespace {

class CRecordedLinks : public MScriptWindows {
 public:
  std::vector<std::string> calls;
  void FollowNavigatorLink(const std::string& link, const std::string* coach) override {
    calls.push_back(link + (coach ? " with " + *coach : ""));
  }
  void DisplaySelection(CSelection&, const std::string& view, bool replace) override {
    calls.push_back("display " + view + (replace ? " replacing" : " narrowing"));
  }
};

class ListWindowBuiltinsTest : public builtin_test::WindowedBuiltinTest {
 protected:
  ListWindowBuiltinsTest() : WindowedBuiltinTest(mWindows) {}
  CRecordedLinks mWindows;
};

TEST_F(ListWindowBuiltinsTest, NavigatorFollowsItsLinkOutsideFieldEvents) {
  EXPECT_EQ(Error("Navigator(\"show:names\")"), 0);
  EXPECT_EQ(Error("Navigator(\"show:jobs\", \"Your jobs\")"), 0);
  {
    const StEventInProgress event("ValidateField");
    EXPECT_EQ(Error("Navigator(\"show:items\")"), kErrPrivilege);
    EXPECT_EQ(Error("Navigator(\"\")"), 0) << "an empty link is no navigation";
  }
  {
    const StEventInProgress event("ItemHit");
    EXPECT_EQ(Error("Navigator(\"show:assets\")"), 0) << "a button's handler may navigate";
  }
  EXPECT_EQ(mWindows.calls, (std::vector<std::string>{"show:names", "show:jobs with Your jobs", "", "show:assets"}));
  EXPECT_EQ(Error("Navigator()"), kErrWrongArgumentCount);
}

TEST_F(ListWindowBuiltinsTest, ListsAndSelectionsNeedTheirArguments) {
  ExpectErrors({
      {"DisplaySelection()", kErrWrongArgumentCount},
      {"DisplaySelection(\"Name\")", kErrTypeConversion},
      {"CreateListWindow(\"L\", \"\", \"Name\", \"\", \"Code\", \"Code\")", kErrNoContext},
      {"ModalListWindow(\"L\", \"Name\", \"\", \"Code\", \"Code\")", kErrNoContext},
      {"FindRecordsInListWindow(1)", kErrWrongArgumentCount},
  });
  EXPECT_TRUE(mWindows.calls.empty());
}

TEST_F(ListWindowBuiltinsTest, HeadlessRunsHaveNoListWindows) {
  mLocals->mParent = mScriptTable;
  for (const char* call : {"CreateListWindow(\"L\", \"\", \"Name\", \"\", \"Code\", \"Code\")",
                           "ModalListWindow(\"L\", \"Name\", \"\", \"Code\", \"Code\")", "FindRecordsInListWindow(1, \"*\")",
                           "DisplaySelection(1)", "Navigator(\"show:names\")"})
    EXPECT_EQ(Error(call), kErrNotInCommandLine) << call;
}

}  // namespace
