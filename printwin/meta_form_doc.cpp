#include "printwin/meta_form_doc.h"

#include <algorithm>
#include <filesystem>

#include "controls/goto_page.h"
#include "dialogs/form_test_window.h"
#include "documents/recent_documents.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "dialogs/string_list_panes.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "reports/plugin_install.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "storage/text_file_prompts.h"
#include "storage/x_data_file.h"
#include "ui/framework/bartender.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int32_t kSaveCommand = 5, kSaveAsCommand = 6;
// The OS error shown for a layout file whose resources cannot be read.
constexpr OSErr kUnreadableLayoutError = 124;

FormOpenRoutine sOpenForm = nullptr;
const ProcessStateReset kReset([] { sOpenForm = nullptr; });

std::string NameWithoutExtension(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

BV_STARTUP_CODE void SetFormOpenRoutine(FormOpenRoutine routine) { sOpenForm = routine; }

CPane* CMetaFormDoc::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item == L_FORMS) {
    mForms = InstallTextRows(*this, spec, item, new CTextRowsPane, false);
    // A double click presses "> Copy >".
    mForms->onDoubleClick = [this] { ClickItem(B_COPY, true); };
    return mForms;
  }
  if (item == L_ORDER) {
    mMembers = static_cast<CDragStringListPane*>(InstallTextRows(*this, spec, item, new CDragStringListPane, false));
    mMembers->onReorder = [this](std::int32_t from, std::int32_t to) { MoveMember(from, to); };
    return mMembers;
  }
  return CDocumentForm::InstallListPane(spec, item);
}

void CMetaFormDoc::Setup(void* parameter) {
  if (const auto* request = static_cast<const MetaFormRequest*>(parameter)) {
    mType = request->type;
    mPath = request->path;
  }
  SetUpPlugInFolders();
  mTitle = mPath.empty() ? kUntitledFormGroupTitle : std::filesystem::path(mPath).filename().string();
  if (mPath.empty()) return;
  const std::string extension = std::filesystem::path(mPath).extension().string();
  if (mType == 0 && extension.size() > 1) mType = FileTypeFromExtension(extension.substr(1));
  Owned<CXDataFile> file(new CXDataFile(mPath.c_str()));
  std::string error;
  if (!ReadFormGroup(*file, mGroup, error)) {
    // An unreadable or too new file opens no window.
    if (error.find("Wrong file version") != std::string::npos) {
      file->ReportWrongVersion();
    } else {
      LogMessage("%s: %s", error.empty() ? "[ERROR] not a Form Group" : error.c_str(), mPath.c_str());
      ReportOSError(kUnreadableLayoutError);
    }
    abortOpening = true;
    return;
  }
  mTitle = NameWithoutExtension(mPath);
}

void CMetaFormDoc::Retitle() {
  if (!window) return;
  CWindow::SetTitle(window, mTitle);
  CWindow::SetModifiedMark(window, modified);
}

bool CMetaFormDoc::Before(void* parameter) {
  Retitle();
  FillForms();
  ShowMembers(-1);
  for (std::int16_t item : {B_CLEAR, B_OPEN, B_OPENCR, B_COPY}) DisableItem(item);
  const bool shown = CDocumentForm::Before(parameter);
  if (mForms) mForms->BecomeTarget();
  return shown;
}

// The layouts of the group's type in the forms folders, custom first.
void CMetaFormDoc::FillForms() {
  std::vector<std::string> names;
  for (const std::string& path : FormLayoutFiles()) {
    const std::string extension = std::filesystem::path(path).extension().string();
    if (extension.size() > 1 && FileTypeFromExtension(extension.substr(1)) == mType)
      names.push_back(std::filesystem::path(path).filename().string());
  }
  if (!mForms) return;
  mForms->SetRows(std::move(names));
  mForms->ScrollTo(0);
  HighlightOnly(*mForms, -1, false);
}

void CMetaFormDoc::ShowMembers(std::int32_t highlighted) {
  if (!mMembers) return;
  mMembers->SetRows(mGroup.members);
  HighlightOnly(*mMembers, highlighted, true);
  UpdateButtons();
}

void CMetaFormDoc::HighlightRow(std::int16_t list, std::int32_t row) {
  CTextRowsPane* pane = list == L_ORDER ? static_cast<CTextRowsPane*>(mMembers) : mForms;
  if (pane) HighlightOnly(*pane, row, false);
  ItemHit(list);
}

// The buttons that act on a highlighted form, and on a highlighted member.
void CMetaFormDoc::UpdateButtons() {
  static constexpr std::int16_t kFormButtons[] = {B_OPEN, B_COPY, 0}, kMemberButtons[] = {B_CLEAR, B_OPENCR, 0};
  EnableItems(kFormButtons, mForms && mForms->selection.Count() > 0);
  EnableItems(kMemberButtons, mMembers && mMembers->selection.Count() > 0);
}

void CMetaFormDoc::MarkModified() {
  modified = true;
  if (window) CWindow::SetModifiedMark(window, true);
}

bool CMetaFormDoc::AddMember(const std::string& name) {
  mGroup.members.push_back(name);
  std::string text;
  if (!BuildGroupText(mGroup.members, text)) {
    mGroup.members.pop_back();
    if (!HeadlessFlag) SysBeep();
    return false;
  }
  MarkModified();
  ShowMembers(std::int32_t(mGroup.members.size()) - 1);
  return true;
}

