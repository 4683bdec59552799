/*
 * Shows a stopped script in a window and holds the run until a command is chosen. The runtime
 * calls CWindowDebugger::Stop, which opens the one CDebugger or reuses it; ShowStop fills in
 * source, variables and title, and WaitForCommand then processes events until Resume writes the
 * command into the stop's context. The window stays open between stops, and a posted chore closes
 * it once no script frame is left. Watches and divider offsets live in statics, so they outlast
 * the window. Rows point at the stopped run's identifiers and are cleared on resuming.
 */
#include "scriptwin/script_debugger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include "controls/code_gutter.h"
#include "controls/edit_text.h"
#include "controls/toolbar.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/list_pane.h"
#include "platform/ui_port.h"
#include "platform/window/edit_style_runs.h"
#include "platform/window/window_system.h"
#include "script/compiler/compiler.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_table.h"
#include "script/script_value.h"
#include "script/value_conversions.h"
#include "scriptwin/debugger_list_pane.h"
#include "scriptwin/script_editor.h"
#include "scriptwin/script_editor_doc.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/view.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

// The result may be null; both places that build a list then set abortOpening instead of going on
// without one.
CDebuggerCListPane* NewDebuggerListPane() { return new_by_enum_as<CDebuggerCListPane>(kDebuggerListPaneType); }

namespace {

// A divider between the debugger's panes, drawn with a grip: pressed and dragged, it moves
// by how far the pointer went since it last moved (the window's MoveDivider, which refuses
// a move that would leave a pane too small; the pointer then goes on counting from where
// the divider last moved).
class CDebuggerDivider : public CPane {
 public:
  bool vertical = false;                      // moves up and down (item 5)
  std::function<bool(std::int32_t)> move;     // by the distance; whether it moved

  void Draw(const Rect&) override {
    static const std::string kAcross = "\u22EF", kUpright = "\u22EE";
    const std::string& grip = vertical ? kAcross : kUpright;
    DrawText(grip.data(), std::int16_t(grip.size()), frame, 'C');
  }
  bool DoClick(Point, const CMachineEvent&) override {
    mTracking = true;
    mLast = gLatestMouse;
    return true;
  }
  void MouseMoved(Point point, const CRegion* region) override {
    // With no drag begun, or with the button already up, the movement is an ordinary one and goes
    // to the base class.
    if (!mTracking || !gMouseButtonDown) return CPane::MouseMoved(point, region);
    Follow(point);
  }
  // The pointer leaves the narrow divider as soon as it is dragged: the release says where
  // it went.
  void DoMouseUp(const CMachineEvent& event) override {
    if (mTracking) Follow(event.where);
    mTracking = false;
  }

