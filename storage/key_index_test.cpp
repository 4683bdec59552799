#include "storage/key_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/path_switches.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "storage/block_file_test_util.h"
#include "storage/file_test_util.h"
#include "storage/key_batch.h"
#include "storage/mapped_blocks.h"
#include "storage/page_cache.h"
#include "storage/page_store.h"
#include "storage/slot_manager.h"
#include "storage/storage_fast_paths.h"

namespace {

using namespace test_schema;

constexpr std::uint32_t B = kFixedBlockSize;  // 4 index pages a block
constexpr int kNameLength = 32;               // Things.Name
constexpr int kCodeLength = 16;               // Parents.Code (primary)

using Bytes = std::vector<unsigned char>;

Bytes Text(const std::string& text, int fieldLength) {
  Bytes bytes(fieldLength, 0);
  bytes[0] = static_cast<unsigned char>(text.size());
  std::memcpy(bytes.data() + 1, text.data(), std::min<std::size_t>(text.size(), fieldLength - 1));
  return bytes;
}

Bytes Long(std::int32_t value) {
  Bytes bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

std::string TextOf(const unsigned char* key) { return std::string(reinterpret_cast<const char*>(key + 1), key[0]); }

struct Visited {
  std::uint32_t record, slot;
  Bytes key;
  bool operator==(const Visited&) const = default;
};

// A document with the page cache and the shared page store that a file system gives its
// indexes.
class KeyIndexTest : public testing::Test {
 public:
  void SetUp() override {
    NeedsReindex = false;
    DebugMode = 0;
    TheHeadlessUIPort().Reset();
    Open();
  }
  void TearDown() override {
    Release();
    doc.Discard();
    DebugMode = 0;
    NeedsReindex = false;
    TheHeadlessUIPort().Reset();
  }

  void Open(int pages = 16) {
    ASSERT_EQ(doc.Open(), noErr);
    cache = new CPageCache;
    cache->IPageCache(pages, doc.file);
    store = new CPageStore;
    store->Init(kIndexPageSize, 0, doc.superBlock, doc.file,
                BlockHeader{kIndexPageBlockTag, kIndexPageBlockMarker, 0, 0});
    store->freeFlagOffset = 6;
  }
  void Release() {
    for (CKey* key : keys) key->Dispose();
    keys.clear();
    if (cache) cache->Dispose();
    if (store) store->Dispose();
    cache = nullptr;
    store = nullptr;
  }
  // Starts again from an empty file.
  void Fresh() {
    Release();
    doc.Discard();
    WriteTextFile(doc.path, "");
    Open();
  }
  // Writes everything back as the file system's close does and opens the file again.
  void Reopen(int pages = 16) {
    cache->Flush();
    Release();
    doc.Close();
    Open(pages);
  }

  CKey* MakeKey(std::int16_t table, std::int16_t field) {
    auto* key = new CKey;
    key->IKey(&TestSchema().tables[table], field, doc.superBlock, cache, doc.superBlock->GetKeyHdr(table, field),
              store);
    keys.push_back(key);
    return key;
  }

  void Insert(CKey* key, Bytes value, std::uint32_t record, std::uint32_t slot = 0) {
    key->Insert(value.data(), record, slot);
  }

  // A copy of the page at address as the cache holds it.
  Bytes Page(std::uint32_t address) {
    unsigned char* buffer = nullptr;
    cache->Get(address, &buffer);
    return Bytes(buffer, buffer + kIndexPageSize);
  }
  unsigned char* LivePage(std::uint32_t address) {
    unsigned char* buffer = nullptr;
    cache->Get(address, &buffer);
    return buffer;
  }

  static std::vector<Visited> Walk(CKey* key, bool forward) {
    std::vector<Visited> visited;
    std::uint32_t record = 0;
    forward ? key->First(&record) : key->Last(&record);
    while (record != 0) {
      std::uint32_t here = 0, slot = 0;
      key->Here(&here, &slot);
      EXPECT_EQ(here, record);
      const unsigned char* at = key->KeyPtr();
      visited.push_back({record, slot, Bytes(at, at + key->EntrySize() - 8)});
      if (visited.size() > 1000000) break;
      forward ? key->Next(&record) : key->Prev(&record);
    }
    if (!forward) std::reverse(visited.begin(), visited.end());
    return visited;
  }
  // The entries ForEach gives; the callback uses the index's pages as it goes.
  static std::vector<Visited> EachEntry(CKey* key) {
    struct Context {
      CKey* key;
      std::vector<Visited> visited;
    } context{key, {}};
    key->ForEach(
        [](std::uint32_t record, std::uint32_t slot, const unsigned char* at, void* data) {
          auto* c = static_cast<Context*>(data);
          c->visited.push_back({record, slot, Bytes(at, at + c->key->EntrySize() - 8)});
          std::uint32_t ignored;
          c->key->Last(&ignored);
        },
        &context);
    return context.visited;
  }
  static std::vector<std::uint32_t> Records(CKey* key) {
    std::vector<std::uint32_t> records;
    for (const Visited& v : Walk(key, true)) records.push_back(v.record);
    return records;
  }

  // Every page of the tree, level by level from the root, each level in its order: the
  // tree's whole image.
  std::vector<Bytes> TreeImage(CKey* key) {
    std::vector<Bytes> image;
    std::vector<std::uint32_t> level;
    if (key->KeyHdr()->root) level.push_back(key->KeyHdr()->root);
    for (int depth = 1; depth <= key->KeyHdr()->levels; ++depth) {
      std::vector<std::uint32_t> below;
      for (std::uint32_t address : level) {
        const Bytes page = Page(address);
        image.push_back(page);
        if (depth == key->KeyHdr()->levels) continue;
        below.push_back(ReadLittle32(&page[2]));
        for (int e = 0; e < page[0]; ++e) below.push_back(ReadLittle32(&page[14 + e * key->EntrySize()]));
      }
      level = below;
    }
    return image;
  }

  // Index page slots in the file, and those on the page store's free list.
  std::uint32_t IndexPageSlots() {
    std::uint32_t slots = 0;
    for (std::uint32_t block = 0; block < doc.superBlock->blockCount; ++block) {
      unsigned char tag[2];
      EXPECT_EQ(doc.file->ReadBytes(block * B, tag, 2), noErr);
      if (ReadLittle16(tag) == kIndexPageBlockTag) slots += (B - 12) / kIndexPageSize;
    }
    return slots;
  }
  std::uint32_t FreePageSlots() {
    std::uint32_t count = 0;
    for (std::uint32_t at = doc.superBlock->freeSlotHead; at != 0 && count < 1000000; ++count) {
      unsigned char link[4];
      EXPECT_EQ(doc.file->ReadBytes(at, link, 4), noErr);
      at = ReadLittle32(link);
    }
    return count;
  }

  StTestSchema schema;
  TestDocument doc{B};
  CPageCache* cache = nullptr;
  CStorMan* store = nullptr;
  std::vector<CKey*> keys;
};

TEST_F(KeyIndexTest, AnEmptyIndexFindsNothing) {
  CKey* key = MakeKey(kThings, kThingNumber);
  EXPECT_EQ(key->MaxEntries(), 83);
  std::uint32_t record = 99, slot = 99;
  key->First(&record);
  EXPECT_EQ(record, 0u);
  key->Last(&record);
  EXPECT_EQ(record, 0u);
  key->Lookup(Long(5).data(), &record);
  EXPECT_EQ(record, 0u);
  record = 99;
  key->LastAtMost(Long(5).data(), &record);
  EXPECT_EQ(record, 0u);
  key->Here(&record, &slot);
  EXPECT_EQ(record, 0u);
  EXPECT_EQ(slot, 0xFFFFFFFFu);
  EXPECT_EQ(std::memcmp(key->KeyPtr(), Long(0).data(), 4), 0);  // a placeholder value
  key->Delete(Long(5).data(), 7);
  EXPECT_FALSE(NeedsReindex);

  // Text keys have no placeholder.
  EXPECT_THROW(MakeKey(kThings, kThingName)->KeyPtr(), FatalExit);
  EXPECT_THROW(Insert(key, Long(1), 0), FatalExit);  // record address 0
}

TEST_F(KeyIndexTest, TheFirstEntryMakesAOnePageTreeAndTheLastGivesThePageBack) {
  CKey* key = MakeKey(kThings, kThingNumber);
  Insert(key, Long(-7), 0x80000005, 5);
  CKeyHdr* header = key->KeyHdr();
  ASSERT_NE(header->root, 0u);
  EXPECT_EQ(header->levels, 1);

  const Bytes page = Page(header->root);
  EXPECT_EQ(page[0], 1);                          // count
  EXPECT_EQ(page[1], (4 * 8 + kLongField) & 0xFF);  // key descriptor
  EXPECT_EQ(ReadLittle32(&page[2]), 0u);          // leftmost child
  EXPECT_EQ(ReadLittle32(&page[6]), 0u);          // previous leaf
  EXPECT_EQ(ReadLittle32(&page[10]), 0u);         // next leaf
  EXPECT_EQ(ReadLittle32(&page[14]), 5u);         // the Slot value
  EXPECT_EQ(ReadLittle32(&page[18]), 0x80000005u);
  EXPECT_EQ(std::memcmp(&page[22], Long(-7).data(), 4), 0);

  const std::uint32_t root = header->root;
  key->Delete(Long(-7).data(), 0x80000005);
  EXPECT_FALSE(NeedsReindex);
  EXPECT_EQ(header->root, 0u);
  EXPECT_EQ(header->levels, 0);
  EXPECT_EQ(doc.superBlock->freeSlotHead, root);  // back on the page store's list
  unsigned char marker[4];
  doc.file->ReadBytes(root + 6, marker, 4);
  EXPECT_EQ(ReadLittle32(marker), 0xFFFFFFFFu);
}

TEST_F(KeyIndexTest, EqualKeysOrderByRecordAddressAndLookupFindsTheLast) {
  CKey* key = MakeKey(kThings, kThingName);
  Insert(key, Text("Smith", kNameLength), 30, 3);
  Insert(key, Text("Jones", kNameLength), 5);
  Insert(key, Text("Smith", kNameLength), 10, 1);
  Insert(key, Text("smith", kNameLength), 20, 2);
  Insert(key, Text("Smith", kNameLength), 0x80000001, 9);  // signed: before every other
  EXPECT_EQ(Records(key), (std::vector<std::uint32_t>{5, 0x80000001, 10, 20, 30}));

  std::uint32_t record = 0, slot = 0;
  key->Lookup(PStrConstant("pSMITH"), &record);
  EXPECT_EQ(record, 30u);
  key->Here(&record, &slot);
  EXPECT_EQ(slot, 3u);
  EXPECT_EQ(TextOf(key->KeyPtr()), "Smith");
  for (std::uint32_t expected : {20u, 10u, 0x80000001u, 5u, 0u}) {
    key->Prev(&record);
    EXPECT_EQ(record, expected);
  }

  key->Seek(Text("Smith", kNameLength).data(), 20);
  key->Here(&record, &slot);
  EXPECT_EQ(record, 20u);
  EXPECT_EQ(TextOf(key->KeyPtr()), "smith");
  key->Seek(Text("Smith", kNameLength).data(), 99);
  EXPECT_FALSE(key->HasPosition());
  key->Lookup(PStrConstant("pSmit"), &record);
  EXPECT_EQ(record, 0u);
  EXPECT_FALSE(key->HasPosition());
}

TEST_F(KeyIndexTest, ATextLongerThanTheFieldIsCutOnInsertion) {
  CKey* key = MakeKey(kThings, kThingName);
  Bytes value = Text(std::string(40, 'x'), kNameLength);
  key->Insert(value.data(), 1, 1);
  EXPECT_EQ(value[0], kNameLength - 1);
  std::uint32_t record = 0;
  key->First(&record);
  EXPECT_EQ(TextOf(key->KeyPtr()), std::string(kNameLength - 1, 'x'));
}

TEST_F(KeyIndexTest, DeletingWhatIsNotThereSetsNeedsReindexAndChangesNothing) {
  CKey* key = MakeKey(kThings, kThingNumber);
  for (std::int32_t i = 1; i <= 200; ++i) Insert(key, Long(i), std::uint32_t(i));
  const std::vector<Visited> before = Walk(key, true);
  const struct {
    const char* what;
    std::int32_t value;
    std::uint32_t record;
  } cases[] = {{"missing value", 500, 500}, {"other record", 50, 51}, {"below all", -1, 1}};
  for (const auto& c : cases) {
    NeedsReindex = false;
    key->Delete(Long(c.value).data(), c.record);
    EXPECT_TRUE(NeedsReindex) << c.what;
    EXPECT_EQ(Walk(key, true), before) << c.what;
  }
}

// Leaves of a 4-byte key hold 83 entries; a page under 41 borrows ceil(surplus / 2) from
// its sibling while the sibling has more than 41, else the two merge.
TEST_F(KeyIndexTest, UnderflowBorrowsHalfTheSurplusThenMergesAndTheTreeLosesALevel) {
  CKey* key = MakeKey(kThings, kThingNumber);
  // 1 comes last, so the full leaf splits in the middle (41 and 43 entries); ascending
  // inserts would split it at its end.
  for (std::int32_t i = 2; i <= 84; ++i) Insert(key, Long(i), std::uint32_t(i));
  Insert(key, Long(1), 1);
  CKeyHdr* header = key->KeyHdr();
  ASSERT_EQ(header->levels, 2);
  const Bytes root = Page(header->root);
  ASSERT_EQ(root[0], 1);
  const std::uint32_t left = ReadLittle32(&root[2]);
  const std::uint32_t right = ReadLittle32(&root[14]);
  EXPECT_EQ(ReadLittle32(&Page(left)[10]), right);  // the chain after the split
  EXPECT_EQ(ReadLittle32(&Page(right)[6]), left);

  const struct {
    std::int32_t deleted;
    int leftCount, rightCount;
    std::int32_t separator;
  } steps[] = {{1, 41, 42, 43}, {2, 41, 41, 44}};
  for (const auto& step : steps) {
    key->Delete(Long(step.deleted).data(), std::uint32_t(step.deleted));
    EXPECT_EQ(Page(left)[0], step.leftCount);
    EXPECT_EQ(Page(right)[0], step.rightCount);
    std::int32_t separator;
    std::memcpy(&separator, &Page(header->root)[22], 4);
    EXPECT_EQ(separator, step.separator);
  }
  key->Delete(Long(3).data(), 3);
  EXPECT_EQ(header->levels, 1);
  EXPECT_EQ(header->root, left);
  EXPECT_EQ(Page(left)[0], 81);
  EXPECT_EQ(ReadLittle32(&Page(left)[10]), 0u);
  std::vector<std::uint32_t> expected;
  for (std::uint32_t i = 4; i <= 84; ++i) expected.push_back(i);
  EXPECT_EQ(Records(key), expected);
  EXPECT_FALSE(NeedsReindex);
}

// A borrow moves the separator after the lending leaf below entries the leaf remembers it
// bounded, and a merge frees a leaf that values remember: both forget what they moved. A leaf
// of 51 lends 5 entries to its right sibling; an entry above the lender's new last and below
// the old separator must go to the borrower, as the walk puts it (with the storage fast paths
// off: no remembered leaves). Then the right leaf empties into the left, and values last put
// in either leaf come again. Every entry is found in order and by lookup, both ways alike.
TEST_F(KeyIndexTest, ABorrowOrAMergeForgetsTheLeavesAndSeparatorsItMoved) {
  std::vector<Visited> walks[2];
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast paths on" : "fast paths off");
    StStorageFastPaths paths(fast);
    Fresh();
    CKey* key = MakeKey(kThings, kThingNumber);
    std::multimap<std::int32_t, std::uint32_t> entries;  // value -> record, in key order
    std::uint32_t record = 0;
    auto insert = [&](std::int32_t value) {
      entries.emplace(value, ++record);
      Insert(key, Long(value), record);
    };
    auto remove = [&](std::int32_t value) {
      const auto at = entries.find(value);
      key->Delete(Long(value).data(), at->second);
      entries.erase(at);
    };
    auto lastOf = [&](std::int32_t value) { return std::prev(entries.upper_bound(value))->second; };
    for (std::int32_t i = 2; i <= 84; ++i) insert(i * 10);
    insert(10);  // left 10..410 (41), right 420..840 (43), separator 420
    for (std::int32_t v = 11; v <= 20; ++v) insert(v == 20 ? 15 * 10 + 5 : v);  // left: 51
    ASSERT_EQ(key->KeyHdr()->levels, 2);
    const std::uint32_t left = ReadLittle32(&Page(key->KeyHdr()->root)[2]);
    for (std::int32_t v : {840, 830, 820}) remove(v);  // the right leaf borrows 5: 370..410
    EXPECT_EQ(Page(left)[0], 46);
    insert(415);  // past the lender's last, below its old separator: the borrower's
    insert(365);  // the lender's last place
    std::uint32_t found = 0;
    EXPECT_EQ(key->Lookup(Long(415).data(), &found), noErr);
    EXPECT_EQ(found, lastOf(415));
    // The right leaf underflows until it merges into the left and is freed.
    for (std::int32_t v = 810; v >= 500; v -= 10) remove(v);
    EXPECT_EQ(key->KeyHdr()->levels, 1);
    for (std::int32_t v : {415, 365, 155, 416, 9, 841, 415}) insert(v);  // values put in either leaf before
    for (const auto& entry : entries) {
      found = 0;
      EXPECT_EQ(key->Lookup(Long(entry.first).data(), &found), noErr);
      EXPECT_EQ(found, lastOf(entry.first)) << entry.first;
    }
    walks[fast] = Walk(key, true);
    std::vector<std::uint32_t> expected;
    for (const auto& entry : entries) expected.push_back(entry.second);
    EXPECT_EQ(Records(key), expected);
    EXPECT_FALSE(NeedsReindex);
  }
  EXPECT_TRUE(walks[0] == walks[1]);
}

// Ascending inserts split the last page of each level at its end, so every page but the
// last of its level is full; the tree still walks both ways, finds every entry and gives
// every page back when emptied in random order.
TEST_F(KeyIndexTest, AscendingInsertsFillEveryPageButTheLastOfItsLevel) {
  CKey* key = MakeKey(kThings, kThingNumber);
  constexpr std::int32_t kCount = 83 * 83 + 100;  // three levels
  for (std::int32_t i = 1; i <= kCount; ++i) Insert(key, Long(i), std::uint32_t(i));
  CKeyHdr* header = key->KeyHdr();
  ASSERT_EQ(header->levels, 3);
  std::vector<std::uint32_t> level{header->root};
  for (int depth = 1; depth <= header->levels; ++depth) {
    std::vector<std::uint32_t> below;
    for (std::size_t p = 0; p < level.size(); ++p) {
      const Bytes page = Page(level[p]);
      const bool leaf = depth == header->levels;
      const bool last = p + 1 == level.size();
      // Full: 83 entries in a leaf, 82 above the leaves (one went up at each split).
      if (!last) {
        EXPECT_EQ(page[0], leaf ? 83 : 82) << "level " << depth << " page " << p;
      }
      if (leaf) continue;
      below.push_back(ReadLittle32(&page[2]));
      for (int e = 0; e < page[0]; ++e) below.push_back(ReadLittle32(&page[14 + e * 12]));
    }
    if (depth < header->levels) level = below;
  }
  EXPECT_EQ(level.size(), std::size_t((kCount + 82) / 83));

  std::vector<std::uint32_t> expected;
  for (std::int32_t i = 1; i <= kCount; ++i) expected.push_back(std::uint32_t(i));
  EXPECT_EQ(Records(key), expected);
  std::vector<Visited> backwards = Walk(key, false);
  ASSERT_EQ(backwards.size(), expected.size());
  for (std::int32_t probe : {1, 83, 84, 4000, kCount}) {
    std::uint32_t record = 0;
    key->Lookup(Long(probe).data(), &record);
    EXPECT_EQ(record, std::uint32_t(probe));
  }

  std::shuffle(expected.begin(), expected.end(), std::mt19937(5));
  for (std::uint32_t i : expected) key->Delete(Long(std::int32_t(i)).data(), i);
  EXPECT_FALSE(NeedsReindex);
  EXPECT_EQ(header->root, 0u);
  EXPECT_EQ(FreePageSlots(), IndexPageSlots());
}

// What a forward walk brings within reach of a reader reading ahead at two distances: the
// whole window as the walk starts, enters a leaf or the reader asks for it, else the entries
// near and far on; never past the cursor's leaf (full leaves of 83 here: 1-83, 84-166,
// 167-200).
TEST_F(KeyIndexTest, AForwardWalkBringsEntriesWithinReachOfTwoDistancesInsideItsLeaf) {
  CKey* key = MakeKey(kThings, kThingNumber);
  for (std::int32_t i = 1; i <= 200; ++i) Insert(key, Long(i), std::uint32_t(i));
  struct Case {
    std::uint32_t at;  // the cursor's record
    int near, far;
    bool whole;
    std::vector<std::uint32_t> reached;
    int withinNear;
  };
  const std::vector<Case> cases = {
      {1, 3, 8, false, {2, 3, 4, 5, 6, 7, 8, 9}, 3},  // the walk starts
      {2, 3, 8, false, {3, 4, 5, 6, 7, 8, 9, 10}, 3},  // its first step, from First
      {11, 3, 8, false, {14, 19}, 1},
      {11, 3, 3, false, {14}, 1},
      {11, 3, 8, true, {12, 13, 14, 15, 16, 17, 18, 19}, 3},
      {78, 3, 8, false, {81}, 1},  // far beyond the leaf
      {80, 3, 8, false, {83}, 1},
      {81, 3, 8, false, {}, 0},  // both beyond it
      {80, 3, 8, true, {81, 82, 83}, 3},
      {79, 3, 8, true, {80, 81, 82, 83}, 3},
      {84, 3, 8, false, {85, 86, 87, 88, 89, 90, 91, 92}, 3},  // a new leaf
      {196, 3, 8, false, {199}, 1},
      {200, 3, 8, false, {}, 0},
      {11, 0, 8, false, {}, 0},
      {11, 8, 3, false, {}, 0},
  };
  std::uint32_t record = 0;
  for (key->First(&record); record != 0; key->Next(&record)) {
    for (const Case& c : cases) {
      if (c.at != record) continue;
      std::uint32_t addresses[16];
      int withinNear = -1;
      const int n = key->RecordsComingIntoReach(c.near, c.far, c.whole, addresses, &withinNear);
      EXPECT_EQ(std::vector<std::uint32_t>(addresses, addresses + n), c.reached)
          << "at " << c.at << ", " << c.near << "/" << c.far << (c.whole ? " whole" : "");
      EXPECT_EQ(withinNear, c.withinNear) << "at " << c.at << ", " << c.near << "/" << c.far;
    }
  }
}

// The pages above the leaves are drawn from blocks of their own (a walk down the tree then
// keeps few blocks in the cache); with the switch off they take their index's next free
// slot among its leaves. Where the pages lie changes no entry.
TEST_F(KeyIndexTest, ThePagesAboveTheLeavesLieInBlocksOfTheirOwn) {
  std::vector<std::int32_t> values(83 * 83);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::int32_t(i);
  std::shuffle(values.begin(), values.end(), std::mt19937(3));
  std::vector<Visited> walked[2];
  for (const bool apart : {true, false}) {
    SCOPED_TRACE(apart);
    StPathSwitch<&SFastPaths::keyBranchBlocks> layout(apart);
    Fresh();
    CKey* key = MakeKey(kThings, kThingNumber);
    for (std::int32_t v : values) Insert(key, Long(v), std::uint32_t(v) + 1);
    CKeyHdr* header = key->KeyHdr();
    ASSERT_EQ(header->levels, 3);
    std::set<std::uint32_t> leafBlocks, branchBlocks;
    std::vector<std::uint32_t> level{header->root};
    for (int depth = 1; depth <= header->levels; ++depth) {
      std::vector<std::uint32_t> below;
      for (std::uint32_t address : level) {
        (depth == header->levels ? leafBlocks : branchBlocks).insert(address / B);
        if (depth == header->levels) continue;
        const Bytes page = Page(address);
        below.push_back(ReadLittle32(&page[2]));
        for (int e = 0; e < page[0]; ++e) below.push_back(ReadLittle32(&page[14 + e * 12]));
      }
      level = below;
    }
    std::vector<std::uint32_t> shared;
    std::set_intersection(leafBlocks.begin(), leafBlocks.end(), branchBlocks.begin(), branchBlocks.end(),
                          std::back_inserter(shared));
    if (apart) {
      EXPECT_TRUE(shared.empty()) << shared.size() << " blocks hold leaves and pages above them";
    } else {
      EXPECT_FALSE(shared.empty());
    }
    walked[apart] = Walk(key, true);
    EXPECT_EQ(walked[apart].size(), values.size());
  }
  EXPECT_TRUE(walked[0] == walked[1]);
}

// The pages above the leaves of every index share blocks (the storage fast paths on), where
// each index's own (off) leave a block mostly free for each index's one root; the leaves stay
// apart from them either way, and the entries are the same.
TEST_F(KeyIndexTest, ThePagesAboveTheLeavesOfEveryIndexShareBlocks) {
  const StFastPaths fastPaths(SFastPaths{});  // the ways compared below, whatever the environment says
  std::vector<Visited> walked[2];
  std::uint32_t slots[2] = {};
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared);
    StStorageFastPaths paths(shared);
    Fresh();
    CKey* keys[] = {MakeKey(kThings, kThingNumber), MakeKey(kThings, kThingName), MakeKey(kThings, kThingWhen),
                    MakeKey(kThings, 0)};
    for (std::int32_t i = 0; i < 400; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "t%05d", i * 7 % 400);
      for (CKey* key : keys)
        Insert(key, key == keys[1] ? Text(text, kNameLength) : Long(i * 7 % 400), std::uint32_t(i + 1));
    }
    std::set<std::uint32_t> rootBlocks, leafBlocks;
    for (CKey* key : keys) {
      ASSERT_EQ(key->KeyHdr()->levels, 2);
      rootBlocks.insert(key->KeyHdr()->root / B);
      const Bytes root = Page(key->KeyHdr()->root);
      leafBlocks.insert(ReadLittle32(&root[2]) / B);
      for (int e = 0; e < root[0]; ++e) leafBlocks.insert(ReadLittle32(&root[14 + e * key->EntrySize()]) / B);
      for (const Visited& v : Walk(key, true)) walked[shared].push_back(v);
    }
    EXPECT_EQ(rootBlocks.size(), shared ? 1u : 4u);
    std::vector<std::uint32_t> both;
    std::set_intersection(leafBlocks.begin(), leafBlocks.end(), rootBlocks.begin(), rootBlocks.end(),
                          std::back_inserter(both));
    EXPECT_TRUE(both.empty());
    slots[shared] = IndexPageSlots();
  }
  EXPECT_LT(slots[true], slots[false]);
  EXPECT_TRUE(walked[0] == walked[1]);
}

