// The script editor's scripts: compiling and activating one, deactivating, new scripts and
// adding them to the list, the list's menu (rename, delete, save as a file or as XML) and the
// backups of the document's scripts.
#include "scriptwin/script_editor.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "accounting/reference_numbers.h"
#include "accounting/shared_locks.h"
#include "controls/code_gutter.h"
#include "controls/completion_popup.h"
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

// A script's name as a file's: no path characters ("Script" when nothing is left).
std::string FileNameOf(ConstStr255Param scriptName) {
  // SanitiseFileName edits the buffer it is given, so it works on a copy and the script keeps its
  // own name. The count is the length byte plus the characters: a name of 7 letters copies 8
  // bytes.
  Str255 name;
  std::memcpy(name, scriptName, std::size_t(scriptName[0]) + 1);
  return SanitiseFileName(name) > 0 ? PStrToString(name) : "Script";
}

// The script's text as "<name>.rororudu" in the autosave folder, as it is compiled.
void WriteAutosaveCopy(const CNativeScript& script) {
  Str255 name;
  // The name is cleaned twice: the script's part in FileNameOf, then the whole with its ending,
  // whose result decides whether a file is made at all.
  StringToPStr(FileNameOf(script.mName) + ".rororudu", name);
  CFileSpec spec;
  // The result of the write is not looked at, so a copy that cannot be made does not stop the
  // compile that follows.
  if (SanitiseFileName(name) > 0 && spec.SpecifyInMagicFolder(kMagicAutosave, name, kMagicMayBeNew))
    WriteStringToFile(ConvertLineEnds(script.mSource), spec);
}

// Asks the account database for the real user first, then the USER variable. An empty result is
// allowed: NewScriptTemplate then falls back to its placeholder line.
std::string OperatingSystemUserName() {
  if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name) return entry->pw_name;
  const char* user = std::getenv("USER");
  return user ? user : "";
}

}  // namespace

// A window without the message pane drops the text, and Message() then answers an empty string, so
// callers need not check for the pane.
void CScriptEditor::ShowMessage(const std::string& text) {
  if (GetPane(T_MESSAGE)) SetTextString(T_MESSAGE, text);
}

std::string CScriptEditor::Message() { return GetPane(T_MESSAGE) ? GetTextString(T_MESSAGE) : std::string(); }

// Takes the text from the view, unloads the running script, compiles, and on success loads it,
// which runs its Load handler. With runOnce the script is unloaded again at the end. Does nothing
// for a window definition or a script without a compiler.
void CScriptEditor::CompileAndActivate(bool runOnce) {
  CNativeScript* script = CurrentScript();
  if (!script || !script->IsCode() || !script->mCompiler) return;
  const std::string text = EditorText();
  // A user without Scripting compiles without access to the document (and is told).
  const bool restricted = !CheckPrivilege(kScriptingPrivilege, false);
  // Copied before Unload and Compile, so the loop further down does not depend on what those leave
  // in the compiler's own list. A script that was not loaded has no dependants to ask about.
  const std::vector<std::string> dependants = script->mLoaded ? script->mCompiler->mCallerScripts
                                                              : std::vector<std::string>();
  // Noted before the unload below, because afterwards mLoaded no longer tells whether the script
  // was active, and the runOnce branch at the end needs to know.
  const bool wasLoaded = script->mLoaded;
  if (script->mLoaded) script->Unload();
  // The script now holds the text of the view, so the view has nothing left to commit and
  // mEditorChanged is cleared with it.
  script->mSource = text;
  script->mModified = true;
  mEditorChanged = false;
  // The report of an earlier compile is emptied first, so that an error found there afterwards
  // comes from this one.
  LastScriptError() = ScriptErrorReport();
  WriteAutosaveCopy(*script);
  script->mCompiler->mNoDocumentAccess = restricted;
  const bool compiled = script->Compile();
  // Done after Compile whether it worked or not, since the token in error is coloured too.
  Recolour();
  if (!compiled) {
    ShowMessage(script->mError);
    // The line number is read back out of the error message. When the range found is empty, the
    // selection and the focus stay where they were.
    const StyleRange line = LineRange(text, ErrorLineOf(script->mError));
    if (CXEditText* editor = Editor(); editor && line.end > line.start) {
      editor->ActivateField();
      editor->SetSelection(std::int32_t(line.start), std::int32_t(line.end));
    }
  } else {
    ShowMessage(runOnce ? "Compiled and run once." : "Compiled and activated.");
    // The margin's breakpoints count for the code just made, from its Load handler on.
    ReadBreakpointMarkers();
    // The message is shown before this call, so it already stands there while the Load handler
    // runs and perhaps shows alerts of its own.
    script->Load();
    // Asked only once this script has had its turn to load, as the others refer to it. Answer 1 is
    // the first button, "Yes".
    if (!dependants.empty() &&
        DoAlert("Reload dependent scripts?",
                "There are other scripts that reference this script. Do you want to recompile them also? (if you "
                "do not recompile them, they will be unloaded)",
                0, nullptr, "Yes", "No", nullptr, 0) == 1) {
      for (const std::string& name : dependants) {
        Str255 wanted;
        StringToPStr(name, wanted);
        CNativeScript* dependant = FindScriptInChain(host, wanted);
        // Looked up by name at each turn. Left alone are names no longer found, window definitions
        // and scripts already loaded again; one that fails to compile is not loaded.
        if (dependant && dependant->IsCode() && !dependant->mLoaded && dependant->Compile()) dependant->Load();
      }
    }
    // Called last, when the dependants are back, and only if the script is still loaded. It tells
    // a script that it was activated from the editor and not with its document.
    if (script->mLoaded) script->CallHandler("LoadFromScriptEditor");
  }
  // Running once ends with the script inactive. That differs from the stored state only if it was
  // active before, so only then is the window marked: inactive before gives no change, active
  // before gives one.
  if (runOnce) {
    if (script->mLoaded) script->Unload();
    if (wasLoaded) MarkModified();
  } else {
    MarkModified();
  }
  UpdateRowMarks();
}

