#include "scriptwin/script_editor.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "accounting/reference_numbers.h"
#include "accounting/shared_locks.h"
#include "controls/edit_text.h"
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
#include "lists/hier_list_pane.h"
#include "lists/sidebar_status.h"
#include "platform/ui_port.h"
#include "platform/window/edit_style_runs.h"
#include "platform/window/window_system.h"
#include "script/compiler/compiler.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "scriptwin/document_script_store.h"
#include "scriptwin/script_name_dialog.h"
#include "scriptwin/script_xml_export.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/special_folders.h"
#include "storage/text_file_prompts.h"
#include "storage/working_copy.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/window.h"

namespace {

// Every row runs this command: show the selected row's script.
constexpr std::int32_t kShowRowCommand = 0x7E100000;
// Item n of the Handlers menu runs this base + n.
constexpr std::int32_t kGoToHandlerBase = 0x7E200000;
constexpr std::int32_t kMaxHandlerItems = 200;
constexpr std::int16_t kScriptToolSet = 6001;
constexpr std::int32_t kSaveDocumentCommand = 5, kShowLogFileCommand = 1050;
constexpr std::int16_t kToolbarHeight = 60;
// Row marks (the rows' iconValue).
constexpr std::int16_t kActiveMark = 1, kInactiveMark = 2, kFormMark = 3;
// One user at a time changes a document's scripts.
constexpr char kScriptsMutex[] = "edit_scripts";
constexpr char kScriptGenerationVariable[] = "scriptGeneration";

CScriptEditor* sDocumentEditor = nullptr;
const ProcessStateReset kReset([] { sDocumentEditor = nullptr; });

// The navigation list with a mark at the right of each row: green for an active script,
// grey for an inactive one, blue for a window definition.
class CScriptNavListPane : public CHierNavListPane {
 public:
  void Draw(const Rect& r) override {
    CHierNavListPane::Draw(r);
    for (std::int32_t row = topRow; row < Rows(); ++row) {
      const std::int32_t top = frame.top + (row - topRow) * rowHeight;
      if (top >= r.bottom) break;
      const std::int16_t mark = nodes.Node(nodes.NodeOfRow(row)).iconValue;
      const COLORREF colour = mark == kActiveMark   ? RGBColour(40, 170, 60)
                              : mark == kFormMark   ? RGBColour(60, 110, 210)
                                                    : RGBColour(190, 190, 190);
      SetForeColour(colour, 1.0f);
      const std::int32_t y = top + rowHeight / 2;
      FillRect({frame.right - 16, y - 4, frame.right - 8, y + 4});
    }
  }
};

// Why the scripts may not be stored, told after the window has opened.
class CReadOnlyAlertChore : public CChore {
 public:
  explicit CReadOnlyAlertChore(std::string text) : mText(std::move(text)) {}
  void Perform() override {
    DoAlert("Read Only", mText.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  }

 private:
  std::string mText;
};

bool SameName(const std::string& a, const std::string& b) {
  Str255 x, y;
  StringToPStr(a, x);
  StringToPStr(b, y);
  return PStrCompare(x, y) == 0;
}

std::int16_t MarkOf(const CNativeScript& script) {
  return !script.IsCode() ? kFormMark : script.mLoaded ? kActiveMark : kInactiveMark;
}

// A script's name as a file's: no path characters ("Script" when nothing is left).
std::string FileNameOf(ConstStr255Param scriptName) {
  Str255 name;
  std::memcpy(name, scriptName, std::size_t(scriptName[0]) + 1);
  return SanitiseFileName(name) > 0 ? PStrToString(name) : "Script";
}

std::string OperatingSystemUserName() {
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name) return entry->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

}  // namespace

// ---- Building ----

CPane* CScriptEditor::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == L_NAVBAR) {
    mNav = new CScriptNavListPane;
    mNav->SetupNavigator(window, this, this, spec.bounds, item);
    return mNav;
  }
  if (item == L_NAVBARSTAT) {
    const double scale = std::max(UIScaleFactor(), 1.0);
    mStatus = new CSidebarStatus;
    const std::int16_t h = CSidebarStatus::HeightFor(scale);
    mStatus->InitStatus(window, this, std::int16_t(spec.bounds.Width()), h, spec.bounds.left, spec.bounds.bottom - h,
                        item, scale);
    mStatus->plusShown = true;
    mStatus->actionShown = true;
    mStatus->gripShown = false;
    return mStatus;
  }
  return CForm::InstallListPane(spec, item);
}

