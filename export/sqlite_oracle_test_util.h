// Test support: tables of the open document exported into an SQLite database, so that what
// the program computed can be checked against SQL over the same records.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "export/sql_export.h"
#include "foundation/object.h"
#include "platform/testing/run_tool.h"
#include "records/selection.h"
#include "storage/file.h"
#include "storage/text_file.h"

// Writes every record of the tables as SQL into script (made afresh) and reads it into the
// database (replacing those tables there); false when sqlite3 failed.
inline bool ExportTablesToSqlite(const std::string& script, const std::string& database,
                                 std::initializer_list<std::int16_t> tables) {
  std::filesystem::remove(script);
  Owned<CTextFile> file(new CTextFile);
  file->SetPath(script.c_str());
  EXPECT_EQ(file->Create(0, 0, false), noErr);
  EXPECT_EQ(file->Open(GENERIC_READ | GENERIC_WRITE), noErr);
  for (std::int16_t table : tables) {
    Owned<CSelection> all(NewSelection(table));
    all->SelectAll();
    EXPECT_TRUE(ExportSelectionAsSQL(*all, file.get(), 0, INT32_MAX,
                                     kSQLExportSQLite | kSQLExportDrop | kSQLExportCreate | kSQLExportAppend));
  }
  EXPECT_EQ(file->Close(), noErr);
  return RunOracle({"sqlite3", "-bail", database, ".read " + script}).has_value();
}