// The script and the window are marked as changed even when the script was not loaded to begin
// with.
void CScriptEditor::DeactivateCurrentScript() {
  CNativeScript* script = CurrentScript();
  if (!script || !script->IsCode()) return;
  if (script->mLoaded) script->Unload();
  script->mModified = true;
  ShowMessage("Deactivated.");
  UpdateRowMarks();
  MarkModified();
}

// Counting starts one past the number of scripts and goes up until a name is free. With three
// scripts, one of them named "Script4", it passes over that and gives "Script5". Without a host
// nothing can clash and the answer is "Script1".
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
    // Cancel leaves before anything is committed or added. A refused name stays in the variable
    // and is handed to the dialog again on the next turn.
    if (!AskScriptName(name)) return;
    CommitCurrentScript();
    Str255 wanted;
    StringToPStr(name, wanted);
    // An empty name is refused with the same alert as a taken one.
    if (!name.empty() && !FindScriptInChain(host, wanted)) break;
    DoAlert("Name must be unique", "Please type a unique name", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  }
  AddScriptToList(name, NewScriptTemplate(), false);
  MarkModified();
}

CNativeScript* CScriptEditor::AddScriptToList(const std::string& name, const std::string& text, bool active) {
  if (!host) return nullptr;
  // The view state and text are saved while mCurrentName still names the script on show; after the
  // list changes they could no longer be matched to it.
  KeepViewState();
  CommitCurrentScript();
  Str255 key;
  StringToPStr(name, key);
  // A document script of that name loaded elsewhere gives way to this one.
  if (NativeHelperScript* head = HeadHost(); head && head != host) {
    // Only a loaded script of that name is touched, and it is only unloaded, not removed from the
    // other list.
    if (CNativeScript* other = head->FindScript(key); other && other->mLoaded) {
      LogMessage("Unloading global script: %s", name.c_str());
      other->Unload();
    }
  }
  host->LoadScript(key, text, active, true, 0, true, false);
  // The script stays with the host; the caller gets a plain pointer to it, or null when the host
  // has none under that key.
  CNativeScript* script = host->FindScript(key);
  if (script) script->mModified = true;
  // The script shown before was committed above, so its name can be dropped before ShowScript
  // takes up the new one.
  mCurrentName.clear();
  ShowScript(name);
  return script;
}

// ---- The list's menu ----

std::vector<CScriptEditor::ScriptMenuItem> CScriptEditor::ScriptMenuItems() const {
  // With several rows selected, the commands that act on one script are left out. Each entry
  // carries its own code, so entries can come and go without the commands shifting.
  if (mNav && mNav->selection.Count() > 1)
    return {{"Delete Selected Scripts...", 1}, {"Save Selected Scripts as XML...", 2}, {"Save All Scripts as XML...", 3}};
  const CNativeScript* script = CurrentScript();
  if (!script || !mNav || mNav->selection.First() < 0) return {{"Save All Scripts as XML...", 3}};
  std::vector<ScriptMenuItem> items = {{"Rename Script...", 0}, {"Delete Script...", 1}};
  if (script->IsCode()) items.push_back({"Save Selected Script as .rororudu...", 11});
  if (script->IsCode()) items.push_back({"Copy Script as Styled HTML...", 4});
  items.push_back({"Save Selected Scripts as XML...", 2});
  items.push_back({"Save All Scripts as XML...", 3});
  return items;
}

// The menu answers a position counted from 1, which is turned into a code through the list. The
// third entry is 11 for a code script but 2 for a window definition, which lacks the two code
// entries. A position outside the list does nothing.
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
    case 1: return mNav && mNav->selection.Count() > 1 ? DeleteSelectedScripts() : DeleteCurrentScript();
    case 2: return SaveScriptsAsXML(false);
    case 3: return SaveScriptsAsXML(true);
    case 4: return CopyStyled(true, true);
    case 11: return SaveCurrentScriptAsFile();
    default: return;
  }
}