void CScriptEditor::Setup(void* parameter) {
  host = static_cast<NativeHelperScript*>(parameter);
  if (!host) {
    host = new NativeHelperScript;
    ownsHost = true;
  }
  if (mStatus && mNav) mStatus->Layout(*mNav);
  // The toolbar over the code view.
  if (CPane* editor = GetPane(E_EDITOR)) {
    mToolbar = new CToolbar;
    mToolbar->Init(window, this, std::int16_t(editor->width), kToolbarHeight, editor->hEncl,
                   editor->vEncl - kToolbarHeight - 4, std::max(UIScaleFactor(), 1.0));
    mToolbar->Rebuild(kScriptToolSet, false, false);
  }
  // A script without a name cannot be stored or shown: it leaves the host.
  for (std::size_t i = host->mScripts.size(); i-- > 0;) {
    CNativeScript* script = host->mScripts[i];
    if (script->mName[0] == 0 && !script->mExternal) host->UnloadScriptByName(script->mName);
  }
  if (EditsDocumentScripts()) TakeWriteAccess();
  // The last active script is shown first, else the first.
  std::string first;
  for (const CNativeScript* script : host->mScripts) {
    if (script->mExternal) continue;
    if (first.empty() || script->mLoaded) first = PStrToString(script->mName);
  }
  mCurrentName = first;
  RebuildRows();
  mBackupsEnabled = true;
}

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
  scriptsReadOnly = true;
  // Told once the window has opened.
  if (gApplication) gApplication->PostChore(new CReadOnlyAlertChore(refusal));
  else DocumentHooks().PostAlertChore("Read Only", refusal);
}

bool CScriptEditor::Before(void* parameter) {
  const bool shown = CForm::Before(parameter);
  const std::string name = mCurrentName;
  mCurrentName.clear();
  if (!name.empty()) ShowScript(name);
  else if (CXEditText* editor = Editor()) editor->SetFlags(editor->editFlags | kEditReadOnly);
  return shown;
}

CXEditText* CScriptEditor::Editor() const { return dynamic_cast<CXEditText*>(GetPane(E_EDITOR)); }

// ---- The list ----

std::vector<std::string> CScriptEditor::RowNames() const {
  std::vector<std::string> names;
  if (!mNav) return names;
  for (std::int32_t n = 1; n <= mNav->nodes.Count(); ++n) names.push_back(mNav->nodes.Node(n).text);
  return names;
}

CNativeScript* CScriptEditor::CurrentScript() const {
  if (!host || mCurrentName.empty()) return nullptr;
  Str255 name;
  StringToPStr(mCurrentName, name);
  return host->FindScript(name);
}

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
  if (!script || script->mExternal) return false;
  CommitCurrentScript();
  mCurrentName = PStrToString(script->mName);
  RebuildRows();
  CXEditText* editor = Editor();
  if (!editor) return true;
  mShowing = true;
  editor->SetFlags(editor->editFlags & ~kEditReadOnly);
  editor->SetText(script->IsCode() ? ProgramLineEnds(script->mSource) : std::string());
  editor->SetSelection(0, 0);
  mShowing = false;
  mEditorChanged = false;
  mColouredLength = std::size_t(-1);
  ShowMessage(script->IsCode() ? script->mError : "This is a window layout; it is edited in the layout designer.");
  if (!script->IsCode()) editor->SetFlags(editor->editFlags | kEditReadOnly);
  Recolour();
  if (mToolbar) mToolbar->UpdateCommandStates();
  return true;
}

