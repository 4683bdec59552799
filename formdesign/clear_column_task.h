// Clear column (kind 5): the column editor's Clear and Delete take a column out of the list
// being edited. Undo puts it back at its place and selects it; Redo takes it out again.
// The task holds the column while it is done. The list must outlive the task (the
// document disposes its one task before another replaces it). Main thread.
#pragma once

#include <cstddef>
#include <optional>

#include "formdesign/designer_tasks.h"
#include "forms/list_item.h"

class CClearColumnTask : public CDesignerTask {
 public:
  // position: the 1-based place of the column to clear.
  CClearColumnTask(FormItemList& items, CPane* pane, CListItem& list, std::size_t position);
  void DoTask() override;
  void UndoTask() override;
  void RedoTask() override { DoTask(); }

 private:
  CListItem& mList;
  std::size_t mPosition;
  std::optional<CListColumn> mRemoved;  // held while done
};