// A primary key refuses a value already present wherever the new entry lands: in a leaf
// with room, in a full leaf that splits, or next to an equal entry in the neighbouring
// leaf (an equal key with a higher record address starts the next leaf).
TEST_F(KeyIndexTest, APrimaryKeyRefusesADuplicateAlsoWhenTheLeafSplits) {
  struct Case {
    const char* what;
    int fill;  // codes "C000".. inserted first, record address = 1000 + i
    std::string duplicate;
    std::uint32_t record;
  };
  const Case cases[] = {
      {"leaf with room", 10, "c005", 1},
      {"full leaf", 41, "C007", 1},
      {"equal entry in the next leaf", 42, "c020", 1},
      {"equal entry inside the last leaf", 60, "c050", 1},
      {"equal entry first in the last leaf", 60, "c041", 1},
  };
  // Both ways: a duplicate in the leaf of the insert before is found there.
  for (const bool fast : {false, true}) {
    for (const Case& c : cases) {
      StStorageFastPaths paths(fast);
      Fresh();
      CKey* key = MakeKey(kParents, kParentCode);
      for (int i = 0; i < c.fill; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "C%03d", i);
        Insert(key, Text(code, kCodeLength), 1000 + i);
      }
      try {
        Insert(key, Text(c.duplicate, kCodeLength), c.record);
        ADD_FAILURE() << c.what << ": duplicate accepted";
      } catch (const FatalExit& exit) {
        EXPECT_STREQ(exit.what(), ("dup primary key: Parents.Code='" + c.duplicate + "'").c_str()) << c.what;
      }
    }
  }

  // In debug mode the duplicate is logged and both entries stay (the last case's key, set
  // up with the fast paths on: one lands in the leaf of the insert before, one not).
  DebugMode = kDebugModeOn;
  CKey* key = keys.back();
  const struct {
    const char* code;
    std::uint32_t record, stored;
  } duplicates[] = {{"C003", 7, 1003}, {"C055", 8, 1055}};
  for (const auto& d : duplicates) {
    Insert(key, Text(d.code, kCodeLength), d.record);
    EXPECT_EQ(GetLastMessage(), std::string("dup primary key: Parents.Code='") + d.code + "'");
    std::uint32_t record = 0;
    key->Lookup(Text(d.code, kCodeLength).data(), &record);
    EXPECT_EQ(record, d.stored);
    key->Prev(&record);
    EXPECT_EQ(record, d.record);
  }
}

