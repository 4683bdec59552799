// The debugger window over the sample's Scripts window on the headless host, driven as its
// controller: a breakpoint set in the Scripts window's margin stops the script's Load
// handler in "RORorudu Debugger" at the line, with the variables (changed ones marked), the
// call stack and watches; step over and continue run on; a run-time error answered
// "Debugger" shows only Stop, Deactivate and Log File and ignores the step keys; "Edit" and
// Deactivate open the Scripts window on the line; a breakpoint set in the debugger's margin
// shows in the Scripts window; the finished window closes once the run has ended.
#include "scriptwin/script_debugger.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/list_pane_types.h"
#include "controls/code_gutter.h"
#include "controls/toolbar.h"
#include "script/compiler/native_script.h"
#include "script/script_table.h"
#include "scriptwin/script_editor_test_fixture.h"

namespace {

class DebuggerTest : public ScriptEditorTest {
 protected:
  void SetUp() override {
    ScriptEditorTest::SetUp();
    InstallListPaneTypes();  // the debugger's lists come from the window factory, as in the program
  }
  // Each action runs at the next stop; a stop without one left stops the run, so that a
  // failing test ends.
  void AtStops(std::vector<std::function<void(CDebugger&)>> actions) {
    mActions = std::move(actions);
    mNext = 0;
    ws.SetTimer(frame, 9, 20, [this](CWindowSystem&, Hwnd, std::uintptr_t, std::uint32_t) {
      CDebugger* debugger = OpenDebugger();
      if (!debugger || !debugger->Waiting() || debugger->Context() == mServed) return;
      mServed = debugger->Context();
      if (mNext < mActions.size()) {
        mActions[mNext++](*debugger);
      } else {
        ADD_FAILURE() << "an unexpected stop at line " << debugger->Context()->line;
        debugger->DoCommand(kDebugStop);
      }
      // The next stop is another context.
      if (!debugger->Waiting()) mServed = nullptr;
    });
  }
  void TearDown() override {
    ws.KillTimer(frame, 9);
    ScriptEditorTest::TearDown();
  }
  // A script in the Scripts window with breakpoints set by clicks in the margin (0-based
  // lines), activated.
  CScriptEditor& Activated(const std::string& name, const std::string& text, std::vector<std::int32_t> marks) {
    CScriptEditor& editor = OpenEditor();
    AddNamed(editor, name);
    editor.SetEditorText(text);
    for (std::int32_t line : marks) editor.DoCommand(kMarginClickCommand, line);
    editor.DoCommand(kActivateScriptCommand);
    return editor;
  }
  static const DebugVariableRow* Row(CDebugger& debugger, const std::string& name) {
    for (const DebugVariableRow& row : debugger.VariableRows())
      if (row.name == name) return &row;
    return nullptr;
  }

