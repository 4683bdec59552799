// SQL export of a selection: CREATE TABLE and INSERT statements in the MySQL-style or the
// SQLite dialect, loadable by the sqlite3 program.
#pragma once

#include <cstdint>
#include <string>

class CSelection;
class CTextFile;

// Flag bits of ExportSelectionAsSQL.
constexpr std::uint32_t kSQLExportSpooled = 0x20;    // handed to the server
constexpr std::uint32_t kSQLExportAppend = 0x40;     // the file is created and open: leave it so
constexpr std::uint32_t kSQLExportDrop = 0x80;       // DROP TABLE IF EXISTS first
constexpr std::uint32_t kSQLExportCreate = 0x100;    // CREATE TABLE
constexpr std::uint32_t kSQLExportSQLite = 0x200;    // SQLite dialect

// Writes records start .. start + limit - 1 of the selection as SQL to the file (created
// afresh unless kSQLExportAppend), or to a new temporary 'SQL ' file when none is given.
// Returns the file (the caller owns a temporary one), or null after "[ERROR] could not
// open temp file".
CTextFile* ExportSelectionAsSQL(CSelection& selection, CTextFile* file, std::int32_t start, std::int32_t limit,
                                std::uint32_t flags);

class CRecord;
struct TableDescriptor;

// The CREATE TABLE statement of the table in the dialect of the flags (no line end).
std::string BuildCreateTableSQL(const TableDescriptor& table, std::uint32_t flags);
// The SQL literal of a field of the loaded record: NULL, a number printed from the typed
// value, X'..' bytes, or quoted text (SQLQuoteText). Withheld fields give NULL.
std::string SQLValueText(CRecord& record, std::int16_t field, std::uint32_t flags);
// Text made safe inside a single-quoted SQL literal of the dialect (without the quotes):
// made valid UTF-8, an apostrophe doubled; the MySQL-style dialect also escapes backslash,
// CR, LF, TAB and Ctrl-Z, which it would otherwise read as escapes or end the line; in the
// SQLite dialect, which has no escapes, CR and LF become '||char(13)||' and '||char(10)||',
// so every statement stays on one line and its value reads back whole.
std::string SQLQuoteText(const std::string& text, std::uint32_t flags);