// ---- Editing ----

std::string CScriptEditor::EditorText() const {
  const CXEditText* editor = Editor();
  return editor ? ConvertLineEnds(editor->GetText()) : std::string();
}

void CScriptEditor::SetEditorText(const std::string& text) {
  CXEditText* editor = Editor();
  if (!editor) return;
  editor->SetText(ProgramLineEnds(text));
  ItemHit(E_EDITOR);
}

CNativeScript* CScriptEditor::CommitCurrentScript() {
  CNativeScript* script = CurrentScript();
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
  const std::string text = EditorText();
  mColouredLength = text.size();
  mColouring = ColouriseScript(text);
  std::vector<EditStyleRun> runs;
  runs.reserve(mColouring.ranges.size());
  for (const StyleRange& range : mColouring.ranges)
    runs.push_back({range.start, range.end, ScriptStyleColour(range.style)});
  gWindowSystem->SendMessage(editor->hwnd, EM_SETSTYLERUNS, 0, reinterpret_cast<LParam>(&runs));
  // The Handlers menu lists the handlers found.
  if (auto* handlers = mToolbar ? dynamic_cast<CMenuToolIcon*>(mToolbar->FindToolByCommand(kHandlersToolCommand))
                                : nullptr) {
    handlers->items.clear();
    handlers->commands.clear();
    for (std::size_t i = 0; i < mColouring.handlers.size() && i < std::size_t(kMaxHandlerItems); ++i) {
      if (i) handlers->items += ';';
      handlers->items += mColouring.handlers[i].name;
      handlers->commands.push_back(kGoToHandlerBase + std::int32_t(i) + 1);
    }
  }
}

void CScriptEditor::GoToHandler(std::size_t n) {
  CXEditText* editor = Editor();
  if (!editor || n < 1 || n > mColouring.handlers.size()) return;
  const StyleRange line = LineRange(EditorText(), mColouring.handlers[n - 1].line);
  editor->ActivateField();
  editor->SetSelection(std::int32_t(line.start), std::int32_t(line.start));
}

void CScriptEditor::ShowMessage(const std::string& text) {
  if (GetPane(T_MESSAGE)) SetTextString(T_MESSAGE, text);
}

std::string CScriptEditor::Message() { return GetPane(T_MESSAGE) ? GetTextString(T_MESSAGE) : std::string(); }

void CScriptEditor::CompileAndActivate(bool runOnce) {
  CNativeScript* script = CurrentScript();
  if (!script || !script->IsCode() || !script->mCompiler) return;
  const std::string text = EditorText();
  // A user without Scripting compiles without access to the document (and is told).
  const bool restricted = !CheckPrivilege(kScriptingPrivilege, false);
  const std::vector<std::string> dependants = script->mLoaded ? script->mCompiler->mCallerScripts
                                                              : std::vector<std::string>();
  const bool wasLoaded = script->mLoaded;
  if (script->mLoaded) script->Unload();
  script->mSource = text;
  script->mModified = true;
  mEditorChanged = false;
  script->mCompiler->mNoDocumentAccess = restricted;
  const bool compiled = script->Compile();
  Recolour();
  if (!compiled) {
    ShowMessage(script->mError);
    const StyleRange line = LineRange(text, ErrorLineOf(script->mError));
    if (CXEditText* editor = Editor(); editor && line.end > line.start) {
      editor->ActivateField();
      editor->SetSelection(std::int32_t(line.start), std::int32_t(line.end));
    }
  } else {
    ShowMessage(runOnce ? "Compiled and run once." : "Compiled and activated.");
    script->Load();
    if (!dependants.empty() &&
        DoAlert("Reload dependent scripts?",
                "There are other scripts that reference this script. Do you want to recompile them also? (if you "
                "do not recompile them, they will be unloaded)",
                0, nullptr, "Yes", "No", nullptr, 0) == 1) {
      for (const std::string& name : dependants) {
        Str255 wanted;
        StringToPStr(name, wanted);
        CNativeScript* dependant = FindScriptInChain(host, wanted);
        if (dependant && dependant->IsCode() && !dependant->mLoaded && dependant->Compile()) dependant->Load();
      }
    }
    if (script->mLoaded) script->CallHandler("LoadFromScriptEditor");
  }
  if (runOnce) {
    if (script->mLoaded) script->Unload();
    if (wasLoaded) MarkModified();
  } else {
    MarkModified();
  }
  UpdateRowMarks();
}

