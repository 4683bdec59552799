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

// What a property argument handed to the window framework was.
std::string PropertiesNote(const ScriptValue* properties) {
  // A null pointer leaves no note, so a missing property argument and an ignored one read alike in
  // the call list; a value of another kind that got through would show its kind number.
  if (!properties) return "";
  return properties->kind == kValueArray ? " with array" : " with kind " + std::to_string(properties->kind);
}

// One open window (reference 7) of identifier "Counts"; the definition "Counts" exists.
class CRecordedWindows : public MScriptWindows {
 public:
  // The tests flip these: with open false both lookups answer null, while closing changes only
  // what IsClosing reports and leaves the window findable.
  bool open = true, closing = false;
  // Framework calls in the order they arrive. An opening is noted before its outcome is decided,
  // so failed ones are listed too.
  std::vector<std::string> calls;

  // Knows the single reference 7, and that only while the window is open; the tests use 8 as a
  // reference that has no window.
  CForm* FindWindowForHandle(ScriptHandle handle) override { return open && handle == 7 ? Window() : nullptr; }
  ScriptHandle HandleForWindow(CForm&) override { return 7; }
  std::int16_t CreateCustomWindow(const std::string& name, bool floating, const ScriptValue* properties,
                                  ScriptHandle& reference) override {
    calls.push_back("create " + name + (floating ? " floating" : " document") + PropertiesNote(properties));
    if (name != "Counts") return kWindowNoDefinition;
    // Written on success alone: for an unknown definition the caller's reference stays as it was.
    reference = 7;
    return noErr;
  }
  std::int16_t RunModalCustomWindow(const std::string& name, const ScriptValue* properties,
                                    std::string& result) override {
    calls.push_back("modal " + name + PropertiesNote(properties));
    // The item name is filled in even for an unknown definition, so the returned code alone tells
    // the built-in that no window ran.
    result = "B_OK";
    return name == "Counts" ? noErr : kWindowNoDefinition;
  }
  // The comparison is exact: nothing here folds case, and a lookup succeeds only when the name
  // arrives as COUNTS.
  CForm* FindDocumentWindow(const std::string& name) override { return open && name == "COUNTS" ? Window() : nullptr; }
  bool IsClosing(CForm&) override { return closing; }
  void CloseLater(CForm&) override { calls.push_back("close"); }
  void BringToFront(CForm&) override { calls.push_back("front"); }
  // Hands out the same member at each call, so a property stored by one built-in is there for the
  // next one and for the test's own count.
  ScriptValue* WindowProperties(CForm&) override { return &properties; }

  ScriptValue properties;  // the one window's
  // Clears the value by hand, as GetWindowByIDAnswersAReferenceOrANullHandle does with its
  // results, once the test has stored properties in it.
  ~CRecordedWindows() override { properties.Clear(); }

 private:
  CForm* Window() { return reinterpret_cast<CForm*>(this); }  // a token, never used as a form
};

class CustomWindowBuiltinsTest : public builtin_test::WindowedBuiltinTest {
 protected:
  CustomWindowBuiltinsTest() : WindowedBuiltinTest(mWindows) {}
  void SetUp() override {
    WindowedBuiltinTest::SetUp();
    // Gives each test a script variable w holding 7, the one reference that FindWindowForHandle
    // resolves.
    Local("w", kValueEmpty)->mValue.SetHandle(7);
  }

  CRecordedWindows mWindows;
};

// Each call has an argument count its built-in accepts, so the expected code cannot be confused
// with a count error.
TEST_F(CustomWindowBuiltinsTest, HeadlessRunsHaveNoCustomWindows) {
  mLocals->mParent = mScriptTable;  // the table a headless run registers
  for (const char* call : {"ModalWindow(\"Counts\")", "CreateWindow(\"Counts\")", "CloseWindow(w)", "SelectWindow(w)",
                           "GetWindowByID(\"Counts\")", "GetWindowProperty(w, \"a\")", "SetWindowProperty(w, \"a\", 1)",
                           "ModalTransactionWindow(1)", "ModalJobsheetEntryWindow(1)",
                           "ButtonHighlighting(w, \"a\", \"b\", \"c\")"})
    EXPECT_EQ(Error(call), kErrNotInCommandLine) << call;
}

