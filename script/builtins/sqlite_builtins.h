// The SQLite built-ins of scripts: Sqlite3_Open opens a database (in memory, a file in the
// script sandbox, or a shared database named "shared:", "shared-public:" or
// "shared-private:" that lives in a plug-ins "Sqlite" folder), Sqlite3_Exec runs SQL and
// answers the rows as one text, Sqlite3_Close closes it. Connections are held in the sqlite
// family of the handle registries (script_handles.h), so a script's unload closes what it
// left open. A shared name opens a connection of its own each time (sharing is of the
// file), owned by the script's handle. A shared database of a server document lives on the
// server: request 117 opens it ("open", the server's handle), runs SQL on it ("exec", the
// bind values as texts) and closes it ("close"), and the server keeps the separators.
//
// Rows come back as text: each column's text (NULL adds nothing) followed by the column
// separator, the last column by the row separator (a tab and a line feed until the dot
// command ".separator COL ROW" changes them). A query with bind values always answers
// columns joined by a tab and rows ended by a line feed.
//
// Confinement: a file a script names passes QualifyScriptPath and IsScriptPathAllowed and
// is opened by its canonical path without following a final link; every connection refuses
// ATTACH and VACUUM INTO of any file outside the sandbox (an authorizer: only in-memory and
// temporary databases and canonical paths the sandbox allows), and extension loading is off.
// Registered from data/intrinsics/sqlite.tsv. Main thread.
#pragma once

#include <string>

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// Reads ".separator " followed by up to 99 bytes into the two separators: blanks before a
// token are skipped; a token opened by a double or single quote runs to the same quote
// (dropped, no escapes); any other token to the next blank. A missing token leaves its
// separator. False for any other dot command (nothing changes).
bool ReadSeparatorCommand(const std::string& command, std::string& column, std::string& row);

// Sqlite3_Open(filename): the handle, or the null handle when opening failed. Error 24 for
// a file the sandbox refuses.
void IntrinsicSqlite3Open(CParser* parser, ParameterArray* args, ScriptValue* result);
// Sqlite3_Exec(handle, query, [bind values...]): the rows as text; an SQL error without
// bind values is logged and leaves the result as preset, with bind values it gives "".
void IntrinsicSqlite3Exec(CParser* parser, ParameterArray* args, ScriptValue* result);
// Sqlite3_Close(handle).
void IntrinsicSqlite3Close(CParser* parser, ParameterArray* args, ScriptValue* result);