void CScriptEditor::RenameCurrentScript() {
  // Committed first, so that text typed but not yet taken over is not lost when the rows are
  // rebuilt.
  CNativeScript* script = CommitCurrentScript();
  if (!script) return;
  // Its handlers are known by its name: it is unloaded first.
  if (script->mLoaded) script->Unload();
  UpdateRowMarks();
  std::string name = PStrToString(script->mName);
  for (;;) {
    // Cancel keeps the old name, but the script is unloaded by then, so the rows are rebuilt and
    // the window is marked either way.
    if (!AskScriptName(name, true)) break;
    Str255 wanted;
    StringToPStr(name, wanted);
    const CNativeScript* other = host->FindScript(wanted);
    // Finding the script itself is no clash, which lets a name change only its capitals.
    if (name.empty() || (other && other != script)) {
      DoAlert("Script name must be unique", "Please type a unique name", 0, nullptr, kDefaultButtons, nullptr,
              nullptr, 0);
      // Unlike in NewScriptCommand, the next turn starts again from the script's present name, not
      // from the refused one.
      name = PStrToString(script->mName);
      continue;
    }
    StringToPStr(CutUTF8(name, kMaxScriptName), script->mName);
    script->mModified = true;
    // Read back from the script instead of taken from the dialog, since the name may have been cut
    // to the greatest length.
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
  // A copy is needed: the name is passed to the call that removes the script holding it.
  std::memcpy(name, script->mName, std::size_t(script->mName[0]) + 1);
  // Fills the '^0' of the question, so it has to come before DoAlert.
  ParamText(name, nullptr, nullptr, nullptr);
  if (DoAlert("Are you sure you want to delete the script '^0'", "", 0, nullptr, "Delete", "Cancel", nullptr, 0) != 1)
    return;
  host->UnloadScriptByName(name);
  ShowFirstScriptLeft();
}

void CScriptEditor::ShowFirstScriptLeft() {
  // The view's text belongs to a deleted script: it is written into no other.
  mCurrentName.clear();
  // Cleared together with the name, so that showing the next script finds no typing to commit.
  mEditorChanged = false;
  std::string next;
  // External scripts are passed over; the first other one in the host's order is shown next.
  for (const CNativeScript* entry : host->mScripts)
    if (!entry->mExternal && next.empty()) next = PStrToString(entry->mName);
  RebuildRows();
  if (!next.empty()) {
    ShowScript(next);
  } else if (CXEditText* editor = Editor()) {
    // With no script left the view is emptied and made read-only, so that nothing can be typed
    // that belongs to no script.
    mShowing = true;
    editor->SetText("");
    editor->SetFlags(editor->editFlags | kEditReadOnly);
    mShowing = false;
    ShowMessage("");
  }
  MarkModified();
}

void CScriptEditor::DeleteSelectedScripts() {
  // Names are collected before anything is removed, not row numbers, so taking out one script does
  // not shift the others still to go.
  const std::vector<std::string> names = SelectedRowNames();
  if (names.empty()) return;
  if (DoAlert("Are you sure you want to delete the selected scripts", "", 0, nullptr, "Delete Selected", "Cancel",
              nullptr, 0) != 1)
    return;
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    Str255 pname;
    StringToPStr(*name, pname);
    host->UnloadScriptByName(pname);
  }
  ShowFirstScriptLeft();
}

void CScriptEditor::SaveCurrentScriptAsFile() {
  // Committing first puts the typed text into mSource, which is what is written below.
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
  const std::vector<std::string> selected = SelectedRowNames();
  // A single selected script lends its name to the file: "Greeter" offers "Greeter.bvxml". In the
  // other cases the general name is offered.
  const bool one = !all && selected.size() == 1 && CurrentScript();
  const std::vector<std::string> names = all ? RowNames() : selected;
  const std::string offered = one ? FileNameOf(CurrentScript()->mName) : "Brantovale Scripts";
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

// Writes every row to the autosave folder without asking, and answers the path, or an empty string
// when there is no host, no usable name or place, or the export fails. The document itself is not
// stored.
std::string CScriptEditor::BackUpScripts() {
  CommitCurrentScript();
  Str255 name;
  StringToPStr("Scripts Backup for " + DocumentName() + ".bvxml", name);
  // The document's name may hold characters no file name may.
  SanitiseFileName(name);
  CFileSpec spec;
  if (!host || name[0] == 0 || !spec.SpecifyInMagicFolder(kMagicAutosave, name, kMagicMayBeNew)) return {};
  // Set before the export, so the interval counts from the attempt, however long the writing
  // takes.
  mLastBackupTick = Ticks();
  return ExportScriptsAsXML(*host, RowNames(), spec.GetPathString()) == noErr ? spec.GetPathString() : "";
}

void CScriptEditor::Dawdle(std::uint32_t& wantedTicks) {
  CForm::Dawdle(wantedTicks);
  constexpr std::uint32_t kBackupTicks = 3600;
  if (!mBackupsEnabled || !backupPending) return;
  // The unsigned difference stays right when the tick count wraps: from 4294967000 to 704 it gives
  // 296 + 704 = 1000, still below 3600. Until the minute is over, the form only asks to be called
  // again in time.
  if (Ticks() - mLastBackupTick < kBackupTicks) return WantIdleAfter(wantedTicks, Ticks(), mLastBackupTick, kBackupTicks);
  BackUpScripts();
  backupPending = false;
}
