/*
 * Shows a request's rows in a list and narrows them to those the user selected. Setup puts the
 * list pane where the placeholder item stands, Before sizes the window to the columns, and After
 * erases the unselected rows from the request. The answer is thus the shortened rows, in their old
 * order.
 */
#include "lists/custom_choose_list.h"

#include <cmath>

#include "lists/custom_ask.h"
#include "lists/list_selection.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"

namespace {

constexpr std::int32_t kDialogHeight = 300;

}  // namespace

std::string CChooseListPane::GetText(std::int32_t row, std::int16_t column) {
  if (row < 0 || static_cast<std::size_t>(row) >= mRows.size()) return {};
  return ChooseListCell(mRows[static_cast<std::size_t>(row)], column);
}

void CCustomChooseList::AdjustHeader(FormHeader& header) {
  CForm::AdjustHeader(header);
  // The user may make it larger than it opens, never smaller.
  header.flags = static_cast<std::int16_t>(header.flags | kFormResizable | kFormMinIsDesign);
}

void CCustomChooseList::Setup(void*) {
  SetTextString(kPrompt, mRequest.prompt);
  SetTextString(kMeta, mRequest.meta);
  const std::int32_t columns = ChooseListColumns(mRequest);
  const std::int32_t width = ChooseListColumnWidth(columns);
  ColumnTable table;
  for (std::int32_t c = 0; c < columns; ++c) {
    RecordListColumn column;
    column.width = static_cast<std::int16_t>(std::lround(width * scale));
    column.field = static_cast<std::int16_t>(c);
    table.columns.push_back(column);
  }
  CPane* placeholder = GetPane(kPlaceholder);
  // Without the placeholder no list is made and mList stays null, which Before and After both test
  // for.
  if (!placeholder) return;
  const Rect place{placeholder->hEncl, placeholder->vEncl, placeholder->hEncl + placeholder->width,
                   placeholder->vEncl + placeholder->height};
  HideItem(kPlaceholder);
  mList = new CChooseListPane(mRequest.rows);
  mList->Setup(window, this, this, place, std::move(table), static_cast<std::int32_t>(mRequest.rows.size()),
               kPlaceholder, ELASTIC, ELASTIC);
  mList->selection.flags = static_cast<std::uint16_t>(ChooseListFlags(mRequest)) | kListLiveNotify;
  // Item numbers start at 1 and the array at 0. Storing the list here makes it the pane of the
  // placeholder's item.
  items[kPlaceholder - 1].pane = mList;
}

bool CCustomChooseList::Before(void*) {
  // Only the size: no script Before handler and no first focus here.
  const std::int32_t columns = ChooseListColumns(mRequest);
  SizeClientArea(*this, static_cast<std::int32_t>(std::ceil(ChooseListDialogWidth(columns) * scale)),
                 static_cast<std::int32_t>(std::ceil(kDialogHeight * scale)));
  if (mList) mList->BecomeTarget();
  return true;
}

void CCustomChooseList::After() {
  afterDone = true;
  if (!mList || ChooseListAnswersAll(mRequest)) return;
  // Runs from the last row up so that an erase does not shift rows still to be tested against the
  // selection. With A, B, C and only B selected, row 2 goes, then row 0, leaving B.
  for (auto row = static_cast<std::int32_t>(mRequest.rows.size()) - 1; row >= 0; --row)
    if (!mList->selection.IsSelected(row)) mRequest.rows.erase(mRequest.rows.begin() + row);
  mList->RowCountChanged(static_cast<std::int32_t>(mRequest.rows.size()));
}

bool RunChooseListDialog(ChooseListRequest& request) {
  return RunModalForm(new CCustomChooseList(request), kAskForm, nullptr, nullptr);
}
