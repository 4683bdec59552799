/*
 * Gives documents and document forms the same undo handling by passing tasks, commands and menu
 * updates through a CUndoState. A task reported through NotifyTask replaces the previous one,
 * marks the document dirty and renames the Undo item. The Undo command is tried there first, and
 * other commands go on to the base class.
 */
#include "ui/framework/document_window.h"

#include "foundation/builtin_strings.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "ui/framework/application.h"
#include "ui/framework/bartender.h"
#include "ui/framework/task.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kDocumentStrings = 128, kTaskNames = 130;
constexpr std::int32_t kCloseWindowCommand = 4;

std::string ListText(std::int16_t list, std::int16_t index) {
  const char* text = GetIndCString(list, index);
  return text ? text : "";
}

}  // namespace

std::string UndoItemText(const CTask* task, bool undone) {
  if (!task) return ListText(kDocumentStrings, 3);
  std::string text = ListText(kDocumentStrings, undone ? 4 : 3) + ListText(kTaskNames, task->GetTaskKind());
  if (text.size() > 255) text.resize(255);
  return text;
}

CUndoState::~CUndoState() { SetLastTask(nullptr); }

void CUndoState::SetLastTask(CTask* task) {
  // Passing the task already held must not dispose of it; it only becomes not undone again.
  if (mTask && mTask != task) mTask->Dispose();
  mTask = task;
  mUndone = false;
}

bool CUndoState::UndoOrRedo() {
  if (!mTask) return false;
  if (mUndone) mTask->RedoTask();
  else mTask->UndoTask();
  // One task is kept, so repeated commands alternate: undo, redo, undo.
  mUndone = !mUndone;
  return true;
}

bool CUndoState::DoCommand(std::int32_t command) {
  if (command != kUndoCommand) return false;
  // The result is ignored: without a task the command still counts as handled and does not reach
  // the supervisor.
  UndoOrRedo();
  UpdateItem();
  return true;
}

void CUndoState::UpdateMenus() {
  if (!mTask) return;
  EnableMenuCommand(kUndoCommand);
  UpdateItem();
}

void CUndoState::UpdateItem() const { SetMenuCommandText(kUndoCommand, UndoItemText(mTask, mUndone).c_str()); }

// ---- CDocument ----

void CDocument::InitDocument(CBureaucrat* application) {
  Init(application);
  gGopher = this;
  window = nullptr;
  undo.Clear();
  dirty = false;
}

void CDocument::Dispose() {
  // The task goes first, while the document and its window still exist.
  undo.Clear();
  CDirector::Dispose();
}

void CDocument::NotifyTask(CTask* task, std::int32_t, std::int32_t) {
  undo.SetLastTask(task);
  // A null task drops the undo but leaves the document dirty.
  if (task) dirty = true;
  UpdateUndoItem();
}

void CDocument::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (!undo.DoCommand(command)) CDirector::DoCommand(command, a, b);
}

void CDocument::UpdateMenus() {
  CDirector::UpdateMenus();
  undo.UpdateMenus();
}

std::string CDocument::GetDocumentWindowName() const {
  if (!name.empty()) return name;
  return window ? CWindow::GetTitle(window) : std::string();
}

void CDocument::UpdateUndoItem() { undo.UpdateItem(); }

bool CDocument::ConfirmClose(bool quitting) {
  if (!dirty) return true;
  if (auto* application = dynamic_cast<CApplication*>(supervisor)) {
    // Two modes answer without asking: 1234 keeps the document open, 1235 lets it close unsaved.
    // They apply only when the supervisor is the application itself.
    if (application->closeMode == 1234) return false;
    if (application->closeMode == 1235) return true;
  }
  Str255 documentName, reason, empty;
  CToPStr(GetDocumentWindowName().c_str(), documentName, 255);
  CToPStr(ListText(kDocumentStrings, quitting ? 1 : 2).c_str(), reason, 255);
  empty[0] = 0;
  // Fills ^0 and ^1 in the question, so it must come before DoAlert.
  ParamText(documentName, reason, empty, empty);
  const int answer = DoAlert("Do you want to save the changes you made in the document \"^0\" before ^1?",
                             "Your changes will be lost if you don't save them.", 1, nullptr, "Save", "Cancel",
                             "Don't Save", 0);
  if (answer == 1) return SaveDocument();
  // Only Cancel (2) keeps the document open here; after Save, SaveDocument's answer decides, so a
  // save that returns false stops the close.
  return answer != 2;
}

// ---- CDocumentForm ----

void CDocumentForm::Dispose() {
  undo.Clear();
  CForm::Dispose();
}

void CDocumentForm::SetLastTask(CTask* task) {
  undo.SetLastTask(task);
  // Goes through the virtual SetDirty, so a subclass can react to the change.
  if (task) SetDirty();
}

void CDocumentForm::NotifyTask(CTask* task, std::int32_t, std::int32_t) {
  SetLastTask(task);
  UpdateUndoItem();
}

void CDocumentForm::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  if (undo.DoCommand(command)) return;
  if (command == kCloseWindowCommand) {
    Close(false);
    return;
  }
  CForm::DoCommand(command, a, b);
}

void CDocumentForm::UpdateMenus() {
  CForm::UpdateMenus();
  // Runs after the form's own update, so the undo state has the last word on the item.
  undo.UpdateMenus();
}

void CDocumentForm::UpdateUndoItem() { undo.UpdateItem(); }