 private:
  void Follow(Point pointer) {
    const std::int32_t distance = vertical ? pointer.y - mLast.y : pointer.x - mLast.x;
    // mLast advances just when the move was accepted. If a move of 30 is refused and the pointer
    // comes back by 10, the next attempt is a move of 20.
    if (distance != 0 && move && move(distance)) mLast = pointer;
  }
  bool mTracking = false;
  Point mLast{};
};

constexpr std::int32_t kHelpOnThisCommand = 1013, kFindCommand = 3007, kFindSelectedCommand = 3028,
                       kFindSelectedBackCommand = 3029, kActiveTextCommand = 35782656, kShowLogFileCommand = 1050;
constexpr std::int32_t kLogFileCommand = 1035;
constexpr std::int16_t kToolbarSearchItem = 4000, kToolbarClearItem = 4001, kToolbarFindNextItem = 4004;
constexpr std::int16_t kToolbarHeight = 60;
constexpr std::int16_t kChangedRowColour = 1;  // orange
// Values are cut to 255 bytes because they pass through a Str255, which holds no more.
constexpr std::size_t kNameBytes = 62, kValueBytes = 255, kHelpTopicBytes = 64;
// Rows reach depths 0 to 3; an expanded array at depth 3 is not opened further.
constexpr int kCircularDepth = 4;
// The stopped line's background: green, or red after a run-time error (each at a fifth).
constexpr ColourRef kStoppedLine = 0xCCF1CC, kErrorLine = 0xCCCCF1;

// The one debugger window, finished or waiting. Stop sets it before the form opens, and Dispose
// clears it.
CDebugger* sOpen = nullptr;
// True while a closing chore is queued, so that several stops in one run post one chore between
// them.
bool sDisposalPosted = false;
std::vector<std::string> sWatches;  // kept for every stop and window of the run
std::int32_t sDividerOffsets[2] = {0, 0};  // how far dividers 5 and 6 moved, for the next window

// Puts the statics back to their starting values; the window pointer is forgotten here, not
// closed.
const ProcessStateReset kReset([] {
  sOpen = nullptr;
  sDisposalPosted = false;
  sWatches.clear();
  sDividerOffsets[0] = sDividerOffsets[1] = 0;
});

// A debugger breakpoint's link when no Scripts window shows the script.
const char kDebuggerLink = 0;

bool SameCaseless(const std::string& a, const std::string& b) {
  Str255 x, y;
  StringToPStr(a, x);
  StringToPStr(b, y);
  return PStrCompare(x, y) == 0;
}

std::string KindName(std::int32_t identifierClass, std::int32_t kind) {
  // The identifier's class wins over the kind of its value. Watches have no identifier and pass
  // class 0, so the kind alone decides for them.
  if (identifierClass == kValueLoopControl) return "loop-control";
  switch (kind) {
    case kValueText: return "string";
    case kValueNumber: return "number";
    case kValueDate: return "date";
    case kValueHandle: return "handle";
    case kValueTable: return "table";
    case kValueSelection: return "selection";
    case kValueLoopControl: return "loop-control";
    case kValueArray: return "array";
    case kValueError: return "error";
    default: return "-";
  }
}

// Classes not named here get no row, and AddIdentifierRows does not look into their values either.
bool Listed(std::int32_t identifierClass) {
  switch (identifierClass) {
    case -1: case 1: case 2: case 3: case 6: case 11: case 15: case 16: case 19: case 22: return true;
    default: return false;
  }
}

// The value of a variable as the list shows it: control characters as escapes.
std::string ShownValue(CIdentifier& identifier) {
  // An identifier that is not a variable leaves the text empty.
  std::string text;
  if (CVariable* variable = identifier.AsVariable()) variable->GetStringValue(text);
  Str255 pascal;
  StringToPStr(CutUTF8(text, kValueBytes), pascal);
  return EscapeControlCharacters(pascal);
}

// An element's key as written after its array's name.
std::string ElementKey(const CIdentifier& element) {
  // Element names are stored as text whatever the key's kind was; the kind decides how they are
  // written. A number key 007 shows as 7, a date stands in single quotes, a handle after # and the
  // rest in double quotes.
  const std::string name = PStrToString(element.mName);
  switch (element.mKeyKind) {
    case kValueNumber: return std::to_string(std::strtoll(name.c_str(), nullptr, 10));
    case kValueDate: return "'" + name + "'";
    case kValueHandle: return "#" + name;
    default: return "\"" + name + "\"";
  }
}

// The finished debugger closes once no script runs any more.
class CDisposeDebuggerChore : public CChore {
 public:
  // gFrameTop is below zero when no script frame is active, so the chore waits in the queue until
  // the run has ended.
  bool IsReady() override { return gFrameTop < 0; }
  void Perform() override {
    // Cleared before closing, so that a later stop can post a chore again.
    sDisposalPosted = false;
    DisposeFinishedDebugger();
  }
};

// The Scripts window on the reported script error, once the current event is done: for a
// script run from its file (a plug-in of the Scripts folder), that file's script window.
class CShowScriptErrorChore : public CChore {
 public:
  void Perform() override {
    if (const std::string path = LastScriptError().path; !path.empty()) {
      // An error with a path ends here even when its document cannot be opened; the Scripts window
      // is then not shown instead.
      if (CScriptEditorDoc* document = OpenScriptDocument(path)) ShowScriptErrorInEditor(*document);
      return;
    }
    // The command comes first because the editor asked for on the next line may exist only once
    // the window is open.
    if (gApplication) gApplication->DoCommand(kShowScriptsCommand);
    if (CScriptEditor* editor = DocumentScriptEditor()) ShowScriptErrorInEditor(*editor);
  }
};

// The viewer of a string variable (FORM 3025 "F_STRINGVIEWER"): the text, and what its
// bytes are (a NUL inside, not UTF-8, or its code points and bytes).
class CDebugViewer : public CForm {
 public:
  // The numbers are the form's item numbers, counted up from 1, so the order must follow the form.
  enum Item : std::int16_t { E_TEXT = 1, T_MSG1, B_OK, T_ERROR, T_WARN };
  bool Before(void* parameter) override {
    if (const auto* text = static_cast<const std::string*>(parameter)) {
      SetTextString(E_TEXT, ProgramLineEnds(*text));
      SetTextString(T_ERROR, StringViewerMessage(*text));
      // The same two tests pick the wording in StringViewerMessage, so sign and message agree.
      const bool plain = text->find('\0') == std::string::npos && IsValidUTF8(text->data(), text->size());
      SetTextString(T_WARN, plain ? "(i)" : "\xE2\x9A\xA0\xEF\xB8\x8F");
    }
    return CForm::Before(parameter);
  }
};

// The viewer of a table variable (FORM 3026 "F_TABLEVIEWER"): its text form's lines up to
// the first empty one, a row each, its tab-separated cells under "Categories" and one
// "Series n" a value column.
class CDebugTableViewer : public CForm {
 public:
  enum Item : std::int16_t { L_TABLE = 1, T_MSG1, B_OK };
  // The rows are split here, before the form is built, because InstallListPane derives the number
  // of columns from them.
  explicit CDebugTableViewer(const std::string& text) : mRows(TableViewerRows(text)) {}
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override {
    if (item != L_TABLE) return CForm::InstallListPane(spec, item);
    // At least one column, even for an empty table. The widest row decides, and shorter rows show
    // empty cells.
    std::size_t columns = 1;
    for (const std::vector<std::string>& row : mRows) columns = std::max(columns, row.size());
    ColumnTable table;
    for (std::size_t i = 0; i < columns; ++i) {
      RecordListColumn column;
      column.width = 90;
      column.title = i == 0 ? "Categories" : "Series " + std::to_string(i);
      table.columns.push_back(column);
    }
    CDebuggerCListPane* list = NewDebuggerListPane();
    if (!list) {  // the program holds no debugger list: the viewer cannot show its rows
      abortOpening = true;
      return nullptr;
    }
    list->text = [this](std::int32_t row, std::int16_t column) -> std::string {
      if (row < 0 || static_cast<std::size_t>(row) >= mRows.size()) return {};
      const std::vector<std::string>& cells = mRows[static_cast<std::size_t>(row)];
      return column >= 0 && static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)] : "";
    };
    list->Setup(window, this, this, spec.bounds, std::move(table), 0, item, spec.hSizing, spec.vSizing);
    list->RowCountChanged(static_cast<std::int32_t>(mRows.size()));
    return list;
  }

 private:
  std::vector<std::vector<std::string>> mRows;
};

