/*
 * Sets up one-column text lists over FORM items and moves their highlight from code.
 */
#include "dialogs/string_list_panes.h"

#include <algorithm>

#include "foundation/int_set.h"
#include "dialogs/list_selection.h"
#include "dialogs/record_columns.h"
#include "ui/framework/view.h"

CTextRowsPane* InstallTextRows(CForm& form, const FormItemSpec& spec, std::int16_t item, CTextRowsPane* pane,
                               bool multiple) {
  ColumnTable table;
  RecordListColumn column;
  column.width = std::int16_t(spec.bounds.Width());
  table.columns.push_back(column);
  table.stretch = 0;
  pane->Setup(form.window, &form, &form, spec.bounds, std::move(table), 0, item, spec.hSizing, spec.vSizing);
  // Replaces the selection's flags whole, after Setup; a list of several rows differs only in
  // lacking kListSingle.
  pane->selection.flags = std::uint16_t(kListSelectable | kListLiveNotify | (multiple ? 0 : kListSingle));
  return pane;
}

void HighlightOnly(CTextRowsPane& pane, std::int32_t row, bool reveal) {
  // The old highlight goes first, even for a row out of range: with 3 rows, row 3 or -1 leaves
  // nothing highlighted.
  pane.selection.Set().RemoveAll();
  if (row >= 0 && row < pane.Rows()) {
    pane.selection.SelectRow(row, false, true);
    if (reveal) pane.RevealRow(row);
  }
  pane.Refresh();
}
