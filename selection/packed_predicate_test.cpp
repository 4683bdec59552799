// The expression search's fast path (packed_predicate.h) against the general way over the
// generated book: each expression of a table finds the same records both ways, the fast
// path takes the forms it is for and leaves the others to the general way, and a few
// results are checked against SQLite as well.
#include "selection/packed_predicate.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "selection/compiled_expression.h"
#include "selection/record_field_names.h"
#include "selection/search_book_test_util.h"
#include "selection/search_expression.h"
#include "selection/search_fast_paths.h"
#include "selection/selection_fixture_test_util.h"
#include "storage/packed_record.h"
#include "storage/schema.h"

namespace {

using namespace search_book;

class PackedPredicateTest : public SearchBookTest {
 protected:
  // The records the search finds among all of the table's, with the fast path on or off.
  std::vector<std::uint32_t> Found(std::int16_t table, const std::string& text, bool fast) {
    StSearchFastPaths fastPaths(fast);
    Owned<CSelection> selection(NewSelection(table));
    selection->SelectAll();
    EXPECT_TRUE(RunSearchExpression(text.c_str(), selection.get(), false, true, nullptr, false)) << text;
    return Sorted(SelectedSlots(*selection));
  }

  // Whether the predicate takes the expression read against a record of the table.
  bool Takes(std::int16_t table, const std::string& text) {
    Owned<CSelection> selection(NewSelection(table));
    Owned<CRecord> record(NewRecordForTable(table));
    record->AttachSelection(selection.get());
    OwnedNames names(new CNameTable(gNameTable, "fields"));
    AddRecordFields(names.get(), record.get(), false);
    CompiledExpression expression(names.get());
    if (!expression.Compile(text.c_str())) return false;
    PackedPredicate predicate;
    return predicate.Compile(expression.Tree(), record.get());
  }
};

struct Case {
  std::int16_t table;
  const char* text;
  bool taken;  // by the fast path
};

const Case kCases[] = {
    {kTransactionTable, "TheirRef > \"C\" and Gross < 100 or Hold", true},
    {kTransactionTable, "\"C\" < TheirRef and Hold", true},
    {kTransactionTable, "TheirRef = \"ab@\" or TheirRef = \"@ab@\"", true},
    {kTransactionTable, "\"@ab@\" = TheirRef", true},
    {kTransactionTable, "TheirRef <> \"\" and OurRef <= \"M\"", true},
    {kTransactionTable, "Gross >= 500 and Gross <= 900 or Gross = 0", true},
    // Money against whole cents by its digits, against other numbers by its value.
    {kTransactionTable, "250.25 <= Gross and Gross < 1000.5 or Gross > 0 and Gross <= 12.07", true},
    {kTransactionTable, "Gross > 100.001 or Gross = 99999999999 or Gross = 1234.5", true},
    {kTransactionTable, "not Hold and not (Gross > 100 or Period = 3)", true},
    {kTransactionTable, "Period <> 7 and Flags > 3 or ExchangeRate > 1.5", true},
    {kTransactionTable, "Hold or 0", true},
    {kTransactionTable, "Type = \"SI\" or Type = \"PI\"", true},
    {kTransactionTable, "ExchangeRate < 0.9999 and not Flags", true},
    // The general way's: a "not" over a bare number's "and", arithmetic, conversions,
    // field against field.
    {kTransactionTable, "not (Hold and Gross)", false},
    {kTransactionTable, "Gross * 2 > 100", false},
    {kTransactionTable, "TheirRef > 5 or Gross = \"12.50\"", false},
    {kTransactionTable, "DueDate > TransDate", false},
    {kTransactionTable, "-Gross < -100", false},
    {kDetailTable, "Detail.Account = \"AR@\" and Detail.Gross > 0", true},
    {kDetailTable, "Detail.StockQty > 2 or Detail.Flags = 1", true},
};

TEST_F(PackedPredicateTest, FindsWhatTheGeneralWayFinds) {
  for (const Case& c : kCases) {
    EXPECT_EQ(Takes(c.table, c.text), c.taken) << c.text;
    EXPECT_EQ(Found(c.table, c.text, true), Found(c.table, c.text, false)) << c.text;
  }
}

TEST_F(PackedPredicateTest, AgreesWithSqlite) {
  EXPECT_EQ(Found(kTransactionTable, "TheirRef > \"C\" and Gross < 100 or Hold", true),
            Sql("SELECT slot FROM trans WHERE theirref > 'C' AND gross < 10000 OR hold"));
  EXPECT_EQ(Found(kTransactionTable, "TheirRef = \"@ab@\" and not Hold", true),
            Sql("SELECT slot FROM trans WHERE theirref LIKE '%ab%' AND NOT hold"));
  EXPECT_EQ(Found(kDetailTable, "Detail.Account = \"AR@\" and Detail.Gross > 0", true),
            Sql("SELECT slot FROM detail WHERE account LIKE 'ar%' AND gross > 0"));
}

// Texts compared with a literal are cut at the first '@' of either side: names holding one
// at the start, inside and at the end, against literals with and without one.
TEST_F(PackedPredicateTest, TextsWithAtSignsCompareAsTheGeneralWay) {
  CLFile* names = sBook->db.Table(kNameTable);
  int n = 0;
  for (const char* text : {"@", "Ab@cd", "AB@", "@ab", "abc", "ab", "a@", "ABD@x", "zz@@", "Ab"}) {
    std::vector<unsigned char> data(std::size_t(CurrentSchema().tables[kNameTable].RecordLength() - kRecordHeaderBytes), 0);
    PutText(At(data, kNameTable, NameFields::Code), "at" + std::to_string(n++));
    PutText(At(data, kNameTable, NameFields::Address1), text);
    names->SetCurrentSlot(0);
    ASSERT_EQ(names->Write(data.data(), kWriteAllocate, false, 0, 0), noErr);
  }
  names->SetCurrentSlot(0);
  for (const char* text : {"Address1 = \"ab\"", "Address1 < \"AB\"", "Address1 > \"ab@z\"",
                           "Address1 = \"@\"", "Address1 >= \"a@b\"", "Address1 <> \"Ab@\" and Address1 < \"b\"",
                           "Address1 <= \"\"", "Address1 > \"ABC\" or Address1 = \"zz\""}) {
    // A bare field keeps the search off the field-search road.
    const std::string search = std::string(text) + " or Hold";
    EXPECT_TRUE(Takes(kNameTable, search)) << search;
    const std::vector<std::uint32_t> found = Found(kNameTable, search, true);
    EXPECT_EQ(gLastSearchTrace.road, SearchRoad::kExpression) << search;
    EXPECT_EQ(found, Found(kNameTable, search, false)) << search;
  }
}

// Integers read from their packed digits, at the ends of their fields' ranges and past them,
// and booleans, against the general way.
TEST_F(PackedPredicateTest, IntegersCompareAsTheGeneralWay) {
  for (const char* text : {"Period < -3 or Period = 0 or Period >= 35", "Flags > 2147483647 or Flags = 63",
                           "Flags < 0 and not Hold", "Hold = 1 and Period > 30", "Period * 1 = Period and Flags <= 7"}) {
    EXPECT_EQ(Found(kTransactionTable, text, true), Found(kTransactionTable, text, false)) << text;
  }
}

// A walk of a sorted selection (an order table) and of one in slot order, each from the
// first record and from part of the way through (as a later time slice starts), finds the
// same records both ways.
TEST_F(PackedPredicateTest, WalksFromAnyRecordAgree) {
  auto walk = [&](bool fast, bool sorted, std::int32_t first) {
    StSearchFastPaths fastPaths(fast);
    Owned<CSelection> source(NewSelection(kTransactionTable));
    source->SelectAll();
    if (sorted) source->SortByField(1, int(TransactionFields::Gross), kDirectionDescending);
    Owned<CSelection> found(NewSelection(kTransactionTable));
    found->Clear();
    EXPECT_EQ(found->SearchWithExpression(source.get(), "Gross < 300 or Hold", first, 0), -1);
    return Sorted(SelectedSlots(*found));
  };
  const auto all = std::int32_t(sBook->book.size());
  for (const bool sorted : {true, false}) {
    for (const std::int32_t first : {0, 1, 17, all - 1, all, all + 5}) {
      EXPECT_EQ(walk(true, sorted, first), walk(false, sorted, first)) << sorted << " " << first;
    }
    EXPECT_FALSE(walk(true, sorted, 0).empty());
    EXPECT_LT(walk(true, sorted, 17).size(), walk(true, sorted, 0).size());
    EXPECT_TRUE(walk(true, sorted, all).empty());
  }
}

// A packed record of the table with the record data's fields (from offset 16).
std::vector<unsigned char> Packed(const TableDescriptor& table, const std::vector<unsigned char>& data) {
  std::vector<unsigned char> packed(kPackedHeaderSize + 8192, 0);
  const std::uint16_t n = PackRecord(table, data.data(), packed.data() + kPackedHeaderSize, packed.size() - kPackedHeaderSize);
  PackedHeader header;
  header.flags = kPackedWriteFlags;
  header.length = std::int16_t(kPackedHeaderSize + n);
  header.slot = 1;
  WritePackedHeader(packed.data(), header);
  packed.resize(kPackedHeaderSize + n);
  return packed;
}

// Damaged entries (the stated length cut at every word, an entry's length run past the
// end) answer as the record the decode makes of them: the fields before the damage as
// they are, the others zero.
TEST_F(PackedPredicateTest, DamagedEntriesAnswerAsTheirDecode) {
  const TableDescriptor& table = CurrentSchema().tables[kTransactionTable];
  Owned<CSelection> selection(NewSelection(kTransactionTable));
  Owned<CRecord> record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(selection.get());
  OwnedNames names(new CNameTable(gNameTable, "fields"));
  AddRecordFields(names.get(), record.get(), false);
  auto decoded = [&](const std::vector<unsigned char>& damaged) {
    std::vector<unsigned char> image(std::size_t(table.RecordLength()), 0);
    UnpackRecord(table, damaged.data(), image.data(), image.size());
    return Packed(table, std::vector<unsigned char>(image.begin() + kRecordHeaderBytes, image.end()));
  };
  for (const char* text : {"TheirRef > \"C\" and Gross < 100 or Hold", "Period = 3 or Flags > 2 or Gross > 500",
                           "not Hold and TheirRef < \"M\" and OurRef <> \"\""}) {
    CompiledExpression expression(names.get());
    ASSERT_TRUE(expression.Compile(text)) << text;
    PackedPredicate predicate;
    ASSERT_TRUE(predicate.Compile(expression.Tree(), record.get())) << text;
    std::set<PackedPredicate::Answer> answers;
    for (std::size_t t = 0; t < 40 && t < sBook->book.size(); ++t) {
      const std::vector<unsigned char> packed = Packed(table, selection_fixture::TransactionData(sBook->book[t]));
      std::vector<std::vector<unsigned char>> damaged;
      for (std::size_t length = kPackedHeaderSize; length < packed.size(); length += 4) {
        damaged.push_back(packed);
        WriteLittle16(damaged.back().data() + 2, std::uint16_t(length));
      }
      const std::size_t n = packed.size() - kPackedHeaderSize;
      WalkPackedEntries(kPackedWriteFlags, packed.data() + kPackedHeaderSize, n,
                        [&](std::uint32_t, const unsigned char* value, std::size_t length) {
                          const std::size_t at = std::size_t(value - packed.data()) - 1;
                          if (at + 1 + 255 > packed.size()) {
                            damaged.push_back(packed);
                            damaged.back()[at] = 255;
                          }
                          return length < 256;
                        });
      for (const auto& bytes : damaged) {
        const PackedPredicate::Answer answer = predicate.Test(bytes.data());
        EXPECT_EQ(answer, predicate.Test(decoded(bytes).data())) << text << ", transaction " << t;
        answers.insert(answer);
      }
    }
    EXPECT_EQ(answers.size(), 2u) << text;  // true and false, never undecided
  }
}

}  // namespace
