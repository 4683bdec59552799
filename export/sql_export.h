// SQL export of a selection: CREATE TABLE and INSERT statements in the MySQL-style or the
// SQLite dialect, loadable by the sqlite3 program.
#pragma once

#include <cstdint>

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
