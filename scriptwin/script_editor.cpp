/*
 * Runs the window in which a host's scripts are listed, edited and stored. Text travels from a
 * script's mSource through ShowScript into the code view, and back through CommitCurrentScript;
 * StoreScripts and Dispose then hand the whole host to WriteScriptsToDocument. mCurrentName is the
 * link between sidebar, code view and host: CurrentScript looks the script up by it at each use.
 * Whatever replaces the shown text must therefore call KeepViewState and CommitCurrentScript while
 * mCurrentName still names the old script. Edits arrive in ItemHit, which recolours, marks the
 * window modified and uses the character that CodeViewKey noted just before.
 */
#include "scriptwin/script_editor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "accounting/reference_numbers.h"
#include "accounting/shared_locks.h"
#include "controls/code_gutter.h"
#include "controls/completion_popup.h"
#include "controls/edit_text.h"
#include "controls/manual_window.h"
#include "controls/toolbar.h"
#include "documents/document_hooks.h"
#include "documents/document_login.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/name_utils.h"
#include "foundation/os_error.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "dialogs/hier_list_pane.h"
#include "dialogs/sidebar_status.h"
#include "platform/external_process.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/edit_style_runs.h"
#include "platform/window/window_system.h"
#include "script/builtins/script_windows.h"
#include "script/compiler/compiler.h"
#include "script/compiler/event_names.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/script_debugging.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "scriptwin/document_script_store.h"
#include "scriptwin/script_completion.h"
#include "scriptwin/script_name_dialog.h"
#include "scriptwin/script_replace_dialog.h"
#include "scriptwin/script_xml_export.h"
#include "scriptwin/styled_copy.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/special_folders.h"
#include "storage/text_file_prompts.h"
#include "storage/working_copy.h"
#include "ui/designer/forms_pane.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/context_menu.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/window.h"

namespace {

// Every row runs this command: show the selected row's script.
constexpr std::int32_t kShowRowCommand = 0x7E100000;
// Item n of the Handlers menu runs this base + n.
constexpr std::int32_t kGoToHandlerBase = 0x7E200000;
// Bounds both the menu that Recolour fills and the command range that DoCommand accepts, so the
// two must change together. With 200 items the commands run from 0x7E200001 to 0x7E2000C8.
constexpr std::int32_t kMaxHandlerItems = 200;
constexpr std::int16_t kScriptToolSet = 6001;
constexpr std::int32_t kSaveDocumentCommand = 5, kShowLogFileCommand = 1050;
constexpr std::int32_t kHelpOnThisCommand = 1013, kFindCommand = 3007, kFindSelectedCommand = 3028,
                       kFindSelectedBackCommand = 3029, kReplaceCommand = 3034, kCopyAsHTMLCommand = 81044,
                       kCopyAsRTFCommand = 81047, kNextParameterCommand = 111999;
constexpr std::int16_t kToolbarSearchItem = 4000, kToolbarClearItem = 4001, kToolbarFindNextItem = 4004;
// GetHelpTopic takes a selection as its topic only below this length, so 63 bytes still count and
// 64 do not.
constexpr std::size_t kHelpTopicBytes = 64;
// The plug-ins' handlers that Find All and Advanced Find (References) call.
constexpr std::int32_t kFindAllCommand = 3099, kReferencesCommand = 3030;
constexpr char kFindAllHandler[] = "__Script_Adv_Find:FindAll", kReferencesHandler[] = "__xref:FindRefs";
constexpr std::int32_t kClearSearchOnClickCommand = 35782656;

// The name is looked up at every call rather than remembered, so the answer follows the name table
// as it stands now. Null also serves as the test by which Before and UpdateMenus leave out a tool.
CHandler* ToolHandler(const char* name) {
  if (!gNameTable) return nullptr;
  Str255 pname;
  StringToPStr(name, pname);
  CIdentifier* found = CNameTable::Lookup(gNameTable, pname, 1);
  return found ? found->AsHandler() : nullptr;
}

// Calls a plug-in's handler with the texts (and a window reference) as its arguments.
void CallToolHandler(const char* name, std::vector<ScriptValue> arguments) {
  // A plug-in that is not loaded makes the whole call a quiet no-op; callers need not test first.
  CHandler* handler = ToolHandler(name);
  if (!handler) return;
  ParameterArray parameters;
  // The parameter array holds pointers into the arguments vector, so that vector must neither grow
  // nor go away until the handler has returned.
  for (ScriptValue& argument : arguments) parameters.values.push_back(&argument);
  ScriptValue result;
  CallScriptHandler(handler, gNameTable, &parameters, &result);
  result.Clear();
  for (ScriptValue& argument : arguments) argument.Clear();
}

ScriptValue TextValue(const std::string& text) {
  ScriptValue value;
  value.SetText(text);
  return value;
}
constexpr std::int16_t kToolbarHeight = 60;
// Row marks (the rows' iconValue).
constexpr std::int16_t kActiveMark = 1, kInactiveMark = 2, kFormMark = 3;
// One user at a time changes a document's scripts.
constexpr char kScriptsMutex[] = "edit_scripts";
// Names a counter shared by the users of a server document. StoreScripts raises it together with
// the host's own mScriptGeneration, and TakeWriteAccess refuses writing when the two differ. If
// two users start at 4 and one stores, the shared value becomes 5 and a window opened by the
// other, still at 4, is read-only.
constexpr char kScriptGenerationVariable[] = "scriptGeneration";

// The one window that edits the document's own scripts, null when none is open.
// OpenDocumentScriptEditor sets it and Dispose clears it, so it never outlives the editor it
// points to.
CScriptEditor* sDocumentEditor = nullptr;
const ProcessStateReset kReset([] { sDocumentEditor = nullptr; });

// The navigation list with a mark at the right of each row: green for an active script,
// grey for an inactive one, blue for a window definition.
class CScriptNavListPane : public CHierNavListPane {
 public:
  // A right press keeps a selection of several rows for the list's menu.
  bool DoClick(Point point, const CMachineEvent& event) override {
    if (event.message == WM_RBUTTONDOWN && selection.Count() > 1) return true;
    return CHierNavListPane::DoClick(point, event);
  }
  void Draw(const Rect& r) override {
    CHierNavListPane::Draw(r);
    for (std::int32_t row = topRow; row < Rows(); ++row) {
      // Rows are placed relative to the first one in view: with topRow 2, a row height of 20 and a
      // frame top of 0, row 5 starts at 60. Rows follow each other downwards, so the first one at
      // or below the area's bottom ends the loop.
      const std::int32_t top = frame.top + (row - topRow) * rowHeight;
      if (top >= r.bottom) break;
      const std::int16_t mark = nodes.Node(nodes.NodeOfRow(row)).iconValue;
      const COLORREF colour = mark == kActiveMark   ? RGBColour(40, 170, 60)
                              : mark == kFormMark   ? RGBColour(60, 110, 210)
                                                    : RGBColour(190, 190, 190);
      SetForeColour(colour, 1.0f);
      const std::int32_t y = top + rowHeight / 2;
      // An 8 by 8 square that ends 8 short of the right edge, centred on the row: for a row from
      // 60 to 80 it spans 66 to 74.
      FillRect({frame.right - 16, y - 4, frame.right - 8, y + 4});
    }
  }
};

// Why the scripts may not be stored, told after the window has opened.
class CReadOnlyAlertChore : public CChore {
 public:
  // Takes the text by value, because the chore is performed after the function that posted it has
  // returned.
  explicit CReadOnlyAlertChore(std::string text) : mText(std::move(text)) {}
  void Perform() override {
    DoAlert("Read Only", mText.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  }

 private:
  std::string mText;
};

// Names are compared as Pascal strings with PStrCompare, whose result 0 means equal, and not byte
// by byte as std::string would.
bool SameName(const std::string& a, const std::string& b) {
  Str255 x, y;
  StringToPStr(a, x);
  StringToPStr(b, y);
  return PStrCompare(x, y) == 0;
}

// The test for code comes first, so a window definition keeps its own mark whatever mLoaded says.
std::int16_t MarkOf(const CNativeScript& script) {
  return !script.IsCode() ? kFormMark : script.mLoaded ? kActiveMark : kInactiveMark;
}

// Bytes from 0x80 up count as part of a word, which keeps the several bytes of a non-ASCII UTF-8
// letter together. The cast to unsigned is needed because std::isalnum is undefined for negative
// values other than EOF.
bool WordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || u >= 0x80;
}

// Where the word that ends at offset begins.
std::size_t WordStart(const std::string& text, std::size_t offset) {
  // An offset past the end is pulled back to the end. In "let foo" offset 7 gives 4; an offset
  // with no word byte before it comes back unchanged, which callers read as an empty word.
  offset = std::min(offset, text.size());
  while (offset > 0 && WordByte(text[offset - 1])) --offset;
  return offset;
}

// The word around offset.
std::string WordAround(const std::string& text, std::size_t offset) {
  // The end is found first and the start is then sought back from it, so any offset in the word
  // gives the whole word. In "a = foo(1)" offsets 4 to 7 all give "foo", while offset 2, at the
  // equals sign, gives an empty string.
  std::size_t end = std::min(offset, text.size());
  while (end < text.size() && WordByte(text[end])) ++end;
  const std::size_t start = WordStart(text, end);
  return text.substr(start, end - start);
}

MClipboard* EditorClipboard() { return gControls ? &gControls->Clipboard() : nullptr; }

// A Ctrl+click on a word goes to the handler of that name once the click is done.
class CScriptEditorNavigationChore : public CChore {
 public:
  CScriptEditorNavigationChore(CScriptEditor* editor, std::string word) : mEditor(editor), mWord(std::move(word)) {}
  void Perform() override {
    // The window may have closed between the click and this chore. The pointer is therefore only
    // looked up, as the document's editor or as the object of an open window, before it is used.
    if (DocumentScriptEditor() == mEditor || FindWindowForObject(mEditor)) mEditor->GoToHandler(mWord);
  }

