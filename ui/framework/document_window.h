// Document directors and document windows: the framework's common behaviour of documents
// the system edits in windows of their own (layouts, report documents, FORM files). Both
// keep a dirty flag and their last undoable task; the Edit menu's Undo item (command 16)
// reads "Undo " or "Redo " and the task's name ("Undo Move"), and choosing it undoes or
// redoes the task. Closing a dirty document asks whether to save it first. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/director.h"
#include "ui/framework/form.h"

class CTask;

constexpr std::int32_t kUndoCommand = 16;

// The text of the Undo item for the task: "Undo " (or "Redo " when it is undone) and its
// name from string list 130, cut to 255 bytes; "Undo " alone without a task.
std::string UndoItemText(const CTask* task, bool undone);

// The undo state both kinds share.
class CUndoState {
 public:
  ~CUndoState();
  // Disposes of the previous task and keeps the new one (not undone).
  void SetLastTask(CTask* task);
  CTask* LastTask() const { return mTask; }
  bool Undone() const { return mUndone; }
  // Undoes the task, or redoes it when it is undone; false without a task.
  bool UndoOrRedo();
  void Clear() { SetLastTask(nullptr); }
  // The Undo command: undoes or redoes and renames the item; false for other commands.
  bool DoCommand(std::int32_t command);
  // Enables the Undo item with its text while there is a task.
  void UpdateMenus();
  // Sets the Undo item's text (UndoItemText).
  void UpdateItem() const;

 private:
  CTask* mTask = nullptr;
  bool mUndone = false;
};

class CDocument : public CDirector {
 public:
  bool dirty = false;
  std::string name;  // the document's file name, "" while untitled
  CUndoState undo;

  void InitDocument(CBureaucrat* application);
  void Dispose() override;
  void NotifyTask(CTask* task, std::int32_t a, std::int32_t b) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  // Asks to save a dirty document: Save (SaveDocument decides), Cancel (stays), Don't Save.
  bool ConfirmClose(bool quitting) override;
  virtual bool SaveDocument() { return true; }
  virtual std::string GetDocumentWindowName() const;
  virtual void UpdateUndoItem();
};

class CDocumentForm : public CForm {
 public:
  bool dirty = false;
  CUndoState undo;

  void Dispose() override;
  void NotifyTask(CTask* task, std::int32_t a, std::int32_t b) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  virtual void SetLastTask(CTask* task);
  virtual void SetDirty() { dirty = true; }
  virtual void UpdateUndoItem();
};
