// The built-in function tables of the script language and their registration into name
// tables: the rows (name, handler, signature text), the function identifiers made from them,
// the adder that the parser's start-up calls for every table that gets the built-ins, and
// the registration of the script-only tables.
//
// How the tables grow, one family at a time, without a file that two families edit:
//   - Each family of built-ins keeps its rows in script/builtins/data/intrinsics/<family>.tsv
//     (lines starting '#' are comments; the header is "name<TAB>handler<TAB>signature<TAB>
//     table") and its handlers in script/builtins/<family>_builtins.cpp; both land together.
//   - handler is the C++ name of a global function of type IntrinsicHandler (below) that the
//     family's .cpp defines (not static, global namespace), e.g. IntrinsicAbs. Two rows may
//     name one handler (aliases such as Position and PositionInText).
//   - signature is the text the script editor shows, stored exactly (an empty cell: none).
//   - table is "general" (the general table: every expression sees it) or "script" (the
//     second general table: scripts only, registered by RegisterIntrinsics); "window",
//     "menu" and "progress" rows are the script-only tables that a headless run replaces
//     by stubs.
//   - tools/gen_intrinsics.py reads every data/intrinsics/*.tsv at build time and writes the
//     tables and the extern declarations of the handlers; CMake re-globs when a file is
//     added. A row whose name data/intrinsic_names.tsv does not list for its table fails the
//     build. Rows of families not built yet are simply absent.
// Handlers follow the conventions of builtin_args.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/types.h"
#include "script/operand_node.h"

class CIdentifier;
class CNameTable;
class CParser;
class CRecord;
class CVariable;
struct ScriptValue;

// A handler: the evaluating context, the arguments (converted in place as the handler
// likes) and the result to set. Errors go through CParser::SetError.
using IntrinsicHandler = BuiltinRoutine;
using IntrinsicArgs = ParameterArray;

// One row of a built-in table; a table ends with a row whose name is null.
struct IntrinsicRow {
  const char* name;          // zero-terminated UTF-8
  IntrinsicHandler handler;
  const char* signature;     // "Round(number, places, [RoundMode])"; "" for none
};

// The tables written by tools/gen_intrinsics.py. The general table is sorted in place
// (byte order) once, by the first AddBuiltinsWithFunctions or ExpressionFunctionList; the
// others stay in file order.
extern IntrinsicRow gGeneralIntrinsics[];
extern const IntrinsicRow gScriptTableIntrinsics[];
extern const IntrinsicRow gWindowIntrinsics[];
extern const IntrinsicRow gMenuIntrinsics[];
extern const IntrinsicRow gProgressIntrinsics[];

// A new function identifier (kind 5) named by name (cut to 63 bytes) that calls handler,
// marked fixed so that a later namesake inserted into its table is discarded.
CVariable* NewVariable(ConstStr255Param name, IntrinsicHandler handler);
// A record-method identifier: a function identifier that also carries the loop identifier
// it was written after and the record it acts on (either may be null).
CVariable* NewObjectFunctionVariable(ConstStr255Param name, IntrinsicHandler handler,
                                     CIdentifier* loopIdentifier, CRecord* record);
// The loop identifier and record of a record-method identifier; null for any other.
CIdentifier* ObjectFunctionLoopIdentifier(CIdentifier* identifier);
CRecord* ObjectFunctionRecord(CIdentifier* identifier);
// The name of the loop identifier a record method was written after (valid while the
// method lives; the identifier itself may be gone); null for none.
const unsigned char* ObjectFunctionLoopName(CIdentifier* identifier);

// Sorts a table ended by a null name in place by name, comparing bytes as unsigned values
// (a proper prefix first); each row moves whole. Sorting a sorted table changes nothing.
void SortIntrinsicTable(IntrinsicRow* rows);
// Inserts one function identifier per row, from the first row up to the first row without
// a name or handler; names are cut to 255 bytes (then to 63 by the identifier).
void AddIntrinsicRows(CNameTable* table, const IntrinsicRow* rows);

// What the parser's AddBuiltins does once InstallBuiltinFunctions has run:
// the operator words And, Or and Not, the named constants (signed, then unsigned), NULL,
// PATH_SEP, then the general table, sorted, one function identifier per row.
void AddBuiltinsWithFunctions(CNameTable* table);
// The function identifier of a 0-based row of the general table in its sorted order, as
// AddBuiltinsWithFunctions inserts it.
CVariable* NewGeneralFunction(std::size_t row);
// Installs AddBuiltinsWithFunctions as the parser's built-ins adder, and NewBuiltinNames as
// gNameTable's source of them (the program's start-up; tests that evaluate built-in
// functions call it too).
void InstallBuiltinFunctions();

// The script-only tables into table (the scripts' built-in table, whose parent is the
// global table): the second general table, then the window, menu and progress tables.
// With headless set, the window rows get HeadlessWindowFunctionStub, the menu row a handler
// that does nothing and the progress row the handler of SysLog (when that row exists).
void RegisterIntrinsics(CNameTable* table, bool headless);

// The handler of window functions in a headless run: error 56.
void HeadlessWindowFunctionStub(CParser* parser, IntrinsicArgs* args, ScriptValue* result);

// The template of an event handler a script can define (data/handler_templates.tsv), else
// the signature text of the first row of the general, script, window, menu and progress
// tables whose name matches (ASCII letter case ignored); null when none does.
const char* GetHandlerTemplate(const char* name);

// The function list of the expression dialog: the signature texts of the general table in
// its sorted order (a row whose text is empty or begins with "_" left out; an alias shares
// its original's text and is listed again), each cut to 255 bytes on a character boundary,
// then the separator "(-" and the three list-only functions.
std::vector<std::string> ExpressionFunctionList();