 private:
  CScriptEditor* mEditor;
  std::string mWord;
};

}  // namespace

// ---- Building ----

CPane* CScriptEditor::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == L_NAVBAR) {
    mNav = new CScriptNavListPane;
    mNav->SetupNavigator(window, this, this, spec.bounds, item);
    // Clearing the single-selection flag lets several rows be selected at once, the case that
    // ShowMultipleSelection and SelectedRowNames deal with.
    mNav->selection.flags &= static_cast<std::uint16_t>(~kListSingle);
    return mNav;
  }
  if (item == L_NAVBARSTAT) {
    const double scale = std::max(UIScaleFactor(), 1.0);
    mStatus = new CSidebarStatus;
    const std::int16_t h = CSidebarStatus::HeightFor(scale);
    // The status strip takes the height for the current scale instead of the one in the form, and
    // is set against the bottom of its bounds: with a bottom of 400 and a height of 24 it starts
    // at 376.
    mStatus->InitStatus(window, this, std::int16_t(spec.bounds.Width()), h, spec.bounds.left, spec.bounds.bottom - h,
                        item, scale);
    mStatus->plusShown = true;
    mStatus->actionShown = true;
    mStatus->gripShown = true;
    mStatus->onDrag = [this](std::int32_t dx) { DragDivider(dx); };
    return mStatus;
  }
  if (item == L_FORMSPANE) {
    mFormsPane = new CFormsPane;
    mFormsPane->InitFormsPane(window, this, spec.bounds);
    mFormsPane->Hide();
    return mFormsPane;
  }
  return CForm::InstallListPane(spec, item);
}

bool CScriptEditor::DragDivider(std::int32_t dx) {
  CXEditText* editor = Editor();
  if (dx == 0 || !editor || !mNav) return false;
  // When the list sits in a scroll frame it is the frame that has to be resized, since it encloses
  // the list; without one the list itself stands for the column.
  CPane* sidebar = mNav->scrollFrame ? dynamic_cast<CPane*>(mNav->scrollFrame) : nullptr;
  if (!sidebar) sidebar = mNav;
  // A drag is refused whole, not cut short, unless the code view stays wider than 100 and the
  // sidebar wider than 30. With dx 50 a code view of 150 is refused and one of 151 allowed; with
  // dx -20 a sidebar of 50 is refused and one of 51 allowed.
  if (editor->width <= dx + 100 || sidebar->width <= 30 - dx) return false;
  // Everything right of the column moves with its edge; what spans the editing area
  // narrows as it moves.
  auto moveRight = [dx](CPane* pane, bool narrow) {
    // Item numbers may have no pane, hence the null test. A pane that narrows keeps its right
    // edge: moved by 20 and made 20 narrower, one spanning 200 to 700 then spans 220 to 700.
    if (!pane) return;
    pane->PlaceInEnclosure(pane->hEncl + dx, pane->vEncl, false);
    if (narrow) pane->ChangeSize({0, 0, -dx, 0}, false);
  };
  for (std::int16_t item = 1; item <= ItemCount(); ++item) {
    // These three make up the left column. They stay where they are and are widened by dx further
    // down, so moving them here as well would shift them out of place.
    if (item == L_NAVBAR || item == L_NAVBARSTAT || item == L_LOGO) continue;
    const bool spans = item == E_EDITOR || item == B_CONTAINER || item == T_MESSAGE || item == L_FORMSPANE;
    moveRight(GetPane(item, -1), spans);
  }
  moveRight(Gutter(), false);
  moveRight(mToolbar, true);
  sidebar->ChangeSize({0, 0, dx, 0}, false);
  if (mStatus) mStatus->ChangeSize({0, 0, dx, 0}, false);
  if (CPane* logo = GetPane(L_LOGO, -1)) logo->ChangeSize({0, 0, dx, 0}, false);
  if (window && gWindowSystem) gWindowSystem->InvalidateRect(window->hwnd, nullptr, false);
  return true;
}

