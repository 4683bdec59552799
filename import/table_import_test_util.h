// Test support for the map-driven importers of one table: a document with a small chart
// imported through the accounts importer (ledgers included), a map of source columns, and
// one run of an importer over text, its messages collected.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/document_test_util.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "import/account_import.h"
#include "import/import_map.h"
#include "import/import_result.h"
#include "import/transaction_fields.h"
#include "records/owned_record.h"
#include "records/selection.h"
#include "script/parser_test_util.h"
#include "storage/text_file_memory.h"
#include "storage/text_io_test_util.h"

namespace table_import {

inline std::vector<std::string> gMessages;

inline void CollectMessage(bool isError, const char* text) {
  if (isError) gMessages.emplace_back(text);
}

class TableImportTest : public document_test::DocumentTest {
 protected:
  // The importers make the parser when there is none; it goes with the test.
  StTestParser parser;
  void SetUp() override {
    DocumentTest::SetUp();
    New();
    gMessages.clear();
    MessageCallback = CollectMessage;
  }
  void TearDown() override {
    MessageCallback = nullptr;
    DocumentTest::TearDown();
  }

  // Accounts (with their ledgers) in the accounts importer's columns.
  static void AddChart(const std::string& lines) {
    ImportResult made;
    ASSERT_TRUE(ImportAccountsText("3900\tProfit and Loss\tPL\t\t*\t\t\n" + lines, false, false, made))
        << (gMessages.empty() ? "" : gMessages.back());
  }
  // A map of these columns of the table (the first line names the columns).
  static CMapList MapOf(std::int16_t table, const std::vector<std::int16_t>& fields, std::uint16_t options = 0) {
    CMapList map;
    map.table = table;
    map.format = kFormatTabsWithNames;
    map.options = options;
    for (std::int16_t field : fields) map.entries.push_back({table, field, 0, kMapFromColumn, 0, std::nullopt});
    return map;
  }
  // One run of a new Importer with the map over content; true when it ran clean.
  template <class Importer>
  bool Import(const CMapList& map, const std::string& content) {
    HandOverImportMap(map);
    result = ImportResult();
    result.importAfterCheck = true;
    CMemTextFile* source = MemTextFileWith(content);
    Owned<Importer> importer(new Importer);
    importer->OpenSource(source);
    const bool ok = importer->Run(result);
    importer.reset();
    source->Dispose();
    return ok;
  }
  bool Logged(const std::string& message) const {
    for (const std::string& text : gMessages)
      if (text == message) return true;
    return false;
  }
  static std::int32_t Count(std::int16_t table) {
    Owned<CSelection> all(NewSelection(table));
    all->SelectAll();
    return all->Count();
  }

  ImportResult result;
};

}  // namespace table_import
