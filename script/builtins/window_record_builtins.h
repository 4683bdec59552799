// Built-ins that give scripts the record behind a record window or a row of a list of
// records as an array of field values (record_field_array.h) and write such an array back.
// The windows and lists are reached through script_windows.h; the rows belong to the
// window table (data/intrinsics/window.tsv), error 56 in a run without windows.
//
// A first argument that is no reference to an open window is no error: the record built-ins
// end without a result. Errors: 20 without a document the script may use, 6 a wrong
// argument count, 24 a window that is no record window (or whose record may not be written
// so), 17 an array argument that is no array, 42 a list reference that names no list or a
// row whose record has no selection, 23 a row outside the list.
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// ReadCurrentRecordForWindow(winRef): the window's "__current_record" property (made when
// it holds no array), its tag elements removed, filled from the window's record; a new
// record's SequenceNumber is 0.
void IntrinsicReadCurrentRecordForWindow(CParser* parser, ParameterArray* args, ScriptValue* result);
// WriteCurrentRecordForWindow(winRef, [fieldArray]): the array (else the window's
// "__current_record") written into the window's record, which the window shows; its own
// accept stores it.
void IntrinsicWriteCurrentRecordForWindow(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetRecordForListRow(listHnd, rowNum0): a new array of the row's record.
void IntrinsicGetRecordForListRow(CParser* parser, ParameterArray* args, ScriptValue* result);
// PutRecordForListRow(listHnd, rowNum0, array): the array written into the row's record
// (not stored).
void IntrinsicPutRecordForListRow(CParser* parser, ParameterArray* args, ScriptValue* result);
// DisplayStickyNote(winRef, tableName, seqNum): the sticky notes of the record of that table
// (a name, 32 bytes; an unknown one finds none) and sequence number shown over the window.
// 6 unless three arguments, 42 a window that is not open.
void IntrinsicDisplayStickyNote(CParser* parser, ParameterArray* args, ScriptValue* result);
