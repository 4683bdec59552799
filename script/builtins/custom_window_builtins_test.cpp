// The custom window built-ins against recorded answers of the program's windows: the
// window mode and the 32-byte identifier reach the window framework as the Part of each
// built-in says, their errors come in order, SelectWindow without an argument is 42, and a
// headless run raises 56 for every one of them.
#include "script/builtins/custom_window_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_test_util.h"
#include "script/builtins/script_windows.h"

namespace {

constexpr int kErrObjectNotFound = 42;

// One open window (reference 7) of identifier "Counts"; the definition "Counts" exists.
class CRecordedWindows : public MScriptWindows {
 public:
  bool open = true, closing = false;
  std::vector<std::string> calls;

  CForm* FindWindowForHandle(ScriptHandle handle) override { return open && handle == 7 ? Window() : nullptr; }
  ScriptHandle HandleForWindow(CForm&) override { return 7; }
  std::int16_t CreateCustomWindow(const std::string& name, bool floating, ScriptHandle& reference) override {
    calls.push_back("create " + name + (floating ? " floating" : " document"));
    if (name != "Counts") return kWindowNoDefinition;
    reference = 7;
    return noErr;
  }
  std::int16_t RunModalCustomWindow(const std::string& name, std::string& result) override {
    calls.push_back("modal " + name);
    result = "B_OK";
    return name == "Counts" ? noErr : kWindowNoDefinition;
  }
  CForm* FindDocumentWindow(const std::string& name) override { return open && name == "COUNTS" ? Window() : nullptr; }
  bool IsClosing(CForm&) override { return closing; }
  void CloseLater(CForm&) override { calls.push_back("close"); }
  void BringToFront(CForm&) override { calls.push_back("front"); }

 private:
  CForm* Window() { return reinterpret_cast<CForm*>(this); }  // a token, never used as a form
};

class CustomWindowBuiltinsTest : public builtin_test::WindowedBuiltinTest {
 protected:
  CustomWindowBuiltinsTest() : WindowedBuiltinTest(mWindows) {}
  void SetUp() override {
    WindowedBuiltinTest::SetUp();
    Local("w", kValueEmpty)->mValue.SetHandle(7);
  }

  CRecordedWindows mWindows;
};

TEST_F(CustomWindowBuiltinsTest, HeadlessRunsHaveNoCustomWindows) {
  mLocals->mParent = mScriptTable;  // the table a headless run registers
  for (const char* call : {"ModalWindow(\"Counts\")", "CreateWindow(\"Counts\")", "CloseWindow(w)", "SelectWindow(w)",
                           "GetWindowByID(\"Counts\")"})
    EXPECT_EQ(Error(call), kErrNotInCommandLine) << call;
}

TEST_F(CustomWindowBuiltinsTest, AWindowModeOfOneMakesAFloatingWindow) {
  for (const char* call : {"CreateWindow(\"Counts\")", "CreateWindow(\"Counts\", 0)", "CreateWindow(\"Counts\", 1)",
                           "CreateWindow(\"Counts\", 1.9)", "CreateWindow(\"Counts\", 2)",
                           "CreateWindow(\"Counts\", 0, 12)"})
    EXPECT_EQ(Error(call), 0) << call;
  EXPECT_EQ(mWindows.calls, (std::vector<std::string>{"create Counts document", "create Counts document",
                                                      "create Counts floating", "create Counts floating",
                                                      "create Counts document", "create Counts document"}));
  ExpectCases({{"ModalWindow(\"Counts\")", "B_OK"}});
}

TEST_F(CustomWindowBuiltinsTest, GetWindowByIDAnswersAReferenceOrANullHandle) {
  for (const auto& [call, reference] : {std::pair{"GetWindowByID(\"COUNTS\")", 7}, {"GetWindowByID(\"Nope\")", 0}}) {
    ScriptValue value = Evaluate(call);
    EXPECT_EQ(value.kind, kValueHandle) << call;
    EXPECT_EQ(value.payload.scriptHandle, ScriptHandle(reference)) << call;
    value.Clear();
  }
}

TEST_F(CustomWindowBuiltinsTest, IdentifiersAreCutTo32Bytes) {
  const std::string longName = "Counts" + std::string(26, 'x');
  EXPECT_EQ(Error("CreateWindow(\"" + longName + "yyyy\")"), kErrObjectNotFound);
  EXPECT_EQ(mWindows.calls, std::vector<std::string>{"create " + longName + " document"});
}

TEST_F(CustomWindowBuiltinsTest, ErrorsComeInTheirOrder) {
  ExpectErrors({{"ModalWindow()", kErrWrongArgumentCount},
                {"ModalWindow(\"Nope\")", kErrObjectNotFound},
                {"CreateWindow()", kErrWrongArgumentCount},
                {"CreateWindow(\"Nope\", 1)", kErrObjectNotFound},
                {"CloseWindow()", kErrWrongArgumentCount},
                {"CloseWindow(w, 1)", kErrWrongArgumentCount},
                {"CloseWindow(8)", kErrObjectNotFound},
                {"SelectWindow()", kErrObjectNotFound},
                {"SelectWindow(8)", kErrObjectNotFound},
                {"GetWindowByID()", kErrWrongArgumentCount}});
  mWindows.calls.clear();
  EXPECT_EQ(Error("SelectWindow(w)"), 0);
  EXPECT_EQ(Error("CloseWindow(w)"), 0);
  mWindows.closing = true;
  EXPECT_EQ(Error("CloseWindow(w)"), kErrObjectNotFound) << "already closing";
  EXPECT_EQ(mWindows.calls, (std::vector<std::string>{"front", "close"}));
  mWindows.open = false;
  EXPECT_EQ(Error("CloseWindow(w)"), kErrObjectNotFound) << "a closed window";
}

}  // namespace