void CScriptEditor::DeactivateCurrentScript() {
  CNativeScript* script = CurrentScript();
  if (!script || !script->IsCode()) return;
  if (script->mLoaded) script->Unload();
  script->mModified = true;
  ShowMessage("Deactivated.");
  UpdateRowMarks();
  MarkModified();
}

std::string ProposeScriptName(NativeHelperScript* host) {
  std::size_t number = host ? host->mScripts.size() + 1 : 1;
  for (;; ++number) {
    const std::string name = "Script" + std::to_string(number);
    Str255 wanted;
    StringToPStr(name, wanted);
    if (!host || !FindScriptInChain(host, wanted)) return name;
  }
}

std::string NewScriptTemplate() {
  std::string author = PStrToString(gUserName);
  if (author.empty()) author = OperatingSystemUserName();
  if (author.empty()) author = "Your name - author of this script";
  return "constant meta = \"Script by " + author + "\"\n\non Load\n\t\nend\n";
}

void CScriptEditor::NewScriptCommand() {
  std::string name = ProposeScriptName(host);
  for (;;) {
    if (!AskScriptName(name)) return;
    CommitCurrentScript();
    Str255 wanted;
    StringToPStr(name, wanted);
    if (!name.empty() && !FindScriptInChain(host, wanted)) break;
    DoAlert("Name must be unique", "Please type a unique name", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  }
  AddScriptToList(name, NewScriptTemplate(), false);
  MarkModified();
}

CNativeScript* CScriptEditor::AddScriptToList(const std::string& name, const std::string& text, bool active) {
  if (!host) return nullptr;
  CommitCurrentScript();
  Str255 key;
  StringToPStr(name, key);
  // A document script of that name loaded elsewhere gives way to this one.
  if (NativeHelperScript* head = HeadHost(); head && head != host) {
    if (CNativeScript* other = head->FindScript(key); other && other->mLoaded) {
      LogMessage("Unloading global script: %s", name.c_str());
      other->Unload();
    }
  }
  host->LoadScript(key, text, active, true, 0, true, false);
  CNativeScript* script = host->FindScript(key);
  if (script) script->mModified = true;
  mCurrentName.clear();
  ShowScript(name);
  return script;
}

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

void CScriptEditor::MarkModified() {
  backupPending = true;
  if (modified) return;
  modified = true;
  mLastBackupTick = Ticks();
  if (window) CWindow::SetModifiedMark(window, true);
}

// ---- The list's menu ----

std::vector<CScriptEditor::ScriptMenuItem> CScriptEditor::ScriptMenuItems() const {
  const CNativeScript* script = CurrentScript();
  if (!script || !mNav || mNav->selection.First() < 0) return {{"Save All Scripts as XML...", 3}};
  std::vector<ScriptMenuItem> items = {{"Rename Script...", 0}, {"Delete Script...", 1}};
  if (script->IsCode()) items.push_back({"Save Selected Script as .rororudu...", 11});
  items.push_back({"Save Selected Scripts as XML...", 2});
  items.push_back({"Save All Scripts as XML...", 3});
  return items;
}

void CScriptEditor::ShowScriptMenu() {
  const std::vector<ScriptMenuItem> items = ScriptMenuItems();
  if (items.empty() || !mStatus) return;
  const Hmenu menu = NewPopupMenu(0);
  for (const ScriptMenuItem& item : items) AppendMenuItems(menu, item.title, false);
  const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(mStatus), 0);
  DisposeMenu(menu);
  if (chosen >= 1 && std::size_t(chosen) <= items.size()) DoScriptMenuCommand(items[std::size_t(chosen) - 1].code);
}

