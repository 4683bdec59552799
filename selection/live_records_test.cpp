// The live records listed from the slot map against key 0's list, on a book whose records
// were deleted, moved by longer rewrites and added into freed slots (so block order is not
// slot order), and the walks that use them: scans, select all and sorts give the same
// records in the same order whether the list comes from the slot map or from key 0.
#include "selection/live_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/byte_order.h"
#include "foundation/int_set.h"
#include "foundation/object.h"
#include "records/field_numbers.h"
#include "records/selection.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "selection/key_entries.h"
#include "selection/key_value_set.h"
#include "selection/local_selection.h"
#include "selection/search_expression.h"
#include "selection/search_fast_paths.h"
#include "selection/selection_fixture_test_util.h"
#include "storage/key_index.h"
#include "storage/record_file.h"
#include "storage/slot_manager.h"
#include "storage/superblock.h"

namespace {

using namespace selection_fixture;
using Bytes = std::vector<unsigned char>;

// Entries as (address, slot) pairs, which compare.
std::vector<std::pair<std::uint32_t, std::uint32_t>> Pairs(const std::vector<KeyEntry>& entries) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (const KeyEntry& e : entries) pairs.emplace_back(e.address, e.slot);
  return pairs;
}

class LiveRecordsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    parser = std::make_unique<StTestParser>();
    loaded = std::make_unique<LoadedBook>((std::filesystem::temp_directory_path() / "live.doc").string(), 900);
    CLFile* file = loaded->db.Table(kTransactionTable);
    const std::vector<KeyEntry> entries = KeyEntries(file->Key(0));
    // Every seventh record deleted, every fifth rewritten with a long description (moving
    // it to a block with room), then new records take the freed slots.
    for (std::size_t k = 0; k < entries.size(); k += 7) {
      file->SetCurrentSlot(entries[k].address);
      ASSERT_EQ(file->Delete(), noErr);
    }
    for (std::size_t k = 1; k < entries.size(); k += 5) {
      if (k % 7 == 0) continue;
      Bytes data = TransactionData(loaded->book[k]);
      PutText(At(data, kTransactionTable, TransactionFields::Description), std::string(180, 'm'));
      file->SetCurrentSlot(entries[k].address);
      ASSERT_EQ(file->Write(data.data(), kWriteWhole, false, 0, 0), noErr);
    }
    for (std::size_t k = 0; k < 40; ++k) {
      Bytes data = TransactionData(loaded->book[k]);
      file->SetCurrentSlot(0);
      ASSERT_EQ(file->Write(data.data(), kWriteAllocate, false, 0, 0), noErr);
    }
    file->SetCurrentSlot(0);
    // Lines too: every ninth deleted, and new ones for later transactions in freed slots.
    CLFile* lines = File(kDetailTable);
    const std::vector<KeyEntry> lineEntries = KeyEntries(lines->Key(0));
    for (std::size_t k = 0; k < lineEntries.size(); k += 9) {
      lines->SetCurrentSlot(lineEntries[k].address);
      ASSERT_EQ(lines->Delete(), noErr);
    }
    for (std::size_t k = 0; k < 60; ++k) {
      const Transaction& t = loaded->book[300 + 7 * k];
      Bytes data = LineData(Line{"ar" + std::to_string(9000 + k), 100, 0, 1}, t.sequenceNumber);
      lines->SetCurrentSlot(0);
      ASSERT_EQ(lines->Write(data.data(), kWriteAllocate, false, 0, 0), noErr);
    }
    lines->SetCurrentSlot(0);
  }
  static void TearDownTestSuite() {
    loaded.reset();
    parser.reset();
  }

  static CLFile* File(std::int16_t table) { return loaded->db.Table(table); }

  // What run gives with the list from the slot map and from key 0: a record count that
  // disagrees with the slot map sends the listing to key 0.
  template <class Result>
  static void ExpectBothWays(const std::function<Result()>& run) {
    CFileHdr* header = File(kTransactionTable)->FileHdr();
    const Result fromSlotMap = run();
    header->recordCount += 1;
    const Result fromKey = run();
    header->recordCount -= 1;
    EXPECT_EQ(fromSlotMap, fromKey);
  }

  static inline std::unique_ptr<StTestParser> parser;
  static inline std::unique_ptr<LoadedBook> loaded;
};

