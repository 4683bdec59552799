// The column headings over a list: each column's title at the list's column width and
// alignment (a decimal column's on the right), the sort column marked, the borders between
// the columns in the lists' grid colour. CRecordHeading draws a record list's this way;
// CListHeading stands over a script's plain list, whose headings do not sort. Main thread.
#pragma once

#include <cstdint>

#include "dialogs/record_columns.h"
#include "ui/framework/pane.h"

class CListPane;

// The height of a heading at a screen scale.
std::int32_t ListHeadingHeight(double scale);
// Draws the headings of the columns into the pane's frame (sortColumn -1: none marked), the
// first column beginning offset pixels left of the frame (the list below scrolled sideways).
void DrawColumnHeadings(CPane& pane, const ColumnTable& columns, std::int16_t sortColumn, std::int32_t offset = 0);

class CListHeading : public CPane {
 public:
  CListPane* list = nullptr;  // the list below, a pane of the same window
  void Draw(const Rect& r) override;
};