TEST_F(CustomWindowBuiltinsTest, AWindowModeOfOneMakesAFloatingWindow) {
  // The mode is truncated, not rounded: 1.9 becomes 1 and floats, while 0, 2 and a missing mode
  // give a document window. The 12 in the last call is no array, so it is dropped without an
  // error.
  for (const char* call : {"CreateWindow(\"Counts\")", "CreateWindow(\"Counts\", 0)", "CreateWindow(\"Counts\", 1)",
                           "CreateWindow(\"Counts\", 1.9)", "CreateWindow(\"Counts\", 2)",
                           "CreateWindow(\"Counts\", 0, 12)"})
    EXPECT_EQ(Error(call), 0) << call;
  EXPECT_EQ(mWindows.calls, (std::vector<std::string>{"create Counts document", "create Counts document",
                                                      "create Counts floating", "create Counts floating",
                                                      "create Counts document", "create Counts document"}));
  ExpectCases({{"ModalWindow(\"Counts\")", "B_OK"}});
}

// Text and numbers in the property position are ignored rather than refused: all four calls
// succeed, and the notes show an array arriving twice and nothing the other two times.
TEST_F(CustomWindowBuiltinsTest, OnlyAnArrayArgumentGivesTheWindowItsProperties) {
  for (const char* call : {"CreateWindow(\"Counts\", 0, CreateArray(\"a\", 1))", "CreateWindow(\"Counts\", 0, \"a\")",
                           "ModalWindow(\"Counts\", CreateArray(\"a\", 1))", "ModalWindow(\"Counts\", 5)"})
    EXPECT_EQ(Error(call), 0) << call;
  EXPECT_EQ(mWindows.calls, (std::vector<std::string>{"create Counts document with array", "create Counts document",
                                                      "modal Counts with array", "modal Counts"}));
}

TEST_F(CustomWindowBuiltinsTest, PropertiesAreNamedValuesOfTheWindow) {
  // Reads before anything is stored, while the window's property value is not yet an array; this
  // must answer a null handle rather than an error.
  EXPECT_EQ(HandleValue("GetWindowProperty(w, \"Count\")"), 0) << "a window that never had properties";
  EXPECT_EQ(Error("SetWindowProperty(w, \"Count\", 3)"), 0);
  EXPECT_EQ(Error("SetWindowProperty(w, \"Note\", \"Shelf B\")"), 0);
  EXPECT_EQ(Error("SetWindowProperty(w, \"NOTE\", \"Shelf C\")"), 0) << "replaces, ignoring case";
  const std::string longName = std::string(32, 'p');
  // The name is 35 bytes long and loses its last three, so the lookup by the 32-byte name further
  // down finds the 9.
  EXPECT_EQ(Error("SetWindowProperty(w, \"" + longName + "xyz\", 9)"), 0);
  ExpectCases({{"GetWindowProperty(w, \"count\")", "3"}, {"GetWindowProperty(w, \"Note\")", "Shelf C"}});
  EXPECT_EQ(Shown("GetWindowProperty(w, \"" + longName + "\")"), "9") << "names cut to 32 bytes";
  EXPECT_EQ(HandleValue("GetWindowProperty(w, \"Missing\")"), 0);
  ASSERT_EQ(mWindows.properties.kind, kValueArray);
  // Four settings leave three entries, Count, Note and the long name, because NOTE replaced Note.
  EXPECT_EQ(mWindows.properties.payload.array->Count(), 3);
}