TEST_F(LiveRecordsTest, ListsKeyZerosEntriesAndGroupsThemByBlock) {
  for (const std::int16_t table : {kTransactionTable, kDetailTable}) {
    SCOPED_TRACE(table);
    CLFile* file = File(table);
    const std::vector<KeyEntry> keyed = KeyEntries(file->Key(0));
    EXPECT_EQ(Pairs(LiveRecords(file)), Pairs(keyed));

    const std::vector<KeyEntry> byBlock = LiveRecordsByBlock(file);
    auto* manager = dynamic_cast<CPackMan*>(file->StorageManager());
    ASSERT_NE(manager, nullptr);
    auto blockOf = [&](const KeyEntry& e) { return manager->GetBlockAddrForSlot(e.slot); };
    EXPECT_TRUE(std::is_sorted(byBlock.begin(), byBlock.end(), [&](const KeyEntry& a, const KeyEntry& b) {
      return blockOf(a) != blockOf(b) ? blockOf(a) < blockOf(b) : a.slot < b.slot;
    }));
    std::vector<KeyEntry> sorted = byBlock;
    std::sort(sorted.begin(), sorted.end(), [](const KeyEntry& a, const KeyEntry& b) { return a.slot < b.slot; });
    EXPECT_EQ(Pairs(sorted), Pairs(keyed));
  }
  // The moves put slot order and block order apart, which is what the grouping is for.
  const std::vector<KeyEntry> byBlock = LiveRecordsByBlock(File(kTransactionTable));
  EXPECT_FALSE(std::is_sorted(byBlock.begin(), byBlock.end(),
                              [](const KeyEntry& a, const KeyEntry& b) { return a.slot < b.slot; }));
}

TEST_F(LiveRecordsTest, KeyZeroListsWhenTheRecordCountDisagrees) {
  CLFile* file = File(kTransactionTable);
  std::vector<KeyEntry> keyed = KeyEntries(file->Key(0));
  // A key-0 entry lost (as damage would lose it) with the count following the key.
  const KeyEntry lost = keyed[10];
  unsigned char slotValue[4];
  WriteLittle32(slotValue, lost.slot);
  file->Key(0)->Delete(slotValue, lost.address);
  file->FileHdr()->recordCount -= 1;
  keyed.erase(keyed.begin() + 10);
  EXPECT_EQ(Pairs(LiveRecords(file)), Pairs(keyed));
  EXPECT_EQ(Pairs(LiveRecordsByBlock(file)), Pairs(keyed));
  file->Key(0)->Insert(slotValue, lost.address, lost.slot);
  file->FileHdr()->recordCount += 1;
  EXPECT_EQ(Pairs(LiveRecords(file)), Pairs(KeyEntries(file->Key(0))));
}

