#include "dialogs/count_entry.h"

#include "dialogs/list_pane.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/key_characters.h"

void CCountEntry::Open(CListPane& list, std::int16_t column, std::int32_t row, const std::string& text) {
  mColumn = column;
  mRow = row;
  mEntry = new CAdHocText;
  mEntry->SetKeepAfterEdit(true);
  mEntry->alignment = 'R';
  mEntry->lineHeight = list.rowHeight - 2;
  mEntry->InitOverCell(&list, &list, list.CellRect(column, row), text);
}

void CCountEntry::Close(CListPane& list) {
  if (!mEntry) return;
  CAdHocText* closing = mEntry;
  mEntry = nullptr;
  closing->SetKeepAfterEdit(false);
  closing->LeaveField();
  if (list.IsActive()) list.BecomeTarget();
}

void CCountEntry::Forget() {
  if (!mEntry) return;
  mEntry->SetKeepAfterEdit(false);
  mEntry = nullptr;
}

std::string CCountEntry::Text() const { return mEntry ? mEntry->GetText() : std::string(); }

std::int32_t CCountEntry::NextRow(const CListPane& list, std::int16_t character, bool shift) const {
  const std::int32_t next = mRow + (character == kUpArrowChar || shift ? -1 : 1);
  return next >= 0 && next < list.Rows() ? next : -1;
}

void CCountEntry::GoToRow(CListPane& list, std::int32_t row) {
  list.selection.SelectRow(row, false, true);
  list.ScrollToRow(row);
  list.Refresh();
}