void CScriptEditor::DoScriptMenuCommand(int code) {
  switch (code) {
    case 0: return RenameCurrentScript();
    case 1: return DeleteCurrentScript();
    case 2: return SaveScriptsAsXML(false);
    case 3: return SaveScriptsAsXML(true);
    case 11: return SaveCurrentScriptAsFile();
    default: return;
  }
}

void CScriptEditor::RenameCurrentScript() {
  CNativeScript* script = CommitCurrentScript();
  if (!script) return;
  // Its handlers are known by its name: it is unloaded first.
  if (script->mLoaded) script->Unload();
  UpdateRowMarks();
  std::string name = PStrToString(script->mName);
  for (;;) {
    if (!AskScriptName(name, true)) break;
    Str255 wanted;
    StringToPStr(name, wanted);
    const CNativeScript* other = host->FindScript(wanted);
    if (name.empty() || (other && other != script)) {
      DoAlert("Script name must be unique", "Please type a unique name", 0, nullptr, kDefaultButtons, nullptr,
              nullptr, 0);
      name = PStrToString(script->mName);
      continue;
    }
    StringToPStr(CutUTF8(name, kMaxScriptName), script->mName);
    script->mModified = true;
    mCurrentName = PStrToString(script->mName);
    break;
  }
  RebuildRows();
  MarkModified();
}

void CScriptEditor::DeleteCurrentScript() {
  const CNativeScript* script = CurrentScript();
  if (!script) return;
  Str255 name;
  std::memcpy(name, script->mName, std::size_t(script->mName[0]) + 1);
  ParamText(name, nullptr, nullptr, nullptr);
  if (DoAlert("Are you sure you want to delete the script '^0'", "", 0, nullptr, "Delete", "Cancel", nullptr, 0) != 1)
    return;
  host->UnloadScriptByName(name);
  // The view's text belongs to the deleted script: it is written into no other.
  mCurrentName.clear();
  mEditorChanged = false;
  std::string next;
  for (const CNativeScript* entry : host->mScripts)
    if (!entry->mExternal && next.empty()) next = PStrToString(entry->mName);
  RebuildRows();
  if (!next.empty()) {
    ShowScript(next);
  } else if (CXEditText* editor = Editor()) {
    mShowing = true;
    editor->SetText("");
    editor->SetFlags(editor->editFlags | kEditReadOnly);
    mShowing = false;
    ShowMessage("");
  }
  MarkModified();
}

void CScriptEditor::SaveCurrentScriptAsFile() {
  const CNativeScript* script = CommitCurrentScript();
  if (!script || !script->IsCode()) return;
  const std::string path =
      AskSaveFilePath("Please name the script file", FileNameOf(script->mName) + ".rororudu");
  if (path.empty()) return;
  CFileSpec spec;
  spec.SetPath(path.c_str());
  if (const OSErr error = WriteStringToFile(ConvertLineEnds(script->mSource), spec); error != noErr)
    ReportOSError(error);
}