void CScriptEditor::Setup(void* parameter) {
  host = static_cast<NativeHelperScript*>(parameter);
  // Opened without a host, the window makes an empty one for itself. ownsHost records that, and
  // Dispose unloads and deletes the host only in this case; a host passed in belongs to the
  // caller.
  if (!host) {
    host = new NativeHelperScript;
    ownsHost = true;
  }
  if (mStatus && mNav) mStatus->Layout(*mNav);
  // The toolbar over the code view and its margin.
  if (CXEditText* editor = Editor()) {
    const double scale = std::max(UIScaleFactor(), 1.0);
    mToolbar = new CToolbar;
    mToolbar->Init(window, this, std::int16_t(editor->width), kToolbarHeight, editor->hEncl,
                   editor->vEncl - kToolbarHeight - 4, scale);
    mToolbar->Rebuild(kScriptToolSet, false, false);
    mToolbar->AddSearchField(180);
    ConfigureEditor(*editor, this, scale);
    editor->keyFilter = [this](std::uint32_t character, int virtualKey) { return CodeViewKey(character, virtualKey); };
    editor->contextMenu = [this](Point screen) { return ShowCodeViewMenu(screen); };
    // Ctrl+click on a handler's name goes to its definition once the click is done.
    editor->onControlClick = [this] {
      std::int32_t start = 0, end = 0;
      Editor()->GetSelection(start, end);
      const std::string word = WordAround(EditorText(), static_cast<std::size_t>(std::max(0, start)));
      if (!word.empty() && gApplication) gApplication->PostChore(new CScriptEditorNavigationChore(this, word));
    };
  }
  // A script without a name cannot be stored or shown: it leaves the host.
  for (std::size_t i = host->mScripts.size(); i-- > 0;) {
    // The loop runs from the last script to the first because unloading takes entries out of
    // mScripts, which would make a forward index skip the one that moves up.
    CNativeScript* script = host->mScripts[i];
    if (script->mName[0] == 0 && !script->mExternal) host->UnloadScriptByName(script->mName);
  }
  if (EditsDocumentScripts()) TakeWriteAccess();
  // The last active script is shown first, else the first.
  std::string first;
  for (const CNativeScript* script : host->mScripts) {
    if (script->mExternal) continue;
    // Each loaded script replaces the choice made so far, while an unloaded one is taken only when
    // there is none yet. For A inactive, B active, C active and D inactive the choice goes A, B, C
    // and stays at C.
    if (first.empty() || script->mLoaded) first = PStrToString(script->mName);
  }
  // Only the name is noted here, so that RebuildRows can select its row; the text is loaded later,
  // when Before calls ShowScript.
  mCurrentName = first;
  RebuildRows();
  mBackupsEnabled = true;
}

// The reasons to refuse are tried in turn and the mutex comes last, so a window that is read-only
// for another reason never takes it from someone who could write. mHoldsScriptsMutex remembers
// whether it was obtained, since Dispose may release only what this window holds.
void CScriptEditor::TakeWriteAccess() {
  const char* refusal = nullptr;
  if (scriptsReadOnly || DocumentHooks().IsReadOnly()) {
    refusal = "You are logged in read-only. Changes you make will not be stored to the document.";
  } else if (DocumentHooks().IsServerClient() &&
             host->mScriptGeneration != GetSharedVariable(kScriptGenerationVariable)) {
    refusal =
        "The document scripts have been modified since you logged in. Please disconnect and reconnect to obtain "
        "current scripts.";
  } else if (!(mHoldsScriptsMutex = AcquireNamedMutex(kScriptsMutex))) {
    refusal = "Another user has write access to scripts so you cannot make changes at this time.";
  }
  if (!refusal) return;
  // From here on StoreScripts and Dispose write nothing to the document, although the text can
  // still be edited in the window.
  scriptsReadOnly = true;
  // Told once the window has opened.
  if (gApplication) gApplication->PostChore(new CReadOnlyAlertChore(refusal));
  else DocumentHooks().PostAlertChore("Read Only", refusal);
}

bool CScriptEditor::Before(void* parameter) {
  const bool shown = CForm::Before(parameter);
  // The tools of the plug-ins that search scripts, when they are loaded.
  if (mToolbar && gNameTable) {
    if (ToolHandler(kFindAllHandler)) mToolbar->AddTool(5003, kFindAllCommand, "Find All...");
    if (ToolHandler(kReferencesHandler)) mToolbar->AddTool(1035, kReferencesCommand, "References...");
  }
  // The name is taken out of mCurrentName before ShowScript runs. ShowScript begins by saving the
  // view state of the current script, and with the name still set it would replace that script's
  // remembered selection and scroll position with those of the freshly opened, empty field.
  const std::string name = mCurrentName;
  mCurrentName.clear();
  if (!name.empty()) ShowScript(name);
  else if (CXEditText* editor = Editor()) editor->SetFlags(editor->editFlags | kEditReadOnly);
  return shown;
}

// Null when the item is missing or is not a text field, which is why callers test the result
// before using it.
CXEditText* CScriptEditor::Editor() const { return dynamic_cast<CXEditText*>(GetPane(E_EDITOR)); }

// ---- The list ----

std::vector<std::string> CScriptEditor::RowNames() const {
  // Nodes are numbered from 1, unlike list rows, which count from 0.
  std::vector<std::string> names;
  if (!mNav) return names;
  for (std::int32_t n = 1; n <= mNav->nodes.Count(); ++n) names.push_back(mNav->nodes.Node(n).text);
  return names;
}

// Null when nothing is shown, when several rows are selected (mCurrentName is then empty) or when
// the host no longer has a script of that name. Because of this lookup, a rename or removal in the
// host has to be matched in mCurrentName.
CNativeScript* CScriptEditor::CurrentScript() const {
  if (!host || mCurrentName.empty()) return nullptr;
  Str255 name;
  StringToPStr(mCurrentName, name);
  return host->FindScript(name);
}

// Makes the list anew from the host's scripts, leaving out external ones, and selects the row of
// mCurrentName. All nodes are on level 1, so the row of a node just added is the count less one:
// the third node is row 2. If no name matches, nothing is selected.
void CScriptEditor::RebuildRows() {
  if (!mNav || !host) return;
  mNav->nodes.Clear();
  std::int32_t selected = -1;
  for (const CNativeScript* script : host->mScripts) {
    if (script->mExternal) continue;
    CHierListNode& node = mNav->nodes.NewNode(1, PStrToString(script->mName));
    node.command = kShowRowCommand;
    node.iconValue = MarkOf(*script);
    if (SameName(node.text, mCurrentName)) selected = mNav->nodes.Count() - 1;
  }
  mNav->NodesChanged();
  mNav->selection.Set().RemoveAll();
  if (selected >= 0) mNav->selection.SelectRow(selected, false, true);
  mNav->Refresh();
}