  std::vector<std::function<void(CDebugger&)>> mActions;
  std::size_t mNext = 0;
  const BreakContext* mServed = nullptr;
};

constexpr char kCounter[] =
    "property seen = 0\n"      // 1
    "on Load\n"                // 2
    "  let x = 1\n"            // 3
    "  let x = x + 1\n"        // 4
    "  let seen = x * 10\n"    // 5
    "  Alert(\"done \" + seen)\n"  // 6
    "end\n";

TEST_F(DebuggerTest, ABreakpointStopsAtTheLineAStepRunsAndContinueEndsTheRun) {
  std::vector<std::string> seen;
  AtStops({[&](CDebugger& d) {
             EXPECT_EQ(CWindow::GetTitle(d.window), "RORorudu Debugger \xE2\x80\x94 Breakpoint in Load at Counter:4");
             EXPECT_EQ(d.ToolSet(), kNormalStopToolSet);
             const DebugVariableRow* x = Row(d, "x");
             ASSERT_NE(x, nullptr);
             EXPECT_EQ(x->scope, "local");
             EXPECT_EQ(x->type, "number");
             EXPECT_EQ(x->value, "1");
             ASSERT_NE(Row(d, "seen"), nullptr);
             EXPECT_EQ(Row(d, "seen")->scope, "property");
             EXPECT_EQ(d.StackRows(), std::vector<std::string>{"Load:4"});
             EXPECT_TRUE(d.Gutter()->HasMarker(3, kCurrentLineMarker));
             EXPECT_TRUE(d.Gutter()->HasMarker(3, kBreakpointMarker));
             d.DoKeyDown('o', CMachineEvent());
           },
           [&](CDebugger& d) {
             EXPECT_EQ(d.Context()->line, 5);
             EXPECT_EQ(d.Context()->reason, "Step");
             const DebugVariableRow* x = Row(d, "x");
             ASSERT_NE(x, nullptr);
             EXPECT_EQ(x->value, "2");
             EXPECT_TRUE(x->changed) << "drawn in orange";
             EXPECT_FALSE(Row(d, "seen")->changed);
             d.DoKeyDown('c', CMachineEvent());
           }});
  TheHeadlessUIPort().Reset();
  CScriptEditor& editor = Activated("Counter", kCounter, {3});
  EXPECT_EQ(mNext, 2u);
  EXPECT_TRUE(Alerted("done 20")) << "the run went on to its end";
  EXPECT_TRUE(editor.CurrentScript()->mLoaded);
  ASSERT_NE(OpenDebugger(), nullptr) << "finished, it stays until the run's end is seen";
  ws.RunUntilIdle();
  app.RunChores();
  EXPECT_EQ(OpenDebugger(), nullptr) << "the chore pass closes it";
  CCompiler* compiler = editor.CurrentScript()->mCompiler;
  EXPECT_TRUE(compiler->mDebugHooks) << "the breakpoint still counts";
  editor.DoCommand(kMarginClickCommand, 3);
  EXPECT_FALSE(editor.Gutter()->HasMarker(3, kBreakpointMarker));
  EXPECT_FALSE(compiler->mDebugHooks);
  EXPECT_FALSE(compiler->mGeneralRun) << "without breakpoints the script runs its compiled code again";
}

TEST_F(DebuggerTest, WatchesAreWorkedOutInTheFrameAtEveryStop) {
  AtStops({[&](CDebugger& d) {
             d.AddWatch("x + 100");
             d.AddWatch("Upper(\"ok\")");
             ASSERT_GE(d.VariableRows().size(), 2u);
             EXPECT_EQ(d.VariableRows()[0].scope, "Watch");
             EXPECT_EQ(d.VariableRows()[0].value, "101");
             EXPECT_EQ(d.VariableRows()[1].value, "OK");
             d.DoCommand(kDebugStepOver);
           },
           [&](CDebugger& d) {
             EXPECT_EQ(d.VariableRows()[0].value, "102") << "a watch is kept for the next stop";
             EXPECT_TRUE(d.VariableRows()[0].changed);
             d.OpenVariableRow(1);  // a double click on a watch removes it
             EXPECT_EQ(d.VariableRows()[1].scope, "local");
             d.DoCommand(kDebugContinue);
           }});
  Activated("Counter", kCounter, {3});
  EXPECT_EQ(mNext, 2u);
}

TEST_F(DebuggerTest, ARunTimeErrorShowsOnlyStopDeactivateAndLogFile) {
  AtStops({[&](CDebugger& d) {
    EXPECT_EQ(d.ToolSet(), kErrorStopToolSet);
    EXPECT_EQ(d.Message(), "Error: Expected an array");
    EXPECT_EQ(d.Context()->line, 3);
    EXPECT_EQ(Row(d, "x")->value, "41");
    d.DoKeyDown('o', CMachineEvent());
    d.DoKeyDown('c', CMachineEvent());
    EXPECT_TRUE(d.Waiting()) << "the step keys do nothing after an error";
    d.DoCommand(kDebugStop);
  }});
  TheHeadlessUIPort().QueueAnswer(1);  // "Debugger"
  CScriptEditor& editor = Activated("Failing", "on Load\n  let x = 41\n  let y = x[1]\nend\n", {});
  EXPECT_EQ(mNext, 1u);
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].buttons, (std::vector<std::string>{"Debugger", "Edit", "Ignore"}));
  EXPECT_TRUE(editor.CurrentScript()->mLoaded);
}

TEST_F(DebuggerTest, EditOpensTheScriptsWindowOnTheLineOfTheError) {
  const std::string text = "on Load\n  let x = 41\n  let y = x[1]\nend\n";
  CScriptEditor& editor = OpenEditor();
  AddNamed(editor, "Other");
  AddNamed(editor, "Failing");
  editor.SetEditorText(text);
  app.RunChores();
  TheHeadlessUIPort().QueueAnswer(2);  // "Edit"
  editor.DoCommand(kActivateScriptCommand);
  ASSERT_TRUE(editor.ShowScript("Other"));
  app.RunChores();
  EXPECT_EQ(editor.CurrentScriptName(), "Failing");
  std::int32_t start = 0, end = 0;
  editor.Editor()->GetSelection(start, end);
  EXPECT_EQ(text.substr(std::size_t(start), std::size_t(end - start)), "  let y = x[1]");
  EXPECT_EQ(editor.Message(), "Expected an array");
}

