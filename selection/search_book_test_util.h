// Test support for searches and joins: the generated book of selection_fixture_test_util.h
// with a Name record for every name code its transactions use (in SQLite as name(slot,
// code)), a fresh parser per test, and a helper that runs a query and answers the
// slots found in slot order.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/parser.h"
#include "selection/selection_fixture_test_util.h"

namespace search_book {

using namespace selection_fixture;

inline std::vector<std::uint32_t> Sorted(std::vector<std::uint32_t> slots) {
  std::sort(slots.begin(), slots.end());
  return slots;
}

// The book with a Name record for every name code the transactions use, in the document and
// in SQLite as name(slot, code).
class SearchBookTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sBook = new LoadedBook(::testing::TempDir() + "search_book_test.bvd", BookSize());
    std::set<std::string> codes;
    for (const Transaction& t : sBook->book) codes.insert(t.nameCode);
    CLFile* names = sBook->db.Table(kNameTable);
    Exec(sBook->sql.get(), "CREATE TABLE name(slot INTEGER PRIMARY KEY, code TEXT COLLATE NOCASE)");
    for (const std::string& code : codes) {
      std::vector<unsigned char> data(std::size_t(CurrentSchema().tables[kNameTable].RecordLength() - kRecordHeaderBytes), 0);
      PutText(At(data, kNameTable, 4), code);
      names->SetCurrentSlot(0);
      if (names->Write(data.data(), kWriteAllocate, false, 0, 0) != noErr) BV_FAIL("fixture: name write");
      Exec(sBook->sql.get(),
           "INSERT INTO name VALUES(" + std::to_string(names->CurrentSlot()) + ",'" + code + "')");
    }
    names->SetCurrentSlot(0);
  }
  static void TearDownTestSuite() {
    delete sBook;
    sBook = nullptr;
  }
  void SetUp() override { MakeParser(); }
  void TearDown() override { DisposeParser(); }

  std::vector<std::uint32_t> Sql(const std::string& query) { return Sorted(QuerySlots(sBook->sql.get(), query)); }

  static inline LoadedBook* sBook = nullptr;
};

}  // namespace search_book