void CMetaFormDoc::MoveMember(std::int32_t a, std::int32_t b) {
  const std::int32_t count = std::int32_t(mGroup.members.size());
  if (a == b || a < 1 || b < 1 || a > count || b > count) return;
  std::vector<std::string>& members = mGroup.members;
  const std::string moved = members[std::size_t(a - 1)];
  members.erase(members.begin() + (a - 1));
  members.insert(members.begin() + (b - 1), moved);
  MarkModified();
  ShowMembers(b - 1);
}

// A layout or member by name, found in the custom forms folder, then the standard one.
void CMetaFormDoc::OpenByName(const std::string& name) {
  const std::string path = FormGroupMemberPath(name);
  bool opened = false;
  if (!path.empty()) {
    if (sOpenForm) opened = sOpenForm(path);
    else if (IsFormGroupFile(path)) opened = OpenFormGroupWindow(mType, path) != nullptr;
  }
  if (!opened && !HeadlessFlag) SysBeep();
}

void CMetaFormDoc::ItemHit(std::int16_t item) {
  CDocumentForm::ItemHit(item);
  const std::int32_t member = mMembers ? mMembers->selection.First() : -1;
  const std::int32_t form = mForms ? mForms->selection.First() : -1;
  switch (item) {
    case L_FORMS:
    case L_ORDER:
      return UpdateButtons();
    case B_COPY:
      if (form >= 0) AddMember(mForms->rows[std::size_t(form)]);
      return;
    case B_PAUSE:
      AddMember(kGroupPauseMember);
      return;
    case B_CLEAR:
      if (member < 0) return;
      mGroup.members.erase(mGroup.members.begin() + member);
      MarkModified();
      return ShowMembers(-1);
    case B_OPEN:
      if (form >= 0) OpenByName(mForms->rows[std::size_t(form)]);
      return;
    case B_OPENCR:
      if (member >= 0) OpenByName(mGroup.members[std::size_t(member)]);
      return;
    case B_REFRESH:
      FillForms();
      return UpdateButtons();
    default:
      return;
  }
}

bool CMetaFormDoc::SaveTo(const std::string& path) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  if (const OSErr written = WriteFormGroup(*file, mType, mGroup); written != noErr) {
    ReportOSError(written);  // the window stays modified
    return false;
  }
  SaveRecentDocument(path);
  mPath = path;
  mTitle = NameWithoutExtension(path);
  modified = false;
  Retitle();
  return true;
}

bool CMetaFormDoc::Save() {
  // Untitled, or a standard plug-in (which the next update of the program replaces) whose
  // user wants a copy in the custom folder: Save As, before anything is written.
  const bool saveAs =
      mPath.empty() ||
      (IsInStandardPluginsFolder(mPath) &&
       AskYesNo("Save a copy in the custom plug-ins folder?",
                "This Form Group is one of the standard plug-ins, which the next update of the program replaces.",
                nullptr, "Save Copy", "Save Here", 0, 0));
  if (!saveAs) return SaveTo(mPath);
  EnsureCustomPluginsFolder();
  return SaveAs();
}

bool CMetaFormDoc::SaveAs() {
  std::string folder = PlugInFolderSpec(PlugInFolder::CustomForms).GetPathString();
  if (!mPath.empty() && !IsInStandardPluginsFolder(mPath)) folder = std::filesystem::path(mPath).parent_path().string();
  const std::string path = AskSaveFilePath("Save Form Group As:", mTitle + "." + FileTypeExtension(mType), folder);
  return !path.empty() && SaveTo(path);
}

// Set Comment...: the description and version in the Help Message window.
void CMetaFormDoc::EditComment() {
  HelpTextRecord record;
  record.text = mGroup.comment;
  record.selectionStart = record.selectionEnd = std::int32_t(record.text.size());
  record.version = mGroup.version;
  if (!EditHelpText(record)) return;
  mGroup.comment = record.text;
  mGroup.version = record.version;
  MarkModified();
}

void CMetaFormDoc::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (command == kSaveCommand) Save();
  else if (command == kSaveAsCommand) SaveAs();
  else if (command == kSetCommentCommand) EditComment();
  else return CDocumentForm::DoCommand(command, a, b);
  if (window) CWindow::SetModifiedMark(window, modified);
}

void CMetaFormDoc::UpdateMenus() {
  CDocumentForm::UpdateMenus();
  EnableMenuCommand(kSaveCommand);
  EnableMenuCommand(kSaveAsCommand);
  SetMenuCommandText(kSaveAsCommand, "Save Form Group As...");
  SetMenuCommandText(kSaveCommand, "Save Form Group");
  EnableMenuCommand(kSetCommentCommand);
}

void CMetaFormDoc::Accept() {
  if (modified) Save();
}

void CMetaFormDoc::Dispose() {
  mForms = nullptr;
  mMembers = nullptr;
  CDocumentForm::Dispose();
}

CMetaFormDoc* OpenFormGroupWindow(FourCharCode type, const std::string& path) {
  auto* form = new CMetaFormDoc;
  MetaFormRequest request{type, path};
  if (!form->InitForm(kMetaFormForm, &request, nullptr)) return nullptr;
  return form;
}
