// Built-ins through which scripts read and drive open windows: the fields of a window
// (read, set, enable, show, focus, count, name, number), the editable lists inside windows
// (cells, rows, focus, sorting, selection) and the references between windows and their
// lists. Every window and list is reached through script_windows.h, so a run without
// windows gives the answers for a window that is not open. GetUIField is a row of the
// general table; the others are rows of the window table, which a headless run binds to
// HeadlessWindowFunctionStub (error 56) instead (data/intrinsics/window.tsv).
//
// References: a window reference is a handle value that names an open window; a list
// reference one that names a list held by an open window. Unless a row says otherwise, a
// reference that does not resolve raises 42 "Object not found". Fields are numbers or
// names (a name is converted to text, 17 when it cannot be); columns are 0-based numbers
// or names; rows are 0-based unless noted. Whole-number arguments are truncated.
#pragma once

#include <cstdint>

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// GetUIField(windowFormNumberOrIdentifier, fieldName): the text of the field of the first
// open window of that form number, or of that identifier (at most 32 bytes); a name that
// matches no field gives the window's title. The empty text when no such window is open.
void IntrinsicGetUIField(CParser* parser, ParameterArray* args, ScriptValue* result);

// ---- Window and field built-ins ----
// InstallToolbarIcon(winRef, handlerName, [icon]): a button on the window's toolbar that
// runs the running script's handler with the window; handlerName cut to 32 bytes, 42 when
// longer than 19; icon a number, else 1024. 0 for a window without a toolbar, else 1.
void IntrinsicInstallToolbarIcon(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetWindowName(winRef), GetWindowID(winRef): the title, the layout identifier; the empty
// text for a reference that does not resolve.
void IntrinsicGetWindowName(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicGetWindowID(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetFieldCount(winRef); GetFieldNumber(winRef, name): the item number or -1;
// GetFieldName(winRef, number): the item's name (nothing when the number is not one).
void IntrinsicGetFieldCount(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicGetFieldNumber(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicGetFieldName(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetFieldValue(winRef, field, [DecodePeriod]): the field's text (nothing when the window
// has none); with DecodePeriod, a period pop-up's period number.
void IntrinsicGetFieldValue(CParser* parser, ParameterArray* args, ScriptValue* result);
// SetFieldValue(winRef, field, text, [flags]): flag 1 sets as typing and returns nothing;
// without it the text when the window took it. Flag 2 keeps the window's changed state.
void IntrinsicSetFieldValue(CParser* parser, ParameterArray* args, ScriptValue* result);
// SetFieldEnabling / SetFieldVisibility(winRef, field, on): field 1 .. count, else 42.
void IntrinsicSetFieldEnabling(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicSetFieldVisibility(CParser* parser, ParameterArray* args, ScriptValue* result);
// GotoField(winRef, field, [selStart], [selEnd]); GotoNextField(winRef).
void IntrinsicGotoField(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicGotoNextField(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetListHandle(winRef, listName): a list reference; an empty handle when none is named so.
void IntrinsicGetListHandle(CParser* parser, ParameterArray* args, ScriptValue* result);

// InsertEditListObject(winRef, itemIdent, columnDefinition, [tabularData], [modeStr]): an
// editable list with the columns of the definition in a list item of a script's window (or
// the list the item holds already), given the rows of tabularData; "autoadd" in modeStr
// lets Return in the last row add one. 516 for an item that cannot take it, tabularData
// that is not text or a definition without columns.
void IntrinsicInsertEditListObject(CParser* parser, ParameterArray* args, ScriptValue* result);

// InsertListObject(winRef, itemIdent, columnDefinition, [tabularData], [modeStr]): a plain
// list of text rows, as InsertEditListObject; the mode (read when the list is made) is a
// text ("multiple": several rows selectable, "drag": rows may be dragged) or the list's
// flags as a number.
void IntrinsicInsertListObject(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetListContents(listRef, [ListSelectedOnly], [ListAsSelection]): the rows as tabular text
// (1: the highlighted ones only; 2: the column definition instead); with 1 and a non-zero
// ListAsSelection a selection of the highlighted records (17 for a list without records).
void IntrinsicGetListContents(CParser* parser, ParameterArray* args, ScriptValue* result);
// SetListContents(listRef, tabularData): new rows for a list a script made (else 24).
void IntrinsicSetListContents(CParser* parser, ParameterArray* args, ScriptValue* result);
// SetOptionsForEditList(listhandle, optionsArray): the editable list's permissions from the
// elements "allowSorting", "allowAdditions" and "allowDeletions" (any case; 0 forbids,
// anything else allows, an absent one stays); a list that is not editable is logged. 17
// when optionsArray is no array.
void IntrinsicSetOptionsForEditList(CParser* parser, ParameterArray* args, ScriptValue* result);

// AppendPopupItems(winRef, itemIdent, itemsText): items appended to a pop-up ("#PER" and
// "#COLOUR <table>" replace them); DeletePopupItems(winRef, itemIdent) removes them all.
// 516 for an item that is not a pop-up.
void IntrinsicAppendPopupItems(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicDeletePopupItems(CParser* parser, ParameterArray* args, ScriptValue* result);

// ---- List built-ins (an editable list where noted; row out of range 23; a row edit the
// list does not allow 24; a code the list answers is raised) ----
void IntrinsicGetListLineCount(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicGetListName(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicGetDialogHandle(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicGetActiveListRow(CParser* parser, ParameterArray* args, ScriptValue* result);
void IntrinsicGetActiveListColumn(CParser* parser, ParameterArray* args, ScriptValue* result);    // editable
void IntrinsicGetListField(CParser* parser, ParameterArray* args, ScriptValue* result);           // editable
void IntrinsicSetListField(CParser* parser, ParameterArray* args, ScriptValue* result);           // editable
void IntrinsicAddListLine(CParser* parser, ParameterArray* args, ScriptValue* result);            // editable
void IntrinsicDeleteListLine(CParser* parser, ParameterArray* args, ScriptValue* result);         // editable
void IntrinsicGotoListField(CParser* parser, ParameterArray* args, ScriptValue* result);          // editable
// ExchangeListRows(listRef, rowA1, rowB1): rows from 1; any bad row, or a list that allows
// no row edit, raises 24.
void IntrinsicExchangeListRows(CParser* parser, ParameterArray* args, ScriptValue* result);       // editable
// SortListByColumn(listRef, column, [descending]): a column outside the list does nothing.
void IntrinsicSortListByColumn(CParser* parser, ParameterArray* args, ScriptValue* result);       // editable
// AppendColumnToStdEditList(listRef, columnFieldName, [columnDefinition]): a column for an
// editable list of one of the program's own windows, shown once the list builds its
// columns (its TweakColumnList handlers call it); the name cut to 31 bytes, the definition
// to 62. Any other list raises 42.
void IntrinsicAppendColumnToStdEditList(CParser* parser, ParameterArray* args, ScriptValue* result);
// SetListSelect(listRef, row, clearOld): only a list that is not editable (else 42).
void IntrinsicSetListSelect(CParser* parser, ParameterArray* args, ScriptValue* result);

// The cell settings of SetListField in progress: above 0 while a script's cell setting
// runs the list's own handling (and any script handlers it calls), during which a
// transaction window refuses to split its lines.
std::int32_t ListCellSettingsInProgress();
