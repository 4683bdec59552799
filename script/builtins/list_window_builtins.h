// Built-ins through which scripts open list windows over the records of a table, laid out
// by a window definition whose item 1 is a list, with columns the script describes
// (InsertListObject's column definition) and computes with expressions, narrow any list
// window to the records a search expression matches, show a selection in its table's list
// window and follow navigator links. The windows are reached through
// script_windows.h; the rows belong to the window table (data/intrinsics/window.tsv),
// error 56 in a run without windows.
//
// Identifiers and table names are cut to 32 bytes, searches to 255. Errors: 20 without a
// document the script may use, 6 a wrong argument count, the conversion's own code for an
// argument that is not text, 29 an unknown table (numbers 0 to 31 only), 42 no definition
// of that name (for a modal list also one whose item 1 is no list).
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// CreateListWindow(windID, recordFormID, table, search, headingString, columnsString,
// [modes], [properties]): the reference of the new list window; modes 0x8000 when absent.
void IntrinsicCreateListWindow(CParser* parser, ParameterArray* args, ScriptValue* result);
// ModalListWindow(windID, table, search, headingString, columnsString, [modes],
// [properties]): the name of the item that ended the modal list window.
void IntrinsicModalListWindow(CParser* parser, ParameterArray* args, ScriptValue* result);
// FindRecordsInListWindow(winRef, searchExpr): the rows the list shows afterwards; 0 when
// the window is no open list window.
void IntrinsicFindRecordsInListWindow(CParser* parser, ParameterArray* args, ScriptValue* result);
// DisplaySelection(sel, [viewName], [replace]): the list window of the selection's table
// opened or brought forward (a non-empty view name, 32 bytes, chosen), then showing the
// selection when replace is a non-zero number, else its records narrowed to the
// selection's. 6 without an argument, 17 when it is no selection.
void IntrinsicDisplaySelection(CParser* parser, ParameterArray* args, ScriptValue* result);
// Navigator(hotlink, [coachtip]): follows the link (texts cut to 255 bytes). Refused with
// 24 ("[ERROR] Cannot call Navigator from <event>") inside a window's field, cell or
// window event, unless the link is empty. 6 without an argument.
void IntrinsicNavigator(CParser* parser, ParameterArray* args, ScriptValue* result);