// An insert into the leaf of the insert before, without the walk from the root, puts each
// entry where the walk puts it: with the storage fast paths off the same operations build
// the same pages, byte for byte, in a number, a date (unsigned) and a text key (equal texts
// in either case) and a primary key (each value once, in the runs of the case's values). The cases reach the remembered leaf's edges: values in order (its end, its
// splits), in reverse (its front, the first leaf), one value over and over (equal values
// ordered by signed record address, across leaves), values by turns (the ends of several
// runs, in several leaves), and random values, all between deletes that borrow, merge and
// free leaves, down to the empty tree and up again. So does a full leaf split under its
// remembered parent: with middle splits against the walk of the fast paths off, and with end
// splits against the walk of parent splits off (the rest of the fast paths on), whose borrows
// and merges move the leaves under other parents.
TEST_F(KeyIndexTest, InsertsIntoTheLastLeafBuildWhatTheWalkFromTheRootBuilds) {
  struct Case {
    const char* what;
    std::int32_t (*value)(int i, std::mt19937& random);
    bool textsOfEveryLength = false;  // the name: the value's digit, as many times as value % 32
  };
  const Case cases[] = {
      {"in order", [](int i, std::mt19937&) { return i; }},
      {"in reverse", [](int i, std::mt19937&) { return -i; }},
      {"one value", [](int, std::mt19937&) { return 7; }},
      {"two by turns", [](int i, std::mt19937&) { return i % 2 ? 100 : -100; }},
      {"twelve by turns, each rising", [](int i, std::mt19937&) { return i % 12 * 1000 + i / 12; }},
      {"random", [](int, std::mt19937& random) { return std::int32_t(random() % 700); }},
      // Values compared and hashed by words: lengths up to a field's 31 characters, each
      // word boundary among them, values equal but for their last character, runs and turns.
      {"texts of every length, in runs and by turns",
       [](int i, std::mt19937&) { return i % 7 == 0 ? i / 7 % 64 : i % 64; }, true},
  };
  struct Entry {
    Bytes number, name, slot;
    std::uint32_t record;
  };
  // Both ways split alike and draw pages alike, so the pages compare byte for byte.
  StPathSwitch<&SFastPaths::keyBranchBlocks> oneOwner(false);
  for (const bool ends : {false, true})
  for (const Case& c : cases) {
    StPathSwitch<&SFastPaths::keyEndSplits> splits(ends);
    std::vector<Bytes> images[2];
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (ends ? ", end splits, parent splits " : ", middle splits, fast paths ") +
                   (fast ? "on" : "off"));
      StStorageFastPaths paths(fast || ends);
      StPathSwitch<&SFastPaths::keyParentSplits> parents(fast);
      Fresh();
      Reopen(8);  // a small cache: leaves read where they lie in their blocks
      CKey* numbers = MakeKey(kThings, kThingNumber);
      CKey* names = MakeKey(kThings, kThingName);
      CKey* slots = MakeKey(kThings, 0);
      CKey* whens = MakeKey(kThings, kThingWhen);
      std::mt19937 random(11);
      std::vector<Entry> entries;
      int i = 0;
      auto insert = [&](int count) {
        for (int end = i + count; i < end; ++i) {
          const std::int32_t value = c.value(i, random);
          char text[40];
          if (c.textsOfEveryLength) {
            const int length = value % 32;
            std::memset(text, 'a', std::size_t(length));
            if (length > 0) text[length - 1] = char('0' + value / 32);
            text[length] = 0;
          } else {
            std::snprintf(text, sizeof text, "%c%07d", i % 3 ? 'k' : 'K', value + 1000000);
          }
          const std::uint32_t record = i % 5 == 0 ? 0x80000000u | std::uint32_t(i + 1) : std::uint32_t(i + 1);
          entries.push_back({Long(value), Text(text, kNameLength), Long(value * 8192 + i), record});
          if (c.textsOfEveryLength && i % 2) {  // bytes past a text's characters are no part of its value
            Bytes& name = entries.back().name;
            for (std::size_t at = std::size_t(name[0]) + 1; at < name.size(); ++at) name[at] = std::uint8_t(i | 1);
          }
          Insert(numbers, entries.back().number, record, std::uint32_t(i));
          Insert(names, entries.back().name, record, std::uint32_t(i));
          Insert(slots, entries.back().slot, record, std::uint32_t(i));
          Insert(whens, entries.back().number, record, std::uint32_t(i));
          if (i % 4 == 3) {  // a delete between inserts
            const std::size_t at = random() % entries.size();
            numbers->Delete(entries[at].number.data(), entries[at].record);
            names->Delete(entries[at].name.data(), entries[at].record);
            slots->Delete(entries[at].slot.data(), entries[at].record);
            whens->Delete(entries[at].number.data(), entries[at].record);
            entries.erase(entries.begin() + std::ptrdiff_t(at));
          }
        }
      };
      auto remove = [&](std::size_t keep) {
        std::shuffle(entries.begin(), entries.end(), random);
        for (; entries.size() > keep; entries.pop_back()) {
          numbers->Delete(entries.back().number.data(), entries.back().record);
          names->Delete(entries.back().name.data(), entries.back().record);
          slots->Delete(entries.back().slot.data(), entries.back().record);
          whens->Delete(entries.back().number.data(), entries.back().record);
        }
      };
      auto snapshot = [&] {
        for (CKey* key : {numbers, names, slots, whens})
          for (Bytes& page : TreeImage(key)) images[fast].push_back(std::move(page));
      };
      insert(3000);
      snapshot();
      remove(entries.size() / 4);
      insert(1500);
      snapshot();
      remove(0);
      EXPECT_EQ(numbers->KeyHdr()->root, 0u);
      insert(500);
      snapshot();
      EXPECT_FALSE(NeedsReindex);
      EXPECT_GE(names->KeyHdr()->levels, 2);
    }
    EXPECT_TRUE(images[0] == images[1]) << c.what << (ends ? ", end splits" : ", middle splits");
  }
}