class CWindowDebugger : public MScriptDebugger {
 public:
  void Stop(BreakContext& context) override {
    if (!gApplication || !gDesktop) return;  // no windows: the run goes on
    CDebugger* debugger = sOpen;
    // A script the debugger's own loop runs while it waits goes on: one stop at a time.
    if (debugger && debugger->Waiting()) return;
    if (debugger) {
      debugger->ShowStop(context);
    } else {
      debugger = new CDebugger;
      // Registered before InitForm, since opening already shows the stop and may dispose the form
      // again.
      sOpen = debugger;
      SetDebuggerOpen(true);
      if (!debugger->InitForm(kDebuggerForm, &context, nullptr)) {
        // Disposal during opening may have cleared the pointer already, so it is reset just when
        // it still names this debugger.
        if (sOpen == debugger) sOpen = nullptr;
        SetDebuggerOpen(false);
        return;
      }
    }
    // Read afresh, because showing the stop may have closed the window.
    if (sOpen) sOpen->WaitForCommand();
    // The window stays, finished, until the run has ended.
    if (sOpen && !sDisposalPosted) {
      sDisposalPosted = true;
      gApplication->PostChore(new CDisposeDebuggerChore);
    }
  }
  void PostShowScriptError() override {
    if (gApplication) gApplication->PostChore(new CShowScriptErrorChore);
  }
  void CloseIdle() override {
    if (sOpen && !sOpen->Waiting()) sOpen->Close(false);
  }
};

}  // namespace

// ---- Building ----

CPane* CDebugger::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  // The dividers have no control class of their own in the form; they are built here and report
  // their movements to MoveDivider.
  if (item == B_DIVIDERV || item == B_DIVIDERH) {
    auto* divider = new CDebuggerDivider;
    divider->InitPane(window, this, std::int16_t(spec.bounds.Width()), std::int16_t(spec.bounds.Height()),
                      spec.bounds.left, spec.bounds.top, spec.hSizing, spec.vSizing);
    divider->wantsClicks = true;
    divider->vertical = item == B_DIVIDERV;
    divider->move = [this, item](std::int32_t distance) { return MoveDivider(item, distance); };
    return divider;
  }
  if (item != L_VARS && item != L_STACK) return CForm::InstallListPane(spec, item);
  CDebuggerCListPane* list = NewDebuggerListPane();
  if (!list) {  // the program holds no debugger list: the window cannot show its state
    abortOpening = true;
    return nullptr;
  }
  ColumnTable table;
  auto column = [&](std::int16_t width, const char* title) {
    RecordListColumn c;
    // Widths grow with the interface scale and round up; a scale below 1 counts as 1. A column of
    // 99 at 1.25 is 123.75 and becomes 124.
    c.width = static_cast<std::int16_t>(std::ceil(width * std::max(UIScaleFactor(), 1.0)));
    c.title = title;
    table.columns.push_back(c);
  };
  if (item == L_VARS) {
    for (auto [width, title] : {std::pair{80, "Scope"}, {80, "Identifier"}, {60, "Type"}, {99, "Value"}})
      column(static_cast<std::int16_t>(width), title);
    // Column indexes start at 0, so this names Value.
    table.stretch = 3;
    list->text = [this](std::int32_t row, std::int16_t col) -> std::string {
      // The row is checked against mRows on each request, because Resume empties the rows while
      // the list still exists.
      if (row < 0 || static_cast<std::size_t>(row) >= mRows.size()) return {};
      const DebugVariableRow& r = mRows[static_cast<std::size_t>(row)];
      return col == 0 ? r.scope : col == 1 ? r.name : col == 2 ? r.type : r.value;
    };
    list->colour = [this](std::int32_t row) -> std::int16_t {
      return row >= 0 && static_cast<std::size_t>(row) < mRows.size() && mRows[static_cast<std::size_t>(row)].changed
                 ? kChangedRowColour
                 : 0;
    };
    // Opened from the debugger's loop once the click is over: a viewer runs a loop of its own,
    // which the list's handling of the click may not wait inside.
    list->onDoubleClick = [this](std::int32_t row) { mRowToOpen = row; };
    mVariables = list;
  } else {
    column(80, "Call Stack");
    table.stretch = 0;
    list->text = [this](std::int32_t row, std::int16_t) -> std::string {
      const std::vector<std::string> rows = StackRows();
      return row >= 0 && static_cast<std::size_t>(row) < rows.size() ? rows[static_cast<std::size_t>(row)] : "";
    };
    mStack = list;
  }
  list->Setup(window, this, this, spec.bounds, std::move(table), 0, item, spec.hSizing, spec.vSizing);
  return list;
}

void CDebugger::Setup(void*) {
  const double scale = std::max(UIScaleFactor(), 1.0);
  if (auto* view = dynamic_cast<CXEditText*>(GetPane(E_EDITOR))) {
    ConfigureEditor(*view, this, scale);
    // These keys reach DoKeyDown, which turns them into commands; the two sets must be kept in
    // step.
    view->passThroughKeys = std::string("coiu gG");
    // The toolbar over the code view.
    mToolbar = new CToolbar;
    // The bar spans gutter and code view and ends 4 above them: for a view at 100 its top is 100 -
    // 60 - 4 = 36.
    mToolbar->Init(window, this, static_cast<std::int16_t>(view->width + Gutter()->width), kToolbarHeight,
                   Gutter()->hEncl, view->vEncl - kToolbarHeight - 4, scale);
    mToolbar->Rebuild(kNormalStopToolSet, false, false);
    mToolbar->AddSearchField(180);
  }
}

