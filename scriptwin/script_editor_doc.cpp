#include "scriptwin/script_editor_doc.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "controls/edit_text.h"
#include "documents/privileges.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/param_text.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "foundation/builtin_strings.h"
#include "platform/ui_port.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/native_script.h"
#include "script/compiler/stored_script.h"
#include "storage/file_spec.h"
#include "storage/file_spec_io.h"
#include "storage/text_file_prompts.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int32_t kSaveCommand = 5, kSaveAsCommand = 6;
constexpr const char kNewScriptName[] = "New_Script";
constexpr const char kScriptExtension[] = ".rororudu";
// The application's close modes (as the window framework honours them).
constexpr std::int16_t kCloseRefused = 1234, kCloseDiscarding = 1235;

constexpr OSErr kFileNotFound = -43;

int sUntitledCount = 0;
std::vector<CScriptEditorDoc*> sOpenDocuments;  // the windows open, to find a file's
const ProcessStateReset kReset([] {
  sUntitledCount = 0;
  sOpenDocuments.clear();
});

}  // namespace

std::string UntitledScriptTitle(int n) {
  const std::string title = "Untitled Script document";
  return CutUTF8(n == 0 ? title : title + " " + std::to_string(n + 1), 255);
}

void CScriptEditorDoc::OpenUntitled() {
  JoinChain();
  AddScriptToList(kNewScriptName, NewScriptTemplate(), false);
  modified = false;
  backupPending = false;
  if (window) CWindow::SetTitle(window, UntitledScriptTitle(sUntitledCount++));
}

std::string CScriptEditorDoc::DocumentName() const {
  if (!path.empty()) return std::filesystem::path(path).filename().string();
  return window ? CWindow::GetTitle(window) : std::string();
}

void CScriptEditorDoc::JoinChain() {
  host->mDomain = kEditorDocDomain;
  AppendHost(host);
}

bool CScriptEditorDoc::OpenFile(const std::string& file) {
  std::error_code failed;
  const std::uintmax_t size = std::filesystem::file_size(file, failed);
  if (failed) {
    ReportOSError(kFileNotFound);
    return false;
  }
  if (size > kMaxStoredScriptLength) {
    DoAlert("The script is too long to open", "A script holds at most 1,000,000 bytes.", 0, nullptr, kDefaultButtons,
            nullptr, nullptr, 0);
    return false;
  }
  JoinChain();
  host->mName = file;
  AddScriptToList(CutUTF8(std::filesystem::path(file).stem().string(), kMaxScriptName),
                  ConvertLineEnds(ReadFileToStringAtPath(file)), false);
  path = file;
  modified = false;
  backupPending = false;
  if (window) CWindow::SetTitleFromFileSpec(window, file, false);
  return true;
}

bool CScriptEditorDoc::SaveAs() {
  const CNativeScript* script = CommitCurrentScript();
  if (!script) return false;
  std::string name = path.empty() ? PStrToString(script->mName) : std::filesystem::path(path).stem().string();
  const std::string chosen = AskSaveFilePath("Save Script As", name + kScriptExtension);
  if (chosen.empty()) return false;
  const std::string before = path;
  path = chosen;
  if (Save()) return true;
  path = before;
  return false;
}

bool CScriptEditorDoc::Save() {
  const CNativeScript* script = CommitCurrentScript();
  if (!script) return false;
  if (path.empty()) return SaveAs();
  // The old file stays whole until the new text is written beside it.
  const std::string saving = path + ".saving";
  CFileSpec spec;
  spec.SetPath(saving.c_str());
  if (WriteStringToFile(ConvertLineEnds(script->mSource), spec) != noErr) {
    std::remove(saving.c_str());
    return false;
  }
  std::error_code failed;
  std::filesystem::rename(saving, path, failed);
  if (failed) {
    std::remove(saving.c_str());
    return false;
  }
  modified = false;
  backupPending = false;
  host->mName = path;
  if (window) CWindow::SetTitleFromFileSpec(window, path, false);
  return true;
}

void CScriptEditorDoc::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kSaveCommand) {
    Save();
    return;
  }
  if (command == kSaveAsCommand) {
    SaveAs();
    return;
  }
  CScriptEditor::DoCommand(command, a, b);
}

void CScriptEditorDoc::UpdateMenus() {
  CScriptEditor::UpdateMenus();
  EnableMenuCommand(kSaveCommand);
  EnableMenuCommand(kSaveAsCommand);
  SetMenuCommandText(kSaveCommand, "Save Script");
  SetMenuCommandText(kSaveAsCommand, "Save Script As...");
}

bool CScriptEditorDoc::InitForm(std::int16_t id, void* parameter, CBureaucrat* formOwner) {
  sOpenDocuments.push_back(this);
  return CScriptEditor::InitForm(id, parameter, formOwner);
}

void CScriptEditorDoc::Dispose() {
  std::erase(sOpenDocuments, this);
  CScriptEditor::Dispose();
}

bool CScriptEditorDoc::ConfirmClose(bool quitting) {
  if (closeDecided || !modified) return true;
  const std::int16_t mode = gApplication ? gApplication->closeMode : 0;
  if (mode == kCloseRefused) return false;
  if (mode == kCloseDiscarding) return true;
  Str255 title, reason;
  StringToPStr(window ? CWindow::GetTitle(window) : formName, title);
  GetIndString(reason, 128, quitting ? 1 : 2);
  ParamText(title, reason, nullptr, nullptr);
  switch (DoAlert("Do you want to save the changes you made in \"^0\" before ^1?",
                  "Your changes will be lost if you don't save them.", 0, nullptr, "Save", "Cancel", "Don't Save", 0)) {
    // Decided once: the close that follows asks no more.
    case 1: return closeDecided = Save();
    case 3: return closeDecided = true;
    default: return false;
  }
}

CScriptEditorDoc* OpenScriptDocument(const std::string& file) {
  if (!CheckPrivilege(kScriptingPrivilege, false)) return nullptr;
  std::error_code failed;
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(file, failed);
  for (CScriptEditorDoc* open : sOpenDocuments) {
    if (!open->path.empty() && std::filesystem::weakly_canonical(open->path, failed) == wanted && open->window) {
      gDesktop->SelectWindow(open->window);
      return open;
    }
  }
  auto* document = new CScriptEditorDoc;
  if (!document->InitForm(kScriptEditorForm, nullptr, nullptr)) return nullptr;
  if (!document->OpenFile(file)) {
    document->closeDecided = true;
    document->Close(false);
    return nullptr;
  }
  return document;
}

CScriptEditorDoc* OpenNewScriptDocument() {
  auto* document = new CScriptEditorDoc;
  if (!document->InitForm(kScriptEditorForm, nullptr, nullptr)) return nullptr;
  document->OpenUntitled();
  return document;
}