// A key's tables of remembered leaves made small at its first insert and grown with its
// inserts hold only where to try an entry first: the tree is the one the tables made whole
// build, value by value, in runs and by turns past the tables' first sizes.
TEST_F(KeyIndexTest, RememberedLeafTablesGrownWithTheInsertsBuildWhatWholeTablesBuild) {
  const StStorageFastPaths paths(true);
  const StPathSwitch<&SFastPaths::keyParentSplits> parents(true);
  std::vector<Bytes> images[2];
  for (const bool asNeeded : {false, true}) {
    const StPathSwitch<&SFastPaths::keyTablesAsNeeded> tables(asNeeded);
    Fresh();
    CKey* numbers = MakeKey(kThings, kThingNumber);
    CKey* names = MakeKey(kThings, kThingName);
    EXPECT_EQ(numbers->RememberedValueRoom(), 0u);
    std::mt19937 random(5);
    for (int i = 0; i < 3000; ++i) {
      // 300 values by turns, each rising, with a random one every few inserts.
      const std::int32_t value = i % 5 == 4 ? std::int32_t(random() % 900) : i % 300 * 1000 + i / 300;
      char text[16];
      std::snprintf(text, sizeof text, "n%06d", value);
      Insert(numbers, Long(value), std::uint32_t(i + 1), std::uint32_t(i));
      Insert(names, Text(text, kNameLength), std::uint32_t(i + 1), std::uint32_t(i));
      if (i == 0) EXPECT_EQ(numbers->RememberedValueRoom(), asNeeded ? 64u : 2048u);
    }
    EXPECT_EQ(numbers->RememberedValueRoom(), 2048u);
    for (CKey* key : {numbers, names})
      for (Bytes& page : TreeImage(key)) images[asNeeded].push_back(std::move(page));
    EXPECT_FALSE(NeedsReindex);
  }
  ASSERT_FALSE(images[0].empty());
  EXPECT_TRUE(images[1] == images[0]);
}

// End splits (the storage fast paths on) against middle splits (off): the same entries in the
// same order, found alike by lookups and seeks, after inserts in order, in reverse, at random
// and in runs that grow at their ends inside the index (a date's or an account's entries),
// after deletes, and in a tree built one way and grown, shrunk and emptied the other after a
// reopen. The runs take fewer pages (under 0.8 of them; 0.9 with end splits past the last
// entry alone): their full pages stay full.
TEST_F(KeyIndexTest, EndSplitsHoldWhatMiddleSplitsHoldInFewerPages) {
  const StFastPaths fastPaths(SFastPaths{});  // the ways compared below, whatever the environment says
  struct Case {
    const char* what;
    std::int32_t (*value)(int i, std::mt19937& random);
    bool runs;  // end splits must save pages
  };
  const Case cases[] = {
      {"in order", [](int i, std::mt19937&) { return i; }, false},
      {"in reverse", [](int i, std::mt19937&) { return -i; }, false},
      {"random", [](int, std::mt19937& random) { return std::int32_t(random() % 100000); }, false},
      {"twelve runs by turns, each rising", [](int i, std::mt19937&) { return i % 12 * 100000 + i / 12; }, true},
      {"forty values by turns", [](int i, std::mt19937&) { return i % 40; }, true},
      {"1,500 values by turns (short runs, many a page)", [](int i, std::mt19937&) { return i % 1500; }, false},
      {"runs and random mixed",
       [](int i, std::mt19937& random) { return i % 3 ? i % 7 * 100000 + i : std::int32_t(random() % 700000); },
       false},
  };
  struct Entry {
    Bytes number, name;
    std::uint32_t record;
  };
  for (const Case& c : cases) {
    std::vector<Visited> walks[2][2];
    std::size_t pages[2] = {};
    for (const bool ends : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (ends ? ", end splits" : ", middle splits"));
      Fresh();
      Reopen(8);  // a small cache: leaves read where they lie in their blocks
      std::mt19937 random(17);
      std::vector<Entry> entries;
      CKey* numbers = nullptr;
      CKey* names = nullptr;
      auto setUp = [&] {
        Reopen(8);
        numbers = MakeKey(kThings, kThingNumber);
        names = MakeKey(kThings, kThingName);
      };
      auto insert = [&](int from, int count) {
        for (int i = from; i < from + count; ++i) {
          const std::int32_t value = c.value(i, random);
          char text[16];
          std::snprintf(text, sizeof text, "n%08d", value + 10000000);
          entries.push_back({Long(value), Text(text, kNameLength), std::uint32_t(i + 1)});
          Insert(numbers, entries.back().number, entries.back().record, std::uint32_t(i));
          Insert(names, entries.back().name, entries.back().record, std::uint32_t(i));
        }
      };
      auto remove = [&](std::size_t keep) {
        std::shuffle(entries.begin(), entries.end(), random);
        for (; entries.size() > keep; entries.pop_back()) {
          numbers->Delete(entries.back().number.data(), entries.back().record);
          names->Delete(entries.back().name.data(), entries.back().record);
        }
      };
      // Every entry is found by its value and record, and its value's last entry by Lookup.
      auto check = [&] {
        std::map<std::int32_t, std::uint32_t> lastOfValue;
        for (const Entry& e : entries) {
          std::int32_t value;
          std::memcpy(&value, e.number.data(), 4);
          lastOfValue[value] = std::max(lastOfValue[value], e.record);
          for (CKey* key : {numbers, names}) {
            key->Seek((key == numbers ? e.number : e.name).data(), e.record);
            std::uint32_t here = 0, slot = 0;
            key->Here(&here, &slot);
            ASSERT_EQ(here, e.record);
          }
        }
        for (const auto& [value, record] : lastOfValue) {
          std::uint32_t found = 0;
          numbers->Lookup(Long(value).data(), &found);
          ASSERT_EQ(found, record);
        }
        EXPECT_EQ(Walk(numbers, true).size(), entries.size());
        EXPECT_TRUE(Walk(names, false) == Walk(names, true));
        EXPECT_FALSE(NeedsReindex);
      };

      {
        StStorageFastPaths paths(ends);
        setUp();
        insert(0, 4000);
        check();
        pages[ends] = TreeImage(numbers).size() + TreeImage(names).size();
        walks[ends][0] = Walk(numbers, true);
      }
      StStorageFastPaths paths(!ends);  // the tree written one way, grown and shrunk the other
      setUp();
      remove(entries.size() / 2);
      insert(4000, 1500);
      check();
      walks[ends][1] = Walk(names, true);
      remove(0);
      EXPECT_EQ(numbers->KeyHdr()->root, 0u);
      EXPECT_EQ(FreePageSlots(), IndexPageSlots());
    }
    EXPECT_TRUE(walks[true][0] == walks[false][0]) << c.what;
    EXPECT_TRUE(walks[true][1] == walks[false][1]) << c.what;
    if (c.runs) {
      EXPECT_LT(pages[true] * 10, pages[false] * 8) << c.what << ": " << pages[true] << " against " << pages[false];
    } else {
      EXPECT_LE(pages[true], pages[false] + pages[false] / 10) << c.what << ": " << pages[true] << " against " << pages[false];
    }
  }
}