bool CDebugger::Before(void* parameter) {
  if (auto* context = static_cast<BreakContext*>(parameter)) ShowStop(*context);
  return CForm::Before(parameter);
}

// Serves both a newly opened window and one reused for a further stop. mContext is set first
// because ShowSource and SetTitleForStop read it; the command is zeroed so that none is left over
// from an earlier stop.
void CDebugger::ShowStop(BreakContext& stop) {
  BreakContext* context = &stop;
  mContext = context;
  context->command = 0;
  // A user break arrives as an error code but counts as an ordinary stop, with the normal tools
  // and no error message.
  const bool afterError = context->errorCode != 0 && context->errorCode != kErrUserBreak;
  // The toolbar is rebuilt just when the set changes.
  if (mToolbar && ToolSet() != (afterError ? kErrorStopToolSet : kNormalStopToolSet))
    mToolbar->Rebuild(afterError ? kErrorStopToolSet : kNormalStopToolSet, false, false);
  ShowSource(context->source != mShownSource, context->line);
  BuildVariableRows(context->firstScope, context->lastScope);
  RefreshLists();
  CloseLogFileIfIdle(0);
  // Done at the first stop of each window. The form's own positions are noted before the saved
  // offsets are applied, so Dispose measures the whole distance: a divider starting at 300 and
  // restored to 340 is saved as 40 again, not as 0.
  if (!mDividersNoted) {
    mDividersNoted = true;
    if (CPane* v = GetPane(B_DIVIDERV)) mDividerStart[0] = {v->hEncl, v->vEncl};
    if (CPane* h = GetPane(B_DIVIDERH)) mDividerStart[1] = {h->hEncl, h->vEncl};
    MoveDivider(B_DIVIDERV, sDividerOffsets[0]);
    MoveDivider(B_DIVIDERH, sDividerOffsets[1]);
  }
  SetTitleForStop();
}

void CDebugger::SetTitleForStop() {
  if (!mContext || !window) return;
  char title[600];
  // snprintf cuts a title that is too long for the buffer and still ends it with a NUL.
  std::snprintf(title, sizeof title, "RORorudu Debugger \xE2\x80\x94 %s in %s at %s:%d", mContext->reason.c_str(),
                mContext->handlerName.empty() ? "handler" : mContext->handlerName.c_str(),
                mContext->scriptName.c_str(), mContext->line);
  CWindow::SetTitle(window, title);
}

void CDebugger::ShowSource(bool changed, std::int32_t line) {
  CXEditText* view = CodeView();
  if (!view || !mContext) return;
  const bool afterError = mContext->errorCode != 0 && mContext->errorCode != kErrUserBreak;
  if (changed) {
    view->SetText(ProgramLineEnds(mContext->source));
    // The source is kept as the context gave it, not with converted line ends, since the next stop
    // compares it with the context's text.
    mShownSource = mContext->source;
    ColouriseText();
    if (CCodeGutter* gutter = Gutter()) {
      gutter->ClearMarkers(kBreakpointMarker);
      for (std::int32_t at : mContext->breakpointLines) gutter->SetMarker(at - 1, kBreakpointMarker, true);
    }
  }
  if (view->NativeWindow())
    gWindowSystem->SendMessage(view->NativeWindow(), EM_SETLINEBACK, static_cast<WParam>(line - 1),
                               afterError ? kErrorLine : kStoppedLine);
  // An ordinary stop writes an empty text, which removes the message of an earlier error.
  if (GetPane(T_MESSAGE)) SetTextString(T_MESSAGE, afterError ? "Error: " + mContext->reason : std::string());
  ShowScriptLine(line, 1);
}

// ---- Variables ----

void CDebugger::AddIdentifierRows(CNameTable* first, CNameTable* last, const std::string& parent, std::int32_t depth) {
  // Walks from the innermost table through the parents up to and including last; when last is not
  // met, the walk goes on to the end of the chain.
  for (CNameTable* table = first; table; table = table == last ? nullptr : table->mParent) {
    for (std::int32_t i = 1; i <= table->Count(); ++i) {
      CIdentifier* identifier = table->IdentifierAt(i);
      if (!identifier || identifier->mHidden || !Listed(identifier->IdentifierClass())) continue;
      DebugVariableRow row;
      row.identifier = identifier;
      row.depth = depth;
      row.scope = parent.empty() ? PStrToString(table->mName) : std::string();
      // The key keeps the uncut name, because BuildVariableRows finds a variable's earlier row by
      // it; the name below is cut for display.
      row.key = PStrToString(identifier->mName);
      if (depth == 0) {
        row.name = CutUTF8(row.key, kNameBytes);
      } else {
        // Indentation is 2 * (depth + 1) blanks. An element of prices at depth 1 shows as
        // prices["a"] after 4 blanks; one level deeper just the bracketed key is shown, after 6.
        std::string indent(static_cast<std::size_t>(2 * (depth + 1)), ' ');
        row.name = CutUTF8(indent + (depth == 1 ? parent : std::string()) + "[" + ElementKey(*identifier) + "]", kNameBytes);
      }
      row.type = KindName(identifier->IdentifierClass(), identifier->mValue.kind);
      const bool array = identifier->mValue.kind == kValueArray;
      row.value = array ? std::string() : ShownValue(*identifier);
      // The array's address also identifies it in mExpanded, so two variables holding the same
      // array open and close together.
      if (array) row.array = identifier->mValue.payload.array;
      mRows.push_back(row);
      if (!array || !mExpanded.count(row.array)) continue;
      // An array that contains itself has one address at all levels, so opening it once would
      // recurse without end. At depth 3 the test 3 + 1 >= 4 stops it, and the remaining
      // identifiers are still listed.
      if (depth + 1 >= kCircularDepth) {
        if (!HeadlessFlag) SysBeep();
        LogMessage("[ERROR] Probable circular reference in array");
        continue;
      }
      // An array's payload is itself a name table of its elements; passing it as first and last
      // keeps the walk from climbing to its parents.
      auto* elements = static_cast<CNameTable*>(identifier->mValue.payload.array);
      AddIdentifierRows(elements, elements, row.key, depth + 1);
    }
    if (!parent.empty()) return;  // an array's own elements only
  }
}

