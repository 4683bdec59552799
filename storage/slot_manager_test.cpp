// Tests of the slot storage managers over real block files: fixed-slot free lists, packed
// slot and free maps, and the maps rebuilt when the document's blocks are given to the cache.
#include "storage/slot_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/path_switches.h"
#include "storage/block_file.h"
#include "storage/block_file_test_util.h"
#include "storage/packed_record.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"
#include "storage/test_schema.h"

using namespace test_schema;

namespace {

std::uint32_t ReadWordAt(CBlockFile* file, std::uint32_t address) {
  unsigned char bytes[4];
  EXPECT_EQ(file->ReadBytes(address, bytes, 4), noErr);
  return ReadLittle32(bytes);
}

void WriteWordAt(CBlockFile* file, std::uint32_t address, std::uint32_t value) {
  unsigned char bytes[4];
  WriteLittle32(bytes, value);
  EXPECT_EQ(file->WriteBytes(address, bytes, 4), noErr);
}

BlockHeader HeaderOfBlock(CBlockFile* file, std::uint32_t address) {
  unsigned char bytes[kBlockHeaderSize];
  EXPECT_EQ(file->ReadBytes(address, bytes, kBlockHeaderSize), noErr);
  return DecodeBlockHeader(bytes);
}

// A document with its superblock, and managers made the way the record file makes them.
class SlotManagerTest : public ::testing::Test {
 protected:
  explicit SlotManagerTest(std::uint32_t blockSize = kPackedBlockSize) : doc(blockSize) {}

  void SetUp() override { ASSERT_EQ(doc.Open(), noErr); }
  void TearDown() override {
    for (CStorMan* manager : managers) manager->Dispose();
  }

  CStorMan* IndexPages() {
    auto* manager = Keep(new CStorMan);
    manager->Init(1020, 0, doc.superBlock, doc.file, BlockHeader{kIndexPageBlockTag, kIndexPageBlockMarker, 0, 0});
    manager->freeFlagOffset = 6;
    return manager;
  }

  CStorMan* FixedTable(std::int16_t slotSize, std::int16_t table = kThings) {
    CFileHdr* header = doc.superBlock->GetFileHdr(table);
    auto* manager = Keep(new CStorMan);
    manager->Init(slotSize, 12, header, doc.file,
                  BlockHeader{kFixedDataBlockTag, std::uint16_t(table), header->dataBlockCount - 1, 0});
    return manager;
  }

  CPackMan* Packed(std::int16_t table = kThings) {
    CFileHdr* header = doc.superBlock->GetFileHdr(table);
    auto* manager = new CPackMan;
    managers.push_back(manager);
    manager->Init(std::int16_t(TestSchema().tables[table].RecordLength()), 12, header, doc.file,
                  BlockHeader{kPackedDataBlockTag, std::uint16_t(table), header->dataBlockCount - 1, 0});
    return manager;
  }

  std::uint32_t B() const { return doc.file->BlockSize(); }

  StTestSchema schema;
  TestDocument doc;
  std::vector<CStorMan*> managers;

 private:
  CStorMan* Keep(CStorMan* manager) {
    managers.push_back(manager);
    return manager;
  }
};

class FixedSlotTest : public SlotManagerTest {
 protected:
  FixedSlotTest() : SlotManagerTest(kFixedBlockSize) {}
};

}  // namespace

// ---- Fixed slots ----

TEST_F(FixedSlotTest, IndexPagesFourToABlockInAddressOrder) {
  CStorMan* pages = IndexPages();
  EXPECT_EQ(pages->SlotsPerBlock(), 4);
  std::vector<std::uint32_t> got(5);
  for (std::uint32_t& address : got) ASSERT_EQ(pages->AllocSlot(&address), noErr);
  const std::uint32_t first = 2 * B();  // blocks 0 and 1 hold the superblock and application data
  EXPECT_EQ(got, (std::vector<std::uint32_t>{first + 12, first + 1032, first + 2052, first + 3072, first + B() + 12}));
  EXPECT_EQ(pages->GetSlotAddr(2, 3), first + 3072);
  const BlockHeader header = HeaderOfBlock(doc.file, first);
  EXPECT_EQ(header.tag, kIndexPageBlockTag);
  EXPECT_EQ(header.value2, kIndexPageBlockMarker);
  EXPECT_EQ(header.value4, 1u);  // index page blocks are numbered from 1
  EXPECT_EQ(HeaderOfBlock(doc.file, first + B()).value4, 2u);

  // A freed page is marked at offset 6 and is the next one handed out.
  WriteWordAt(doc.file, got[1] + 6, 0);
  ASSERT_EQ(pages->FreeSlot(got[1]), noErr);
  EXPECT_EQ(ReadWordAt(doc.file, got[1] + 6), 0xFFFFFFFFu);
  std::uint32_t again = 0;
  pages->AllocSlot(&again);
  EXPECT_EQ(again, got[1]);
}