TEST_F(CustomWindowBuiltinsTest, AnArrayPropertyIsSharedAndSettingItAgainChangesNothing) {
  Keep("a", "CreateArray(\"x\", 1)");
  EXPECT_EQ(Error("SetWindowProperty(w, \"List\", a)"), 0);
  // Repeats the setting with the very array the property holds already; it must succeed and leave
  // the single entry in place.
  EXPECT_EQ(Error("SetWindowProperty(w, \"List\", a)"), 0);
  ASSERT_EQ(mWindows.properties.kind, kValueArray);
  EXPECT_EQ(mWindows.properties.payload.array->Count(), 1) << "one property holds it";
  // Reads the property back into b and looks for its element x, which shows that the array
  // survived being set twice.
  Keep("b", "GetWindowProperty(w, \"List\")");
  Keep("held", "ElementExists(b, \"x\")");
  ExpectCases({{"held", "1"}});
}

TEST_F(CustomWindowBuiltinsTest, ButtonHighlightingNeedsARecordWindowButNotAnOpenOne) {
  // The argument count is tested before the window: three arguments raise the count error although
  // w is no record window either, and only the full call gets as far as 24.
  ExpectErrors({{"ButtonHighlighting(w, \"a\", \"b\")", kErrWrongArgumentCount},
                {"ButtonHighlighting(w, \"a\", \"b\", \"c\")", 24}});
  mWindows.open = false;
  EXPECT_EQ(Error("ButtonHighlighting(w, \"a\", \"b\", \"c\")"), 0) << "a closed window: nothing at all";
}

TEST_F(CustomWindowBuiltinsTest, PropertyErrorsComeInTheirOrder) {
  // Each pair shows a count error with a good reference, then an unknown reference with the right
  // count.
  ExpectErrors({{"GetWindowProperty(w)", kErrWrongArgumentCount},
                {"GetWindowProperty(8, \"a\")", kErrObjectNotFound},
                {"SetWindowProperty(w, \"a\")", kErrWrongArgumentCount},
                {"SetWindowProperty(8, \"a\", 1)", kErrObjectNotFound}});
  mWindows.open = false;
  EXPECT_EQ(Error("GetWindowProperty(w, \"a\")"), kErrObjectNotFound) << "a closed window";
}

TEST_F(CustomWindowBuiltinsTest, GetWindowByIDAnswersAReferenceOrANullHandle) {
  // Both answers have the handle kind: a failed lookup gives a handle of 0, not an empty value and
  // not an error.
  for (const auto& [call, reference] : {std::pair{"GetWindowByID(\"COUNTS\")", 7}, {"GetWindowByID(\"Nope\")", 0}}) {
    ScriptValue value = Evaluate(call);
    EXPECT_EQ(value.kind, kValueHandle) << call;
    EXPECT_EQ(value.payload.scriptHandle, ScriptHandle(reference)) << call;
    value.Clear();
  }
}

TEST_F(CustomWindowBuiltinsTest, IdentifiersAreCutTo32Bytes) {
  // 6 + 26 = 32 bytes, so the whole name fits and just the four y's added in the call are cut. No
  // such definition exists, hence 42, but the recorded call still shows the name that arrived.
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
  // The ModalWindow and CreateWindow calls with an unknown name were recorded above; they are
  // dropped so that the list below holds only what follows.
  mWindows.calls.clear();
  EXPECT_EQ(Error("SelectWindow(w)"), 0);
  EXPECT_EQ(Error("CloseWindow(w)"), 0);
  // The window can still be found but reports that it is closing, so the second CloseWindow must
  // fail without adding another "close" to the list.
  mWindows.closing = true;
  EXPECT_EQ(Error("CloseWindow(w)"), kErrObjectNotFound) << "already closing";
  EXPECT_EQ(mWindows.calls, (std::vector<std::string>{"front", "close"}));
  mWindows.open = false;
  EXPECT_EQ(Error("CloseWindow(w)"), kErrObjectNotFound) << "a closed window";
}

}  // namespace
