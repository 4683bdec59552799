// The export and database metadata built-ins: Export (scripts) runs the shared export
// operation (export_operation.h) on one table and answers its text; GetFileChangeCount
// answers a table's change counter (records/record_services.h: raised by every record
// write and by the change notices of records/change_notices.h); GetDatabaseFiles,
// GetDatabaseFields and GetDatabaseFieldSize describe the current schema. Registered from
// data/intrinsics/metadata.tsv.
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// Export(table, format, output, [search], [sort], [SortDescending], [start0], [limit]):
// error 24 without a document the context may use, without privilege 45 "Exporting"
// (unless the running handler is elevated) and for an output path the script sandbox
// refuses; an output that is neither empty nor "tmp" is passed on as the sandbox's
// canonical path. The operation's own failures are not errors: its text is the result.
void IntrinsicExport(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetFileChangeCount(tableName): a number is the table number, other values a name
// (ASCII case ignored); a table outside 0 to 30 or an unknown name raises 29.
void IntrinsicGetFileChangeCount(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetDatabaseFiles(): the table names in number order (none empty or starting "_"),
// each followed by a line feed.
void IntrinsicGetDatabaseFiles(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetDatabaseFields(fileName): the table's field names in field order, each followed by a
// line feed, leaving out FREE (index 3), empty names and names starting "#".
void IntrinsicGetDatabaseFields(CParser* parser, ParameterArray* args, ScriptValue* result);
// GetDatabaseFieldSize(fileName, fieldName): the type word of the field ("LONG", "INT48",
// ...), or for a text field the characters it holds; 0 for an unknown field.
void IntrinsicGetDatabaseFieldSize(CParser* parser, ParameterArray* args, ScriptValue* result);