void CDebugger::AddWatchRows(CNameTable* scope) {
  for (const std::string& expression : sWatches) {
    DebugVariableRow row;
    row.watch = true;
    row.scope = "Watch";
    row.name = CutUTF8(expression, kNameBytes);
    // The leading control byte keeps a watch from being matched with a variable whose name reads
    // the same.
    row.key = "\x01watch " + expression;
    // Worked out in the frame's names, without anything that writes or reaches outside.
    const SavedFlagRestorer noSideEffects;
    CParser parser;
    ScriptValue value;
    parser.ParseExpression(expression.c_str(), value, scope);
    row.type = KindName(0, value.kind);
    // An expression that fails still gets its row, with the error code as its value; an array's
    // value stays empty.
    if (value.IsError()) {
      row.value = "error " + std::to_string(value.payload.code);
    } else if (value.kind != kValueArray && ValueToText(parser.Modes(), value, kFormatDefault, 0)) {
      Str255 pascal;
      StringToPStr(CutUTF8(std::string(value.Text()), kValueBytes), pascal);
      row.value = EscapeControlCharacters(pascal);
    }
    // Cleared only after the text was copied into the row, since value.Text() reads from the
    // value.
    value.Clear();
    parser.ReleaseOperands();
    mRows.push_back(row);
  }
}

void CDebugger::BuildVariableRows(CNameTable* first, CNameTable* last) {
  mFirstShown = first;
  mLastShown = last;
  mRows.clear();
  // Watches must come first: OpenVariableRow uses the row's index directly as the index into
  // sWatches. They are evaluated in the innermost scope there is.
  AddWatchRows(first ? first : last);
  AddIdentifierRows(first, last, std::string(), 0);
  // Changed since the last stop: a top-level name whose value text differs from the first
  // row of that name kept (letter case ignored either way).
  for (DebugVariableRow& row : mRows) {
    if (row.depth != 0) continue;
    const auto old = std::find_if(mKeptRows.begin(), mKeptRows.end(),
                                  [&](const DebugVariableRow& kept) { return kept.depth == 0 && SameCaseless(kept.key, row.key); });
    // A name not seen at the last stop is not marked. Arrays have an empty value text and so do
    // not count as changed, and a text going from Yes to YES is not marked either.
    row.changed = old != mKeptRows.end() && !SameCaseless(old->value, row.value);
  }
}

void CDebugger::RefreshLists() {
  // The lists tell the window of their new rows as of a click: that is no click on a call.
  const bool wasRefreshing = std::exchange(mRefreshingLists, true);
  if (mVariables) {
    mVariables->RowCountChanged(static_cast<std::int32_t>(mRows.size()));
    mVariables->Refresh();
  }
  if (mStack) {
    mStack->RowCountChanged(static_cast<std::int32_t>(StackRows().size()));
    mStack->Refresh();
  }
  // The former value is put back rather than false, so a refresh inside another does not lift the
  // guard early.
  mRefreshingLists = wasRefreshing;
}

std::vector<std::string> CDebugger::StackRows() const {
  std::vector<std::string> rows;
  // The frames belong to the stopped run, so the list is empty while the script runs on.
  if (!mContext || !mWaiting) return rows;
  // The newest call is shown first. Three bytes are dropped from the front of each description; a
  // shorter one gives an empty row, not none, so that row numbers still fit ShowFrame.
  for (auto it = mContext->callStack.rbegin(); it != mContext->callStack.rend(); ++it)
    rows.push_back(it->description.size() > 3 ? it->description.substr(3) : std::string());
  return rows;
}

void CDebugger::AddWatch(const std::string& expression) {
  if (expression.empty()) return;
  // The same expression may be added more than once; each gets its own row. The rebuild uses the
  // scopes last shown, which may be those of a frame picked in the call stack.
  sWatches.push_back(expression);
  BuildVariableRows(mFirstShown, mLastShown);
  RefreshLists();
}

void CDebugger::RemoveWatch(std::size_t index) {
  if (index >= sWatches.size()) return;
  sWatches.erase(sWatches.begin() + static_cast<std::ptrdiff_t>(index));
  BuildVariableRows(mFirstShown, mLastShown);
  RefreshLists();
}