void CScriptEditor::SaveScriptsAsXML(bool all) {
  CommitCurrentScript();
  if (!host) return;
  const std::vector<std::string> names = all ? RowNames() : std::vector<std::string>{mCurrentName};
  const std::string offered = all || mCurrentName.empty() ? "Brantovale Scripts" : FileNameOf(CurrentScript()->mName);
  const std::string path = AskSaveFilePath("Please name the bvxml deployment file", offered + ".bvxml");
  if (path.empty()) return;
  if (ExportScriptsAsXML(*host, names, path) != noErr)
    DoAlert("Could not write the XML file", "", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// ---- Backups ----

std::string CScriptEditor::DocumentName() const {
  if (DocumentHooks().IsServerClient() || IsLocalDocumentOpen())
    return std::filesystem::path(DocumentFileSpec.GetPathString()).filename().string();
  return "<no document is open>";
}

std::string CScriptEditor::BackUpScripts() {
  CommitCurrentScript();
  Str255 name;
  StringToPStr("Scripts Backup for " + DocumentName() + ".bvxml", name);
  // The document's name may hold characters no file name may.
  SanitiseFileName(name);
  CFileSpec spec;
  if (!host || name[0] == 0 || !spec.SpecifyInMagicFolder(kMagicAutosave, name, kMagicMayBeNew)) return {};
  mLastBackupTick = Ticks();
  return ExportScriptsAsXML(*host, RowNames(), spec.GetPathString()) == noErr ? spec.GetPathString() : "";
}

void CScriptEditor::Dawdle() {
  CForm::Dawdle();
  constexpr std::uint32_t kBackupTicks = 3600;
  if (mBackupsEnabled && backupPending && Ticks() - mLastBackupTick >= kBackupTicks) {
    BackUpScripts();
    backupPending = false;
  }
}

// ---- Commands ----

void CScriptEditor::ItemHit(std::int16_t item) {
  if (item != E_EDITOR || mShowing) return CForm::ItemHit(item);
  CNativeScript* script = CurrentScript();
  if (!script || !script->IsCode()) return;
  mEditorChanged = true;
  // Colouring compiles the whole text: only when the length changed.
  if (EditorText().size() != mColouredLength) Recolour();
  MarkModified();
}

void CScriptEditor::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command > kGoToHandlerBase && command <= kGoToHandlerBase + kMaxHandlerItems)
    return GoToHandler(std::size_t(command - kGoToHandlerBase));
  switch (command) {
    case kShowRowCommand:
      if (mNav && mNav->SelectedNode()) ShowScript(mNav->SelectedNode()->text);
      return;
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

void CScriptEditor::UpdateMenus() {
  CForm::UpdateMenus();
  EnableMenuCommand(kScriptLogFileCommand);
  const CNativeScript* script = CurrentScript();
  if (!script || !script->IsCode()) return;
  if (script->mLoaded) EnableMenuCommand(kDeactivateScriptCommand);
  EnableMenuCommand(kActivateScriptCommand);
  EnableMenuCommand(kRunScriptOnceCommand);
  EnableMenuCommand(kHandlersToolCommand);
  if (EditsDocumentScripts() && !scriptsReadOnly) EnableMenuCommand(kSaveDocumentCommand);
}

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
    if (answer == 1) modified = false;
  }
  (void)quitting;
  return true;
}

void CScriptEditor::Dispose() {
  CommitCurrentScript();
  if (!scriptsReadOnly && EditsDocumentScripts() && modified && host) WriteScriptsToDocument(*host);
  if (mHoldsScriptsMutex) ReleaseNamedMutex(kScriptsMutex);
  mHoldsScriptsMutex = false;
  if (sDocumentEditor == this) sDocumentEditor = nullptr;
  if (ownsHost && host) {
    host->UnloadScripts();
    UnlinkHost(host);
    delete host;
  }
  host = nullptr;
  mNav = nullptr;
  mStatus = nullptr;
  mToolbar = nullptr;
  CForm::Dispose();
}

// ---- Opening ----

CScriptEditor* DocumentScriptEditor() { return sDocumentEditor; }

bool CloseDocumentScriptEditor() {
  CScriptEditor* editor = sDocumentEditor;
  return !editor || (editor->ConfirmClose(false) && editor->Close(false));
}

bool OpenDocumentScriptEditor() {
  if (sDocumentEditor && sDocumentEditor->window) {
    gDesktop->SelectWindow(sDocumentEditor->window);
    return true;
  }
  EnsureDocumentScriptsLoaded();
  NativeHelperScript* head = HeadHost();
  if (!head) return false;
  auto* editor = new CScriptEditor;
  sDocumentEditor = editor;
  if (!editor->InitForm(kScriptEditorForm, head, nullptr)) {
    sDocumentEditor = nullptr;
    return false;
  }
  return true;
}