// Changes the marks in place and so keeps the rows and the selection, which RebuildRows would
// reset. A row whose script has left the host keeps its old mark.
void CScriptEditor::UpdateRowMarks() {
  if (!mNav || !host) return;
  for (std::int32_t n = 1; n <= mNav->nodes.Count(); ++n) {
    CHierListNode& node = mNav->nodes.Node(n);
    Str255 name;
    StringToPStr(node.text, name);
    if (const CNativeScript* script = host->FindScript(name)) node.iconValue = MarkOf(*script);
  }
  mNav->Refresh();
  if (mToolbar) mToolbar->UpdateCommandStates();
}

bool CScriptEditor::ShowScript(const std::string& name) {
  Str255 wanted;
  StringToPStr(name, wanted);
  CNativeScript* script = host ? host->FindScript(wanted) : nullptr;
  // An unknown or external script is refused before anything is touched, so the script shown until
  // now stays with its unsaved typing.
  if (!script || script->mExternal) return false;
  // These two calls must come before mCurrentName changes. Afterwards the text still in the field
  // would be taken for the new script's and written into its mSource.
  KeepViewState();
  CommitCurrentScript();
  CCompletionPopup::Cancel();
  mCurrentName = PStrToString(script->mName);
  RebuildRows();
  CXEditText* editor = Editor();
  if (!editor) return true;
  // While mShowing is set ItemHit does not treat a notice from the code view as an edit, so
  // loading a script neither marks the window modified nor starts completion.
  mShowing = true;
  // The field may be read-only from a window definition shown before, or from a start without any
  // script, so the flag is lifted here and set again further down if needed.
  editor->SetFlags(editor->editFlags & ~kEditReadOnly);
  editor->SetText(script->IsCode() ? ProgramLineEnds(script->mSource) : std::string());
  // Where the view stood when the script was last shown.
  editor->SetSelection(script->mSelectionStart, script->mSelectionEnd);
  if (editor->NativeWindow() && (script->mSelectionStart != 0 || script->mSelectionEnd != 0))
    gWindowSystem->SendMessage(editor->NativeWindow(), EM_SETFIRSTVISIBLELINE,
                               static_cast<WParam>(std::max(0, script->mFirstVisibleLine)), 0);
  mShowing = false;
  if (CCodeGutter* gutter = Gutter()) gutter->ClearMarkers(kBreakpointMarker);
  if (script->IsCode() && script->mCompiled) ShowBreakpointMarkers();
  mEditorChanged = false;
  // No text has this length. Recolour replaces it at once, but if it returns early for want of a
  // native window, the first edit still finds a different length and colours the text.
  mColouredLength = std::size_t(-1);
  ShowMessage(script->IsCode() ? script->mError : "");
  if (!script->IsCode()) {
    editor->SetFlags(editor->editFlags | kEditReadOnly);
    LoadLayout(*script);
  }
  SetEditMode(!script->IsCode());
  Recolour();
  if (mToolbar) mToolbar->UpdateCommandStates();
  return true;
}

// With mCurrentName empty, CurrentScript gives null, and commands that work on one script find
// nothing to act on. The shown script's text and view are saved first, as in ShowScript.
void CScriptEditor::ShowMultipleSelection() {
  KeepViewState();
  CommitCurrentScript();
  CCompletionPopup::Cancel();
  mCurrentName.clear();
  mEditorChanged = false;
  HideEditingViews();
  ShowMessage("");
}

std::vector<std::string> CScriptEditor::SelectedRowNames() const {
  std::vector<std::string> names;
  if (!mNav) return names;
  for (std::int32_t row = 0; row < mNav->Rows(); ++row)
    if (mNav->selection.IsSelected(row))
      if (const std::int32_t node = mNav->nodes.NodeOfRow(row)) names.push_back(mNav->nodes.Node(node).text);
  return names;
}

// ---- Editing ----

std::string CScriptEditor::EditorText() const {
  // Gives the field's text with its line ends converted, the form in which mSource is kept.
  // Offsets from the selection are applied to this form throughout, except in ReplaceAll.
  const CXEditText* editor = Editor();
  return editor ? ConvertLineEnds(editor->GetText()) : std::string();
}

// Calls ItemHit itself, so the new text takes the same path as a typed change: it is noted for the
// next commit, coloured, and the window marked modified.
void CScriptEditor::SetEditorText(const std::string& text) {
  CXEditText* editor = Editor();
  if (!editor) return;
  editor->SetText(ProgramLineEnds(text));
  ItemHit(E_EDITOR);
}

// Moves what is in the view into the script object and returns that object, also when there was
// nothing to move; null means that no script is shown. mModified is set only if the text really
// differs, so typing a letter and deleting it leaves the script unmodified. Nothing is compiled or
// stored here.
CNativeScript* CScriptEditor::CommitCurrentScript() {
  CNativeScript* script = CurrentScript();
  if (script && !script->IsCode()) CommitLayout(*script);
  if (!script || !script->IsCode() || !mEditorChanged) return script;
  const std::string text = EditorText();
  if (text != script->mSource) {
    script->mSource = text;
    script->mModified = true;
  }
  mEditorChanged = false;
  return script;
}

void CScriptEditor::Recolour() {
  CXEditText* editor = Editor();
  if (!editor || !editor->NativeWindow()) return;
  // ItemHit compares this length with the current one to decide whether an edit calls for
  // colouring again.
  mColouredLength = EditorText().size();
  ColouriseText();
  // The Handlers menu lists the handlers found.
  if (auto* handlers = mToolbar ? dynamic_cast<CMenuToolIcon*>(mToolbar->FindToolByCommand(kHandlersToolCommand))
                                : nullptr) {
    handlers->items.clear();
    handlers->commands.clear();
    for (std::size_t i = 0; i < Colouring().handlers.size() && i < std::size_t(kMaxHandlerItems); ++i) {
      if (i) handlers->items += ';';
      handlers->items += Colouring().handlers[i].name;
      // Names and commands are filled in step, so the first handler has the base plus 1. The base
      // itself is never used, and DoCommand leaves it out of the range it accepts.
      handlers->commands.push_back(kGoToHandlerBase + std::int32_t(i) + 1);
    }
  }
}

void CScriptEditor::GoToHandlerItem(std::size_t n) {
  CXEditText* editor = Editor();
  // n counts from 1, and the menu may have been filled from an earlier colouring with more
  // handlers, so it is checked against the present list.
  if (!editor || n < 1 || n > Colouring().handlers.size()) return;
  const StyleRange line = LineRange(EditorText(), Colouring().handlers[n - 1].line);
  editor->ActivateField();
  editor->SetSelection(std::int32_t(line.start), std::int32_t(line.start));
}

// Commits the view first, so that text typed since the last commit is stored too. A false result,
// from a read-only window or a failed write, leaves modified and backupPending as they were, and
// Dispose can then still try to write. The generation is raised only after the write succeeded, so
// others are not told of a change that never reached the document.
bool CScriptEditor::StoreScripts() {
  CommitCurrentScript();
  if (!host || scriptsReadOnly) return false;
  if (!WriteScriptsToDocument(*host)) return false;
  // Other users of a server document learn that the scripts changed.
  if (DocumentHooks().IsServerClient()) SetSharedVariable(kScriptGenerationVariable, ++host->mScriptGeneration);
  modified = false;
  backupPending = false;
  if (window) CWindow::SetModifiedMark(window, false);
  return true;
}