void CDebugger::OpenVariableRow(std::size_t index) {
  if (!mWaiting || index >= mRows.size()) return;
  // A copy, because removing a watch or rebuilding the rows replaces mRows while the row is still
  // in use.
  const DebugVariableRow row = mRows[index];
  if (row.watch) {
    RemoveWatch(index);
    return;
  }
  if (row.array) {
    // A toggle: erase returns 0 when the array was not open, and it is then opened.
    if (!mExpanded.erase(row.array)) mExpanded.insert(row.array);
    const std::vector<DebugVariableRow> kept = mKeptRows;
    BuildVariableRows(mFirstShown, mLastShown);
    RefreshLists();
    return;
  }
  if (row.identifier && row.identifier->mValue.kind == kValueText) {
    std::string text;
    // Read again from the variable, since the row's value is cut to 255 bytes and has its control
    // characters escaped.
    if (CVariable* variable = row.identifier->AsVariable()) variable->GetStringValue(text);
    RunViewer(new CDebugViewer, kStringViewerForm, &text);
  } else if (row.identifier && row.identifier->mValue.kind == kValueTable && row.identifier->mValue.payload.table) {
    std::string text;
    ScriptTableToText(*row.identifier->mValue.payload.table, text);
    // The text goes in by the constructor, because the columns are needed while the form is being
    // built; the viewer therefore gets no parameter.
    RunViewer(new CDebugTableViewer(text), kTableViewerForm, nullptr);
  }
}

// Returns once the viewer has gone, so a parameter on the caller's stack stays valid throughout.
void CDebugger::RunViewer(CForm* viewer, std::int16_t form, void* parameter) {
  // Not a modal level: a debugger viewer's going ends none (CForm::Dispose). The debugger's
  // window is disabled instead until the viewer has gone, then takes the keys again.
  const Hwnd own = window ? window->hwnd : 0;
  if (own) gWindowSystem->EnableWindow(own, false);
  if (viewer->InitForm(form, parameter, nullptr))
    while (FindWindowForObject(viewer) && gApplication && gApplication->ProcessOneEvent()) FlushInvalidRegions();
  // The debugger's own window may have been destroyed while the viewer was open, so the handle is
  // tested first. It must be enabled before it is made active, as a disabled window takes no
  // input.
  if (own && gWindowSystem->IsWindow(own)) {
    gWindowSystem->EnableWindow(own, true);
    gWindowSystem->SetActiveWindow(own);
  }
  if (CXEditText* view = CodeView()) view->ActivateField();
}

void CDebugger::ShowFrame(std::size_t stackRow) {
  if (!mContext || !mWaiting || stackRow >= mContext->callStack.size()) return;
  // Undoes the reversed order of StackRows: with three frames, row 0 is index 2.
  const DebuggerFrame& frame = mContext->callStack[mContext->callStack.size() - 1 - stackRow];
  CNameTable* last = frame.compiler ? frame.compiler->mScriptTable : nullptr;
  BuildVariableRows(frame.table ? frame.table : last, frame.table ? last : last);
  RefreshLists();
  // The line number follows the last colon; the last one is taken because handler names such as
  // Before:WIN_ID hold colons too.
  const std::size_t colon = frame.description.rfind(':');
  const std::int32_t line = colon == std::string::npos ? 0 : std::atoi(frame.description.c_str() + colon + 1);
  // Another script's text replaces the one shown. mShownSource follows it, so the next stop sees
  // the difference and loads its own source again.
  if (frame.compiler && frame.compiler->Source() != mShownSource) {
    const std::string source = frame.compiler->Source();
    if (CXEditText* view = CodeView()) view->SetText(ProgramLineEnds(source));
    mShownSource = source;
    ColouriseText();
    if (CCodeGutter* gutter = Gutter()) {
      gutter->ClearMarkers(kBreakpointMarker);
      for (std::int32_t at : BreakpointLines(*frame.compiler)) gutter->SetMarker(at - 1, kBreakpointMarker, true);
    }
  }
  if (CXEditText* view = CodeView(); view && view->NativeWindow())
    gWindowSystem->SendMessage(view->NativeWindow(), EM_SETLINEBACK, static_cast<WParam>(line - 1), kStoppedLine);
  ShowScriptLine(line, 1);
}

// ---- Waiting ----

std::int16_t CDebugger::ToolSet() const { return mToolbar ? mToolbar->currentSet : 0; }

std::string CDebugger::Message() { return GetPane(T_MESSAGE) ? GetTextString(T_MESSAGE) : std::string(); }

std::int32_t CDebugger::WaitForCommand() {
  // Set before the refresh, because StackRows returns nothing while the debugger is not waiting.
  mWaiting = true;
  mCommand = 0;
  RefreshLists();
  if (gDesktop && window) gDesktop->SelectWindow(window);
  // The code view takes the keys again (the step keys), whatever had them while the run
  // went on.
  if (CXEditText* view = CodeView()) view->ActivateField();
  // The stopped line again: coming to the front may have selected the view's whole text.
  if (mContext) ShowScriptLine(mContext->line, 1);
  // The result tells whether a modal level was entered, and just then is it left again below.
  const bool modal = EnterModalState(this);
  AddLiveForm(this);
  while (mWaiting && gApplication && gApplication->ProcessOneEvent()) {
    FlushInvalidRegions();
    // The request is reset to -1 before the row opens, so that a double click made during a
    // viewer's own loop is not lost or overwritten afterwards.
    if (mRowToOpen >= 0) OpenVariableRow(static_cast<std::size_t>(std::exchange(mRowToOpen, -1)));
  }
  const bool gone = ReleaseLiveForm(this);
  if (modal) ExitModalState();
  // The form was disposed during the loop, so no member may be touched from here on.
  if (gone) return kDebugContinue;
  mWaiting = false;
  // Without a chosen command, as when the application's event loop ends, the run goes on.
  return mCommand ? mCommand : kDebugContinue;
}

