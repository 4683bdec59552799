#include "dialogs/text_rows_pane.h"

#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/key_characters.h"

std::string CTextRowsPane::GetText(std::int32_t row, std::int16_t) {
  return row >= 0 && row < static_cast<std::int32_t>(rows.size()) ? rows[static_cast<std::size_t>(row)] : std::string();
}

void CTextRowsPane::DoubleClick(std::int32_t row) {
  if (onDoubleClick && row >= 0 && row < Rows()) {
    onDoubleClick();
    return;
  }
  CListPane::DoubleClick(row);
}

void CTextRowsPane::SetRows(std::vector<std::string> texts) {
  rows = std::move(texts);
  RowCountChanged(static_cast<std::int32_t>(rows.size()));
  Refresh();
}

void CTextRowsPane::ChooseRow(std::int32_t row, bool centre) {
  if (row < 0 || row >= Rows()) return;
  selection.SelectRow(row, false, true);
  if (centre) RevealRow(row);
  else ScrollToRow(row);
  Refresh();
  NotifySupervisor();
}

void CTextRowsPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const RowText textOf = [this](std::int32_t r) { return GetText(r, 0); };
  if (character == kLeftArrowChar || character == kRightArrowChar) {
    const std::int32_t first = selection.First();
    if (first < 0) return;
    ChooseRow(NeighbourRow(Rows(), textOf, GetText(first, 0), character == kLeftArrowChar ? -1 : 1), false);
    return;
  }
  if (!IsTypeAheadKey(character, ControlDown())) {
    CListPane::DoKeyDown(character, event);
    return;
  }
  BecomeTarget();
  // The search runs as each key comes (the event loop has no idle calls to wait for).
  if (!mTyping.TypeChar(static_cast<char>(character), gWindowSystem ? gWindowSystem->TickCount() : 0)) return;
  ChooseRow(FindTypeAheadRow(Rows(), textOf, mTyping.Text() + "@"), true);
}

void CTextRowsPane::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  if (GetText(row, column) != kSeparatorRow) {
    CListPane::DrawCell(row, column, cell);
    return;
  }
  const std::int32_t middle = (cell.top + cell.bottom) / 2;
  SetForeColour(kListGridLine, 1.0f);
  FillRect({frame.left, middle, frame.right, middle + 1});
}