// A lookup above every entry (the fast paths' answer from the last insert's leaf when it is
// the last leaf) finds what the walk finds: nothing above the greatest value, the greatest
// itself, values below it, after the greatest entries are deleted, after an insert inside
// the index has moved the last insert's leaf off the last leaf, for signed and unsigned
// (date) keys with values across the sign bit.
TEST_F(KeyIndexTest, ALookupAboveEveryEntryFindsWhatTheWalkFinds) {
  const std::int32_t probes[] = {INT32_MIN, -1, 0, 1, 499, 500, 998, 999, 1000, 1001, INT32_MAX, -2000000000};
  std::vector<std::uint32_t> found[2];
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast);
    StStorageFastPaths paths(fast);
    Fresh();
    CKey* numbers = MakeKey(kThings, kThingNumber);
    CKey* whens = MakeKey(kThings, kThingWhen);
    std::map<std::int32_t, std::uint32_t> lastNumber;
    std::map<std::uint32_t, std::uint32_t> lastWhen;
    auto add = [&](std::int32_t value, std::uint32_t record) {
      Insert(numbers, Long(value), record);
      Insert(whens, Long(value), record);
      lastNumber[value] = std::max(lastNumber[value], record);
      lastWhen[std::uint32_t(value)] = std::max(lastWhen[std::uint32_t(value)], record);
    };
    auto remove = [&](std::int32_t value, std::uint32_t record) {
      numbers->Delete(Long(value).data(), record);
      whens->Delete(Long(value).data(), record);
      lastNumber.erase(value);
      lastWhen.erase(std::uint32_t(value));
    };
    auto lookUp = [&] {
      for (const std::int32_t probe : probes) {
        std::uint32_t number = 0, when = 0;
        numbers->Lookup(Long(probe).data(), &number);
        whens->Lookup(Long(probe).data(), &when);
        EXPECT_EQ(number, lastNumber.count(probe) ? lastNumber[probe] : 0u) << probe;
        EXPECT_EQ(when, lastWhen.count(std::uint32_t(probe)) ? lastWhen[std::uint32_t(probe)] : 0u) << probe;
        EXPECT_EQ(numbers->HasPosition(), number != 0);
        found[fast].insert(found[fast].end(), {number, when});
      }
    };
    for (std::int32_t i = 0; i < 1000; ++i) add(i, std::uint32_t(i + 1));
    lookUp();
    for (std::int32_t i = 999; i > 997; --i) remove(i, std::uint32_t(i + 1));
    lookUp();
    add(500, 2000);  // inside the index: the last insert's leaf is not the last
    lookUp();
    add(-1, 2001);  // above every date, below every number
    lookUp();
    add(1000, 2002);
    lookUp();
    EXPECT_FALSE(NeedsReindex);
  }
  EXPECT_EQ(found[0], found[1]);
}

// A lookup reads the pages above the leaves where the descent before it found them, while no
// page was taken into the page cache since and their blocks hold the same content: it finds
// what the general path finds (the fast paths off) and what a model holds, for keys present,
// absent, below the least, above the greatest and equal, after inserts that split leaves
// (their parents changed in the page cache, not yet in their blocks) and deletes that merge
// them, with more index blocks than the block cache holds. A damaged block is still reported.
// The same with the blocks read where they lie in the mapping once filled and found sound
// (BV_BLOCKS_IN_PLACE), so that the lookups again fill far fewer cache lines.
TEST_F(KeyIndexTest, LookupsThroughRememberedBranchPlacesFindWhatTheGeneralPathFinds) {
  const StFastPaths fastPaths(SFastPaths{});  // the ways compared below, whatever the environment says
  constexpr std::int32_t kValues = 240000;  // about 1,100 blocks of leaves, the cache 1,024 lines
  std::vector<std::int32_t> order(kValues);
  for (std::int32_t i = 0; i < kValues; ++i) order[i] = 2 * i;  // even: the odd numbers absent
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  std::vector<std::int32_t> probes = {INT32_MIN, -2, -1, 0, 1, 2 * kValues - 2, 2 * kValues - 1, INT32_MAX};
  std::mt19937 random(9);
  for (int i = 0; i < 4000; ++i) probes.push_back(std::int32_t(random() % (2 * kValues + 2)) - 1);
  const struct {
    bool fast;
    bool inPlace;
  } ways[] = {{false, false}, {true, false}, {true, true}};
  std::vector<std::uint32_t> found[3];
  std::uint32_t lookupFills[3] = {};
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    StStorageFastPaths paths(ways[way].fast);
    StBlocksInPlace inPlace(ways[way].inPlace);
    std::map<std::int32_t, std::uint32_t> model;  // a value's last record
    std::uint32_t next = 1;
    Fresh();
    CKey* numbers = MakeKey(kThings, kThingNumber);
    auto add = [&](std::int32_t value) {
      Insert(numbers, Long(value), next);
      model[value] = next++;
    };
    for (const std::int32_t value : order) add(value);
    for (std::int32_t value = 0; value < 400; value += 2) add(value);  // equal keys: the later record
    Reopen();  // the page cache empty: every page read where it lies in its block
    numbers = MakeKey(kThings, kThingNumber);
    ASSERT_GE(numbers->KeyHdr()->levels, 3);
    auto lookUp = [&](const char* when) {
      for (const std::int32_t probe : probes) {
        std::uint32_t at = 0;
        numbers->Lookup(Long(probe).data(), &at);
        const auto it = model.find(probe);
        EXPECT_EQ(at, it == model.end() ? 0u : it->second) << when << ' ' << probe;
        found[way].push_back(at);
      }
    };
    lookUp("after the fill");
    const std::uint32_t fills = doc.file->Fills();
    lookUp("again");
    lookupFills[way] = doc.file->Fills() - fills;
    for (std::int32_t value = 1001; value < 1800; value += 2) add(value);  // one leaf splits again and again
    lookUp("after splits");
    for (std::int32_t value = 2000; value < 90000; value += 2) {
      numbers->Delete(Long(value).data(), model[value]);
      model.erase(value);
    }
    lookUp("after merges");
    EXPECT_FALSE(NeedsReindex);

    // A block of the first page below the root changed behind the program: its read reports it.
    Reopen();
    numbers = MakeKey(kThings, kThingNumber);
    const std::uint32_t child = ReadLittle32(Page(numbers->KeyHdr()->root).data() + 2);
    Reopen();
    numbers = MakeKey(kThings, kThingNumber);
    const int fd = open(doc.path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const unsigned char flipped = 0x5A;
    ASSERT_EQ(pwrite(fd, &flipped, 1, off_t(child - child % B + B - 1)), 1);
    close(fd);
    std::uint32_t at = 0;
    EXPECT_THROW(numbers->Lookup(Long(0).data(), &at), FatalExit);
  }
  EXPECT_EQ(found[1], found[0]);
  EXPECT_EQ(found[2], found[0]);
  EXPECT_LT(lookupFills[2] * 4, lookupFills[1]);
}

// The cursor put where the last insert placed a record's entry stands where Seek puts it
// (the same entry, address and key bytes), for inserts into remembered leaves, leaves
// reached by the walk, full leaves that split and trees shrunk by deletes; it is refused for
// any other record, and with the storage fast paths off.
TEST_F(KeyIndexTest, TheCursorOnTheLastInsertStandsWhereSeekPutsIt) {
  const struct {
    const char* what;
    std::int32_t (*value)(int i, std::mt19937& random);
  } cases[] = {
      {"in order", [](int i, std::mt19937&) { return i; }},
      {"twelve by turns, each rising", [](int i, std::mt19937&) { return i % 12 * 1000 + i / 12; }},
      {"random", [](int, std::mt19937& random) { return std::int32_t(random() % 700); }},
  };
  for (const auto& c : cases) {
    for (const bool fast : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (fast ? ", fast paths on" : ", fast paths off"));
      StStorageFastPaths paths(fast);
      Fresh();
      Reopen(8);
      CKey* key = MakeKey(kThings, kThingName);
      std::mt19937 random(5);
      std::vector<std::pair<Bytes, std::uint32_t>> entries;
      int placed = 0;
      for (int i = 0; i < 2500; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "k%07d", c.value(i, random) + 1000000);
        const std::uint32_t record = std::uint32_t(i + 1);
        entries.push_back({Text(text, kNameLength), record});
        Insert(key, entries.back().first, record);
        EXPECT_FALSE(key->SeekInserted(record + 1));
        if (!key->SeekInserted(record)) continue;
        ++placed;
        std::uint32_t here = 0, slot = 0;
        key->Here(&here, &slot);
        const Bytes bytes(key->KeyPtr(), key->KeyPtr() + kNameLength);
        key->Seek(entries.back().first.data(), record);
        std::uint32_t sought = 0;
        key->Here(&sought, &slot);
        ASSERT_EQ(here, sought) << i;
        ASSERT_TRUE(bytes == Bytes(key->KeyPtr(), key->KeyPtr() + kNameLength)) << i;
        if (i % 3 == 2) {  // a delete that may shift or free the leaf before the next insert
          const std::size_t at = random() % entries.size();
          key->Delete(entries[at].first.data(), entries[at].second);
          const bool gone = entries[at].second == record;
          entries.erase(entries.begin() + std::ptrdiff_t(at));
          if (gone) EXPECT_FALSE(key->SeekInserted(record));
        }
      }
      EXPECT_FALSE(NeedsReindex);
      if (fast) {
        EXPECT_GT(placed, 2000);
      } else {
        EXPECT_EQ(placed, 0);
      }
    }
  }
}

// '@' is an ordinary byte where entries are placed, and a wildcard in a looked-up value.
TEST_F(KeyIndexTest, KeysWithAtArePlacedInPlainOrderAndLookupsMatchThemAsPatterns) {
  CKey* key = MakeKey(kThings, kThingName);
  const char* names[] = {"ABC", "AB@", "AC", "abd", "A@", "AB", "@inner@"};
  std::uint32_t record = 1;
  for (const char* name : names) Insert(key, Text(name, kNameLength), record++);
  std::vector<std::string> order;
  for (const Visited& v : Walk(key, true)) order.push_back(TextOf(v.key.data()));
  EXPECT_EQ(order, (std::vector<std::string>{"@inner@", "A@", "AB", "AB@", "ABC", "abd", "AC"}));

  const struct {
    const char* value;
    std::uint32_t found;
  } lookups[] = {{"AB@", 4}, {"ab", 6}, {"A@", 3}, {"AB@x", 4}, {"B@", 0}, {"@", 3}};
  for (const auto& l : lookups) {
    key->Lookup(Text(l.value, kNameLength).data(), &record);
    EXPECT_EQ(record, l.found) << l.value;
  }

  key->Delete(Text("AB@", kNameLength).data(), 2);
  EXPECT_FALSE(NeedsReindex);
  order.clear();
  for (const Visited& v : Walk(key, true)) order.push_back(TextOf(v.key.data()));
  EXPECT_EQ(order, (std::vector<std::string>{"@inner@", "A@", "AB", "ABC", "abd", "AC"}));
  key->Seek(Text("A@", kNameLength).data(), 5);
  std::uint32_t slot;
  key->Here(&record, &slot);
  EXPECT_EQ(record, 5u);
}