TEST_F(DebuggerTest, DeactivateUnloadsTheScriptWithoutItsUnloadHandler) {
  AtStops({[&](CDebugger& d) { d.DoCommand(kDebugDeactivate); }});
  TheHeadlessUIPort().Reset();
  CScriptEditor& editor =
      Activated("Stopper", "on Unload\n  Alert(\"unloading\")\nend\non Load\n  let x = 1\n  Alert(\"after\")\nend\n", {4});
  app.RunChores();
  EXPECT_FALSE(editor.CurrentScript()->mLoaded);
  EXPECT_FALSE(Alerted("after")) << "the run ended at the stop";
  EXPECT_FALSE(Alerted("unloading"));
  std::int32_t start = 0, end = 0;
  editor.Editor()->GetSelection(start, end);
  EXPECT_EQ(editor.EditorText().substr(std::size_t(start), std::size_t(end - start)), "  let x = 1");
}

TEST_F(DebuggerTest, ABreakpointSetInTheDebuggerShowsInTheScriptsWindow) {
  AtStops({[&](CDebugger& d) {
             d.DoCommand(kMarginClickCommand, 4);  // "let seen = ..."
             EXPECT_TRUE(d.Gutter()->HasMarker(4, kBreakpointMarker));
             d.DoCommand(kDebugContinue);
           },
           [&](CDebugger& d) {
             EXPECT_EQ(d.Context()->line, 5);
             EXPECT_EQ(d.Context()->reason, "Breakpoint");
             d.DoCommand(kDebugContinue);
           }});
  CScriptEditor& editor = Activated("Counter", kCounter, {3});
  EXPECT_EQ(mNext, 2u);
  EXPECT_TRUE(editor.Gutter()->HasMarker(4, kBreakpointMarker));
  EXPECT_TRUE(editor.Gutter()->HasMarker(3, kBreakpointMarker));
}

TEST_F(DebuggerTest, TheStringViewerTellsWhatTheBytesAre) {
  EXPECT_EQ(StringViewerMessage("plain"), "Unicode codepoints: 5, bytes: 5");
  EXPECT_EQ(StringViewerMessage("\xE2\x82\xAC"), "Unicode codepoints: 1, bytes: 3");
  EXPECT_EQ(StringViewerMessage(std::string("ab\0cd", 5)),
            "This string contains a NUL at byte offset 2 which truncates the string length of 5 bytes. The string "
            "will not behave normally.");
  EXPECT_EQ(StringViewerMessage("\xC3"),
            "This string is not valid UTF-8. It will not behave properly with any string functions in Brantovale.");
}

// A table's text form as the table viewer lays it out: the header line and a row a key, its
// cells split at the tabs; nothing after the first empty line.
TEST_F(DebuggerTest, TheTableViewerShowsATableARowAKey) {
  ScriptTable* table = NewScriptTable();
  table->keyColumn.emplace();
  table->keyColumn->Append("north");
  table->keyColumn->Append("south");
  table->valueColumns.resize(2);
  table->valueColumns[0].header = "sales";
  table->valueColumns[0].values = {1.5, 2};
  table->valueColumns[1].header = "costs";
  table->valueColumns[1].values = {3};
  std::string text;
  ScriptTableToText(*table, text);
  delete table;
  const std::vector<std::vector<std::string>> kRows = {
      {"", "sales", "costs"}, {"north", "1.5000", "3.0000"}, {"south", "2.0000", "0.0000"}};
  EXPECT_EQ(TableViewerRows(text), kRows);
  EXPECT_EQ(TableViewerRows(text + "\nlater\tlines\n"), kRows);
  EXPECT_TRUE(TableViewerRows("").empty());
}

TEST_F(DebuggerTest, DividersKeepThePanesLargeEnough) {
  AtStops({[&](CDebugger& d) {
    EXPECT_TRUE(d.MoveDivider(CDebugger::B_DIVIDERH, 20));
    EXPECT_FALSE(d.MoveDivider(CDebugger::B_DIVIDERH, 400)) << "the stack list would be 80 pixels or less";
    EXPECT_TRUE(d.MoveDivider(CDebugger::B_DIVIDERV, -30));
    EXPECT_FALSE(d.MoveDivider(CDebugger::B_DIVIDERV, 0));
    d.DoCommand(kDebugContinue);
  }});
  Activated("Counter", kCounter, {3});
  ws.RunUntilIdle();
  app.RunChores();
  // The next window opens with the dividers where this one left them.
  AtStops({[&](CDebugger& d) {
    EXPECT_EQ(d.GetPane(CDebugger::B_DIVIDERH)->hEncl, 530 + 20) << "the offset of the last window";
    d.DoCommand(kDebugContinue);
  }});
  DocumentScriptEditor()->DoCommand(kActivateScriptCommand);
  EXPECT_EQ(mNext, 1u);
}

}  // namespace
