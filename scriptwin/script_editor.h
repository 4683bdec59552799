// CScriptEditor: the Scripts window (FORM 3006 "F_SCRIPT") in which the scripts of a
// script host are listed, edited, compiled, activated and stored. Left, the navigation
// list of the host's own scripts (a mark tells active from inactive) over the status strip
// whose "+" adds a script through the naming dialog (script_name_dialog.h) and whose menu
// button renames, deletes or saves the selected script to a file or the scripts as XML,
// and whose grip, dragged, moves the boundary between the list and the editing area;
// right, the toolbar (Run Once, Activate, Deactivate, Log File, and the Handlers menu that moves the
// caret to a handler, and the search field) over the code view, whose text the script
// compiler colours (syntax_colouriser.h: HTML, XML and JSON texts by their lexers), with
// the margin where breakpoints are set, and the message line under it.
//
// The code view helps while a script is typed: a word of 4 to 19 bytes offers the names
// that begin with it (script_completion.h) in a list under the caret, a chosen template puts
// the caret in its first parameter (Alt+Down the next), a new line takes the indentation of
// the one above, Ctrl+click or Escape on a selected handler name goes to its definition and
// Escape with nothing selected back again; Find (Ctrl+F, the search field) marks every
// match, Find Selected (Ctrl+G) goes to the next, Replace replaces them all, and the tools
// Find All... and References... call the search plug-ins' handlers when they are loaded
// ("__Script_Adv_Find:FindAll", "__xref:FindRefs"); Help on this
// opens the manual's page of the handler or built-in selected; the view's context menu
// copies the selection as HTML or RTF with its colours. Each script keeps its caret,
// selection and first line shown while another is shown.
//
// Activate compiles the shown script and loads it (its Load handler runs); a compile error
// shows in the message line and selects its line; Run Once does the same and unloads the
// script again. The document's editor (one at a time, Show > Scripts) edits the document's
// own scripts: Save Document (command 5) stores them into the document and saves it, and a
// window closed with changes stores them as it goes. Only one user of a document changes
// its scripts at a time (the "edit_scripts" mutex, held from opening to closing); to a user
// who may not, or whose document is read-only, the window says so when it opens, stays
// read-only and asks before its changes are dropped. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scriptide/windows/form_template.h"
#include "scriptwin/syntax_colouriser.h"
#include "ui/framework/document_window.h"
#include "ui/framework/form.h"

class CFormsPane;
class CHierNavListPane;
class CNativeScript;
class CSidebarStatus;
class CToolbar;
class CXEditText;
class NativeHelperScript;

constexpr std::int16_t kScriptEditorForm = 3006;
constexpr std::int32_t kActivateScriptCommand = 1023, kDeactivateScriptCommand = 1024,
                       kRunScriptOnceCommand = 1045, kScriptLogFileCommand = 1035, kHandlersToolCommand = 1036;

class CScriptEditor : public CForm, public MSyntaxColouriser {
 public:
  enum Item : std::int16_t {
    E_EDITOR = 1, B_CONTAINER, L_NAVBAR, L_NAVBARSTAT, L_LOGO, T_MESSAGE, L_FORMSPANE,
    // The layout pane's controls (script_editor_layout.cpp).
    B_BACK, B_FORWARD, B_TOBACK, B_TOFRONT, B_LTEXT, B_CTEXT, B_RTEXT, T_JUST, C_ORDER, T_TITLE, E_TITLE, C_GROW,
    B_ADD, C_GUIDES, B_SORT, R_SM, R_LG, X_LINE, C_BOLD, C_ITALIC, T_Z, C_IDENT, B_VSIZING, B_HSIZING, T_H, T_V
  };

  NativeHelperScript* host = nullptr;  // the scripts edited
  bool ownsHost = false;               // made by Setup; disposed with the window
  // The scripts may not be stored (the document's, for this user); they may still be
  // changed and run for the session.
  bool scriptsReadOnly = false;
  bool backupPending = false;

  // ---- The form ----
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // parameter: the host whose scripts are edited, or null for a host of the window's own.
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  // The code view's state goes into the shown script when the view is left.
  bool ValidateField(std::int16_t item) override;
  // The word selected in the code view (below 64 bytes), else "RORorudu Script Editor".
  std::string GetHelpTopic() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  // Idle time: the backup of changed scripts, at most once a minute (3,600 ticks).
  void Dawdle(std::uint32_t& wantedTicks) override;
  bool ConfirmClose(bool quitting) override;
  void Dispose() override;