// backupPending is set by every change, but the tick is taken only by the change that turns
// modified on, so further typing does not move it.
void CScriptEditor::MarkModified() {
  backupPending = true;
  if (modified) return;
  modified = true;
  mLastBackupTick = Ticks();
  if (window) CWindow::SetModifiedMark(window, true);
}

// ---- Commands ----

void CScriptEditor::ItemHit(std::int16_t item) {
  if (mToolbar && (item == kToolbarSearchItem || item == kToolbarClearItem || item == kToolbarFindNextItem))
    return SearchFieldHit(mToolbar->searchField, item);
  if (item >= B_BACK && item <= T_V) return LayoutItemHit(item);
  // Other items, and notices caused by ShowScript itself, go to the base form only.
  if (item != E_EDITOR || mShowing) return CForm::ItemHit(item);
  CNativeScript* script = CurrentScript();
  if (!script || !script->IsCode()) return;
  mEditorChanged = true;
  // Colouring compiles the whole text: only when the length changed.
  if (EditorText().size() != mColouredLength) Recolour();
  MarkModified();
  // The noted character is used once. A change without a typed character, such as a paste or the
  // indentation inserted below, finds 0 here and so brings neither a further indentation nor a
  // completion list.
  const std::uint32_t typed = std::exchange(mTypedCharacter, 0);
  if (typed == '\n') {
    // A new line takes the indentation of the line above.
    CXEditText* editor = Editor();
    std::int32_t start = 0, end = 0;
    editor->GetSelection(start, end);
    const std::string text = EditorText();
    // Looks for the line end just before the caret. For "  let x" followed by a line end at offset
    // 7 the caret is at 8 and the search from 7 finds 7, so the caret starts a new line. The text
    // before it, from 0 to 7, is then the line whose indentation IndentAfter works out.
    const std::size_t lineStart = text.rfind('\n', start > 0 ? static_cast<std::size_t>(start) - 1 : 0);
    if (start > 0 && lineStart != std::string::npos && static_cast<std::size_t>(start) == lineStart + 1) {
      const std::size_t previous = lineStart == 0 ? 0 : text.rfind('\n', lineStart - 1);
      const std::size_t from = previous == std::string::npos ? 0 : previous + 1;
      const std::string indent = IndentAfter(std::string_view(text).substr(from, lineStart - from));
      if (!indent.empty()) editor->InsertText(indent);
    }
  } else if (typed >= 32) {
    OfferCompletion();
  }
}

// Sees each key before the field does; true means the key is used up and the field must not get
// it. An open completion list has the first claim, then Option with the down arrow, and the rest
// is only noted for ItemHit.
bool CScriptEditor::CodeViewKey(std::uint32_t character, int virtualKey) {
  if (CCompletionPopup::Current()) {
    // Arrow keys come without a character, so they are turned into the codes 30 and 31 for the
    // list. Any other key without a character stays 0 and is not offered to it.
    const std::int16_t key = character == 0 ? (virtualKey == VK_UP ? 30 : virtualKey == VK_DOWN ? 31 : 0)
                                            : static_cast<std::int16_t>(character);
    if (key && CCompletionPopup::Key(key)) return true;
  }
  if (character == 0 && virtualKey == VK_DOWN && CurrentUIPort().KeyIsDown(kKeyOption)) {
    SelectNextParameter();
    return true;
  }
  // Return arrives as 13 but is noted as a line feed, which is what ItemHit tests for. Control
  // characters and 127 are not noted, so deleting text offers no completion.
  if (character == 13) mTypedCharacter = '\n';
  else if (character >= 32 && character != 127) mTypedCharacter = character;
  return false;
}

// Works out the word before the caret, decides from its line whether completion fits there, and
// shows or cancels the list. It runs after every typed character, so a list that no longer fits is
// taken away here.
void CScriptEditor::OfferCompletion() {
  CXEditText* editor = Editor();
  if (!editor) return;
  std::int32_t start = 0, caret = 0;
  editor->GetSelection(start, caret);
  const std::string text = EditorText();
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(0, caret)), text.size());
  // The line starts after the last line end before the caret. In "a", line end, "let" with the
  // caret at 5, the search from 4 finds 1, so the line starts at 2 and its text up to the caret is
  // "let".
  const std::size_t lineStart = at == 0 ? 0 : (text.rfind('\n', at - 1) == std::string::npos ? 0 : text.rfind('\n', at - 1) + 1);
  const std::string line = text.substr(lineStart, at - lineStart);
  const std::size_t wordStart = WordStart(text, at);
  if (!line.empty() && line.back() == '(') return CCompletionPopup::Cancel();
  // The style of the line's first character: comments and constants are not completed.
  std::int16_t lineStyle = 0;
  for (const StyleRange& range : Colouring().ranges)
    if (range.start <= lineStart && lineStart < range.end) lineStyle = range.style;
  if (!WordWantsCompletion(at - wordStart) || IsCompletionSuppressed(line, lineStyle)) return CCompletionPopup::Cancel();
  const std::string word = text.substr(wordStart, at - wordStart);
  const CompletionKind kind = CompletionKindAfter(WordBefore(line, wordStart - lineStart));
  std::vector<std::string> windows, own;
  for (const CNativeScript* entry : host ? host->mScripts : std::vector<CNativeScript*>())
    if (!entry->IsCode()) windows.push_back(PStrToString(entry->mName));
  // Handler names come from the latest colouring and so include ones just typed. The names added
  // next come from the script's own table, if it has one, without the hidden ones.
  for (const HandlerLine& handler : Colouring().handlers) own.push_back(handler.name);
  if (const CNativeScript* script = CurrentScript(); script && script->mTable)
    for (std::int32_t i = 1; i <= script->mTable->Count(); ++i)
      if (CIdentifier* name = script->mTable->IdentifierAt(i); name && !name->mHidden) own.push_back(PStrToString(name->mName));
  const std::vector<std::string> items = CompletionItems(BuildCompletionList(word, kind, windows, own));
  if (items.empty()) return CCompletionPopup::Cancel();
  // Kept for TakeCompletion, which runs later, when an item is chosen, and must know where the
  // word began.
  mCompletionStart = wordStart;
  // Under the caret's line.
  Point where{0, 0};
  if (editor->NativeWindow()) {
    // The answer packs the horizontal position into the low 16 bits and the vertical one into the
    // high 16. Both are read as signed, since a character scrolled out of view has negative
    // positions.
    const LResult place = gWindowSystem->SendMessage(editor->NativeWindow(), EM_POSFROMCHAR, static_cast<WParam>(at), 0);
    const std::int32_t lineHeight = static_cast<std::int32_t>(
        gWindowSystem->SendMessage(editor->NativeWindow(), EM_GETLINEHEIGHT, 0, 0));
    Rect frame;
    editor->GetFrame(frame);
    where = editor->LocalToScreen({frame.left + static_cast<std::int16_t>(place & 0xFFFF),
                                   frame.top + static_cast<std::int16_t>((place >> 16) & 0xFFFF) + lineHeight});
  }
  CCompletionPopup::Show(items, where, [this](const std::string& item) { TakeCompletion(item); });
}

