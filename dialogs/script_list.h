// The plain lists that scripts put into the list items of their windows (InsertListObject):
// a column list (CCListPane) of text rows with the columns of a script's column definition,
// installed in the item's empty placeholder, refilled by later inserts and SetListContents.
// Column definition: specs one after another, each ended by a TAB, a line feed or (after
// its alignment field) a "|", at most 16: title, then optionally "|" width (decimal when the
// field begins with a digit, else 80; a final "*" makes the stretch column, the first one
// when none has it) and "|" alignment (L, C, R or D, else L). An empty definition is one
// untitled column. Rows: lines of cells separated by TABs; a final line feed makes no
// extra row. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dialogs/column_list_pane.h"
#include "script/builtins/script_windows.h"

class CForm;

// The columns of a definition at the screen scale (widths × scale × 1.1).
ColumnTable ParseListColumnDefinition(std::string_view text, double scale);
// One text row per line of tabular text.
ListRowObjects ListRowsOfText(std::string_view text);

// The plain list a script made, with the columns it declared (before the stretch column
// took up the pane's width).
class CScriptListPane : public CCListPane {
 public:
  ColumnTable declaredColumns;
  // The column definition text of the declared columns.
  std::string ColumnsText(double screenScale);
};

// Whether item may take a script's plain list: a list item (kind 11) of a script's window
// (form id below 1) still holding its empty placeholder, or holding such a list.
bool CanTakeScriptList(CForm& window, std::int16_t item);
// Installs a list of the columns with the mode in the item's placeholder, or takes the list
// the item holds (columns and mode unchanged), then gives it the rows (none given: the
// list keeps its rows). False when the item cannot take one.
bool InsertScriptList(CForm& window, std::int16_t item, ColumnTable columns, const std::optional<std::string>& rows,
                      const ScriptListMode& mode);
// Replaces the list's rows by those of the text; the first highlighted row stays
// highlighted when the row at its place has the same text; a list scrolled past its new
// last row scrolls back.
void SetScriptListRows(CCListPane& list, std::string_view rows);