  // The name the window's backup carries: the document's file name (the window title of a
  // script document without a file); "<no document is open>" without a document.
  virtual std::string DocumentName() const;
  // Writes every script of the list to "Scripts Backup for <DocumentName>.bvxml" in the
  // autosave folder; the file's path ("" when it could not be written).
  std::string BackUpScripts();

  // True for the document's editor; a script document window edits a host of its own.
  virtual bool EditsDocumentScripts() const { return true; }

  // ---- The list ----
  std::vector<std::string> RowNames() const;
  // The shown script's name ("" when none) and its entry (null when the host has none).
  const std::string& CurrentScriptName() const { return mCurrentName; }
  CNativeScript* CurrentScript() const;
  // Commits the shown script, then shows the named one and selects its row; false when the
  // list has no such row. Ctrl and Shift clicks select several rows: the editing views
  // then hide, and the list's menu deletes or saves the rows selected.
  bool ShowScript(const std::string& name);

  // ---- Editing ----
  // The code view's text (LF line ends) and its replacement, as typing would leave it.
  std::string EditorText() const;
  void SetEditorText(const std::string& text);
  // Writes the code view's text into the shown script when it changed; the script.
  CNativeScript* CommitCurrentScript();
  // Activate (runOnce false) or Run Once (true) of the shown script.
  void CompileAndActivate(bool runOnce);
  void DeactivateCurrentScript();
  // The "+" command: names a new script (asked again while the name is taken) and adds it.
  void NewScriptCommand();
  // Adds a script to the host and the list (replacing one of the name) and shows it.
  CNativeScript* AddScriptToList(const std::string& name, const std::string& text, bool active);
  // The list's menu (the status strip's action button): its items for the rows selected,
  // each with its code (0 rename, 1 delete, 2 save the selected scripts as XML, 3 save all
  // as XML, 11 save the script as a file); with several rows, delete and save them.
  struct ScriptMenuItem {
    std::string title;
    int code = 0;
  };
  std::vector<ScriptMenuItem> ScriptMenuItems() const;
  void ShowScriptMenu();
  void DoScriptMenuCommand(int code);
  // Stores the host's scripts into the document; false when they could not be stored.
  bool StoreScripts();
  // The window's contents changed: the title's mark, and the scripts wait to be stored.
  void MarkModified();

  // ---- The code view ----
  // The shown script's compiled form, whose breakpoints the margin shows (null when it is
  // not compiled).
  CCompiler* BreakpointCompiler() override;
  void Recolour() override;
  // The completion list for what was typed before the caret (none when nothing matches);
  // TakeCompletion puts an item of it in place of the typed word.
  void OfferCompletion();
  void TakeCompletion(const std::string& item);
  // ShowScriptErrorInEditor on this window.
  void RevealReportedError();
  // Alt+Down: the next parameter placeholder after the caret.
  void SelectNextParameter();
  // Replace: every match of find (ASCII case ignored) by with, as one change; the number.
  std::size_t ReplaceAll(const std::string& find, const std::string& with);
  // The selection (or the whole script) as styled HTML or RTF, as the copy puts it on the
  // clipboard.
  std::string StyledCopy(bool html, bool wholeScript, bool divForm = false);
  void CopyStyled(bool html, bool wholeScript);

  // ---- The layout pane (script_editor_layout.cpp) ----
  // A window definition is shown as its layout in the designer pane, with the controls
  // that arrange its items, its title and whether it grows; the items, title and flags go
  // back into the definition when another entry is shown or the scripts are stored.
  CFormsPane* FormsPane() const { return mFormsPane; }
  bool LayoutShown() const { return mLayoutShown; }
  const FormHeader& EditedWindowHeader() const { return mEditedHeader; }
  // The designer's changes (kDesignerChanged with its undoable task, kDesignerSelection).
  void NotifyTask(CTask* task, std::int32_t a, std::int32_t b) override;

  // The boundary between the list column and the editing area moves right by dx (the
  // grip of the strip under the list is dragged), unless the code view would become 100
  // pixels wide or narrower or the list 30 or narrower; whether it moved.
  bool DragDivider(std::int32_t dx);

  // What the window shows besides the text.
  std::string Message();
  CToolbar* Toolbar() const { return mToolbar; }
  CXEditText* Editor() const;