void CDebugger::Resume(std::int32_t command) {
  // A command that arrives while the script is running is ignored.
  if (!mWaiting) return;
  // The rows are kept for the comparison at the next stop, which reads just their depth, key and
  // value text and does not follow their identifier pointers.
  mKeptRows = mRows;
  mRows.clear();
  mCommand = command;
  if (mContext) mContext->command = command;
  // Must precede the refresh, so that the call stack is emptied along with the variables.
  mWaiting = false;
  RefreshLists();
  if (CCodeGutter* gutter = Gutter()) gutter->ClearMarkers(kCurrentLineMarker);
}

// ---- Commands ----

CCompiler* CDebugger::BreakpointCompiler() { return mContext ? mContext->compiler : nullptr; }

void CDebugger::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  const bool afterError = mContext && mContext->errorCode != 0 && mContext->errorCode != kErrUserBreak;
  switch (command) {
    case kDebugContinue:
    case kDebugStepIn:
    case kDebugStepOut:
    case kDebugStepOver:
      // The code is cleared so that the run can go on as if from a breakpoint. afterError was
      // worked out before and is false for a user break.
      if (mContext && mContext->errorCode == kErrUserBreak) mContext->errorCode = 0;
      // After a run-time error the script cannot be continued or stepped; Stop and Deactivate
      // below still work.
      if (!afterError) Resume(command);
      return;
    case kDebugDeactivate:
    case kDebugStop: return Resume(command);
    case kLogFileCommand:
      CloseLogFileIfIdle(2);
      return CForm::DoCommand(kShowLogFileCommand, a, b);
    case kMarginClickCommand: {
      // The script's link stays with the Scripts window when it has one.
      CCompiler* compiler = BreakpointCompiler();
      // Read before the toggle, which may change it, and put back afterwards.
      const void* link = compiler ? compiler->mBreakpointEditor : nullptr;
      ToggleBreakpoint(a);
      if (compiler) compiler->mBreakpointEditor = link ? link : &kDebuggerLink;
      ShowEditorBreakpoints(compiler);
      return;
    }
    case kFindCommand: return FindCommand(mToolbar ? mToolbar->searchField : nullptr);
    case kFindSelectedCommand:
    case kFindSelectedBackCommand: return FindSelectedCommand(mToolbar ? mToolbar->searchField : nullptr);
    case kActiveTextCommand: return ClearSearch();
    case kHelpOnThisCommand:
      // A topic without a help page of its own goes to the general help command.
      if (!ShowScriptHelp(GetHelpTopic())) CForm::DoCommand(command, a, b);
      return;
    // These commands are refused with a beep, silent when headless, and are not passed on to the
    // form.
    case 1010:
    case 1012:
    case 1018:
    case 1025:
      if (!HeadlessFlag) SysBeep();
      return;
    default: break;
  }
  CForm::DoCommand(command, a, b);
}

void CDebugger::UpdateMenus() {
  CForm::UpdateMenus();
  // The step commands are enabled after an error too; DoCommand then ignores them.
  for (std::int32_t command : {kFindCommand, kDebugContinue, kDebugStepOver, kDebugStepIn, kDebugStepOut, kDebugStop,
                               kDebugDeactivate, kLogFileCommand, kFindSelectedCommand, kHelpOnThisCommand})
    EnableMenuCommand(command);
}

void CDebugger::ItemHit(std::int16_t item) {
  if (mToolbar && (item == kToolbarSearchItem || item == kToolbarClearItem || item == kToolbarFindNextItem))
    return SearchFieldHit(mToolbar->searchField, item);
  if (item == L_STACK && mStack) {
    // Refreshing the list reports a selection as a click would. Without this test each refresh
    // could jump to a frame and rebuild the rows.
    if (mRefreshingLists) return;
    const std::int32_t row = mStack->selection.First();
    if (row >= 0) ShowFrame(static_cast<std::size_t>(row));
    return;
  }
  if (item == L_VARS) return;  // a double click opens the row (OpenVariableRow)
  CForm::ItemHit(item);
}

void CDebugger::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  CXEditText* active = CXEditText::ActiveText();
  const bool inSearch = mToolbar && active && active == mToolbar->searchField;
  const bool inWatch = active && active == GetPane(E_WATCH);
  switch (character) {
    case 'o':
    case ' ': return DoCommand(kDebugStepOver);
    case 'i': return DoCommand(kDebugStepIn);
    case 'u': return DoCommand(kDebugStepOut);
    case 'c': return DoCommand(kDebugContinue);
    case 'g': return DoCommand(kFindSelectedCommand);
    case 'G': return DoCommand(kFindSelectedBackCommand);
    case 9: return TabToNextItem();
    case 13:
    case 3:
      if (inWatch) {
        // The field is emptied before the watch is added, ready for the next expression.
        const std::string expression = GetTextString(E_WATCH);
        SetTextString(E_WATCH, "");
        return AddWatch(expression);
      }
      if (inSearch) return SearchFieldHit(mToolbar->searchField, kToolbarFindNextItem);
      return;
    case 27: return EscapeKey(mToolbar ? mToolbar->searchField : nullptr);
    default: break;
  }
  CForm::DoKeyDown(character, event);
}

std::string CDebugger::GetHelpTopic() {
  std::int32_t start = 0, end = 0;
  if (CodeView()) CodeView()->GetSelection(start, end);
  // A selection of 1 to 63 bytes is the topic; without one, or with a longer one, the debugger's
  // own page is asked for.
  if (start < end && static_cast<std::size_t>(end - start) < kHelpTopicBytes)
    return ViewText().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  return "RORorudu Debugger";
}