void CScriptEditor::TakeCompletion(const std::string& item) {
  CXEditText* editor = Editor();
  if (!editor) return;
  std::int32_t start = 0, caret = 0;
  editor->GetSelection(start, caret);
  const AcceptedCompletion accepted = AcceptCompletionItem(item);
  // The word is replaced from its start to the present caret, so letters typed while the list was
  // open go too. The start is held to the caret at most, in case the text before it has become
  // shorter.
  const auto wordStart = static_cast<std::int32_t>(std::min<std::size_t>(mCompletionStart, static_cast<std::size_t>(caret)));
  editor->SetSelection(wordStart, caret);
  editor->InsertText(accepted.text);
  Recolour();
  if (accepted.help) {
    const std::string name = WordAround(accepted.text, 0);
    ShowScriptHelp(name);
  }
  if (!accepted.caret) return;
  // The caret offset counts from the start of the inserted text: a word starting at 10 with an
  // offset of 6 puts the caret at 16, from where the first parameter is then selected.
  const auto inside = wordStart + static_cast<std::int32_t>(*accepted.caret);
  editor->SetSelection(inside, inside);
  SelectNextParameter();
}

void CScriptEditor::SelectNextParameter() {
  CXEditText* editor = Editor();
  if (!editor) return;
  std::int32_t start = 0, caret = 0;
  editor->GetSelection(start, caret);
  if (const auto parameter = NextParameter(EditorText(), static_cast<std::size_t>(std::max(0, caret))))
    editor->SetSelection(static_cast<std::int32_t>(parameter->first), static_cast<std::int32_t>(parameter->second));
}

// Replaces every match whatever its case and returns how many there were. An empty search text is
// refused at the start, because it would match at the same place for ever.
std::size_t CScriptEditor::ReplaceAll(const std::string& find, const std::string& with) {
  CXEditText* editor = Editor();
  const CNativeScript* script = CurrentScript();
  if (!editor || !script || !script->IsCode() || find.empty()) return 0;
  // The result goes straight back into the field, so the text is taken with the field's own line
  // ends and not through EditorText.
  const std::string text = editor->GetText();  // as the field holds it
  std::string replaced;
  std::size_t count = 0, at = 0;
  const auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  for (;;) {
    // The search goes on behind each match and never looks at replaced text, so matches do not
    // overlap: "aa" is found twice in "aaaa", and replacing "a" by "aa" in "aba" gives "aabaa"
    // with a count of 2.
    const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(), find.begin(), find.end(),
                                   [&](char a, char b) { return lower(a) == lower(b); });
    const auto index = static_cast<std::size_t>(found - text.begin());
    // Copies the stretch between the last match and this one. When no match is left this stretch
    // is the rest of the text, so it must be copied before the loop is left.
    replaced.append(text, at, index - at);
    if (found == text.end()) break;
    replaced += with;
    at = index + find.size();
    ++count;
  }
  if (count == 0) return 0;
  // One change, which Undo takes back whole.
  editor->SelectAll();
  editor->InsertText(replaced);
  return count;
}

void CScriptEditor::FindAndReplaceCommand() {
  CScriptReplace::Request request;
  if (mToolbar && mToolbar->searchField) request.find = mToolbar->searchField->GetText();
  if (CXEditText* editor = Editor()) {
    std::int32_t start = 0, end = 0;
    editor->GetSelection(start, end);
    // A selection in the code view takes precedence over the text of the toolbar's search field as
    // the suggested search text.
    if (start < end) request.find = EditorText().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  }
  if (!AskScriptReplace(request)) return;
  const std::size_t count = ReplaceAll(request.find, request.with);
  ShowMessage(count == 0 ? "Not found." : std::to_string(count) + (count == 1 ? " match replaced." : " matches replaced."));
}

// Colours afresh first, because ItemHit skips colouring while the length stays the same, and the
// copied styles must belong to the text as it is now. Without wholeScript the selection is copied,
// which may be empty.
std::string CScriptEditor::StyledCopy(bool html, bool wholeScript, bool divForm) {
  Recolour();
  const std::string text = EditorText();
  std::size_t start = 0, end = text.size();
  if (!wholeScript) {
    std::int32_t from = 0, to = 0;
    if (CXEditText* editor = Editor()) editor->GetSelection(from, to);
    start = static_cast<std::size_t>(std::max(0, from));
    end = static_cast<std::size_t>(std::max(from, to));
  }
  return html ? StyledHTML(text, Colouring().ranges, start, end, divForm) : StyledRTF(text, Colouring().ranges, start, end);
}

void CScriptEditor::CopyStyled(bool html, bool wholeScript) {
  MClipboard* clipboard = EditorClipboard();
  if (!clipboard) return;
  // The div form while Ctrl is held (never in a run without windows).
  const bool divForm = html && !HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyControl);
  const std::string copy = StyledCopy(html, wholeScript, divForm);
  if (html) PutClipboardHTML(*clipboard, copy);
  else PutClipboardRTF(*clipboard, copy);
}

// False tells the field that no menu was shown here, as for a window definition. Choosing nothing
// gives 0 and still returns true. Commands other than the two styled copies are carried out by the
// field itself.
bool CScriptEditor::ShowCodeViewMenu(Point screen) {
  const CNativeScript* script = CurrentScript();
  if (!script || !script->IsCode()) return false;
  auto* menu = new CContextMenu;
  menu->AddItems({18, 19, 20});
  menu->AddItems({kCopyAsHTMLCommand, kCopyAsRTFCommand});
  const std::int32_t chosen = menu->Show(screen);
  menu->Dispose();
  if (chosen == kCopyAsHTMLCommand || chosen == kCopyAsRTFCommand) CopyStyled(chosen == kCopyAsHTMLCommand, false);
  else if (chosen != 0 && Editor()) Editor()->DoCommand(chosen);
  return true;
}

// Stores selection and scroll position in the script object, where ShowScript finds them again.
// This does not count as a change, so neither mModified nor the window's mark is touched.
void CScriptEditor::KeepViewState() {
  CNativeScript* script = CurrentScript();
  CXEditText* editor = Editor();
  if (!script || !script->IsCode() || !editor || !editor->NativeWindow()) return;
  editor->GetSelection(script->mSelectionStart, script->mSelectionEnd);
  script->mFirstVisibleLine =
      static_cast<std::int32_t>(gWindowSystem->SendMessage(editor->NativeWindow(), EM_GETFIRSTVISIBLELINE, 0, 0));
}

bool CScriptEditor::ValidateField(std::int16_t item) {
  if (item == E_EDITOR) KeepViewState();
  return CForm::ValidateField(item);
}

