// Tests of the page store over a real block file: each owner's pages kept in blocks of its
// own, and the file's free list always the exact list of free slots, also when the list
// changes behind the store (a reindex), across a reopen, and when it is damaged.
#include "storage/page_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "storage/block_file.h"
#include "storage/block_file_test_util.h"
#include "storage/page_cache.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"
#include "storage/test_schema.h"

namespace {

constexpr std::uint32_t B = kFixedBlockSize;  // 4 page slots a block
constexpr std::uint32_t kSlotsPerBlock = 4;

class PageStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }
  void TearDown() override {
    if (store) store->Dispose();
  }

  void Open() {
    ASSERT_EQ(doc.Open(), noErr);
    store = new CPageStore;
    store->Init(kIndexPageSize, 0, doc.superBlock, doc.file,
                BlockHeader{kIndexPageBlockTag, kIndexPageBlockMarker, 0, 0});
    store->freeFlagOffset = 6;
  }
  void Reopen() {
    store->Dispose();
    store = nullptr;
    doc.Close();
    Open();
  }

  std::uint32_t Alloc(const void* owner) {
    std::uint32_t address = 0;
    EXPECT_EQ(store->AllocSlotFor(owner, &address), noErr);
    return address;
  }
  // The file's free list as a set; a slot met twice or a list longer than the file fails.
  std::set<std::uint32_t> FileFreeList() {
    std::set<std::uint32_t> free;
    for (std::uint32_t at = doc.superBlock->freeSlotHead; at != 0;) {
      EXPECT_TRUE(free.insert(at).second) << "slot " << at << " twice on the list";
      if (free.size() > 100000) break;
      unsigned char bytes[4];
      EXPECT_EQ(doc.file->ReadBytes(at, bytes, 4), noErr);
      EXPECT_EQ(ReadLittle32Marker(at), 0xFFFFFFFFu) << "slot " << at << " on the list without the free mark";
      at = ReadLittle32(bytes);
    }
    return free;
  }
  std::uint32_t ReadLittle32Marker(std::uint32_t slot) {
    unsigned char bytes[4];
    EXPECT_EQ(doc.file->ReadBytes(slot + 6, bytes, 4), noErr);
    return ReadLittle32(bytes);
  }
  // Every page slot of the file's index page blocks.
  std::set<std::uint32_t> AllSlots() {
    std::set<std::uint32_t> slots;
    for (std::uint32_t block = 0; block < doc.superBlock->blockCount; ++block) {
      unsigned char tag[2];
      EXPECT_EQ(doc.file->ReadBytes(block * B, tag, 2), noErr);
      if (ReadLittle16(tag) != kIndexPageBlockTag) continue;
      for (std::uint32_t k = 0; k < kSlotsPerBlock; ++k) slots.insert(block * B + 12 + k * kIndexPageSize);
    }
    return slots;
  }
  // A slot in use is marked so (as a page written there would be).
  void Use(std::uint32_t slot) {
    unsigned char zero[4] = {};
    ASSERT_EQ(doc.file->WriteBytes(slot + 6, zero, 4), noErr);
  }

  test_schema::StTestSchema schema;
  TestDocument doc{B};
  CPageStore* store = nullptr;
};

}  // namespace

TEST_F(PageStoreTest, OwnersTakingPagesInTurnEachFillBlocksOfTheirOwn) {
  const int owners[3] = {};
  std::map<const void*, std::set<std::uint32_t>> blocksOf;
  for (int round = 0; round < 10; ++round) {
    for (const int& owner : owners) {
      const std::uint32_t slot = Alloc(&owner);
      Use(slot);
      blocksOf[&owner].insert(slot / B);
    }
  }
  std::set<std::uint32_t> seen;
  for (const auto& [owner, blocks] : blocksOf) {
    EXPECT_EQ(blocks.size(), 3u) << "10 pages in blocks of 4";
    for (std::uint32_t block : blocks) EXPECT_TRUE(seen.insert(block).second) << "block " << block << " shared";
  }
  // The slots still free are the ones on the file's list: two in each owner's last block.
  std::set<std::uint32_t> free = FileFreeList();
  EXPECT_EQ(free.size(), 6u);
}

// Random takes and frees by several owners, with a reopen (the store learns the list from
// the file) and a reindex-like reset (the list emptied behind the store, every slot freed):
// the file's list is always exactly the slots not in use.
TEST_F(PageStoreTest, TheFileListIsAlwaysExactlyTheFreeSlots) {
  std::mt19937 random(3);
  const int owners[4] = {};
  std::set<std::uint32_t> used;
  auto check = [&](const char* when) {
    std::set<std::uint32_t> expected;
    for (std::uint32_t slot : AllSlots()) {
      if (!used.count(slot)) expected.insert(slot);
    }
    EXPECT_EQ(FileFreeList(), expected) << when;
  };
  for (int op = 0; op < 3000 && !HasFailure(); ++op) {
    const unsigned choice = random() % 100;
    if (choice < 60 || used.empty()) {
      const std::uint32_t slot = Alloc(&owners[random() % 4]);
      ASSERT_TRUE(used.insert(slot).second) << "slot " << slot << " handed out twice";
      Use(slot);
    } else if (choice < 98) {
      auto it = used.begin();
      std::advance(it, random() % used.size());
      ASSERT_EQ(store->FreeSlot(*it), noErr);
      used.erase(it);
    } else if (choice < 99) {
      Reopen();
      check("after a reopen");
    } else {
      doc.superBlock->freeSlotHead = 0;
      for (std::uint32_t slot : AllSlots()) store->FreeSlot(slot);
      used.clear();
      check("after the reset");
    }
  }
  check("at the end");
}