// ---- The index against a model ----

// One record's entries in the model: the Name and Number keys of Things.
struct ModelEntry {
  Bytes key;
  std::int32_t record;  // compared signed
};

struct NameOrder {
  bool operator()(const ModelEntry& a, const ModelEntry& b) const {
    const int c = PStrCompare(a.key.data(), b.key.data());
    return c != 0 ? c < 0 : a.record < b.record;
  }
};
struct NumberOrder {
  bool operator()(const ModelEntry& a, const ModelEntry& b) const {
    std::int32_t x, y;
    std::memcpy(&x, a.key.data(), 4);
    std::memcpy(&y, b.key.data(), 4);
    return x != y ? x < y : a.record < b.record;
  }
};

template <class Order>
using Model = std::multimap<ModelEntry, std::uint32_t, Order>;  // entry -> Slot value

template <class Order>
std::vector<Visited> ModelWalk(const Model<Order>& model) {
  std::vector<Visited> visited;
  for (const auto& [entry, slot] : model) visited.push_back({std::uint32_t(entry.record), slot, entry.key});
  return visited;
}

// "@inner@" searches inside a text; no index order can serve it.
bool IsContainsPattern(const Bytes& value) { return value[0] > 2 && value[1] == '@' && value[value[0]] == '@'; }

// A seed, and the storage fast paths on (keys compared in place) or off (through schm_cmp).
class KeyIndexModelTest : public KeyIndexTest, public testing::WithParamInterface<std::tuple<unsigned, bool>> {};

TEST_P(KeyIndexModelTest, MatchesAMultimapThroughRandomInsertsDeletesLookupsAndWalks) {
  StStorageFastPaths paths(std::get<1>(GetParam()));
  std::mt19937 random(std::get<0>(GetParam()));
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  auto randomName = [&]() {
    static const char kLetters[] = "aAbB@c";
    std::string text;
    for (int n = pick(6); n > 0; --n) text += kLetters[pick(6)];
    return Text(text, kNameLength);
  };
  auto randomNumber = [&]() {
    const std::int32_t edges[] = {INT32_MIN, -1, 0, INT32_MAX};
    return Long(pick(10) == 0 ? edges[pick(4)] : pick(101) - 50);
  };

  Reopen(8);  // a small cache: eviction and pinning under every operation
  CKey* names = MakeKey(kThings, kThingName);
  CKey* numbers = MakeKey(kThings, kThingNumber);
  Model<NameOrder> nameModel;
  Model<NumberOrder> numberModel;
  struct Record {
    Bytes name, number;
    std::uint32_t slot;
  };
  std::map<std::uint32_t, Record> records;
  std::uint32_t nextRecord = 1;

  auto compareWalks = [&](const char* when) {
    EXPECT_EQ(Walk(names, true), ModelWalk(nameModel)) << when;
    EXPECT_EQ(Walk(names, false), ModelWalk(nameModel)) << when;
    EXPECT_EQ(Walk(numbers, true), ModelWalk(numberModel)) << when;
    EXPECT_EQ(Walk(numbers, false), ModelWalk(numberModel)) << when;
  };
  auto erase = [](auto& model, const Bytes& key, std::uint32_t record) {
    for (auto it = model.begin(); it != model.end(); ++it) {
      if (it->first.record == std::int32_t(record) && it->first.key == key) {
        model.erase(it);
        return;
      }
    }
    FAIL() << "not in the model";
  };

  // Of every six stretches of 300 operations, three insert random values, the others values
  // in order, in reverse, and one value repeated (in either letter case), as an import's
  // records bring them.
  std::int32_t run = 0;
  auto stretchValues = [&](int op) {
    const int stretch = op / 300 % 6;
    if (stretch < 3) return std::pair(randomName(), randomNumber());
    run += stretch == 3 ? 1 : stretch == 4 ? -1 : 0;
    const std::string digits = std::to_string(run + 100000);
    return std::pair(Text((op % 2 ? "b" : "B") + digits, kNameLength), Long(run));
  };

  for (int op = 1; op <= 5000 && !HasFailure(); ++op) {
    const int choice = pick(100);
    if (choice < 60 || records.empty()) {
      const std::uint32_t record = pick(3) == 0 ? (0x80000000u | nextRecord++) : nextRecord++;
      auto [name, number] = stretchValues(op);
      Record r{name, number, std::uint32_t(random())};
      names->Insert(r.name.data(), record, r.slot);
      numbers->Insert(r.number.data(), record, r.slot);
      nameModel.emplace(ModelEntry{r.name, std::int32_t(record)}, r.slot);
      numberModel.emplace(ModelEntry{r.number, std::int32_t(record)}, r.slot);
      records[record] = r;
    } else if (choice < 90) {
      auto it = records.begin();
      std::advance(it, pick(int(records.size())));
      names->Delete(it->second.name.data(), it->first);
      numbers->Delete(it->second.number.data(), it->first);
      ASSERT_FALSE(NeedsReindex) << "op " << op;
      erase(nameModel, it->second.name, it->first);
      erase(numberModel, it->second.number, it->first);
      records.erase(it);
    } else if (choice < 93) {
      names->Delete(randomName().data(), nextRecord + 7);
      EXPECT_TRUE(NeedsReindex) << "op " << op;
      NeedsReindex = false;
    } else {
      const Bytes name = randomName();
      if (!IsContainsPattern(name)) {
        std::uint32_t expected = 0, slot = 0xFFFFFFFF;
        for (const auto& [entry, entrySlot] : nameModel)
          if (PStrMatch(entry.key.data(), name.data()) == 0) expected = entry.record, slot = entrySlot;
        std::uint32_t found = 0, here = 0, hereSlot = 0;
        names->Lookup(name.data(), &found);
        names->Here(&here, &hereSlot);
        EXPECT_EQ(found, expected) << "lookup of '" << TextOf(name.data()) << "' at op " << op;
        EXPECT_EQ(here, expected);
        EXPECT_EQ(hereSlot, slot);
      }
      const Bytes number = randomNumber();
      std::uint32_t expected = 0;
      for (const auto& [entry, slot] : numberModel)
        if (entry.key == number) expected = entry.record;
      std::uint32_t found = 0;
      numbers->Lookup(number.data(), &found);
      EXPECT_EQ(found, expected) << "op " << op;
      // The last entry at most a value, as the upper end of a range.
      std::int32_t bound;
      std::memcpy(&bound, number.data(), 4);
      expected = 0;
      for (const auto& [entry, slot] : numberModel) {
        std::int32_t v;
        std::memcpy(&v, entry.key.data(), 4);
        if (v <= bound) expected = entry.record;
      }
      numbers->LastAtMost(number.data(), &found);
      EXPECT_EQ(found, expected) << "at most " << bound << " at op " << op;
      if (std::memchr(name.data() + 1, '@', name[0]) == nullptr) {
        expected = 0;
        for (const auto& [entry, slot] : nameModel)
          if (PStrCompare(entry.key.data(), name.data()) <= 0) expected = entry.record;
        names->LastAtMost(name.data(), &found);
        std::uint32_t here = 0, hereSlot = 0;
        names->Here(&here, &hereSlot);
        EXPECT_EQ(found, expected) << "at most '" << TextOf(name.data()) << "' at op " << op;
        EXPECT_EQ(here, expected);
      }
    }
    if (op % 250 == 0) compareWalks("during the run");
  }
  EXPECT_GE(names->KeyHdr()->levels, 3);  // the run built a tree of several levels

  Reopen(8);
  names = MakeKey(kThings, kThingName);
  numbers = MakeKey(kThings, kThingNumber);
  compareWalks("after reopening");
  EXPECT_EQ(EachEntry(names), ModelWalk(nameModel));
  EXPECT_EQ(EachEntry(numbers), ModelWalk(numberModel));

  for (const auto& [record, r] : records) {
    names->Delete(r.name.data(), record);
    numbers->Delete(r.number.data(), record);
  }
  EXPECT_FALSE(NeedsReindex);
  EXPECT_EQ(names->KeyHdr()->root, 0u);
  EXPECT_EQ(numbers->KeyHdr()->levels, 0);
  cache->Flush();
  EXPECT_EQ(FreePageSlots(), IndexPageSlots());  // every page went back to the store
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeyIndexModelTest,
                         testing::Combine(testing::Values(1u, 20261213u, 777u), testing::Bool()));

// ---- Damaged pages ----

