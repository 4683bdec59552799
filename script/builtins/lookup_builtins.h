// Built-ins that find records from expressions: Find lists a field or expression of the
// records a search finds (or counts them), Lookup reads one field of the record that a
// code names, FieldLabel gives the user's label of a field. Registered from
// data/intrinsics/lookup.tsv.
#pragma once

#include "script/operand_node.h"

class CParser;

// Find(tableDotFieldOrExpression, search, [limit], [delimiter], [sortField], [runOnServer]):
// with a table alone the number of records found ("1" as the search: the table's record
// count without a search); otherwise the values of at most limit (default 1) records joined
// by delimiter (default ", "), sorted by sortField when it names a field (a trailing "-":
// descending). Errors: 6, 20, 21 (bad search), 29 (unknown table), 30 (bad expression).
void IntrinsicFind(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// Lookup(code, "Table.Field"): the field of the record whose code is code (upper-cased but
// in the Log table), typed as the field is (a date, a number, a text, 1 or 0); a code that
// names no record gives the field's empty value. An empty field text gives the code.
// Errors: 6, 20, 29 (unknown table), 9 (unknown field); a four-character code field gives
// the error value 9.
void IntrinsicLookup(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// FieldLabel("Table.Field", [n]): the document's label of the field: colour n of a colour
// field, the user's label of the fields data/field_labels.tsv lists, the name of payment
// method n for the payment-method fields, the contact roles set in n for Contacts.Role;
// without one, the field name as written after the ".". Needs a document (20).
void IntrinsicFieldLabel(CParser* parser, ParameterArray* parameters, ScriptValue* result);