std::string CScriptEditor::GetHelpTopic() {
  if (mLayoutShown) return "custom user interface";
  std::int32_t start = 0, end = 0;
  if (CXEditText* editor = Editor()) editor->GetSelection(start, end);
  if (start < end && static_cast<std::size_t>(end - start) < kHelpTopicBytes)
    return EditorText().substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
  return "RORorudu Script Editor";
}

// Null until the script has been compiled, and for window definitions. ShowEditorBreakpoints also
// uses the result to tell whether a given compiler belongs to the script now shown.
CCompiler* CScriptEditor::BreakpointCompiler() {
  CNativeScript* script = CurrentScript();
  return script && script->IsCode() && script->mCompiled ? script->mCompiler : nullptr;
}

void CScriptEditor::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  CXEditText* active = CXEditText::ActiveText();
  // Return means find next only while the toolbar's search field has the focus; elsewhere it goes
  // on to the base form.
  const bool inSearch = mToolbar && active && active == mToolbar->searchField;
  if (character == 13 && inSearch) return SearchFieldHit(mToolbar->searchField, kToolbarFindNextItem);
  if (character == 27) {
    CCompletionPopup::Cancel();
    return EscapeKey(mToolbar ? mToolbar->searchField : nullptr);
  }
  CForm::DoKeyDown(character, event);
}

void CScriptEditor::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // A layout's last change is undone (and redone) from the Edit menu.
  if (mLayoutShown && mLayoutUndo.DoCommand(command)) return;
  if (command > kGoToHandlerBase && command <= kGoToHandlerBase + kMaxHandlerItems)
    return GoToHandlerItem(std::size_t(command - kGoToHandlerBase));
  switch (command) {
    case kShowRowCommand:
      if (!mNav) return;
      if (mNav->selection.Count() > 1) return ShowMultipleSelection();
      // Nothing left selected: the first row again.
      if (mNav->selection.Count() == 0 && mNav->Rows() > 0) mNav->selection.SelectRow(0, false, true);
      // The row shown already reloads nothing: its caret, scroll and undo history stay.
      if (mNav->SelectedNode() && !SameName(mNav->SelectedNode()->text, mCurrentName))
        ShowScript(mNav->SelectedNode()->text);
      return;
    case kMarginClickCommand:
      // A breakpoint set or cleared; it counts once the script is compiled.
      ToggleBreakpoint(a);
      return;
    case kFindCommand: return FindCommand(mToolbar ? mToolbar->searchField : nullptr);
    case kFindSelectedCommand:
    case kFindSelectedBackCommand: return FindSelectedCommand(mToolbar ? mToolbar->searchField : nullptr);
    case kReplaceCommand: return FindAndReplaceCommand();
    case kReferencesCommand:
    case kFindAllCommand: {
      std::int32_t start = 0, end = 0;
      if (Editor()) Editor()->GetSelection(start, end);
      std::string selected = EditorText().substr(static_cast<std::size_t>(std::max(0, start)),
                                                 static_cast<std::size_t>(std::max(0, end - start)));
      if (command == kReferencesCommand) {
        // A selection that is empty or longer than 254 bytes is passed as an empty text; the
        // handler is called all the same.
        if (selected.empty() || selected.size() > 254) selected.clear();
        std::vector<ScriptValue> arguments;
        arguments.push_back(TextValue(selected));
        CallToolHandler(kReferencesHandler, std::move(arguments));
        return;
      }
      const std::string searched = mToolbar && mToolbar->searchField ? mToolbar->searchField->GetText() : "";
      ScriptValue window;
      window.SetHandle(ScriptWindows().HandleForWindow(*this));
      std::vector<ScriptValue> arguments;
      // The longer of the two texts is searched for, and the selection wins a tie: with "category"
      // in the search field and "cat" selected, the handler gets "category".
      arguments.push_back(TextValue(searched.size() > selected.size() ? searched : selected));
      arguments.push_back(window.Bits());
      CallToolHandler(kFindAllHandler, std::move(arguments));
      return;
    }
    case kClearSearchOnClickCommand: return ClearSearch();
    case kNextParameterCommand: return SelectNextParameter();
    case kCopyAsHTMLCommand:
    case kCopyAsRTFCommand: return CopyStyled(command == kCopyAsHTMLCommand, false);
    case kHelpOnThisCommand:
      // Falls through to the base form's own help when no page was shown for the topic.
      if (ShowScriptHelp(GetHelpTopic())) return;
      break;
    case kActivateScriptCommand: return CompileAndActivate(false);
    case kRunScriptOnceCommand: return CompileAndActivate(true);
    case kDeactivateScriptCommand: return DeactivateCurrentScript();
    case kSidebarPlusCommand: return NewScriptCommand();
    case kSidebarActionCommand: return ShowScriptMenu();
    case kScriptLogFileCommand:
      // The program's own command shows the log file in the desktop's text editor.
      return CForm::DoCommand(kShowLogFileCommand, a, b);
    case kSaveDocumentCommand:
      if (!EditsDocumentScripts()) break;
      if (!scriptsReadOnly && !StoreScripts())
        DoAlert("The scripts could not be stored", "The document has no place for them.", 0, nullptr, kDefaultButtons,
                nullptr, nullptr, 0);
      break;  // the document itself is saved by the application
    default: break;
  }
  CForm::DoCommand(command, a, b);
}

// The log file and help are available with no script shown. Everything after the test for a code
// script acts on its text or on its loaded state.
void CScriptEditor::UpdateMenus() {
  CForm::UpdateMenus();
  EnableMenuCommand(kScriptLogFileCommand);
  EnableMenuCommand(kHelpOnThisCommand);
  if (mLayoutShown) mLayoutUndo.UpdateMenus();
  const CNativeScript* script = CurrentScript();
  if (!script || !script->IsCode()) return;
  for (std::int32_t command : {kFindCommand, kFindSelectedCommand, kReplaceCommand, kCopyAsHTMLCommand, kCopyAsRTFCommand})
    EnableMenuCommand(command);
  if (ToolHandler(kFindAllHandler)) EnableMenuCommand(kFindAllCommand);
  if (ToolHandler(kReferencesHandler)) EnableMenuCommand(kReferencesCommand);
  if (script->mLoaded) EnableMenuCommand(kDeactivateScriptCommand);
  EnableMenuCommand(kActivateScriptCommand);
  EnableMenuCommand(kRunScriptOnceCommand);
  EnableMenuCommand(kHandlersToolCommand);
  if (EditsDocumentScripts() && !scriptsReadOnly) EnableMenuCommand(kSaveDocumentCommand);
}

