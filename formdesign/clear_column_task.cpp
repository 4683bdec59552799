#include "formdesign/clear_column_task.h"

#include "ui/framework/task.h"

CClearColumnTask::CClearColumnTask(FormItemList& items, CPane* pane, CListItem& list, std::size_t position)
    : CDesignerTask(items, pane, kTaskClear), mList(list), mPosition(position) {}

void CClearColumnTask::DoTask() {
  if (mRemoved || mPosition < 1 || mPosition > mList.columns.size()) return;
  mRemoved = std::move(mList.columns[mPosition - 1]);
  mList.columns.erase(mList.columns.begin() + std::ptrdiff_t(mPosition - 1));
  mList.selectedColumn = -1;
  Redraw();
}

void CClearColumnTask::UndoTask() {
  if (!mRemoved) return;
  mList.columns.insert(mList.columns.begin() + std::ptrdiff_t(mPosition - 1), std::move(*mRemoved));
  mRemoved.reset();
  mList.selectedColumn = std::int16_t(mPosition);
  Redraw();
}
