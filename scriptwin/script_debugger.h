// CDebugger: the window "RORorudu Debugger" (FORM 3024 "F_DEBUGGER") in which a running
// script stops (script/compiler/script_debugging.h). It shows the script's text in a read-
// only code view with the stopped line marked (an arrow in the margin, the line green, or
// red with the error under the view after a run-time error), the variables visible there
// (scope, name, type and value, those whose value changed since the last stop in orange,
// arrays opened by a double click, strings and tables shown in viewers), the call stack
// (a click shows that call's line and variables), and watch expressions typed under the
// variables, evaluated in the frame shown without side effects. The toolbar and keys continue (c), step over (o, space), step in
// (i), step out (u), stop, deactivate and open the log file; after a run-time error only
// stop, deactivate and the log file remain. A click in the margin sets or clears a
// breakpoint, which the Scripts window then shows too.
//
// One debugger exists at a time. At a stop the window is made (or refreshed) and runs its
// own event loop on the main thread, as a modal window, until a command is chosen; it then
// stays on screen, finished, until the run has ended, when the next pass of the main loop's
// chores closes it, or until the run, gone on, shows its progress window. While it exists every loaded script runs with the debugger's hooks.
// Main thread only.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "script/compiler/script_debugging.h"
#include "scriptwin/syntax_colouriser.h"
#include "ui/framework/form.h"

class CDebuggerCListPane;
class CIdentifier;
class CNameTable;
class CToolbar;

constexpr std::int16_t kDebuggerForm = 3024, kStringViewerForm = 3025, kTableViewerForm = 3026;
constexpr std::int16_t kNormalStopToolSet = 6002, kErrorStopToolSet = 6003;

// One row of the variables list.
struct DebugVariableRow {
  std::string scope, name, type, value;  // as shown (the name indented for elements)
  std::string key;                        // the name compared between stops
  std::int32_t depth = 0;                 // 0 top-level, +1 per array level
  bool changed = false;
  bool watch = false;
  const void* array = nullptr;            // an array row's elements
  CIdentifier* identifier = nullptr;      // the variable shown (null for a watch)
};

class CDebugger : public CForm, public MSyntaxColouriser {
 public:
  enum Item : std::int16_t { E_EDITOR = 1, L_VARS, L_STACK, T_MESSAGE, B_DIVIDERV, B_DIVIDERH, T_WATCH, E_WATCH };

  // ---- The form ----
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  // parameter: the BreakContext of the stop (ShowStop).
  bool Before(void* parameter) override;
  // The window shows a stop: the text (loaded again only for another script), the line,
  // the variables and watches, the call stack, the tools of a stop or of an error.
  void ShowStop(BreakContext& context);
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void ItemHit(std::int16_t item) override;
  std::string GetHelpTopic() override;
  bool Close(bool quitting) override;
  void Dispose() override;

  // ---- MSyntaxColouriser ----
  CCompiler* BreakpointCompiler() override;

  // ---- What it shows ----
  const BreakContext* Context() const { return mContext; }
  const std::vector<DebugVariableRow>& VariableRows() const { return mRows; }
  std::vector<std::string> StackRows() const;
  std::string Message();
  CToolbar* Toolbar() const { return mToolbar; }
  std::int16_t ToolSet() const;
  // Waits for the user's command (the window's own event loop); the command, 1026 when the
  // loop ended without one.
  std::int32_t WaitForCommand();
  bool Waiting() const { return mWaiting; }
  // A command chosen: the rows kept for the next stop's marks, the lists emptied, the loop
  // ended.
  void Resume(std::int32_t command);

  // ---- Actions a user takes ----
  // A watch expression (kept for every later stop, evaluated in the frame shown).
  void AddWatch(const std::string& expression);
  void RemoveWatch(std::size_t index);
  // Double click on a variable row: an array opens or closes; a string opens the viewer.
  void OpenVariableRow(std::size_t row);
  // A click on a stack row (0: the innermost call, at the top).
  void ShowFrame(std::size_t stackRow);

  // ---- Dividers ----
  // Moves the divider between the view and the lists (item 5, down by delta) or between
  // the two lists (item 6, right by delta) when the panes stay large enough; whether it
  // moved.
  bool MoveDivider(std::int16_t item, std::int32_t delta);

 private:
  void ShowSource(bool changed, std::int32_t line);
  // A string or table viewer (FORM form, given parameter) over the disabled debugger, until
  // it has gone.
  void RunViewer(CForm* viewer, std::int16_t form, void* parameter);
  void BuildVariableRows(CNameTable* first, CNameTable* last);
  void AddIdentifierRows(CNameTable* first, CNameTable* last, const std::string& parent, std::int32_t depth);
  void AddWatchRows(CNameTable* scope);
  void RefreshLists();
  void SetTitleForStop();

  BreakContext* mContext = nullptr;
  std::string mShownSource;
  std::vector<DebugVariableRow> mRows, mKeptRows;
  std::set<const void*> mExpanded;
  CNameTable* mFirstShown = nullptr;  // the scopes the rows were built from
  CNameTable* mLastShown = nullptr;
  CToolbar* mToolbar = nullptr;
  CDebuggerCListPane* mVariables = nullptr;
  CDebuggerCListPane* mStack = nullptr;
  bool mWaiting = false;
  std::int32_t mCommand = 0;
  std::int32_t mRowToOpen = -1;  // a variable row double-clicked, opened by the loop
  bool mRefreshingLists = false;  // RefreshLists runs: the lists' notices are no clicks
  Point mDividerStart[2] = {};  // where dividers 5 and 6 stood at opening (in the window)
  bool mDividersNoted = false;
};

// The open debugger window (null when none).
CDebugger* OpenDebugger();
// The finished debugger closes (the main loop's chore pass, or before a script's progress
// window opens); nothing while it waits or a script runs.
void DisposeFinishedDebugger();
// The program's debugger: the window above, and the Scripts window opened on a reported
// error. Installed by the composition root.
MScriptDebugger& TheWindowDebugger();

// The message of the string viewer for a value's bytes.
std::string StringViewerMessage(const std::string& bytes);
// The rows of the table viewer from a table's text form: its lines up to the first empty
// one, each split at its tabs.
std::vector<std::vector<std::string>> TableViewerRows(const std::string& text);