TEST_F(LiveRecordsTest, ScansSelectAllAndSortsFindTheSameRecordsEitherWay) {
  using Run = std::function<void(CSelection&)>;
  const Bytes money = [] {
    Bytes v(8, 0);
    PutMoney(v.data(), 50000);
    return v;
  }();
  const Bytes text = [] {
    Bytes v(256, 0);
    PutText(v.data(), "@a@");
    return v;
  }();
  const Bytes account = [] {
    Bytes v(256, 0);
    PutText(v.data(), "ar1");
    return v;
  }();
  const std::int32_t lineAccount =
      std::int32_t(kSubTableFieldBit | (std::uint32_t(kDetailTable) << 16) | DetailFields::Account);
  const struct {
    const char* name;
    Run run;
  } cases[] = {
      {"money scan", [&](CSelection& s) { s.SearchField(0, TransactionFields::Gross, 257, money.data(), nullptr); }},
      {"contains, narrowing",
       [&](CSelection& s) {
         s.Search(0, TransactionFields::Period, 262, 5, 20);
         s.SearchField(1, TransactionFields::TheirRef, 258, text.data(), nullptr);
       }},
      {"removing a scan's matches",
       [&](CSelection& s) {
         s.SelectAll();
         s.SearchField(3, TransactionFields::Gross, 256, money.data(), nullptr);
       }},
      {"line field", [&](CSelection& s) { s.SearchField(0, lineAccount, 258, account.data(), nullptr); }},
      {"between", [&](CSelection& s) { s.SearchField(0, TransactionFields::Gross, 262, money.data(), money.data()); }},
      {"select all", [](CSelection& s) { s.SelectAll(); }},
      {"relation path",
       [](CSelection& s) {
         RunSearchExpression("[Detail:Detail.Account=\"AR@\"][Transaction]", &s, false, true, nullptr, false);
       }},
      {"sort", [](CSelection& s) {
         s.SelectAll();
         s.SortByField(1, int(TransactionFields::Gross), kDirectionDescending);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBothWays<std::vector<std::uint32_t>>([&] {
      Owned<CSelection> selection(NewSelection(kTransactionTable));
      c.run(*selection);
      return SelectedSlots(*selection);
    });
  }
}

// Select-all fills its set run by run from the slot map, and slot by slot on the general
// way: the same members in the same form.
TEST_F(LiveRecordsTest, SelectAllFillsTheSameSetEitherWay) {
  std::string texts[2];
  for (const bool fast : {true, false}) {
    StSearchFastPaths fastPaths(fast);
    Owned<CSelection> selection(NewSelection(kTransactionTable));
    selection->SelectAll();
    EXPECT_EQ(SelectedSlots(*selection).size(), std::size_t(File(kTransactionTable)->FileHdr()->recordCount));
    selection->RecordSet()->ToText(texts[fast]);
  }
  EXPECT_EQ(texts[true], texts[false]);
}

// The lines' parents found as a join found them before it read the transactions' headers:
// the lines' links read one by one, then one walk of the SequenceNumber key (many values)
// or a search per value (few).
TEST_F(LiveRecordsTest, JoinsFromLinesSelectWhatTheSequenceKeySelects) {
  const std::int16_t linkField = CurrentSchema().tables[kDetailTable].linkField;
  for (const char* search : {"Detail.Account = \"AR@\"", "Detail.Account = \"ar9001\"", ""}) {
    SCOPED_TRACE(search);
    Owned<CSelection> lines(NewSelection(kDetailTable));
    lines->SelectAll();
    if (*search) {
      ASSERT_TRUE(RunSearchExpression(search, lines.get(), false, true, nullptr, false));
    }
    std::vector<std::uint32_t> links;
    links.reserve(std::size_t(lines->Count()));
    for (lines->GoToFirst(); !lines->EndSelection(); lines->NextRecord()) {
      unsigned char link[4] = {};
      lines->GetFieldBytes(linkField, link, 4);
      links.push_back(ReadLittle32(link));
    }
    ASSERT_FALSE(links.empty());
    KeyValueSet values(Field(kTransactionTable, 1), sizeof(std::uint32_t));
    for (const std::uint32_t& link : links) values.Add(reinterpret_cast<const unsigned char*>(&link));
    Owned<CSelection> joined(NewSelection(kTransactionTable));
    CSet expected(joined->SlotCount());
    values.SelectByWalk(File(kTransactionTable)->Key(1), &expected);
    std::vector<std::uint32_t> expectedSlots;
    for (std::int32_t slot = 0; slot < expected.Capacity(); ++slot) {
      if (expected.Test(slot)) expectedSlots.push_back(std::uint32_t(slot));
    }
    ASSERT_EQ(joined->Join(lines.get(), true, -1, -1), noErr);
    EXPECT_EQ(SelectedSlots(*joined), expectedSlots);
  }
}

}  // namespace
