// CScriptEditor: the Scripts window (FORM 3006 "F_SCRIPT") in which the scripts of a
// script host are listed, edited, compiled, activated and stored. Left, the navigation
// list of the host's own scripts (a mark tells active from inactive) over the status strip
// whose "+" adds a script through the naming dialog (script_name_dialog.h) and whose menu
// button renames, deletes or saves the selected script to a file or the scripts as XML;
// right, the
// toolbar (Run Once, Activate, Deactivate, Log File, and the Handlers menu that moves the
// caret to a handler) over the code view, whose text the script compiler colours
// (script_colouring.h), and the message line under it.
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

#include "scriptwin/script_colouring.h"
#include "ui/framework/form.h"

class CHierNavListPane;
class CNativeScript;
class CSidebarStatus;
class CToolbar;
class CXEditText;
class NativeHelperScript;

constexpr std::int16_t kScriptEditorForm = 3006;
constexpr std::int32_t kActivateScriptCommand = 1023, kDeactivateScriptCommand = 1024,
                       kRunScriptOnceCommand = 1045, kScriptLogFileCommand = 1035, kHandlersToolCommand = 1036;
constexpr std::int16_t kScriptingPrivilege = 43;

class CScriptEditor : public CForm {
 public:
  enum Item : std::int16_t { E_EDITOR = 1, B_CONTAINER, L_NAVBAR, L_NAVBARSTAT, L_LOGO, T_MESSAGE, L_FORMSPANE };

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
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  // Idle time: the backup of changed scripts, at most once a minute (3,600 ticks).
  void Dawdle() override;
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
  // list has no such row.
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
  // each with its code (0 rename, 1 delete, 2 save the selected script as XML, 3 save all
  // as XML, 11 save the script as a file).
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

  // What the window shows besides the text.
  const ScriptColouring& Colouring() const { return mColouring; }
  std::string Message();
  CToolbar* Toolbar() const { return mToolbar; }
  CXEditText* Editor() const;

 protected:
  // The rows again from the host's own entries, the shown script's row selected.
  void RebuildRows();
  void Recolour();
  void UpdateRowMarks();
  void ShowMessage(const std::string& text);
  // Jumps to handler n (1-based) of the last colouring.
  void GoToHandler(std::size_t n);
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
  ScriptColouring mColouring;
  std::size_t mColouredLength = std::size_t(-1);
  bool mEditorChanged = false;  // typed into since the script was shown
  bool mShowing = false;        // the view is being filled: its change notices are ours
  bool mHoldsScriptsMutex = false;
  bool mBackupsEnabled = false;          // once set up
  std::uint32_t mLastBackupTick = 0;     // the first change not backed up, or the last backup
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

// The text of a new script: its meta line naming the author, then an empty Load handler.
std::string NewScriptTemplate();
// "Script%d" for the first number from the host's script count + 1 that no script of the
// host or the hosts after it is named (ignoring ASCII case).
std::string ProposeScriptName(NativeHelperScript* host);
