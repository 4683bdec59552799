// The Calculation window's two kinds that edit a named expression record: a list column's
// value (heading and expression) and a saved filter (name, expression and the views it is
// for). CFieldDialog calls these from its Before, its OK check and its After; they keep the
// kinds' items apart from the window's other kinds. Main thread.
#pragma once

#include <string>
#include <vector>

#include "dialogs/calculation_dialog.h"

// The names an expression over the table's records may use: its fields, sorted by name.
std::vector<std::string> TableFieldNames(std::int16_t table);
// Whether the kind edits a name and an expression (kColumnValue, kSavedFilter).
bool IsNamedRecordKind(std::int16_t kind);
// Before: the title over the expression, the name field with its label, and for a filter
// the "Filter is for:" popup with the edited filter's scope chosen, cut or hidden as it offers.
void ShowNamedRecord(CFieldDialog& form, const FieldDialogSpec& spec);
// OK: a filter without a name is refused with its alert (the name field focused); true
// when the window may close.
bool NamedRecordComplete(CFieldDialog& form, const FieldDialogSpec& spec);
// After: the name and, for a filter, the chosen scope into what the dialog edits.
void TakeNamedRecord(CFieldDialog& form, FieldDialogSpec& spec);
