// The global script name tables: the small tree of tables above every script's own table
// (built-in functions, statement and loop-type keywords, report built-ins, script
// properties), made once at start-up and each filled at its first use. A script's names are looked up in the script, then
// among the properties, the built-ins and the language's global table gNameTable.
#pragma once

class CNameTable;

// Parent gNameTable (re-pointed to the current one before every compilation and handler
// call): the built-in functions of scripts and the declaration words.
extern CNameTable* gScriptIntrinsics;
// Parent gScriptIntrinsics: the 18 statement words as reserved words.
extern CNameTable* gScriptStatementKeywords;
// Parent gScriptIntrinsics: the 35 foreach loop-type words as reserved words.
extern CNameTable* gScriptLoopTypeKeywords;
// No parent: the built-in constants for report scripts.
extern CNameTable* gReportScriptIntrinsics;
// No parent until the first compilation, then gScriptIntrinsics: script properties.
extern CNameTable* gScriptProperties;

// Makes the five tables when gScriptIntrinsics does not exist yet, otherwise does nothing;
// each is filled when first searched, changed or counted. The window, menu and progress
// built-ins get their command-line substitutes when HeadlessFlag is set at this moment. Also installs the routine through which the lexer's
// handler calls run (the script run time). Main thread; needs MakeParser first.
void InitScriptNameTables();
// Disposes the five tables and their identifiers (process reset and shutdown).
void DisposeScriptNameTables();
