// Built-ins through which scripts and expressions change and select the document's
// records: replace a field over a search, set a budget, count, build and combine
// selections, suggest a name code, draw and give back reference numbers. Registered from
// data/intrinsics/record.tsv; the evaluate command also offers ReplaceField as "Replace".
// Records a script changes are taken with the shared write lock of accounting/
// shared_locks.h, so another process holding one makes the change refuse.
#pragma once

#include <cstdint>
#include <string>

#include "script/operand_node.h"

class CParser;

// ReplaceField("Table.Field", searchOrSelection, expression): stores the expression's value,
// evaluated per record, in the field of every record found; the number of records changed.
// Errors: 48 during a per-record evaluation, 6, 20, 24 read-only, 29 unknown table (or a
// selection of another table), 9 unknown field, 21 bad search, 30 bad expression.
void IntrinsicReplaceField(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// Import(xmlOrText, [mapName]): imports the data through the program's import (see
// SetScriptImportRoutine) with return_seq on: the sequence number of the last record
// written, or -1 after logging "[ERROR] Import error: %s". Errors: 48, 6, 20, 24.
void IntrinsicImport(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// The import behind Import, which lies above the built-ins: data and map name in, the
// error text (empty on success) out, with the output text in output. Installed at start-up
// by the import subsystem; null (no import) until then.
using ScriptImportRoutine = std::string (*)(const std::string& data, const std::string& map, std::string& output);
void SetScriptImportRoutine(ScriptImportRoutine routine);
// SetBudget(budgetAB, ledgerCode, date, amount): budget A or B of the ledger in the period
// of the date, rounded to whole units. Errors: 14 not a date, 28 no such period, 23 beyond
// ±1e9, 31 a letter other than A and B, 21 not exactly one ledger, 24 locked or read-only.
void IntrinsicSetBudget(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// RecordsSelected(selection) its count; RecordsSelected(table, specifier) the records of a
// record-set specifier as a run without list windows sees them: none highlighted, none
// found, the whole table for "*" and "*FoundOrAll"; -1 for an unknown table or one without
// a main list.
void IntrinsicRecordsSelected(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// SuggestNameCode(name): an unused name code made from the name's first three bytes.
void IntrinsicSuggestNameCode(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// GetNextReference(type, [bank]): the next number of the type's sequence, as text.
void IntrinsicGetNextReference(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// TryPutBackReference(type, ref, [bank]): 1 when ref was the last number issued and the
// sequence stepped back, else 0.
void IntrinsicTryPutBackReference(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// CreateSelection(table, search, [sort], [descending]): a new selection (29 unknown table,
// 21 bad search). IntersectSelection and UnionSelection(sel, selOrSearch, [sort],
// [descending]): a new selection combining the first (17 when not a selection) with a
// selection of the same table (else 12) or the records a search finds.
void IntrinsicCreateSelection(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicIntersectSelection(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicUnionSelection(CParser* parser, ParameterArray* parameters, ScriptValue* result);