 protected:
  // The rows again from the host's own entries, the shown script's row selected.
  void RebuildRows();
  void UpdateRowMarks();
  // The code view's caret, selection and first line into the shown script.
  void KeepViewState();
  // A code view key before the view sees it (the completion list, Alt+Down).
  bool CodeViewKey(std::uint32_t character, int virtualKey);
  // The code view's context menu at the screen point.
  bool ShowCodeViewMenu(Point screen);
  void FindAndReplaceCommand();
  // The code view and its toolbar (false) or the layout pane and its controls (true).
  void SetEditMode(bool layout);
  // Neither: the code view, its toolbar, the layout pane and its controls hidden.
  void HideEditingViews();
  // Several rows selected: the entry shown keeps its edits and is shown no longer (no
  // entry is current), and the editing views hide until one row is selected again.
  void ShowMultipleSelection();
  // The names of the selected rows, in list order.
  std::vector<std::string> SelectedRowNames() const;
  void DeleteSelectedScripts();
  // After rows were deleted: the first script left shown, or an empty read-only view.
  void ShowFirstScriptLeft();
  void LoadLayout(const CNativeScript& script);
  // The layout into the definition when it changed; whether it did.
  bool CommitLayout(CNativeScript& script);
  void LayoutItemHit(std::int16_t item);
  // The controls follow the designer's selection.
  void LayoutChanged();
  void SizingPopup(bool vertical);
  void ShowMessage(const std::string& text);
  // Jumps to handler n (1-based) of the last colouring (the Handlers menu).
  void GoToHandlerItem(std::size_t n);
  // The document's scripts may be stored: not read-only, scripts unchanged by other users
  // since log-in, and the "edit_scripts" mutex held; else the window is read-only and says
  // why once it has opened.
  void TakeWriteAccess();
  void RenameCurrentScript();
  void DeleteCurrentScript();
  void SaveCurrentScriptAsFile();
  void SaveScriptsAsXML(bool all);

  CHierNavListPane* mNav = nullptr;  // panes of the window
  CSidebarStatus* mStatus = nullptr;
  CToolbar* mToolbar = nullptr;
  std::string mCurrentName;
  std::size_t mColouredLength = std::size_t(-1);
  std::uint32_t mTypedCharacter = 0;  // typed into the code view, for completion and indentation
  std::size_t mCompletionStart = 0;   // where the word the list completes begins
  bool mEditorChanged = false;  // typed into since the script was shown
  bool mShowing = false;        // the view is being filled: its change notices are ours
  bool mHoldsScriptsMutex = false;
  bool mBackupsEnabled = false;          // once set up
  std::uint32_t mLastBackupTick = 0;     // the first change not backed up, or the last backup
  CFormsPane* mFormsPane = nullptr;
  FormHeader mEditedHeader;
  bool mLayoutShown = false, mLayoutModified = false;
  CUndoState mLayoutUndo;
};

// The document's editor (null when none is open).
CScriptEditor* DocumentScriptEditor();
// Show > Scripts: the document's editor brought to the front, or a new one over the
// document's scripts (loaded first when the document's open left them out); false when
// none could be opened.
bool OpenDocumentScriptEditor();

// Before the document closes: the document's editor, when open, closes (storing its changes
// as any close does); false when the user kept it open, and the document must stay open.
bool CloseDocumentScriptEditor();

// Reveals the last reported run-time error in the editor (LastScriptError of
// script_debugging.h): the script shown with the line selected and the message in the
// message line; a script the debugger deactivated is unloaded first, without its Unload
// handler. Nothing when none is reported.
void ShowScriptErrorInEditor(CScriptEditor& editor);
// The document's Scripts window shows the breakpoints of compiler again when it shows it.
void ShowEditorBreakpoints(CCompiler* compiler);
// The manual's page for a word: "brantovale_scripts_<name>.html" for a standard handler's
// name, "brantovale_calculations_<name>.html" for a built-in function's, lower case; ""
// for any other word.
std::string ScriptHelpPage(const std::string& word);
bool IsBuiltInFunctionName(const std::string& name);
// Opens the manual's entry for the word (help_topics.tsv, else the scripts chapter for a
// handler or built-in function's name); false when it has none.
bool ShowScriptHelp(const std::string& word);

// The text of a new script: its meta line naming the author, then an empty Load handler.
std::string NewScriptTemplate();
// "Script%d" for the first number from the host's script count + 1 that no script of the
// host or the hosts after it is named (ignoring ASCII case).
std::string ProposeScriptName(NativeHelperScript* host);