TEST_F(FixedSlotTest, TableSlotNumbersFollowLogicalBlocks) {
  CStorMan* table = FixedTable(std::int16_t((4096 - 12) / 3));  // 3 slots a block
  CFileHdr* header = doc.superBlock->GetFileHdr(kThings);
  std::vector<std::uint32_t> numbers;
  for (int i = 0; i < 6; ++i) {
    std::uint32_t address = 0, number = 0;
    ASSERT_EQ(table->AllocSlot(&address, &number), noErr);
    numbers.push_back(number);
  }
  // The 3rd slot (index 2) of the table's second data block (logical 1) is slot 5.
  EXPECT_EQ(numbers, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(header->dataBlockCount, 2u);
  EXPECT_EQ(HeaderOfBlock(doc.file, 3 * B()).value4, 1u);
  EXPECT_EQ(HeaderOfBlock(doc.file, 3 * B()).value2, std::uint16_t(kThings));
}

TEST_F(FixedSlotTest, RethreadPutsFreeSlotsHighestFirst) {
  CStorMan* table = FixedTable(800);  // 5 slots a block
  std::uint32_t first = 0;
  table->AllocSlot(&first);
  const std::uint32_t block = first / B();
  CHdr* header = table->header;
  const std::uint32_t before = 0xABCD0;  // what the list held before
  header->freeSlotHead = before;
  // Slots 0 and 2 hold records (FREE = 0xFFFFFFFF at offset 12).
  WriteWordAt(doc.file, table->GetSlotAddr(block, 0) + 12, 0xFFFFFFFF);
  WriteWordAt(doc.file, table->GetSlotAddr(block, 2) + 12, 0xFFFFFFFF);

  table->RethreadSlots(block, false);
  std::vector<std::uint32_t> list;
  for (std::uint32_t a = header->freeSlotHead; a != before && list.size() < 10; a = ReadWordAt(doc.file, a + 12)) {
    list.push_back((a % B() - 12) / 800);
  }
  EXPECT_EQ(list, (std::vector<std::uint32_t>{4, 3, 1}));

  header->freeSlotHead = 0;
  table->RethreadSlots(block, true);
  list.clear();
  for (std::uint32_t a = header->freeSlotHead; a != 0 && list.size() < 10; a = ReadWordAt(doc.file, a + 12)) {
    list.push_back((a % B() - 12) / 800);
  }
  EXPECT_EQ(list, (std::vector<std::uint32_t>{4, 3, 2, 1, 0}));
}

// ---- Packed slots ----

TEST_F(SlotManagerTest, NewPackedSlotsShareABlockUntilItIsFull) {
  CPackMan* packed = Packed();
  CFileHdr* header = doc.superBlock->GetFileHdr(kThings);
  std::vector<std::uint32_t> blocks, slots;
  for (int i = 0; i < 3; ++i) {
    std::uint32_t block = 0, slot = 0;
    ASSERT_EQ(packed->AllocateSlot(&block, &slot, 100), noErr);
    blocks.push_back(block);
    slots.push_back(slot);
  }
  EXPECT_EQ(slots, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(blocks, std::vector<std::uint32_t>(3, 2 * B()));
  EXPECT_EQ(packed->GetFreeCountForBlock(2 * B() + 500), 8192 - 14);  // a new block offers B - 14
  EXPECT_EQ(header->slotCount, 3u);
  EXPECT_EQ(header->dataBlockCount, 1u);
  EXPECT_EQ(packed->numFreeSlots, 0);
  EXPECT_EQ(packed->GetBlockAddrForSlot(0x80000001), 2 * B());
  const BlockHeader block = HeaderOfBlock(doc.file, 2 * B());
  EXPECT_EQ(block.tag, kPackedDataBlockTag);
  EXPECT_EQ(block.value4, 0u);

  // The block's free count is kept by the record file; once too small a new block follows.
  packed->SetFreeCountForBlock(2 * B(), 99);
  std::uint32_t next = 0, slot = 0;
  packed->AllocateSlot(&next, &slot, 100);
  EXPECT_EQ(next, 3 * B());
  EXPECT_EQ(header->dataBlockCount, 2u);
  EXPECT_EQ(HeaderOfBlock(doc.file, 3 * B()).value4, 1u);
}

TEST_F(SlotManagerTest, FreedSlotsAreReusedHighestFirst) {
  CPackMan* packed = Packed();
  std::uint32_t block = 0, slot = 0;
  for (int i = 0; i < 10; ++i) packed->AllocateSlot(&block, &slot, 40);
  packed->FreeSlot(2);
  packed->FreeSlot(0x80000007);  // a record address: bit 31 is ignored
  EXPECT_EQ(packed->numFreeSlots, 2);
  EXPECT_EQ(packed->GetBlockAddrForSlot(7), 0u);
  std::vector<std::uint32_t> reused;
  for (int i = 0; i < 3; ++i) {
    packed->AllocateSlot(&block, &slot, 40);
    reused.push_back(slot);
  }
  EXPECT_EQ(reused, (std::vector<std::uint32_t>{7, 2, 10}));
  EXPECT_EQ(packed->numFreeSlots, 0);
}

TEST_F(SlotManagerTest, FindBlockWithRoomTakesTheLastBlockThatFits) {
  CPackMan* packed = Packed();
  std::vector<std::uint32_t> blocks;
  for (int i = 0; i < 3; ++i) {
    blocks.push_back(packed->FindBlockWithRoom(8178));
    packed->SetFreeCountForBlock(blocks.back(), 0);
  }
  ASSERT_EQ(blocks, (std::vector<std::uint32_t>{2 * B(), 3 * B(), 4 * B()}));
  packed->SetFreeCountForBlock(2 * B(), 150);
  packed->SetFreeCountForBlock(3 * B() + 77, 50);  // any address inside the block
  packed->SetFreeCountForBlock(4 * B(), 120);
  packed->SetFreeCountForBlock(0, 8000);  // block 0 is never chosen
  EXPECT_EQ(packed->FindBlockWithRoom(100), 4 * B());
  EXPECT_EQ(packed->FindBlockWithRoom(130), 2 * B());
  EXPECT_EQ(packed->FindBlockWithRoom(120), 4 * B());
  EXPECT_EQ(packed->FindBlockWithRoom(151), 5 * B());
  EXPECT_EQ(packed->GetFreeCountForBlock(5 * B()), 8178);
  EXPECT_EQ(doc.superBlock->GetFileHdr(kThings)->dataBlockCount, 4u);
}

// The room index against the walk down the free map: free counts set, lowered and raised
// at random over a map that grows past several of the index's sizes (blocks beyond the
// file included), asked for sizes at, just above and below the counts held.
TEST_F(SlotManagerTest, TheRoomIndexFindsTheBlockTheWalkFinds) {
  CPackMan* packed = Packed();
  std::mt19937 random(7);
  std::vector<std::uint16_t> held = {1, 8178};
  auto both = [&](std::uint16_t n) {
    std::uint32_t walk = 0;
    {
      StStorageFastPaths off(false);
      walk = packed->FindBlockWithRoom(n);
    }
    EXPECT_EQ(packed->FindBlockWithRoom(n), walk) << "n " << n;
  };
  for (std::uint32_t blocks : {3u, 60u, 64u, 65u, 200u, 1100u}) {
    for (int round = 0; round < 300; ++round) {
      const std::uint32_t k = 1 + random() % blocks;
      const std::uint16_t free = random() % 4 == 0 ? 0 : std::uint16_t(random() % 8179);
      packed->SetFreeCountForBlock(k * B(), free);
      held.push_back(free);
      for (std::uint16_t n : {held[random() % held.size()], std::uint16_t(free + 1), std::uint16_t(free - 1)})
        if (n > 0 && n <= 8178) both(n);
    }
  }
  // Room left in block 0 and one block alone: that block; past it, a block the file adds.
  for (std::uint32_t k = 1; k < 1200; ++k) packed->SetFreeCountForBlock(k * B(), 0);
  packed->SetFreeCountForBlock(0, 8000);
  packed->SetFreeCountForBlock(7 * B(), 300);
  both(300);
  const std::uint32_t added = packed->FindBlockWithRoom(301);
  EXPECT_GT(added, 7 * B());
  EXPECT_EQ(packed->GetFreeCountForBlock(added), 8178);
}

// Records appended one after another to the table's last block, which is held out of the
// room index, with room freed and taken in earlier blocks on the way and the switch turned
// off and on again between them: every search finds the block the walk finds.
TEST_F(SlotManagerTest, TheLastBlockHeldForAppendsFindsTheBlockTheWalkFinds) {
  CPackMan* packed = Packed();
  auto walk = [&](std::uint16_t n) {
    StStorageFastPaths off(false);
    return packed->FindBlockWithRoom(n);
  };
  std::mt19937 random(11);
  std::uint32_t last = 2;  // the table's last block so far
  for (int record = 0; record < 3000; ++record) {
    const std::uint16_t length = std::uint16_t(60 + random() % 400);
    const bool fast = record % 700 < 500;
    StStorageFastPaths paths(fast);
    switch (random() % 16) {
      case 0: {  // room freed in an earlier block, up to what the last one has and past it
        const std::uint32_t k = 2 + random() % std::max(1u, last - 1);
        packed->SetFreeCountForBlock(k * B(), std::uint16_t(random() % 8179));
        break;
      }
      case 1:  // the walk asked for first, with the last block's count not yet in the index
        walk(length);
        break;
      default:
        break;
    }
    const std::uint32_t expected = walk(length);
    const std::uint32_t found = packed->FindBlockWithRoom(length);
    ASSERT_EQ(found, expected) << "record " << record;
    last = std::max(last, found / B());
    packed->SetFreeCountForBlock(found, std::uint16_t(packed->GetFreeCountForBlock(found) - length));
  }
}

TEST_F(SlotManagerTest, RecordingASlotBeyondTheCountRaisesIt) {
  CPackMan* packed = Packed();
  CFileHdr* header = doc.superBlock->GetFileHdr(kThings);
  header->slotCount = 10;
  for (std::uint32_t s = 0; s < 10; ++s) packed->SetSlotState(s, 2 * B());
  LogRecorder log;
  packed->SetSlotState(12, 3 * B());
  EXPECT_EQ(log.Count("[ERROR] used unallocated slot"), 3);
  EXPECT_EQ(header->slotCount, 13u);
  packed->CountFreeSlots();
  EXPECT_EQ(packed->numFreeSlots, 2);  // slots 10 and 11
  EXPECT_EQ(packed->GetBlockAddrForSlot(10), 0u);
  EXPECT_EQ(packed->GetBlockAddrForSlot(12), 3 * B());

  // Far beyond the count: one summary line, and the map grows to hold it.
  packed->SetSlotState(5000, 3 * B());
  EXPECT_EQ(header->slotCount, 5001u);
  EXPECT_EQ(packed->GetBlockAddrForSlot(5000), 3 * B());
  EXPECT_THROW(packed->SetSlotState(0x7FFFFFFF, 3 * B()), FatalExit);
}

TEST_F(SlotManagerTest, RepairedCountsAreLogged) {
  CPackMan* packed = Packed();
  CFileHdr* header = doc.superBlock->GetFileHdr(kThings);
  EXPECT_FALSE(packed->HasSlotMap());
  header->slotCount = 4;
  packed->CountFreeSlots();  // no map: every slot counts as free
  EXPECT_EQ(packed->numFreeSlots, 4);

  LogRecorder log;
  for (std::uint32_t s = 0; s < 4; ++s) packed->SetSlotState(s, 2 * B());
  packed->numFreeSlots = 3;  // wrong: no slot is free
  std::uint32_t block = 0, slot = 0;
  packed->AllocateSlot(&block, &slot, 16);
  EXPECT_EQ(slot, 4u);
  EXPECT_EQ(log.Count("[ERROR] no free slots found but numFreeSlots nonzero"), 1);
  // A table that counts slots but had no data block gets its first one.
  EXPECT_EQ(log.Count("[ERROR] logical block number has been reset"), 1);
  EXPECT_TRUE(packed->HasSlotMap());
}

TEST_F(SlotManagerTest, FatalFailures) {
  struct Case {
    const char* message;
    void (*run)(CPackMan* packed, std::uint32_t blockSize);
  };
  const Case cases[] = {
      {"no freemap", [](CPackMan* p, std::uint32_t b) { p->GetFreeCountForBlock(2 * b); }},
      {"block not in freemap",
       [](CPackMan* p, std::uint32_t b) {
         p->SetFreeCountForBlock(2 * b, 5);
         p->GetFreeCountForBlock(100 * b);
       }},
      {"no slot map", [](CPackMan* p, std::uint32_t) { p->GetBlockAddrForSlot(0); }},
      {"CPackMan::GetSlotAddr", [](CPackMan* p, std::uint32_t) { p->GetSlotAddr(2, 0); }},
      {"CPackMan::RethreadSlots", [](CPackMan* p, std::uint32_t) { p->RethreadSlots(2, true); }},
      {"CPackMan::SlotsPerBlock", [](CPackMan* p, std::uint32_t) { p->SlotsPerBlock(); }},
      {"record too large for a packed block",
       [](CPackMan* p, std::uint32_t b) { p->FindBlockWithRoom(std::uint16_t(b - 13)); }},
  };
  for (const Case& c : cases) {
    CPackMan* packed = Packed();
    std::uint32_t fileLength = 0;
    doc.file->GetEOF(&fileLength);
    EXPECT_THROW(c.run(packed, B()), FatalExit) << c.message;
    std::uint32_t after = 0;
    doc.file->GetEOF(&after);
    EXPECT_EQ(after, fileLength) << c.message;  // no block added
    EXPECT_NE(GetLastMessage().find(c.message), std::string::npos) << c.message << ": " << GetLastMessage();
  }
}

// ---- The maps rebuilt from the file ----

// Records are placed, moved and deleted as the record file does, the document is closed,
// and at reopening its blocks are given to the cache as the copy into the working copy
// gives them: the manager's slot map, free map and counts come back as they were.
TEST_F(SlotManagerTest, MapsAreRebuiltWhenBlocksAreGivenToTheCache) {
  const TableDescriptor& table = TestSchema().tables[kThings];
  CPackMan* packed = Packed();
  doc.file->SetPackedTableManager(kThings, packed);
  std::mt19937 rng(5);
  std::map<std::uint32_t, std::uint32_t> where;  // slot -> block address

  auto place = [&](std::uint32_t slot, std::uint32_t blockAddress, const std::vector<std::uint8_t>& record) {
    unsigned char* block = doc.file->GetCacheBufferPtr(blockAddress, true);
    std::uint16_t free = AppendPackedRecord(block, B(), packed->GetFreeCountForBlock(blockAddress), record.data());
    packed->SetFreeCountForBlock(blockAddress, free);
    packed->SetSlotState(slot, blockAddress);
    where[slot] = blockAddress;
  };
  auto remove = [&](std::uint32_t slot) {
    const std::uint32_t blockAddress = packed->GetBlockAddrForSlot(slot);
    unsigned char* block = doc.file->GetCacheBufferPtr(blockAddress, true);
    packed->SetFreeCountForBlock(
        blockAddress, RemovePackedRecord(block, B(), packed->GetFreeCountForBlock(blockAddress), slot, kThings));
  };
  auto makeRecord = [&](std::uint32_t slot) {
    std::vector<std::uint8_t> data(table.RecordLength() - 16, 0);
    std::uint8_t* notes = data.data() + table.fields[kThingNotes].offset - 16;
    for (int chunk = 0; chunk < 4; ++chunk) {
      notes[chunk * 256] = std::uint8_t(rng() % 256);
      std::memset(notes + chunk * 256 + 1, 'n', notes[chunk * 256]);
    }
    std::vector<std::uint8_t> record(B());
    const std::uint16_t length = PackRecord(table, data.data(), record.data() + 16, record.size() - 16);
    PackedHeader header;
    header.flags = kPackedWriteFlags;
    header.length = std::int16_t(16 + length);
    header.slot = slot;
    WritePackedHeader(record.data(), header);
    record.resize(16 + length);
    return record;
  };

  for (int i = 0; i < 300; ++i) {
    const auto record = makeRecord(std::uint32_t(-1));
    std::uint32_t blockAddress = 0, slot = 0;
    packed->AllocateSlot(&blockAddress, &slot, std::uint16_t(record.size()));
    auto stamped = record;
    WriteLittle32(stamped.data() + 4, slot);
    place(slot, blockAddress, stamped);
  }
  for (int i = 0; i < 120; ++i) {
    const std::uint32_t slot = rng() % 300;
    if (!where.count(slot)) continue;
    remove(slot);
    if (rng() % 2) {
      packed->FreeSlot(slot);
      where.erase(slot);
    } else {  // rewritten longer or shorter, perhaps into another block
      const auto record = makeRecord(slot);
      std::uint32_t blockAddress = packed->GetBlockAddrForSlot(slot);
      if (record.size() > packed->GetFreeCountForBlock(blockAddress)) {
        blockAddress = packed->FindBlockWithRoom(std::uint16_t(record.size()));
      }
      place(slot, blockAddress, record);
    }
  }
  packed->CountFreeSlots();
  const std::vector<std::uint16_t> freeMap = packed->freeMap;
  const std::int32_t freeSlots = packed->numFreeSlots;
  const std::uint32_t slotCount = doc.superBlock->GetFileHdr(kThings)->slotCount;
  ASSERT_GT(freeSlots, 0);
  doc.file->SetPackedTableManager(kThings, nullptr);
  doc.Close();

  ASSERT_EQ(doc.Open(), noErr);
  CPackMan* reopened = Packed();
  doc.file->SetPackedTableManager(kThings, reopened);
  EXPECT_EQ(doc.superBlock->GetFileHdr(kThings)->slotCount, slotCount);
  const std::string bytes = ReadTextFile(doc.path);
  doc.file->newBlockMode = true;
  ASSERT_TRUE(doc.file->CheckBlockCRC(0, bytes.data(), std::uint32_t(bytes.size())));
  doc.file->newBlockMode = false;
  reopened->CountFreeSlots();
  doc.file->SetPackedTableManager(kThings, nullptr);

  EXPECT_EQ(reopened->numFreeSlots, freeSlots);
  for (std::uint32_t s = 0; s < slotCount; ++s) {
    const auto it = where.find(s);
    EXPECT_EQ(reopened->GetBlockAddrForSlot(s), it == where.end() ? 0u : it->second) << "slot " << s;
  }
  for (std::size_t k = 2; k < freeMap.size(); ++k) {
    if (k * B() >= bytes.size()) break;
    if (HeaderOfBlock(doc.file, std::uint32_t(k * B())).tag != kPackedDataBlockTag) continue;
    EXPECT_EQ(reopened->GetFreeCountForBlock(std::uint32_t(k * B())), freeMap[k]) << "block " << k;
  }
}

// A damaged record run in a given block is reported; in debug mode the block keeps the
// slots read before the damage and is offered for nothing more.
TEST_F(SlotManagerTest, DamagedGivenBlockIsReported) {
  CPackMan* packed = Packed();
  std::vector<unsigned char> block(B(), 0);
  EncodeBlockHeader(BlockHeader{kPackedDataBlockTag, std::uint16_t(kThings), 0, 0}, block.data());
  std::uint16_t free = std::uint16_t(B() - 14);
  for (std::uint32_t slot : {4u, 9u}) {
    std::vector<std::uint8_t> record(16, 0);
    WritePackedHeader(record.data(), PackedHeader{kPackedWriteFlags, 16, slot, 1, 1});
    free = AppendPackedRecord(block.data(), B(), free, record.data());
  }
  packed->TakeInPackedBlock(block.data(), 7 * B() + 100);
  EXPECT_EQ(packed->GetBlockAddrForSlot(9), 7 * B());
  EXPECT_EQ(packed->GetFreeCountForBlock(7 * B()), B() - 14 - 32);

  WriteLittle16(block.data() + 28 + 2, 6);  // the second record's length
  EXPECT_THROW(packed->TakeInPackedBlock(block.data(), 8 * B()), FatalExit);
  DebugMode = kDebugModeOn;
  packed->TakeInPackedBlock(block.data(), 8 * B());
  DebugMode = 0;
  EXPECT_EQ(packed->GetBlockAddrForSlot(4), 8 * B());
  EXPECT_EQ(packed->GetFreeCountForBlock(8 * B()), 0);
}

// The take-in reads each record's flags, length and slot in one loop and records the slots a
// batch at a time: for sound blocks and for each kind of damage it must leave the maps,
// counts and offsets that a record-by-record walk (PackedBlockWalk and SetSlotState) leaves,
// past a batch's end too.
TEST_F(SlotManagerTest, TakeInEqualsTheRecordByRecordWalk) {
  struct Record {
    std::uint32_t slot;
    std::uint16_t length;
  };
  const auto many = [](std::uint32_t count) {
    std::vector<Record> records;
    for (std::uint32_t i = 0; i < count; ++i) records.push_back({(i * 37) % 500, 16});
    return records;
  };
  struct Case {
    const char* what;
    std::vector<Record> records;
    std::uint32_t damageAt;  // the record whose length (or slot) is spoiled, or none
    std::uint32_t badValue;  // the spoiled length (16 bits) or, with slotDamage, slot
    bool slotDamage;
  };
  constexpr std::uint32_t kNone = ~0u;
  const Case cases[] = {
      {"sound, a slot met twice, a slot beyond the count",
       {{3, 16}, {9, 40}, {4, 20}, {3, 16}, {1200, 24}},
       kNone,
       0,
       false},
      {"more records than a batch", many(300), kNone, 0, false},
      {"odd length", {{3, 16}, {9, 40}, {4, 20}}, 1, 18, false},
      {"shorter than a header", {{3, 16}, {9, 40}}, 1, 12, false},
      {"negative length", {{3, 16}, {9, 40}}, 1, 0x8010, false},
      {"past the end word", {{3, 16}, {9, 40}}, 1, 8180, false},
      {"slot beyond the file", {{3, 16}, {9, 40}, {4, 20}}, 2, 0x0FFFFFFF, true},
      {"damage after a full batch", many(200), 150, 22, false},
  };
  const std::uint32_t fileLength = 160000;  // slots up to 10,000
  std::uint64_t version = 40;
  for (const Case& c : cases) {
    std::vector<unsigned char> block(B(), 0);
    EncodeBlockHeader(BlockHeader{kPackedDataBlockTag, std::uint16_t(kThings), 0, 0}, block.data());
    std::uint16_t free = std::uint16_t(B() - 14);
    std::vector<std::uint32_t> offsets;
    for (const Record& r : c.records) {
      std::vector<std::uint8_t> record(r.length, 0);
      WritePackedHeader(record.data(), PackedHeader{kPackedWriteFlags, std::int16_t(r.length), r.slot, 1, 1});
      offsets.push_back(B() - 2 - free);
      free = AppendPackedRecord(block.data(), B(), free, record.data());
    }
    if (c.damageAt != kNone) {
      unsigned char* header = block.data() + offsets[c.damageAt];
      if (c.slotDamage) {
        WriteLittle32(header + 4, c.badValue);
      } else {
        WriteLittle16(header + 2, std::uint16_t(c.badValue));
      }
    }

    CFileHdr* header = doc.superBlock->GetFileHdr(kThings);
    header->slotCount = 1000;
    CPackMan* taken = Packed();
    taken->numFreeSlots = 1000;
    DebugMode = kDebugModeOn;
    LogRecorder log;
    taken->TakeInPackedBlock(block.data(), 6 * B() + 10, ++version, fileLength);
    const std::uint32_t takenCount = header->slotCount;
    const std::vector<std::string> takenLines = log.lines();
    log.Clear();

    header->slotCount = 1000;
    CPackMan* walked = Packed();
    walked->numFreeSlots = 1000;
    PackedBlockWalk walk(block.data(), B());
    std::map<std::uint32_t, std::uint32_t> firstOffsets;
    PackedWalkStep step = PackedWalkStep::kEnd;
    while ((step = walk.Next()) == PackedWalkStep::kRecord && walk.Header().slot < fileLength / 16) {
      walked->SetSlotState(walk.Header().slot, 6 * B());
      firstOffsets.emplace(walk.Header().slot, walk.Offset());
    }
    const bool damaged = step != PackedWalkStep::kEnd;
    walked->SetFreeCountForBlock(6 * B(), damaged ? 0 : std::uint16_t(B() - 14 - walk.UsedBytes()));
    DebugMode = 0;

    EXPECT_EQ(damaged, c.damageAt != kNone) << c.what;
    // The same lines, besides the damage report the walk leaves to its caller.
    std::vector<std::string> reports, otherLines;
    for (const std::string& line : takenLines) {
      (line.find("damaged packed record at offset") != std::string::npos ? reports : otherLines).push_back(line);
    }
    EXPECT_EQ(reports.empty(), !damaged) << c.what;
    for (const std::string& line : reports) {
      const std::string expected = "offset " + std::to_string(walk.Offset()) + " of block 6";
      EXPECT_NE(line.find(expected), std::string::npos) << c.what << ": " << line;
    }
    EXPECT_EQ(otherLines, log.lines()) << c.what;
    EXPECT_EQ(takenCount, header->slotCount) << c.what;
    EXPECT_EQ(taken->numFreeSlots, walked->numFreeSlots) << c.what;
    EXPECT_EQ(taken->GetFreeCountForBlock(6 * B()), walked->GetFreeCountForBlock(6 * B())) << c.what;
    for (std::uint32_t s = 0; s < header->slotCount; ++s) {
      ASSERT_EQ(taken->GetBlockAddrForSlot(s), walked->GetBlockAddrForSlot(s)) << c.what << ", slot " << s;
      const auto first = firstOffsets.find(s);
      ASSERT_EQ(taken->RecordOffset(s, version), first == firstOffsets.end() ? -1 : long(first->second))
          << c.what << ", slot " << s;
    }
  }
}

// The first record read from a version of a block is found by walking to it and noted
// alone; the second read of that version notes every record, and a new version starts
// again. With the switch off the first read notes every record. Both ways find the same
// offsets, and a slot the block does not hold is not found.
TEST_F(SlotManagerTest, TheSecondRecordReadFromABlocksVersionNotesEveryOffset) {
  std::vector<unsigned char> block(B(), 0);
  EncodeBlockHeader(BlockHeader{kPackedDataBlockTag, std::uint16_t(kThings), 0, 0}, block.data());
  const std::uint32_t slots[] = {10, 11, 12, 13};
  for (std::uint32_t i = 0; i < 4; ++i) {
    WritePackedHeader(block.data() + kPackedBlockStart + 16 * i, PackedHeader{kPackedWriteFlags, 16, slots[i], 1, 1});
  }
  const auto offsetOf = [](std::uint32_t i) { return long(kPackedBlockStart + 16 * i); };
  for (const bool late : {true, false}) {
    SCOPED_TRACE(late);
    StPathSwitch<&SFastPaths::offsetsOnSecondRead> noting(late);
    CPackMan* packed = Packed();
    doc.superBlock->GetFileHdr(kThings)->slotCount = 100;
    packed->SetSlotState(99, 2 * B());
    EXPECT_EQ(packed->FindRecordOffset(block.data(), 2 * B(), 12, 5), offsetOf(2));
    EXPECT_EQ(packed->RecordOffset(12, 5), offsetOf(2));
    EXPECT_EQ(packed->RecordOffset(10, 5), late ? -1 : offsetOf(0));
    EXPECT_EQ(packed->FindRecordOffset(block.data(), 2 * B(), 11, 5), offsetOf(1));
    for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(packed->RecordOffset(slots[i], 5), offsetOf(i)) << i;
    NoteStoredBytesChange();  // the block changed
    EXPECT_EQ(packed->FindRecordOffset(block.data(), 2 * B(), 13, 6), offsetOf(3));
    EXPECT_EQ(packed->RecordOffset(10, 6), late ? -1 : offsetOf(0));
    EXPECT_EQ(packed->FindRecordOffset(block.data(), 3 * B(), 50, 8), -1);
    EXPECT_EQ(packed->FindRecordOffset(block.data(), 3 * B(), 50, 8), -1);
  }
}

// A block read in again under a new version keeps the offsets noted under the first while
// nothing stored changed and its check is the same; a change the program made, or one
// behind its back that moved the check, has it walked anew. Each way every slot is found
// where the block's own walk finds it, and with the switch off every fill starts anew.
TEST_F(SlotManagerTest, ABlockReadInAgainUnchangedKeepsItsNotedOffsets) {
  enum Change { kNone, kNoted, kBehind };
  const std::uint32_t slots[] = {10, 11, 12, 13};
  // The four records, 16 + 4 * i bytes each, in the order given, under the check given.
  const auto makeBlock = [&](const std::vector<std::uint32_t>& order, std::uint32_t check) {
    std::vector<unsigned char> block(B(), 0);
    EncodeBlockHeader(BlockHeader{kPackedDataBlockTag, std::uint16_t(kThings), 0, check}, block.data());
    std::uint32_t at = kPackedBlockStart;
    for (std::uint32_t i : order) {
      const auto length = std::uint16_t(16 + 4 * i);
      WritePackedHeader(block.data() + at, PackedHeader{kPackedWriteFlags, length, slots[i], 1, 1});
      at += length;
    }
    return block;
  };
  for (const bool across : {false, true}) {
    for (const Change change : {kNone, kNoted, kBehind}) {
      SCOPED_TRACE(testing::Message() << across << " " << change);
      StPathSwitch<&SFastPaths::offsetsAcrossFills> switched(across);
      CPackMan* packed = Packed();
      doc.superBlock->GetFileHdr(kThings)->slotCount = 100;
      packed->SetSlotState(99, 2 * B());
      std::vector<unsigned char> block = makeBlock({0, 1, 2, 3}, 77);
      for (std::uint32_t slot : {12u, 11u}) packed->FindRecordOffset(block.data(), 2 * B(), slot, 5);
      if (change == kNoted) NoteStoredBytesChange();
      // The records moved: behind the program's back under another check.
      if (change != kNone) block = makeBlock({3, 1, 0, 2}, change == kBehind ? 78 : 77);
      for (const std::uint64_t version : {9, 9, 11}) {
        for (std::uint32_t i = 0; i < 4; ++i) {
          std::uint64_t noted = 0;
          EXPECT_EQ(packed->FindRecordOffset(block.data(), 2 * B(), slots[i], version, &noted),
                    FindPackedRecordOffset(block.data(), B(), slots[i]))
              << version << " " << i;
          EXPECT_EQ(noted, across && change == kNone ? 5 : across ? 9 : version) << version << " " << i;
        }
      }
    }
  }
}

// The offset index answers the offsets noted under the version asked for only, for slots
// far apart as for slots side by side; a copy of the manager starts with none noted.
TEST_F(SlotManagerTest, TheOffsetIndexAnswersOnlyWhatWasNotedUnderTheVersion) {
  CPackMan* packed = Packed();
  doc.superBlock->GetFileHdr(kThings)->slotCount = 5000;
  packed->SetSlotState(4999, 2 * B());  // the map made, long enough for every slot below
  constexpr std::uint64_t kVersion = 7;
  const std::uint32_t slots[] = {3, 4, 4095, 4999};
  // Each slot's record alone in a block, noted under a version of its own.
  for (std::uint32_t slot : slots) {
    std::vector<unsigned char> block(B(), 0);
    EncodeBlockHeader(BlockHeader{kPackedDataBlockTag, std::uint16_t(kThings), 0, 0}, block.data());
    WritePackedHeader(block.data() + kPackedBlockStart, PackedHeader{kPackedWriteFlags, 16, slot, 1, 1});
    packed->NoteRecordOffsets(block.data(), kVersion + slot);
  }
  for (std::uint32_t slot : slots) {
    EXPECT_EQ(packed->RecordOffset(slot, kVersion + slot), long(kPackedBlockStart)) << slot;
    EXPECT_EQ(packed->RecordOffset(slot, kVersion + slot + 1), -1) << slot;
    EXPECT_EQ(packed->RecordOffset(slot, 0), -1) << slot;
  }
  EXPECT_EQ(packed->RecordOffset(2000, kVersion + 2000), -1);  // a page nothing was noted in
  EXPECT_EQ(packed->RecordOffset(5, kVersion + 5), -1);        // beside noted slots
  CObject* copy = packed->Clone();
  EXPECT_EQ(static_cast<CPackMan*>(copy)->RecordOffset(3, kVersion + 3), -1);
  copy->Dispose();
}

// The live runs of a slot map, walked from slot 0 to an end, give exactly the slots with
// non-zero entries (full, empty and mixed pages, runs across page edges, an end inside a
// page or past the pages).
TEST(SlotMapRunsTest, RunsCoverExactlyTheLiveSlots) {
  constexpr std::uint32_t kPage = CSlotMap::kEntriesPerPage;
  const struct {
    const char* name;
    std::uint32_t length;
    std::function<bool(std::uint32_t)> live;
    std::uint32_t end;
  } cases[] = {
      {"all full", 3 * kPage, [](std::uint32_t) { return true; }, 3 * kPage},
      {"full pages, end inside one", 3 * kPage, [](std::uint32_t) { return true; }, 2 * kPage + 17},
      {"end past the pages", 2 * kPage, [](std::uint32_t) { return true; }, 9 * kPage},
      {"an empty page between", 3 * kPage, [](std::uint32_t s) { return s / kPage != 1; }, 3 * kPage},
      {"a run across a page edge", 3 * kPage,
       [](std::uint32_t s) { return s % kPage > kPage - 20 || s % kPage < 40; }, 3 * kPage},
      {"every seventh free", 4 * kPage, [](std::uint32_t s) { return s % 7 != 0; }, 4 * kPage - 3},
      {"none", 2 * kPage, [](std::uint32_t) { return false; }, 2 * kPage},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Owned<CSlotMap> map(new CSlotMap);
    map->Init(c.length);
    std::vector<std::uint32_t> expected, found;
    for (std::uint32_t s = 0; s < c.length; ++s) {
      if (!c.live(s)) continue;
      map->Set(s, 7);
      if (s < c.end) expected.push_back(s);
    }
    std::uint32_t first = 0, after = 0;
    for (std::uint32_t from = 0; map->NextLiveRun(from, c.end, first, after); from = after) {
      ASSERT_LT(first, after);
      if (!found.empty()) {
        EXPECT_LT(found.back() + 1, first) << "runs that touch are one run";
      }
      for (std::uint32_t s = first; s < after; ++s) found.push_back(s);
    }
    EXPECT_EQ(found, expected);
  }
}

// The runs kept for a state of the map are those a walk from slot 0 finds, after every kind
// of change: an entry made live or free, one moved to another block (no change of state),
// entries set together, pages added, the map made anew; asked below several ends in turn.
TEST(SlotMapRunsTest, KeptRunsFollowEveryChangeOfTheMap) {
  constexpr std::uint32_t kPage = CSlotMap::kEntriesPerPage;
  Owned<CSlotMap> map(new CSlotMap);
  map->Init(2 * kPage);
  std::mt19937 random(17);
  // Runs are kept below one end at a time: each end is asked over a stretch of changes.
  const std::uint32_t ends[] = {2 * kPage + 5, kPage - 3, 0, 3 * kPage};
  std::uint32_t end = ends[0];
  auto expectFresh = [&](const char* step) {
    std::vector<std::uint32_t> walked, kept;
    std::uint32_t first = 0, after = 0;
    for (std::uint32_t from = 0; map->NextLiveRun(from, end, first, after); from = after) {
      walked.push_back(first);
      walked.push_back(after);
    }
    const CSlotMap::LiveRuns& runs = map->LiveRunsBelow(end);
    for (const CSlotMap::LiveRun& run : runs.runs) {
      kept.push_back(run.first);
      kept.push_back(run.after);
    }
    EXPECT_EQ(kept, walked) << step << ", end " << end;
    EXPECT_EQ(runs.live, end - map->CountFreeBelow(end)) << step << ", end " << end;
  };
  expectFresh("empty");
  for (int round = 0; round < 200; ++round) {
    end = ends[round / 50];
    const std::uint32_t s = random() % map->length;
    std::uint32_t slots[3] = {s, (s + 1) % map->length, (s + 7) % map->length};
    switch (round % 5) {
      case 0: map->Set(s, 4096 * (1 + random() % 5)); break;
      case 1: map->Set(s, 0); break;
      case 2: if (map->Get(s) != 0) map->Exchange(s, map->Get(s) + 4096); break;
      case 3: map->SetEntries(slots, 3, round % 2 ? 8192 : 0); break;
      case 4: if (round % 45 == 4) map->SetLength(map->length + kPage / 2); break;
    }
    expectFresh("a change");
  }
  map->Init(kPage);
  expectFresh("made anew");
  map->Set(3, 4096);
  expectFresh("made anew, one live");
}
