// Persistent script properties: a property declared "persistent" keeps its value from one
// run to the next in a properties file of the program's data folder. The file is itself a
// small script of property declarations, one a line, read back by compiling it in
// declarations-only mode:
//
//   persistent property NAME = "text"      (the global file "Global RORorudu.properties",
//   persistent property NAME = 12.5         written from gScriptProperties)
//   property NAME = '2024-03-31'           (a script's own "<script name>.properties")
//
// Only identifiers flagged persistent and not shared, holding a text, a number or a date,
// are written. Texts are written with the lexer's escapes (\\ \" \n \r \t), so that any
// value reads back as it was; files written without escapes still read. A file is
// replaced whole (a new file renamed over the old one).
#pragma once

#include <string>

class CNameTable;

// The name of the global properties file.
constexpr const char* kGlobalPropertiesFile = "Global RORorudu.properties";

// The file's path in the program's data folder; empty for a name that is not a plain file
// name (holding '/', empty, "." or ".."), which is never read or written.
std::string ScriptPropertiesPath(const std::string& fileName);
// The file's text for the table (the global file's lines begin "persistent ").
std::string ScriptPropertiesText(const std::string& fileName, CNameTable& table);
// Writes the file of that name from the table, even when the text is empty. False (logged)
// when it cannot be written.
bool WriteScriptProperties(const char* fileName, CNameTable* table);
// Compiles the file of that name in declarations-only mode into the table; a line that
// does not compile ends the reading there (the lines before it keep their values).
// Nothing when the file cannot be read.
void ReadScriptProperties(const char* fileName, CNameTable* table);
// The same on a text instead of a file.
void ReadScriptPropertiesText(const std::string& text, CNameTable* table);
