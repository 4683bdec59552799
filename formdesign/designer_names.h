// The insert-name list of the forms designer: the names a layout's texts and calculations
// may use, offered for insertion. By the layout's kind the fields of the records it prints
// (formdesign/data/layout_name_groups.tsv), then the printing names (Message, Page, Copy and
// the others of string list 147), then the names the current section's calculated fields
// carry, last item first; a separator "(-" between the groups. The Calculation window of the
// designer's fields and pictures lists them, and Forms Design > Insert Name pops them up
// while a text is edited in place, putting the chosen name into the text as an embedded
// expression. Main thread.
#pragma once

#include <string>
#include <vector>

#include "forms/form_layout.h"
#include "foundation/types.h"

class CFieldList;
using Hmenu = std::uint32_t;

// The separator between two groups of names.
constexpr char kNameGroupSeparator[] = "(-";

// Appends the insert-name list of a layout of the kind whose current section is section to
// list, unsorted. False (a "[FAIL]" report) for a kind that is no layout kind; nothing is
// appended then.
bool AddLayoutNamesToStringList(FourCharCode kind, const FormItemList& section, CFieldList& list);
// The same list sorted by name within each group (the separators keep their places), as
// texts; empty for a kind that is no layout kind.
std::vector<std::string> LayoutInsertNames(FourCharCode kind, const FormItemList& section);
// The text a name takes in a text item: an embedded expression, the name between « and ».
std::string EmbeddedName(const std::string& name);
// A popup menu of the names, one line each, a separator line for each "(-"; a new column
// begins at a group's separator once the column holds 20 lines, and after 30 lines within a
// group. A list of more than 36 names offers a line for each group instead (titled by the
// table its names share, else by its first and last name) whose names open beside it. The
// line chosen (PopUpMenuSelect) answers the name's 1-based position in names.
Hmenu NewInsertNameMenu(const std::vector<std::string>& names);