// True lets the window close. Unsaved changes usually need no question, because Dispose writes
// them; a question comes up only when they cannot be written, or when Shift is held.
bool CScriptEditor::ConfirmClose(bool quitting) {
  if (closeDecided || !modified) return true;
  if (scriptsReadOnly || DocumentHooks().IsReadOnly()) {
    return DoAlert("Do you want to discard your changes?",
                   "You do not have write access to the scripts, so they changes cannot be saved to the document", 0,
                   nullptr, "Discard Changes", "Don't Close", nullptr, 0) == 1;
  }
  if (!HeadlessFlag && CurrentUIPort().KeyIsDown(kKeyShift)) {
    const int answer = DoAlert("Do you want to close the scripts without saving changes to the document?",
                               "Any script changes will remain active for you in this session. If you you reopen the "
                               "Scripts window, the changes will save to the document next time you close Scripts",
                               0, nullptr, "Don't Save to Document", "Save to Document", nullptr, 0);
    // Clearing modified is what keeps Dispose from writing the scripts. The other button leaves it
    // set, so the changes are stored as usual.
    if (answer == 1) modified = false;
  }
  (void)quitting;
  return true;
}

// The order matters. View state and text are committed while the host and the field still exist,
// the document is written after that, and the mutex is released only after the write, so no other
// user can begin editing in between. The host goes last, and the pane pointers are cleared before
// the form is torn down.
void CScriptEditor::Dispose() {
  CCompletionPopup::Cancel();
  // Breakpoints count no more for the scripts of this window.
  if (host)
    for (CNativeScript* script : host->mScripts)
      if (script->mCompiler && script->mCompiler->mBreakpointEditor == BreakpointLink()) {
        // Only compilers linked to this window are detached; the hooks are then worked out again
        // without its breakpoints.
        script->mCompiler->mBreakpointEditor = nullptr;
        script->mCompiler->UpdateDebugHooks();
      }
  KeepViewState();
  CommitCurrentScript();
  if (!scriptsReadOnly && EditsDocumentScripts() && modified && host) WriteScriptsToDocument(*host);
  if (mHoldsScriptsMutex) ReleaseNamedMutex(kScriptsMutex);
  mHoldsScriptsMutex = false;
  if (sDocumentEditor == this) sDocumentEditor = nullptr;
  if (ownsHost && host) {
    host->UnloadScripts();
    // The host is unlinked before it is deleted, so that it cannot be reached through the link
    // afterwards.
    UnlinkHost(host);
    delete host;
  }
  host = nullptr;
  mNav = nullptr;
  mStatus = nullptr;
  mToolbar = nullptr;
  mFormsPane = nullptr;
  mLayoutUndo.Clear();
  CForm::Dispose();
}

// ---- Opening ----

CScriptEditor* DocumentScriptEditor() { return sDocumentEditor; }

// True also when no window is open, so callers can read the result as leave to go on. False means
// the user or the window declined.
bool CloseDocumentScriptEditor() {
  CScriptEditor* editor = sDocumentEditor;
  return !editor || (editor->ConfirmClose(false) && editor->Close(false));
}

// A second call brings the open window to the front instead of making another, which keeps
// sDocumentEditor the only editor of these scripts. False means there is no host to show or the
// form could not be made.
bool OpenDocumentScriptEditor() {
  if (sDocumentEditor && sDocumentEditor->window) {
    gDesktop->SelectWindow(sDocumentEditor->window);
    return true;
  }
  EnsureDocumentScriptsLoaded();
  NativeHelperScript* head = HeadHost();
  if (!head) return false;
  auto* editor = new CScriptEditor;
  // Set before InitForm, so that code run while the form opens already finds this editor through
  // DocumentScriptEditor. It is taken back if the opening fails.
  sDocumentEditor = editor;
  if (!editor->InitForm(kScriptEditorForm, head, nullptr)) {
    sDocumentEditor = nullptr;
    return false;
  }
  return true;
}

// ---- Reported errors, breakpoints and help ----

void ShowScriptErrorInEditor(CScriptEditor& editor) { editor.RevealReportedError(); }

// Shows the script and line of the last reported error, and unloads the script if the report asks
// for it. A report for a script that this host lacks is left in place and nothing changes.
void CScriptEditor::RevealReportedError() {
  // A copy, because the shared report is cleared below while its line and text are still needed.
  ScriptErrorReport report = LastScriptError();
  if (report.scriptName.empty() || !host) return;
  Str255 name;
  StringToPStr(report.scriptName, name);
  CNativeScript* script = host->FindScript(name);
  if (!script || !ShowScript(report.scriptName)) return;
  // Cleared once the script is shown, so that the same error is not revealed again on a later
  // call.
  LastScriptError() = ScriptErrorReport();
  if (!report.text.empty() && report.deactivate && script->mLoaded && script->mTable) {
    // Unloaded as the debugger asked, without its Unload handler.
    if (CIdentifier* unload = CNameTable::Lookup(script->mTable, PStrConstant("Unload"), 1)) {
      // With the handler gone from the script's table, the Unload call that follows finds none to
      // run.
      script->mTable->Remove(unload);
      unload->Dispose();
    }
    script->Unload();
  }
  ShowScriptLine(report.line, 0);
  if (!report.text.empty()) ShowMessage(report.text.substr(0, 255));
  UpdateRowMarks();
}

// Acts only if the script shown belongs to this compiler. For another script nothing is lost,
// since ShowScript puts up its breakpoint markers when it is next shown.
void ShowEditorBreakpoints(CCompiler* compiler) {
  CScriptEditor* editor = DocumentScriptEditor();
  if (editor && compiler && editor->BreakpointCompiler() == compiler) editor->ShowBreakpointMarkers();
}

bool IsBuiltInFunctionName(const std::string& name) {
  // The tables must exist before gScriptIntrinsics is searched. Only value functions count, so
  // another kind of built-in name gives false.
  InitScriptNameTables();
  Str255 pascal;
  StringToPStr(name, pascal);
  CIdentifier* found = CNameTable::Lookup(gScriptIntrinsics, pascal, kWholeChain);
  return found && found->IdentifierClass() == kValueFunction;
}

// Event handler names are tried before built-in functions, so a word that is both gets the page on
// scripts. The finished name is put into lower case whole: "Load", if it names an event, gives a
// name ending in "scripts_load.html". An unknown or empty word gives an empty string.
std::string ScriptHelpPage(const std::string& word) {
  if (word.empty()) return {};
  std::string page;
  for (std::int16_t event = 0; event < kEventCount && page.empty(); ++event)
    if (SameName(EventHandlerName(event), word)) page = "brantovale_scripts_" + word + ".html";
  if (page.empty() && IsBuiltInFunctionName(word)) page = "brantovale_calculations_" + word + ".html";
  std::transform(page.begin(), page.end(), page.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return page;
}

bool ShowScriptHelp(const std::string& word) {
  // The manual's own entry for the word, else its chapter on scripts for any handler or
  // built-in function.
  std::string page = HelpPageForWord(word);
  // ScriptHelpPage serves here only to tell whether the word is a handler or a built-in function;
  // the page name it builds is not opened.
  if (page.empty() && !ScriptHelpPage(word).empty()) page = "scripting.html#scripts";
  if (page.empty()) {
    LogMessage("[INFO] no manual page for %s", word.c_str());
    return false;
  }
  return ShowManualPage(page);
}