// A tree of Names two levels deep; a damage is applied to its cached pages, as if read so
// from the file. Every damage is reported as corruption; in debug mode, where the report
// returns, the index goes on without reading outside its pages.
TEST_F(KeyIndexTest, ADamagedPageIsReportedAndNeverReadOutside) {
  struct Damage {
    const char* what;
    void (*apply)(KeyIndexTest& test, CKey* key, std::uint32_t root, std::uint32_t leaf);
  };
  const Damage damages[] = {
      {"count beyond the page",
       [](KeyIndexTest& t, CKey*, std::uint32_t, std::uint32_t leaf) { t.LivePage(leaf)[0] = 200; }},
      {"child inside a slot",
       [](KeyIndexTest& t, CKey*, std::uint32_t root, std::uint32_t) {
         WriteLittle32(t.LivePage(root) + 2, ReadLittle32(t.LivePage(root) + 2) + 8);
       }},
      {"child beyond the file",
       [](KeyIndexTest& t, CKey*, std::uint32_t root, std::uint32_t) {
         unsigned char* page = t.LivePage(root);
         WriteLittle32(page + 14 + (page[0] - 1) * 40, 4000u * B + 12);
       }},
      {"next leaf in a data block",
       [](KeyIndexTest& t, CKey*, std::uint32_t, std::uint32_t leaf) { WriteLittle32(t.LivePage(leaf) + 10, B + 12); }},
      {"text key longer than its field",
       [](KeyIndexTest& t, CKey*, std::uint32_t, std::uint32_t leaf) {
         unsigned char* page = t.LivePage(leaf);
         for (int p = 0; p < page[0]; ++p) page[14 + p * 40 + 8] = 255;
       }},
      {"more levels than can be", [](KeyIndexTest&, CKey* key, std::uint32_t, std::uint32_t) { key->KeyHdr()->levels = 60; }},
      {"levels without a root", [](KeyIndexTest&, CKey* key, std::uint32_t, std::uint32_t) { key->KeyHdr()->root = 0; }},
  };
  auto exercise = [this](CKey* key) {
    std::uint32_t record = 0;
    Walk(key, true);
    Walk(key, false);
    key->Lookup(Text("N050", kNameLength).data(), &record);
    Insert(key, Text("N050", kNameLength), 5000);
    key->Delete(Text("N010", kNameLength).data(), 11);
    key->Delete(Text("N011", kNameLength).data(), 12);
  };

  for (const Damage& damage : damages) {
    for (bool debug : {false, true}) {
      Fresh();
      DebugMode = 0;
      NeedsReindex = false;
      CKey* key = MakeKey(kThings, kThingName);
      for (int i = 0; i < 60; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "N%03d", i);
        Insert(key, Text(name, kNameLength), std::uint32_t(i + 1));
      }
      const std::uint32_t root = key->KeyHdr()->root;
      ASSERT_EQ(key->KeyHdr()->levels, 2);
      const std::uint32_t leaf = ReadLittle32(Page(root).data() + 2);
      damage.apply(*this, key, root, leaf);
      if (debug) {
        DebugMode = kDebugModeOn;
        exercise(key);
        EXPECT_TRUE(NeedsReindex) << damage.what;
      } else {
        EXPECT_THROW(exercise(key), FatalExit) << damage.what;
      }
    }
  }
}


// ---- Batches ----

// Every entry of the key is found by a seek to its value and record address: the separators
// above the leaves lead to each.
void ExpectEverySeekFindsItsEntry(CKey* key, const std::vector<Visited>& entries, const std::string& what) {
  int missed = 0;
  for (const Visited& v : entries) {
    key->Seek(v.key.data(), v.record);
    std::uint32_t here = 0, slot = 0;
    key->Here(&here, &slot);
    if (here != v.record && ++missed < 5) ADD_FAILURE() << what << ": no seek reaches record " << v.record;
  }
}

// A batch merged into the leaves against the same inserts one by one (the batch off): the same
// entries in the same order, walked either way and by ForEach, each found by a seek, over a
// tree built before the batch and grown by inserts after it, for numbers in runs, by turns and
// at random, texts of many values and a primary key, and a cap small enough to merge on the
// way. The merge fills leaves whole, so values in runs take no more pages than the inserts.
TEST_F(KeyIndexTest, ABatchMergedIntoTheLeavesHoldsWhatInsertsOneByOneHold) {
  // Batches open only with the storage fast paths, whatever the environment says.
  StStorageFastPaths fastPaths(true);
  struct Case {
    const char* what;
    std::int16_t table, field;
    std::int32_t (*value)(int i, std::mt19937& random);
    bool runs = false;  // values in runs: the merge takes no more pages
    std::size_t cap = kKeyBatchBytes;
  };
  const Case cases[] = {
      {"rising", kThings, kThingNumber, [](int i, std::mt19937&) { return i; }, true},
      {"one value", kThings, kThingNumber, [](int, std::mt19937&) { return 7; }, true},
      {"three by turns", kThings, kThingNumber, [](int i, std::mt19937&) { return i % 3 * 50 - 50; }, true},
      {"twelve by turns, each rising", kThings, kThingNumber,
       [](int i, std::mt19937&) { return i % 12 * 1000 + i / 12; }, true},
      {"random", kThings, kThingNumber, [](int, std::mt19937& random) { return std::int32_t(random() % 900); }},
      {"random, merged every 40 entries", kThings, kThingNumber,
       [](int, std::mt19937& random) { return std::int32_t(random() % 900); }, false, 40 * 12},
      {"texts at random", kThings, kThingName, [](int, std::mt19937& random) { return std::int32_t(random() % 300); }},
      {"primary texts, falling", kParents, kParentCode, [](int i, std::mt19937&) { return 100000 - i; }},
      {"primary texts, shuffled", kParents, kParentCode, [](int i, std::mt19937&) { return (i * 7919) % 10007; }},
  };
  const auto valueOf = [](const Case& c, std::int32_t v) {
    if (c.table == kThings && c.field == kThingNumber) return Long(v);
    char text[40];
    // Names: a value in either letter case (equal values apart in the batch), some alike in
    // their first eight characters; codes: each once.
    if (c.table == kParents)
      std::snprintf(text, sizeof text, "%c%06d", v % 2 ? 'v' : 'V', v);
    else
      std::snprintf(text, sizeof text, "%s%c%06d", v / 2 % 3 ? "" : "Customer", v % 2 ? 'v' : 'V', v / 2);
    return Text(text, c.table == kParents ? kCodeLength : kNameLength);
  };
  for (const Case& c : cases) {
    std::vector<Visited> walked[2];
    std::uint32_t pages[2] = {};
    for (const bool batched : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (batched ? ", batched" : ", one by one"));
      StBatchedKeys batching(batched);
      Fresh();
      CKey* key = MakeKey(c.table, c.field);
      std::mt19937 random(5);
      int i = 0;
      // Primary values are used once: the prefill and the later inserts take values of their own.
      const auto insert = [&](int count, std::int32_t offset) {
        for (int end = i + count; i < end; ++i) {
          const std::int32_t v = c.value(i, random) + offset;
          const std::uint32_t record = i % 3 ? std::uint32_t(i + 1) : 0x80000000u | std::uint32_t(i + 1);
          Insert(key, valueOf(c, v), record, std::uint32_t(i));
        }
      };
      insert(700, 0);
      {
        StKeyBatch batch(c.cap);
        insert(2500, c.table == kParents ? 200000 : 0);
      }
      EXPECT_FALSE(key->HasPending());
      insert(300, c.table == kParents ? 400000 : 0);
      walked[batched] = Walk(key, true);
      EXPECT_EQ(Walk(key, false), walked[batched]);
      EXPECT_EQ(EachEntry(key), walked[batched]);
      ExpectEverySeekFindsItsEntry(key, walked[batched], c.what);
      EXPECT_FALSE(NeedsReindex);
      pages[batched] = IndexPageSlots() - FreePageSlots();
    }
    EXPECT_EQ(walked[true].size(), 3500u) << c.what;
    EXPECT_TRUE(walked[true] == walked[false]) << c.what;
    if (c.runs) {
      EXPECT_LE(pages[true], pages[false]) << c.what;
    }
  }
}

// A batch whose run passes the end of the last leaf, full, is cut into new leaves in order: the
// same pages (byte for byte, drawn in the same order) as inserts one by one and as the merge
// without the cuts, right after the batch and after later inserts that go through the leaves
// and separators the cut left remembered (past the end and into its leaves); deletes then
// empty the tree. At one level (no page above: no cut), two and three, where the page above
// fills in the run and splits; values of runs of equal entries that cross the leaves; texts;
// a primary key (not cut).
TEST_F(KeyIndexTest, ARunPastTheLastLeafIsCutIntoTheLeavesInsertsOneByOneMake) {
  StStorageFastPaths fastPaths(true);
  struct Case {
    const char* what;
    std::int16_t table, field;
    std::int32_t prefill, batch;  // numbers: 83 to a leaf, 82 separators to a page above
    std::int16_t levels;          // after the batch
    std::int32_t (*value)(std::int32_t i);
    std::size_t cap = kKeyBatchBytes;
  };
  const auto rising = [](std::int32_t i) { return i; };
  const auto byForties = [](std::int32_t i) { return i / 40; };
  const Case cases[] = {
      {"one level, full", kThings, kThingNumber, 83, 83 * 3, 2, rising},
      {"two levels, a run of a dozen leaves", kThings, kThingNumber, 100, 1000, 2, rising},
      {"two levels, the root fills and splits in the run", kThings, kThingNumber, 83 * 5, 83 * 90, 3, rising},
      {"three levels, merged every 200 entries", kThings, kThingNumber, 83 * 83 + 100, 3000, 3, rising, 200 * 12},
      {"three levels, a page above the leaves fills in the run", kThings, kThingNumber, 83 * 83 + 100, 83 * 100, 3,
       rising},
      {"forty entries a value, the last leaf filled first", kThings, kThingNumber, 83 * 4 + 10, 83 * 30, 2,
       byForties},
      {"forty entries a value, the last leaf full inside a value's run", kThings, kThingNumber, 83 * 4, 83 * 30, 2,
       byForties},
      {"texts", kThings, kThingName, 300, 2000, 3, rising},
      {"a primary key", kParents, kParentCode, 300, 2000, 3, rising},
  };
  const auto valueOf = [](const Case& c, std::int32_t i) {
    if (c.field == kThingNumber && c.table == kThings) return Long(c.value(i));
    char text[40];
    std::snprintf(text, sizeof text, "%c%07d", i % 2 ? 'n' : 'N', c.value(i));
    return Text(text, c.table == kParents ? kCodeLength : kNameLength);
  };
  enum Way { kOneByOne, kMergedInGeneral, kCut };
  for (const Case& c : cases) {
    std::vector<Bytes> batched[3], later[3];
    std::vector<Visited> walked[3];
    for (const Way way : {kOneByOne, kMergedInGeneral, kCut}) {
      SCOPED_TRACE(std::string(c.what) + ", way " + std::to_string(int(way)));
      StBatchedKeys batching(way != kOneByOne);
      StPathSwitch<&SFastPaths::keyLeafCuts> cuts(way == kCut);
      Fresh();
      CKey* key = MakeKey(c.table, c.field);
      std::vector<std::pair<Bytes, std::uint32_t>> entries;
      const auto insert = [&](std::int32_t i, std::uint32_t record) {
        entries.emplace_back(valueOf(c, i), record);
        Insert(key, entries.back().first, record);
      };
      std::int32_t count = c.prefill + c.batch;
      for (std::int32_t i = 1; i <= c.prefill; ++i) insert(i, std::uint32_t(i));
      {
        StKeyBatch batch(c.cap);
        for (std::int32_t i = c.prefill + 1; i <= count; ++i) insert(i, std::uint32_t(i));
      }
      EXPECT_EQ(key->KeyHdr()->levels, c.levels);
      batched[way] = TreeImage(key);
      // Into the leaf that was last, given room, after its last value's entries: the value's
      // leaf remembered from before the batch holds it only below the separator the cut put
      // after it (a value's run goes on in the cut leaves). Then past the end, and into the
      // middle of the cut leaves. A primary key takes no second entry of a value.
      const bool primary = c.table == kParents;
      if (!primary) {
        key->Delete(entries[std::size_t(c.prefill - 2)].first.data(), entries[std::size_t(c.prefill - 2)].second);
        entries.erase(entries.begin() + (c.prefill - 2));
        insert(c.prefill, 0x100000u + std::uint32_t(c.prefill));
      }
      for (std::int32_t i = count + 1; i <= count + 150; ++i) insert(i, std::uint32_t(i));
      if (!primary)
        for (std::int32_t i = c.prefill + 7; i <= count; i += 97) insert(i, 0x100000u + std::uint32_t(i));
      later[way] = TreeImage(key);
      walked[way] = Walk(key, true);
      ASSERT_EQ(walked[way].size(), entries.size());
      EXPECT_EQ(Walk(key, false), walked[way]);
      ExpectEverySeekFindsItsEntry(key, walked[way], c.what);
      // Every other entry deleted, then the rest: borrows and merges over the cut leaves.
      for (int pass = 0; pass < 2; ++pass)
        for (std::size_t e = std::size_t(pass); e < entries.size(); e += 2)
          key->Delete(entries[e].first.data(), entries[e].second);
      EXPECT_FALSE(NeedsReindex);
      EXPECT_EQ(key->KeyHdr()->root, 0u);
    }
    EXPECT_TRUE(walked[kCut] == walked[kOneByOne]) << c.what;
    for (const Way way : {kOneByOne, kMergedInGeneral}) {
      EXPECT_TRUE(batched[kCut] == batched[way]) << c.what << ", against way " << int(way);
      EXPECT_TRUE(later[kCut] == later[way]) << c.what << ", against way " << int(way);
    }
  }
}