// A looping list is served from its head, as the plain slot manager serves it.
TEST_F(PageStoreTest, AListThatCannotBeWalkedIsServedFromItsHead) {
  const int owner = 0;
  std::vector<std::uint32_t> slots;
  for (int i = 0; i < 4; ++i) slots.push_back(Alloc(&owner));
  for (std::uint32_t slot : slots) store->FreeSlot(slot);
  Reopen();
  // slots[3] -> slots[2] -> ... -> slots[0]; make slots[0] lead back to slots[3].
  unsigned char link[4];
  WriteLittle32(link, slots[3]);
  ASSERT_EQ(doc.file->WriteBytes(slots[0], link, 4), noErr);
  EXPECT_EQ(Alloc(&owner), slots[3]);
  EXPECT_EQ(Alloc(&owner), slots[2]);
}

// New blocks' links and free marks are written into their cache line at once on the fast
// path: the same slots are handed out and the file holds the same bytes as when they are
// written word by word, through owners taking pages in turn and at random, frees, a reopen
// (the list learnt from the file) and the growth after it.
TEST_F(PageStoreTest, NewBlocksHoldWhatTheGeneralPathWrites) {
  struct Outcome {
    std::vector<std::uint32_t> slots;
    std::string bytes;
  };
  auto grow = [&](bool fast) {
    const StStorageFastPaths paths(fast);
    store->Dispose();  // each way from an empty file, opened under its switch
    store = nullptr;
    doc.Discard();
    WriteTextFile(doc.path, "");
    Open();
    Outcome outcome;
    std::mt19937 random(11);
    const int owners[3] = {};
    std::vector<std::uint32_t> used;
    for (int op = 0; op < 400; ++op) {
      if (op == 200) Reopen();
      if (random() % 4 == 0 && !used.empty()) {
        const std::size_t at = random() % used.size();
        EXPECT_EQ(store->FreeSlot(used[at]), noErr);
        used.erase(used.begin() + std::ptrdiff_t(at));
        continue;
      }
      const void* owner = op < 100 ? &owners[op % 3] : &owners[random() % 3];
      used.push_back(Alloc(owner));
      Use(used.back());
      outcome.slots.push_back(used.back());
    }
    EXPECT_EQ(FileFreeList().size() + used.size(), AllSlots().size());
    Reopen();
    outcome.bytes = ReadTextFile(doc.path);
    return outcome;
  };
  const Outcome fast = grow(true);
  const Outcome general = grow(false);
  EXPECT_EQ(fast.slots, general.slots);
  EXPECT_GT(fast.bytes.size(), 40 * B);
  EXPECT_TRUE(fast.bytes == general.bytes) << "the files differ";
}

// The store's choice, at random takes and frees by several owners across a reopen, is the
// one its rule names, worked out from the file's list: the lowest free slot of the owner's
// home block; else the first slot along the list in a block that is no owner's home; else
// the first slot of a new block. A slot freed in a block the store's copy has not reached
// yet (the file grown since the copy was made) is among the free slots too.
TEST_F(PageStoreTest, EachPageComesFromTheSlotTheRuleNames) {
  std::mt19937 random(5);
  const int owners[5] = {};
  std::map<const void*, std::uint32_t> homes;  // owner: block
  std::vector<std::uint32_t> used;
  auto listOrder = [&] {
    std::vector<std::uint32_t> order;
    for (std::uint32_t at = doc.superBlock->freeSlotHead; at != 0 && order.size() < 100000;) {
      order.push_back(at);
      unsigned char bytes[4];
      EXPECT_EQ(doc.file->ReadBytes(at, bytes, 4), noErr);
      at = ReadLittle32(bytes);
    }
    return order;
  };
  auto expected = [&](const void* owner) -> std::uint32_t {
    const std::vector<std::uint32_t> order = listOrder();
    if (homes.count(owner)) {
      std::uint32_t lowest = 0;
      for (std::uint32_t slot : order) {
        if (slot / B == homes[owner] && (lowest == 0 || slot < lowest)) lowest = slot;
      }
      if (lowest) return lowest;
    }
    for (std::uint32_t slot : order) {
      bool home = false;
      for (const auto& [other, block] : homes) home = home || block == slot / B;
      if (!home) return slot;
    }
    return doc.superBlock->blockCount * B + 12;  // the first slot of the next block
  };
  for (int op = 0; op < 1500 && !HasFailure(); ++op) {
    if (op == 700) Reopen();  // the homes are the store's own: none after a reopen
    if (op == 700) homes.clear();
    if (random() % 3 == 0 && !used.empty()) {
      const std::size_t at = random() % used.size();
      ASSERT_EQ(store->FreeSlot(used[at]), noErr);
      used.erase(used.begin() + std::ptrdiff_t(at));
      continue;
    }
    const void* owner = &owners[random() % 5];
    const std::uint32_t want = expected(owner);
    const std::uint32_t slot = Alloc(owner);
    ASSERT_EQ(slot, want) << "op " << op;
    for (auto it = homes.begin(); it != homes.end();) it = it->second == slot / B ? homes.erase(it) : std::next(it);
    homes[owner] = slot / B;
    Use(slot);
    used.push_back(slot);
  }
}
