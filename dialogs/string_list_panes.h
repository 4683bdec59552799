// Lists of text rows standing in for a FORM window's list items: one column of texts
// (CTextRowsPane), and CDragStringListPane (drag_string_list_pane.h) for windows that keep a
// list in an order of the user's choosing (the report chain's links, a Form Group's
// members). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/drag_string_list_pane.h"
#include "dialogs/list_view_options.h"

// A one-column list of text rows in place of a FORM list item, several rows selectable when
// multiple is set.
CTextRowsPane* InstallTextRows(CForm& form, const FormItemSpec& spec, std::int16_t item, CTextRowsPane* pane,
                               bool multiple);

// Highlights row alone (none when it is out of range) and draws the pane again; revealed
// when reveal is set. Nobody is told.
void HighlightOnly(CTextRowsPane& pane, std::int32_t row, bool reveal);