// Inside a batch every read and change of a key sees its pending entries: a lookup, a walk, a
// seek, a delete of a pending entry; another key keeps its own pending until read. The cap
// merges a key's pending entries before the batch ends; a batch with the switch off, or the
// storage fast paths off, places each entry at once.
TEST_F(KeyIndexTest, EveryReadInsideABatchSeesThePendingEntries) {
  // Batches open only with the storage fast paths, whatever the environment says.
  StStorageFastPaths fastPaths(true);
  StBatchedKeys batched(true);
  Fresh();
  CKey* numbers = MakeKey(kThings, kThingNumber);
  CKey* names = MakeKey(kThings, kThingName);
  for (int i = 0; i < 100; ++i) Insert(numbers, Long(i * 2), std::uint32_t(i + 1));
  {
    StKeyBatch batch;
    Insert(numbers, Long(51), 500);
    Insert(names, Text("Pending", kNameLength), 500);
    EXPECT_TRUE(numbers->HasPending());
    std::uint32_t record = 0;
    numbers->Lookup(Long(51).data(), &record);
    EXPECT_EQ(record, 500u);
    EXPECT_FALSE(numbers->HasPending());
    EXPECT_TRUE(names->HasPending());

    Insert(numbers, Long(-1), 501);
    numbers->First(&record);
    EXPECT_EQ(record, 501u);
    Insert(numbers, Long(1000), 502);
    numbers->Last(&record);
    EXPECT_EQ(record, 502u);
    Insert(numbers, Long(77), 503);
    numbers->Delete(Long(77).data(), 503);
    EXPECT_FALSE(NeedsReindex);
    numbers->Seek(Long(77).data(), 503);
    EXPECT_FALSE(numbers->HasPosition());
    Insert(numbers, Long(3), 504);
    numbers->Seek(Long(3).data(), 504);
    std::uint32_t slot = 0;
    numbers->Here(&record, &slot);
    EXPECT_EQ(record, 504u);
    EXPECT_EQ(Records(names), std::vector<std::uint32_t>{500});
  }
  EXPECT_EQ(Records(numbers).size(), 104u);

  {
    StKeyBatch batch(3 * numbers->EntrySize());
    for (int i = 0; i < 3; ++i) Insert(numbers, Long(5000 + i), std::uint32_t(600 + i));
    EXPECT_FALSE(numbers->HasPending());  // the cap reached
    Insert(numbers, Long(6000), 700);
    EXPECT_TRUE(numbers->HasPending());
  }
  EXPECT_FALSE(numbers->HasPending());
  for (const bool off : {true, false}) {
    StBatchedKeys batching(!off);
    StStorageFastPaths paths(off);
    StKeyBatch batch;
    Insert(numbers, Long(off ? 8000 : 8001), 800);
    EXPECT_FALSE(numbers->HasPending());
  }
  EXPECT_EQ(Records(numbers).size(), 110u);
}

// With the batch's room a key takes room for the cap once, at its first pending entry, keeps it
// over its merges and gives it back when the batch closes; without, the room doubles and stays.
// Two keys of entries at random, merged many times through the sort's shared vectors, and
// more inserted after the batch: the same pages either way. A key whose entries a failed merge
// at the batch's end left pending keeps its room and its entries.
TEST_F(KeyIndexTest, ABatchsRoomIsTakenOnceKeptOverTheMergesAndGivenBackAtItsEnd) {
  StStorageFastPaths fastPaths(true);
  StBatchedKeys batching(true);
  std::vector<Bytes> images[2];
  for (const bool room : {false, true}) {
    SCOPED_TRACE(room ? "with the room" : "doubled");
    StKeyPendingRoom pendingRoom(room);
    Fresh();
    CKey* numbers = MakeKey(kThings, kThingNumber);
    CKey* names = MakeKey(kThings, kThingName);
    std::mt19937 random(11);
    const auto insert = [&](int i) {
      const std::int32_t v = std::int32_t(random() % 700);
      Insert(numbers, Long(v), std::uint32_t(i), std::uint32_t(i));
      char text[16];
      std::snprintf(text, sizeof text, "%c%05d", v % 2 ? 'n' : 'N', v / 3);
      Insert(names, Text(text, kNameLength), std::uint32_t(i), std::uint32_t(i));
    };
    int i = 1;
    for (; i <= 400; ++i) insert(i);
    {
      const std::size_t cap = 6000;  // 500 numbers, some 150 names a merge
      StKeyBatch batch(cap);
      insert(i++);
      const std::size_t first = numbers->PendingRoom();
      for (; i <= 9000; ++i) insert(i);
      if (room) {
        EXPECT_EQ(first, cap + std::size_t(numbers->EntrySize()) + 8);
        EXPECT_EQ(numbers->PendingRoom(), first) << "taken once";
        EXPECT_EQ(names->PendingRoom(), cap + std::size_t(names->EntrySize()) + 8);
      }
    }
    EXPECT_FALSE(numbers->HasPending() || names->HasPending());
    EXPECT_EQ(numbers->PendingRoom() == 0, room);
    EXPECT_EQ(names->PendingRoom() == 0, room);
    for (; i <= 9300; ++i) insert(i);
    EXPECT_EQ(Walk(numbers, true).size(), 9300u);
    EXPECT_EQ(EachEntry(names).size(), 9300u);
    EXPECT_FALSE(NeedsReindex);
    images[room] = TreeImage(numbers);
    const std::vector<Bytes> namePages = TreeImage(names);
    images[room].insert(images[room].end(), namePages.begin(), namePages.end());
  }
  EXPECT_TRUE(images[true] == images[false]);

  StKeyPendingRoom pendingRoom(true);
  Fresh();
  DebugMode = 0;
  CKey* codes = MakeKey(kParents, kParentCode);
  CKey* numbers = MakeKey(kThings, kThingNumber);
  Insert(codes, Text("C1", kCodeLength), 1);
  try {
    {
      StKeyBatch batch;
      Insert(codes, Text("c1", kCodeLength), 2);
      for (int n = 0; n < 20; ++n) Insert(numbers, Long(20 - n), std::uint32_t(10 + n));
    }
    ADD_FAILURE() << "the duplicate merged";
  } catch (const FatalExit&) {
  }
  EXPECT_TRUE(numbers->HasPending());
  EXPECT_GT(numbers->PendingRoom(), 0u);
  EXPECT_EQ(Records(numbers).size(), 20u);
  EXPECT_EQ(Records(codes), std::vector<std::uint32_t>{1});
}

// A primary key refuses a duplicate among a batch's entries as at its insert, with the same
// failure, when the batch is merged: one equal to an entry of the tree (inside a leaf, at the
// end of a leaf before the next, first in the last leaf) or to another of the batch. In debug
// mode the duplicate is logged and both entries stay.
TEST_F(KeyIndexTest, ABatchRefusesADuplicatePrimaryKeyWhereItIsMerged) {
  // Batches open only with the storage fast paths, whatever the environment says.
  StStorageFastPaths paths(true);
  StBatchedKeys batching(true);
  struct Case {
    const char* what;
    std::vector<std::string> batch;
    std::string duplicate;  // the new entry named
  };
  // The tree: "C000".."C059" at records 1000.., two leaves of 41 and 19.
  const Case cases[] = {
      {"inside a leaf", {"B1", "c005", "D1"}, "c005"},
      {"at the end of the first leaf", {"C0405", "c040"}, "c040"},
      {"first in the last leaf", {"C0405", "c041"}, "c041"},
      {"the last entry", {"c059", "Z1"}, "c059"},
      {"twice in the batch", {"X1", "A1", "x1"}, "x1"},
  };
  for (const bool debug : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (debug ? ", debug" : ""));
      Fresh();
      DebugMode = 0;
      CKey* key = MakeKey(kParents, kParentCode);
      for (int i = 0; i < 60; ++i) {
        char code[16];
        std::snprintf(code, sizeof code, "C%03d", i);
        Insert(key, Text(code, kCodeLength), std::uint32_t(1000 + i));
      }
      ASSERT_EQ(key->KeyHdr()->levels, 2);
      DebugMode = debug ? kDebugModeOn : 0;
      const auto run = [&] {
        StKeyBatch batch;
        for (std::size_t n = 0; n < c.batch.size(); ++n) Insert(key, Text(c.batch[n], kCodeLength), std::uint32_t(1 + n));
      };
      const std::string message = "dup primary key: Parents.Code='" + c.duplicate + "'";
      if (!debug) {
        try {
          run();
          ADD_FAILURE() << "duplicate accepted";
        } catch (const FatalExit& exit) {
          EXPECT_EQ(exit.what(), message);
        }
        continue;
      }
      run();
      EXPECT_EQ(GetLastMessage(), message);
      EXPECT_EQ(Records(key).size(), 60 + c.batch.size());
    }
  }
}

}  // namespace
