/*
 * Serves a list pane's texts from a vector of strings; a row out of range reads as empty text.
 */
#include "lists/text_rows_pane.h"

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
  // Stored before the count is announced, so the base class never counts rows that are missing.
  rows = std::move(texts);
  RowCountChanged(static_cast<std::int32_t>(rows.size()));
  Refresh();
}