// ---- Dividers ----

bool CDebugger::MoveDivider(std::int16_t item, std::int32_t delta) {
  CPane* divider = GetPane(item, -1);
  CPane* code = GetPane(E_EDITOR, -1);
  if (delta == 0 || !divider || !mVariables || !mStack || !code) return false;
  if (item == B_DIVIDERH) {
    // The call stack must stay wider than 80 and the variables wider than 100. A stack of 200
    // accepts a move of 119 to the right but not one of 120.
    if (mStack->width - delta <= 80 || mVariables->width + delta <= 100) return false;
    // The stack moves by delta and narrows by the same amount, so its right edge stays where it
    // was while the variables fill the space.
    mStack->PlaceInEnclosure(mStack->hEncl + delta, mStack->vEncl, true);
    mStack->ChangeSize({0, 0, -delta, 0}, true);
    divider->PlaceInEnclosure(divider->hEncl + delta, divider->vEncl, true);
    mVariables->ChangeSize({0, 0, delta, 0}, true);
    return true;
  }
  if (item != B_DIVIDERV || mStack->height - delta <= 100 || code->height + delta <= 100) return false;
  code->ChangeSize({0, 0, 0, delta}, true);
  if (CCodeGutter* gutter = Gutter()) gutter->ChangeSize({0, 0, 0, delta}, true);
  divider->PlaceInEnclosure(divider->hEncl, divider->vEncl + delta, true);
  // The lower panes, the upright divider among them, move down and lose the same height, so their
  // bottom edges stay in place.
  for (CPane* pane : {static_cast<CPane*>(mVariables), static_cast<CPane*>(mStack), GetPane(B_DIVIDERH, -1)}) {
    if (!pane) continue;
    pane->PlaceInEnclosure(pane->hEncl, pane->vEncl + delta, true);
    pane->ChangeSize({0, 0, 0, -delta}, true);
  }
  return true;
}

// ---- Closing ----

bool CDebugger::Close(bool quitting) {
  // Closed while it waits: the run goes on.
  if (mWaiting) Resume(kDebugContinue);
  return CForm::Close(quitting);
}

void CDebugger::Dispose() {
  // Read before the form is disposed, while the divider panes still exist. Without a first stop
  // there is no start position to measure from.
  if (mDividersNoted) {
    if (CPane* pane = GetPane(B_DIVIDERV, -1)) sDividerOffsets[0] = pane->vEncl - mDividerStart[0].y;
    if (CPane* pane = GetPane(B_DIVIDERH, -1)) sDividerOffsets[1] = pane->hEncl - mDividerStart[1].x;
  }
  // Ends a wait still in progress, so that the script is not held by a window that is going away.
  if (mWaiting) Resume(kDebugContinue);
  if (sOpen == this) {
    sOpen = nullptr;
    SetDebuggerOpen(false);
  }
  // The pointers are dropped before the base class disposes the panes, so calls arriving meanwhile
  // find none.
  mToolbar = nullptr;
  mVariables = mStack = nullptr;
  CForm::Dispose();
}

CDebugger* OpenDebugger() { return sOpen; }

void DisposeFinishedDebugger() {
  if (sOpen && !sOpen->Waiting() && gFrameTop < 0) sOpen->Close(false);
}

MScriptDebugger& TheWindowDebugger() {
  // Built at the first call and kept until the program ends, so the reference handed out stays
  // valid.
  static CWindowDebugger debugger;
  return debugger;
}

std::vector<std::vector<std::string>> TableViewerRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // For "a\t1\n\nb" the result is one row with the cells a and 1; b is left out. A line end
    // closing the text adds no row.
    if (end == at) break;  // the first empty line ends the rows
    std::vector<std::string> cells;
    std::size_t cell = at;
    for (;;) {
      const std::size_t tab = text.find('\t', cell);
      // A tab found beyond the line end belongs to a later line, so the rest of this line is its
      // last cell; a line ending in a tab gets an empty one.
      if (tab == std::string::npos || tab >= end) {
        cells.push_back(text.substr(cell, end - cell));
        break;
      }
      cells.push_back(text.substr(cell, tab - cell));
      cell = tab + 1;
    }
    rows.push_back(std::move(cells));
    at = end + 1;
  }
  return rows;
}

std::string StringViewerMessage(const std::string& bytes) {
  const std::size_t nul = bytes.find('\0');
  char text[300];
  // Tested before the encoding, because a NUL is valid UTF-8 and would otherwise pass unnoticed.
  if (nul != std::string::npos) {
    std::snprintf(text, sizeof text,
                  "This string contains a NUL at byte offset %d which truncates the string length of %d bytes. The "
                  "string will not behave normally.",
                  static_cast<int>(nul), static_cast<int>(bytes.size()));
    return text;
  }
  if (!IsValidUTF8(bytes.data(), bytes.size()))
    return "This string is not valid UTF-8. It will not behave properly with any string functions in Brantovale.";
  // Counts the bytes that are not UTF-8 continuation bytes, whose top two bits are 10. For é, the
  // bytes C3 A9, just C3 counts: one code point, two bytes.
  const auto points = std::count_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0xC0) != 0x80; });
  std::snprintf(text, sizeof text, "Unicode codepoints: %d, bytes: %d", static_cast<int>(points),
                static_cast<int>(bytes.size()));
  return text;
}
