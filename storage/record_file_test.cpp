#include "storage/record_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/os_error.h"
#include "foundation/path_switches.h"
#include "foundation/pstring.h"
#include "storage/block_header.h"
#include "storage/file_test_util.h"
#include "storage/mapped_blocks.h"
#include "storage/record_file_journal.h"
#include "storage/record_file_test_util.h"
#include "storage/slot_manager.h"
#include "storage/storage_fast_paths.h"

using namespace test_schema;
using record_test::Thing;
using record_test::ThingData;
using record_test::ThingFromData;
using record_test::WalkKey;

namespace {

// Names a colour by its number and table, so the search text shows what it was asked.
void LabelColour(std::int16_t colour, StringPtr label, std::int16_t table) {
  CToPStr(("Colour" + std::to_string(colour) + "@" + std::to_string(table)).c_str(), label);
}

// Key numbers of Things: Slot, Number, Name, When, Amount.
constexpr std::int16_t kNumberKey = 1;
constexpr std::int16_t kNameKey = 2;

// A schema with one table holding a maintained balance and label beside ordinary fields.
SchemaDescriptor& LedgerSchema() {
  static FieldDescriptor fields[8];
  static TableDescriptor table;
  static SchemaDescriptor schema;
  if (schema.tables) return schema;
  AddHeaderFields(fields);
  fields[4] = MakeField("Code", kTextField, 12, kFieldIndexed);
  fields[5] = MakeField("Balance", kLongField, 4, kFieldMaintained);
  fields[6] = MakeField("Label", kTextField, 20, kFieldMaintained);
  fields[7] = MakeField("Note", kTextField, 20);
  LayOutOneTableSchema(schema, table, "Ledger", fields, 8);
  return schema;
}

class RecordFileTest : public testing::Test {
 protected:
  void SetUp() override {
    NeedsReindex = false;
    Make(true);
  }

  void Make(bool packed, const SchemaDescriptor* schema = &TestSchema()) {
    db = std::make_unique<TestDatabase>(MakeScratchFolder() + "/books.brantovale", 256, packed, schema);
    ASSERT_EQ(db->Create(), noErr);
  }

  CLFile* Things() { return db->Table(kThings); }

  // Adds a thing and returns its record address.
  std::uint32_t Add(const Thing& thing, CLFile* file = nullptr) {
    file = file ? file : Things();
    std::vector<unsigned char> data = ThingData(thing);
    EXPECT_EQ(file->Write(data.data(), kWriteAllocate, false, 0, 0), 0);
    return file->CurrentRecordAddress();
  }

  Thing Read(std::uint32_t address) {
    std::vector<unsigned char> data(Things()->RecordLength() - kRecordHeaderBytes);
    Things()->SetCurrentSlot(address);
    EXPECT_EQ(Things()->ReadRecord(data.data()), 0);
    return ThingFromData(data.data());
  }

  void Rewrite(std::uint32_t address, const Thing& thing, std::int16_t mode) {
    std::vector<unsigned char> data = ThingData(thing);
    Things()->SetCurrentSlot(address);
    ASSERT_EQ(Things()->Write(data.data(), mode, false, 0, 0), 0);
  }

  // The Number values in the key's order.
  std::vector<std::int32_t> NumbersInKeyOrder() {
    std::vector<std::int32_t> numbers;
    for (std::uint32_t address : WalkKey(Things()->Key(kNumberKey))) numbers.push_back(Read(address).number);
    return numbers;
  }

  // Resets what the file system's reindex resets before it walks the blocks (the Things
  // header's counts and every key) and gives the Things data blocks tagged tag.
  std::vector<std::uint32_t> ResetForRebuild(std::uint16_t tag) {
    CFileHdr* header = db->superBlock->GetFileHdr(kThings);
    header->lastSequenceNumber = 1;
    header->recordCount = 0;
    header->dataBlockCount = 0;
    for (std::int16_t k = 0; k < Things()->KeyCount(); ++k) {
      Things()->Key(k)->KeyHdr()->root = 0;
      Things()->Key(k)->KeyHdr()->levels = 0;
    }
    std::uint32_t length = 0;
    db->file->GetEOF(&length);
    const std::uint32_t blockSize = db->file->BlockSize();
    std::vector<std::uint32_t> blocks;
    for (std::uint32_t n = 1; n < length / blockSize; ++n) {
      const unsigned char* block = db->file->GetCacheBufferPtr(n * blockSize, false);
      if (BlockTag(block) == tag && ReadLittle16(block + 2) == kThings) blocks.push_back(n);
    }
    return blocks;
  }

  // The numbers 0 to 299 in an order that makes the Number key's order not the blocks'.
  static std::vector<int> OutOfBlockOrder() {
    std::vector<int> numbers(300);
    for (int i = 0; i < 300; ++i) numbers[i] = (i * 7919) % 300;
    return numbers;
  }

  // Changes a byte of the block that holds the Thing at address in the working file,
  // behind the program's back.
  void FlipByteOnDisk(std::uint32_t address) {
    auto* manager = static_cast<CPackMan*>(Things()->StorageManager());
    const std::uint32_t block = manager->GetBlockAddrForSlot(PackedSlotOf(address));
    const int fd = open(db->workingPath.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    unsigned char byte = 0;
    ASSERT_EQ(pread(fd, &byte, 1, block + 700), 1);
    byte ^= 0x40;
    ASSERT_EQ(pwrite(fd, &byte, 1, block + 700), 1);
    close(fd);
  }

  std::unique_ptr<TestDatabase> db;
};

TEST_F(RecordFileTest, RecordsSurviveReopenThroughTheCopyAndAreFoundByTheirKeys) {
  std::uint32_t a = Add({3, "Cherry", MakeDate(1, 2, 2020), -1, 0, std::string(600, 'n')});
  std::uint32_t b = Add({1, "apple", 0, 12345, 2, ""});
  std::uint32_t c = Add({2, "Banana", MakeDate(5, 6, 2021), 0, 0, "x"});
  EXPECT_EQ(a & kPackedAddressBit, kPackedAddressBit);
  db->Close();
  ASSERT_EQ(db->OpenThroughCopy(), noErr);

  EXPECT_EQ(Read(a), (Thing{3, "Cherry", MakeDate(1, 2, 2020), -1, 0, std::string(600, 'n')}));
  EXPECT_EQ(Read(b).cents, 12345);
  EXPECT_EQ(NumbersInKeyOrder(), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(WalkKey(Things()->Key(kNumberKey), false), (std::vector<std::uint32_t>{a, c, b}));
  // Text keys order without regard to letter case.
  std::vector<std::uint32_t> byName = WalkKey(Things()->Key(kNameKey));
  EXPECT_EQ(byName, (std::vector<std::uint32_t>{b, c, a}));
  std::uint32_t found = 0;
  unsigned char value[4];
  WriteLittle32(value, 2);
  Things()->Key(kNumberKey)->Lookup(value, &found);
  EXPECT_EQ(found, c);
  EXPECT_EQ(db->superBlock->GetFileHdr(kThings)->recordCount, 3u);
}

// The page store keeps each index's pages together and an ascending index's last page
// splits at its end; the format is the same. A document whose pages were taken in turn from
// the head of the free list (as before) reads the same under the page store and takes
// changes there, and a document written now reads the same, and takes changes, with pages
// taken in turn.
TEST_F(RecordFileTest, DocumentsOfEitherPagePlacementReadAndChangeUnderTheOther) {
  auto plainStore = [](TestDatabase& database) -> CStorMan* {
    auto* store = new CStorMan;
    store->Init(kIndexPageSize, 0, database.superBlock, database.file,
                BlockHeader{kIndexPageBlockTag, kIndexPageBlockMarker, 0, 0});
    store->freeFlagOffset = 6;
    return store;
  };
  for (const bool writtenPlain : {true, false}) {
    SCOPED_TRACE(writtenPlain ? "written with pages in turn" : "written by the page store");
    Make(true);
    std::map<std::int32_t, Thing> model;
    std::map<std::int32_t, std::uint32_t> addresses;
    std::vector<std::int32_t> numbers(3000);
    for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = std::int32_t(i);
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(9));
    auto add = [&](std::int32_t number) {
      const Thing thing{number, "Name " + std::to_string(number % 700), MakeDate(1 + number % 28, 1, 2020),
                        std::int64_t(number) * 3, 0, "note " + std::to_string(number)};
      addresses[number] = Add(thing);
      model[number] = thing;
    };
    auto check = [&](const char* when) {
      std::vector<std::int32_t> expected;
      for (const auto& [number, thing] : model) expected.push_back(number);
      EXPECT_EQ(NumbersInKeyOrder(), expected) << when;
      EXPECT_EQ(WalkKey(Things()->Key(kNumberKey), false).size(), model.size()) << when;
      for (const auto& [number, thing] : model) {
        std::uint32_t found = 0;
        unsigned char value[4];
        WriteLittle32(value, std::uint32_t(number));
        Things()->Key(kNumberKey)->Lookup(value, &found);
        ASSERT_EQ(found, addresses[number]) << when << ": number " << number;
        ASSERT_EQ(Read(found), thing) << when;
      }
      EXPECT_EQ(WalkKey(Things()->Key(kNameKey)).size(), model.size()) << when;
      EXPECT_FALSE(NeedsReindex) << when;
    };
    auto reopen = [&](bool plain) {
      db->Close();
      db->makePageStore = plain ? std::function<CStorMan*(TestDatabase&)>(plainStore) : nullptr;
      ASSERT_EQ(db->OpenThroughCopy(), noErr);
    };

    db->makePageStore = writtenPlain ? std::function<CStorMan*(TestDatabase&)>(plainStore) : nullptr;
    ASSERT_EQ(db->Create(), noErr);
    for (std::size_t i = 0; i < 2000; ++i) add(numbers[i]);
    reopen(!writtenPlain);
    check("read under the other placement");
    for (std::size_t i = 0; i < 2000; i += 3) {
      Things()->SetCurrentSlot(addresses[numbers[i]]);
      ASSERT_EQ(Things()->Delete(), 0);
      model.erase(numbers[i]);
    }
    for (std::size_t i = 2000; i < numbers.size(); ++i) add(numbers[i]);
    check("changed under the other placement");
    reopen(writtenPlain);
    check("read again as written");
  }
}

TEST_F(RecordFileTest, SequenceNumbersAreNeverReusedAndAnExplicitOneRaisesTheLast) {
  CFileHdr* header = db->superBlock->GetFileHdr(kThings);
  const std::uint32_t base = header->lastSequenceNumber;
  std::uint32_t first = Add({1, "a", 0, 0, 0, ""});
  EXPECT_EQ(Things()->CurrentSequenceNumber(), base + 1);
  Things()->SetCurrentSlot(first);
  Things()->Delete();
  EXPECT_EQ(Add({2, "b", 0, 0, 0, ""}), first);  // the slot is reused, the number is not
  EXPECT_EQ(Things()->CurrentSequenceNumber(), base + 2);

  // Mode 3 with a SequenceNumber stores it; the table's last number still advances.
  std::vector<unsigned char> data = ThingData({3, "c", 0, 0, 0, ""});
  Things()->Write(data.data(), kWriteAllocate, false, 0, 1);
  EXPECT_EQ(Things()->CurrentSequenceNumber(), 1u);
  EXPECT_EQ(header->lastSequenceNumber, base + 3);
  // A number above the last raises it, so the next new record never meets it again.
  Things()->Write(data.data(), kWriteAllocate, false, 0, base + 50);
  EXPECT_EQ(header->lastSequenceNumber, base + 50);
  Add({4, "d", 0, 0, 0, ""});
  EXPECT_EQ(Things()->CurrentSequenceNumber(), base + 51);
}

TEST_F(RecordFileTest, WriteModesTakeTheirFieldsAndTouchOnlyChangedKeys) {
  Make(true, &LedgerSchema());
  CLFile* ledger = db->Table(0);
  const TableDescriptor& table = LedgerSchema().tables[0];
  auto field = [&](std::vector<unsigned char>& data, int f) { return data.data() + table.fields[f].offset - 16; };
  auto text = [](unsigned char* at, const char* value) {
    at[0] = static_cast<unsigned char>(std::strlen(value));
    std::memcpy(at + 1, value, at[0]);
  };
  std::vector<unsigned char> data(ledger->RecordLength() - 16, 0);
  text(field(data, 4), "K1");
  WriteLittle32(field(data, 5), 100);
  text(field(data, 6), "old label");
  text(field(data, 7), "old note");
  ledger->Write(data.data(), kWriteAllocate, false, 0, 0);
  const std::uint32_t address = ledger->CurrentRecordAddress();

  std::vector<unsigned char> changed(data.size(), 0);
  text(field(changed, 4), "K2");
  WriteLittle32(field(changed, 5), 999);
  text(field(changed, 6), "new label");
  text(field(changed, 7), "new note");

  struct Case {
    std::int16_t mode;
    const char* code;
    std::int32_t balance;
    const char* label;
    const char* note;
  } cases[] = {
      {kWriteMaintained, "K1", 999, "new label", "old note"},
      {kWriteOrdinary, "K2", 100, "old label", "new note"},
      {kWriteWhole, "K2", 999, "new label", "new note"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ledger->SetCurrentSlot(address);
    ledger->Write(data.data(), kWriteWhole, false, 0, 0);  // back to the original
    const std::int32_t changes = ledger->ChangeCount();
    ledger->Write(changed.data(), c.mode, false, 0, 0);
    EXPECT_EQ(ledger->ChangeCount() - changes, c.mode == kWriteMaintained ? 0 : 1);

    std::vector<unsigned char> out(data.size());
    ledger->SetCurrentSlot(0);
    ledger->SetCurrentSlot(address);
    ASSERT_EQ(ledger->ReadRecord(out.data()), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field(out, 4) + 1), field(out, 4)[0]), c.code);
    EXPECT_EQ(std::int32_t(ReadLittle32(field(out, 5))), c.balance);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field(out, 6) + 1), field(out, 6)[0]), c.label);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field(out, 7) + 1), field(out, 7)[0]), c.note);
    // The code key holds the stored code.
    std::uint32_t at = 0;
    ledger->Key(1)->First(&at);
    EXPECT_EQ(at, address);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(ledger->Key(1)->KeyPtr() + 1), ledger->Key(1)->KeyPtr()[0]),
              c.code);
  }
  EXPECT_FALSE(NeedsReindex);
}

// The write still counts as a change of the table's records (a document's modified state).
TEST_F(RecordFileTest, AnUnchangedWriteLeavesKeysAndChangeCountAlone) {
  std::uint32_t address = Add({7, "Same", 0, 0, 0, ""});
  const std::int32_t changes = Things()->ChangeCount();
  const std::int64_t writes = Things()->WriteCount();
  Rewrite(address, {7, "Same", 0, 0, 0, "only the notes differ"}, kWriteOrdinary);
  EXPECT_EQ(Things()->ChangeCount(), changes);
  EXPECT_EQ(Things()->WriteCount(), writes + 1);
  EXPECT_FALSE(NeedsReindex);
  EXPECT_EQ(Read(address).notes, "only the notes differ");
}

TEST_F(RecordFileTest, AChangeToOrFromAWildcardCharacterReachesTheKey) {
  // Stored values are compared exactly: as a pattern, "sm@" would match "smk" and the key
  // would keep "sm@", placed before "smj".
  std::uint32_t a = Add({1, "sm@", 0, 0, 0, ""});
  std::uint32_t b = Add({2, "smj", 0, 0, 0, ""});
  Rewrite(a, {1, "smk", 0, 0, 0, ""}, kWriteOrdinary);
  EXPECT_EQ(WalkKey(Things()->Key(kNameKey)), (std::vector<std::uint32_t>{b, a}));
  Rewrite(a, {1, "sm@", 0, 0, 0, ""}, kWriteOrdinary);
  EXPECT_EQ(WalkKey(Things()->Key(kNameKey)), (std::vector<std::uint32_t>{a, b}));
  EXPECT_FALSE(NeedsReindex);
}

TEST_F(RecordFileTest, AGrowingRecordMovesToABlockWithRoomUnderTheSameAddress) {
  // A small record, then fillers until its block has less than 240 bytes free.
  std::vector<std::uint32_t> addresses{Add({0, "small", 0, 0, 0, ""})};
  CPackMan* manager = static_cast<CPackMan*>(Things()->StorageManager());
  const std::uint32_t firstBlock = manager->GetBlockAddrForSlot(PackedSlotOf(addresses[0]));
  while (manager->GetFreeCountForBlock(firstBlock) >= 1060)
    addresses.push_back(Add({1, "big", 0, 0, 0, std::string(1020, 'b')}));
  while (manager->GetFreeCountForBlock(firstBlock) >= 240)
    addresses.push_back(Add({2, "mid", 0, 0, 0, std::string(200, 'm')}));
  for (std::uint32_t address : addresses) ASSERT_EQ(manager->GetBlockAddrForSlot(PackedSlotOf(address)), firstBlock);

  Rewrite(addresses[0], {0, "small", 0, 0, 0, std::string(1020, 'z')}, kWriteWhole);
  const std::uint32_t moved = manager->GetBlockAddrForSlot(PackedSlotOf(addresses[0]));
  EXPECT_NE(moved, firstBlock);
  EXPECT_EQ(Things()->CurrentRecordAddress(), addresses[0]);
  db->Close();
  ASSERT_EQ(db->OpenThroughCopy(), noErr);
  EXPECT_EQ(Read(addresses[0]).notes, std::string(1020, 'z'));
  EXPECT_EQ(Read(addresses[1]).notes, std::string(1020, 'b'));
  EXPECT_EQ(Read(addresses.back()).notes, std::string(200, 'm'));
  manager = static_cast<CPackMan*>(Things()->StorageManager());
  EXPECT_EQ(manager->GetBlockAddrForSlot(PackedSlotOf(addresses[0])), moved);
  EXPECT_EQ(WalkKey(Things()->Key(kNumberKey)).size(), addresses.size());
}

TEST_F(RecordFileTest, AnEmptiedBlockOffersItsWholeRoomAndIsChosenAgain) {
  std::vector<std::uint32_t> addresses;
  for (int i = 0; i < 5; ++i) addresses.push_back(Add({i, "x", 0, 0, 0, std::string(300, 'q')}));
  CPackMan* manager = static_cast<CPackMan*>(Things()->StorageManager());
  const std::uint32_t block = manager->GetBlockAddrForSlot(PackedSlotOf(addresses[0]));
  for (std::uint32_t address : addresses) {
    Things()->SetCurrentSlot(address);
    Things()->Delete();
  }
  EXPECT_EQ(manager->GetFreeCountForBlock(block), kPackedBlockSize - 14);
  EXPECT_EQ(db->superBlock->GetFileHdr(kThings)->recordCount, 0u);
  EXPECT_EQ(WalkKey(Things()->Key(kNumberKey)).size(), 0u);
  std::uint32_t again = Add({9, "y", 0, 0, 0, ""});
  EXPECT_EQ(manager->GetBlockAddrForSlot(PackedSlotOf(again)), block);
}

TEST_F(RecordFileTest, WithoutACurrentRecordNothingIsReadAndWritingEndsTheProcess) {
  EXPECT_EQ(Things()->CurrentSlot(), 0xFFFFFFFFu);
  EXPECT_EQ(Things()->CurrentSequenceNumber(), 0u);
  std::vector<unsigned char> data(Things()->RecordLength() - 16, 0xEE);
  EXPECT_EQ(Things()->ReadRecord(data.data()), 1);
  EXPECT_EQ(data, std::vector<unsigned char>(data.size(), 0));
  EXPECT_THROW(Things()->Write(data.data(), kWriteOrdinary, false, 0, 0), FatalExit);
  EXPECT_THROW(Things()->Delete(), FatalExit);
  EXPECT_THROW(Things()->Key(5), FatalExit);
  EXPECT_THROW(Things()->Key(-1), FatalExit);
}

// Reads find records through an offset index per block; every change that moves records
// inside a block (a delete, a record growing, shrinking or leaving, a new one) and the
// index made at open must leave each read with its own record.
TEST_F(RecordFileTest, ReadsFindTheirRecordsAsTheirBlockChanges) {
  std::map<std::uint32_t, Thing> stored;
  const auto add = [&](int i, std::size_t notes) {
    const Thing thing{i, "t" + std::to_string(i), 0, i * 100, std::int16_t(i % 8), std::string(notes, char('a' + i % 26))};
    stored[Add(thing)] = thing;
  };
  const auto expectAll = [&](const char* step) {
    for (const auto& [address, thing] : stored) EXPECT_EQ(Read(address), thing) << step << " " << thing.number;
  };
  for (int i = 0; i < 12; ++i) add(i, 100 + 20 * i);
  expectAll("filled");
  for (int i : {0, 5}) {
    const std::uint32_t address = std::next(stored.begin(), i == 0 ? 0 : 4)->first;
    Things()->SetCurrentSlot(address);
    Things()->Delete();
    stored.erase(address);
  }
  expectAll("after deletes");
  auto grown = std::next(stored.begin(), 2);
  grown->second.notes = std::string(900, 'g');
  Rewrite(grown->first, grown->second, kWriteWhole);
  auto shrunk = std::next(stored.begin(), 6);
  shrunk->second.notes = "s";
  Rewrite(shrunk->first, shrunk->second, kWriteWhole);
  expectAll("after rewrites");
  for (int i = 40; i < 48; ++i) add(i, i % 2 ? 10 : 1000);  // into a second block too
  expectAll("after adds");
  db->Close();
  ASSERT_EQ(db->OpenThroughCopy(), noErr);
  expectAll("after reopening");
}

// The stored records read in slot order, as a selection's walk reads them, are those of the
// general path (the storage fast paths off, the blocks read into lines) while the file
// changes under the walk.
TEST_F(RecordFileTest, StoredRecordsReadInTurnAreTheGeneralPathsAsTheFileChanges) {
  enum Change { kNone, kAdded, kDeleted, kGrown, kShrunk, kCacheRemade, kDamaged };
  for (const Change change : {kNone, kAdded, kDeleted, kGrown, kShrunk, kCacheRemade, kDamaged}) {
    std::vector<std::vector<std::uint8_t>> ways[2];
    for (const bool fast : {false, true}) {
      StStorageFastPaths switched(fast);
      const StBlocksInPlace inPlace(fast);
      Make(true);
      std::vector<std::uint32_t> addresses;
      for (int i = 0; i < 40; ++i)
        addresses.push_back(Add({i, "t" + std::to_string(i), 0, i * 100, 0, std::string(150 + 37 * (i % 9), 'n')}));
      db->Close();
      ASSERT_EQ(db->OpenThroughCopy(), noErr);
      auto* manager = static_cast<CPackMan*>(Things()->StorageManager());
      for (std::size_t k = 0; k < addresses.size(); ++k) {
        if (k == 17) {
          const std::uint32_t next = addresses[k + 1];
          if (change == kAdded) Add({99, "new", 0, 0, 0, std::string(1000, 'w')});
          if (change == kDeleted) {
            Things()->SetCurrentSlot(next);
            Things()->Delete();
          }
          if (change == kGrown) Rewrite(next, {18, "t18", 0, 0, 0, std::string(1000, 'g')}, kWriteWhole);
          if (change == kShrunk) Rewrite(addresses[k - 1], {16, "t16", 0, 0, 0, "s"}, kWriteWhole);
          if (change == kCacheRemade) {
            ASSERT_EQ(db->file->FlushCache(), noErr);
            db->file->CacheDispose();
            db->file->CacheInit(256);
          }
          if (change == kDamaged) {
            // The next record's length made unsound in its block, handed out for writing.
            const std::uint32_t blockAddress = manager->GetBlockAddrForSlot(PackedSlotOf(next));
            Things()->SetCurrentSlot(next);
            const long at = Things()->StoredPackedOfCurrent().data() - db->file->ViewBlock(blockAddress);
            db->file->GetCacheBufferPtr(blockAddress, true)[at + 2] ^= 1;
          }
        }
        Things()->SetCurrentSlot(addresses[k]);
        try {
          const std::span<const std::uint8_t> stored = Things()->StoredPackedOfCurrent();
          ways[fast].emplace_back(stored.begin(), stored.end());
          if (stored.size() >= 16) std::fill_n(ways[fast].back().begin() + 12, 4, 0);  // the time it was written
        } catch (const std::exception&) {
          ways[fast].push_back({0xFF});  // the damage reported: the walk of the block meets it
          break;
        }
      }
      EXPECT_EQ(std::count(ways[fast].begin(), ways[fast].end(), std::vector<std::uint8_t>{}), change == kDeleted)
          << change;
      EXPECT_EQ(ways[fast].back() == std::vector<std::uint8_t>{0xFF}, change == kDamaged) << change;
    }
    EXPECT_EQ(ways[1], ways[0]) << change;
  }
}

// A new record keeps the slot state its allocation recorded unless BV_STORAGE_FAST_PATHS=0,
// which records it again after the write: adds of every size filling blocks and opening new
// ones, adds into slots freed by deletes and into blocks that deletes gave room: the same
// addresses, blocks, free counts and free slots both ways, and the same records after a
// close and an open.
TEST_F(RecordFileTest, NewRecordsGetTheSlotsAndBlocksOfTheGeneralPath) {
  struct Placed {
    std::uint32_t address, block, free;
    std::int32_t freeSlots;
    bool operator==(const Placed&) const = default;
  };
  std::vector<Placed> ways[2];
  std::vector<Thing> stored[2];
  for (const bool fast : {false, true}) {
    StStorageFastPaths switched(fast);
    Make(true);
    auto place = [&](std::uint32_t address) {
      auto* manager = static_cast<CPackMan*>(Things()->StorageManager());
      const std::uint32_t block = manager->GetBlockAddrForSlot(PackedSlotOf(address));
      ways[fast].push_back({address, block, manager->GetFreeCountForBlock(block), manager->numFreeSlots});
    };
    std::vector<std::uint32_t> addresses;
    for (int i = 0; i < 60; ++i) {
      addresses.push_back(Add({i, "t" + std::to_string(i), 0, i, 0, std::string(40 + 211 * (i % 7), 'n')}));
      place(addresses.back());
    }
    for (int i = 3; i < 60; i += 4) {
      Things()->SetCurrentSlot(addresses[i]);
      Things()->Delete();
    }
    for (int i = 60; i < 90; ++i) place(Add({i, "u" + std::to_string(i), 0, i, 0, std::string(20 + 97 * (i % 5), 'u')}));
    db->Close();
    ASSERT_EQ(db->OpenThroughCopy(), noErr);
    for (std::uint32_t address : record_test::WalkKey(Things()->Key(kNumberKey))) stored[fast].push_back(Read(address));
  }
  ASSERT_EQ(ways[1].size(), 90u);
  for (std::size_t i = 0; i < ways[0].size(); ++i)
    EXPECT_TRUE(ways[1][i] == ways[0][i]) << "add " << i << ": block " << ways[1][i].block << " against "
                                          << ways[0][i].block;
  EXPECT_EQ(stored[1], stored[0]);
  EXPECT_EQ(stored[1].size(), 90u - 15u);
}

// Records added (some with names too long for their field), rewritten larger and smaller and
// deleted, with the clock given: the record pages are the same bytes with the storage fast
// paths on as off (the packing by the table's plan writes what packing every field writes),
// and the name key is in the same order.
TEST_F(RecordFileTest, PagesAreTheSameBytesWithTheFastPathsOnAndOff) {
  std::vector<unsigned char> pages[2];
  std::vector<std::uint32_t> keyOrder[2];
  for (const bool fast : {false, true}) {
    StStorageFastPaths switched(fast);
    Make(true);
    std::mt19937 rng(3);
    std::vector<std::uint32_t> addresses;
    auto random = [&](int i) {
      const std::int32_t number = std::int32_t(rng()) >> (rng() % 32);
      const std::int64_t cents = (std::int64_t(rng()) << 15) >> (rng() % 47);
      return Thing{i % 3 == 0 ? 0 : number, std::string(rng() % 32, char('a' + i % 26)), rng() % 2 ? rng() : 0,
                   i % 4 == 0 ? 0 : cents, std::int16_t(rng()), std::string(rng() % 900, 'n')};
    };
    for (int i = 0; i < 120; ++i) {
      std::vector<unsigned char> data = ThingData(random(i));
      // A name's length byte past its field: its key takes the name cut to the field.
      if (i % 5 == 0) record_test::ThingValue(data, kThingName)[0] = 40;
      ASSERT_EQ(Things()->Write(data.data(), kWriteAllocate, false, 4000000 + i, 0), 0);
      addresses.push_back(Things()->CurrentRecordAddress());
    }
    for (std::uint32_t address : WalkKey(Things()->Key(kNameKey))) keyOrder[fast].push_back(address);
    for (int i = 0; i < 120; i += 3) {
      const std::vector<unsigned char> data = ThingData(random(i));
      Things()->SetCurrentSlot(addresses[i]);
      ASSERT_EQ(Things()->Write(data.data(), kWriteWhole, false, 5000000 + i, 0), 0);
    }
    for (int i = 1; i < 120; i += 7) {
      Things()->SetCurrentSlot(addresses[i]);
      Things()->Delete();
    }
    std::uint32_t length = 0;
    db->file->GetEOF(&length);
    const std::uint32_t blockSize = db->file->BlockSize();
    for (std::uint32_t n = 1; n < length / blockSize; ++n) {
      const unsigned char* block = db->file->GetCacheBufferPtr(n * blockSize, false);
      if (BlockTag(block) == kPackedDataBlockTag) pages[fast].insert(pages[fast].end(), block, block + blockSize);
    }
  }
  ASSERT_GT(pages[0].size(), 0u);
  EXPECT_TRUE(pages[1] == pages[0]);
  EXPECT_EQ(keyOrder[1], keyOrder[0]);
}

// A key set up at its first use takes the switches of the open, not those in force at that
// use: its pages and walks are those of every key set up at the open, under either
// storage path. Until a key is used nothing sets it up; a write sets up the keys it reaches.
TEST_F(RecordFileTest, KeysSetUpAtFirstUseAreTheKeysOfTheOpen) {
  // Switches a key's set-up resolves with the storage fast paths (held on for the run, the
  // master switch or not).
  const StPathSwitch<&SFastPaths::keyEndSplits> endSplits(true);
  const StPathSwitch<&SFastPaths::keyBranchBlocks> branchBlocks(true);
  struct Outcome {
    std::vector<unsigned char> pages;
    std::vector<std::vector<std::uint32_t>> walks;
  };
  auto run = [&](bool atFirstUse, bool openFast) {
    const StPathSwitch<&SFastPaths::keysAtFirstUse> switched(atFirstUse);
    Outcome outcome;
    {
      const StStorageFastPaths atOpen(openFast);
      Make(true);
    }
    for (std::int16_t k = 0; k < Things()->KeyCount(); ++k) EXPECT_EQ(Things()->HasKeySetUp(k), !atFirstUse) << k;
    const StStorageFastPaths afterOpen(!openFast);
    std::vector<std::uint32_t> addresses;
    for (int i = 0; i < 400; ++i) addresses.push_back(Add({(i * 7919) % 400, "n" + std::to_string(i % 37), 0, i, 0, "d"}));
    for (std::int16_t k = 0; k < Things()->KeyCount(); ++k) EXPECT_TRUE(Things()->HasKeySetUp(k)) << k;
    for (std::size_t i = 0; i < addresses.size(); i += 5) {
      Things()->SetCurrentSlot(addresses[i]);
      Things()->Delete();
    }
    db->Flush();
    for (std::int16_t k = 0; k < Things()->KeyCount(); ++k) outcome.walks.push_back(WalkKey(Things()->Key(k)));
    std::uint32_t length = 0;
    db->file->GetEOF(&length);
    const std::uint32_t blockSize = db->file->BlockSize();
    for (std::uint32_t n = 1; n < length / blockSize; ++n) {
      const unsigned char* block = db->file->GetCacheBufferPtr(n * blockSize, false);
      if (BlockTag(block) == kIndexPageBlockTag) outcome.pages.insert(outcome.pages.end(), block, block + blockSize);
    }
    return outcome;
  };
  for (const bool openFast : {true, false}) {
    const Outcome atOpen = run(false, openFast);
    const Outcome atFirstUse = run(true, openFast);
    ASSERT_GT(atOpen.pages.size(), 0u);
    EXPECT_TRUE(atFirstUse.pages == atOpen.pages) << openFast;
    EXPECT_EQ(atFirstUse.walks, atOpen.walks) << openFast;
  }
  // The switches of a key's set-up place its pages otherwise: the comparisons above see
  // which a key took.
  EXPECT_FALSE(run(false, true).pages == run(false, false).pages);
}

// A text's length byte past its field is cut to the field when its key takes it, on either
// path: a fixed-slot record is stored again cut.
TEST_F(RecordFileTest, AnOverlongIndexedTextIsCutForItsKeyAndStoredCut) {
  for (const bool fast : {false, true}) {
    StStorageFastPaths switched(fast);
    Make(false);
    std::vector<unsigned char> data = ThingData({1, "overlong", 0, 0, 0, ""});
    record_test::ThingValue(data, kThingName)[0] = 40;
    ASSERT_EQ(Things()->Write(data.data(), kWriteAllocate, false, 0, 0), 0);
    const std::uint32_t address = Things()->CurrentRecordAddress();
    db->Close();
    ASSERT_EQ(db->OpenThroughCopy(), noErr);
    Things()->SetCurrentSlot(address);
    ASSERT_EQ(Things()->ReadRecord(data.data()), 0);
    EXPECT_EQ(record_test::ThingValue(data, kThingName)[0], 31) << "fast " << fast;
    EXPECT_EQ(WalkKey(Things()->Key(kNameKey)), std::vector<std::uint32_t>{address}) << "fast " << fast;
  }
}

// A walk in a key's order that reads each record, asking for the blocks of the records
// ahead (BV_READ_AHEAD_BLOCKS), and for their slots' entries further ahead or not
// (BV_READ_AHEAD_SLOTS), reads what it reads without asking, from a cache emptied so that
// each block is read anew: the same records in the same order while the key and the blocks
// change under the walk, and a block damaged on disk refused at the same record.
TEST_F(RecordFileTest, AWalkReadingAheadReadsWhatItReadsWithoutAsking) {
  enum Change { kNone, kDeletedAhead, kAddedAhead, kRewrittenAhead, kDamagedOnDisk };
  const std::vector<int> numbers = OutOfBlockOrder();
  for (const Change change : {kNone, kDeletedAhead, kAddedAhead, kRewrittenAhead, kDamagedOnDisk}) {
    std::vector<std::int32_t> ways[3];
    for (const int way : {0, 1, 2}) {
      const bool ahead = way != 0;
      const StReadAheadBlocks switched(ahead);
      const StPathSwitch<&SFastPaths::readAheadSlots> slots(way == 2);
      Make(true);
      std::map<std::int32_t, std::uint32_t> addresses;
      for (const int n : numbers) addresses[n] = Add({n, "t" + std::to_string(n), 0, n, 0, std::string(120 + n % 50, 'n')});
      ASSERT_EQ(db->pageCache->Flush(), noErr);
      db->pageCache->Reset();
      ASSERT_EQ(db->file->FlushCache(), noErr);
      db->file->CacheDispose();
      db->file->CacheInit(256);
      if (change == kDamagedOnDisk) {
        // A byte of number 150's block changed behind the program, the block in no cache.
        FlipByteOnDisk(addresses[150]);
      }
      CKey* key = Things()->Key(kNumberKey);
      std::uint32_t address = 0;
      try {
        for (key->First(&address); address != 0; key->Next(&address)) {
          const Thing thing = Read(address);
          ways[way].push_back(thing.number);
          if (thing.number != 100) continue;
          if (change == kDeletedAhead) {
            Things()->SetCurrentSlot(addresses[102]);
            Things()->Delete();
          }
          if (change == kAddedAhead) Add({101, "again", 0, 0, 0, std::string(900, 'a')});
          if (change == kRewrittenAhead) Rewrite(addresses[103], {1030, "moved", 0, 0, 0, std::string(1500, 'g')}, kWriteWhole);
          unsigned char value[4];
          WriteLittle32(value, std::uint32_t(thing.number));
          key->Seek(value, address);  // back on the walk's entry after the change
        }
      } catch (const std::exception&) {
        ways[way].push_back(-1);  // the damage reported
      }
      EXPECT_EQ(ways[way].back() == -1, change == kDamagedOnDisk) << change;
    }
    EXPECT_EQ(ways[1], ways[0]) << change;
    EXPECT_EQ(ways[2], ways[0]) << change;
  }
}

// Two walks in a key's order, each from an emptied cache, so that the second reads every
// block in anew: with the offsets noted of a block kept across its fills
// (BV_OFFSETS_ACROSS_FILLS) they read what they read with every fill starting anew, while
// records are shrunk, deleted and added between the walks and in the middle of the second,
// and a block damaged on disk is refused at the same record.
TEST_F(RecordFileTest, WalksReadingBlocksAnewReadWhatTheyReadNotingEachFillAnew) {
  enum Change { kNone, kShrunk, kDeleted, kAdded, kDamagedOnDisk };
  const std::vector<int> numbers = OutOfBlockOrder();
  for (const Change change : {kNone, kShrunk, kDeleted, kAdded, kDamagedOnDisk}) {
    std::vector<std::string> ways[2];
    for (const bool across : {false, true}) {
      const StPathSwitch<&SFastPaths::offsetsAcrossFills> switched(across);
      const StBlocksInPlace intoLines(false);  // every block read anew into a line
      Make(true);
      std::map<std::int32_t, std::uint32_t> addresses;
      for (const int n : numbers) addresses[n] = Add({n, "t" + std::to_string(n), 0, n, 0, std::string(900 + n % 50, 'a' + n % 26)});
      CKey* key = Things()->Key(kNumberKey);
      const auto emptyCache = [&] {
        ASSERT_EQ(db->file->FlushCache(), noErr);
        db->file->CacheDispose();
        db->file->CacheInit(256);
      };
      const auto walk = [&](bool changing) {
        std::uint32_t address = 0;
        for (key->First(&address); address != 0; key->Next(&address)) {
          const Thing thing = Read(address);
          ways[across].push_back(std::to_string(thing.number) + thing.notes);
          if (!changing || thing.number != 100) continue;
          if (change == kShrunk) Rewrite(addresses[150], {150, "t150", 0, 0, 0, "s"}, kWriteWhole);
          if (change == kDeleted) {
            Things()->SetCurrentSlot(addresses[201]);
            Things()->Delete();
          }
          if (change == kAdded) Add({101, "again", 0, 0, 0, std::string(600, 'z')});
          unsigned char value[4];
          WriteLittle32(value, std::uint32_t(thing.number));
          key->Seek(value, address);  // back on the walk's entry after the change
        }
      };
      emptyCache();
      walk(false);
      if (change == kShrunk) Rewrite(addresses[7], {7, "t7", 0, 0, 0, "short"}, kWriteWhole);
      if (change == kDeleted) {
        Things()->SetCurrentSlot(addresses[8]);
        Things()->Delete();
      }
      if (change == kDamagedOnDisk) {
        // A byte of number 150's block changed behind the program, the block in no cache.
        ASSERT_EQ(db->file->FlushCache(), noErr);
        FlipByteOnDisk(addresses[150]);
      }
      emptyCache();
      const std::uint32_t fills = db->file->Fills();
      try {
        walk(true);
      } catch (const std::exception&) {
        ways[across].push_back("damage reported");
      }
      EXPECT_EQ(ways[across].back() == "damage reported", change == kDamagedOnDisk) << change;
      // Every block of the table read in anew by the second walk.
      if (change == kNone) EXPECT_GE(db->file->Fills() - fills, db->superBlock->GetFileHdr(kThings)->dataBlockCount);
    }
    EXPECT_EQ(ways[1], ways[0]) << change;
  }
}

// The slot after key 0's last entry, kept for a change count, is the key's own after every
// change that moves it or not (the last record deleted, one added past it, one added in a
// freed slot, added past the last while the answer is kept, a rewrite) and after a reindex
// empties the key: the same both ways.
TEST_F(RecordFileTest, TheSlotAfterTheLastKeyedFollowsTheKey) {
  auto fromKey = [&] {
    std::uint32_t address = 0, last = 0xFFFFFFFF;
    Things()->Key(0)->Last(&address);
    if (address != 0) Things()->Key(0)->Here(&address, &last);
    return last != 0xFFFFFFFF ? last + 1 : 0;
  };
  const struct {
    const char* name;
    std::function<void(std::vector<std::uint32_t>&)> change;
  } steps[] = {
      {"empty", [](std::vector<std::uint32_t>&) {}},
      {"three added", [&](std::vector<std::uint32_t>& added) {
         for (int i = 0; i < 3; ++i) added.push_back(Add({i, "t" + std::to_string(i), 0, 0, 0, "d"}));
       }},
      {"the last deleted", [&](std::vector<std::uint32_t>& added) {
         Things()->SetCurrentSlot(added.back());
         Things()->Delete();
         added.pop_back();
       }},
      {"the first deleted", [&](std::vector<std::uint32_t>& added) {
         Things()->SetCurrentSlot(added.front());
         Things()->Delete();
         added.erase(added.begin());
       }},
      {"one added in a freed slot", [&](std::vector<std::uint32_t>& added) { added.push_back(Add({7, "n", 0, 0, 0, "d"})); }},
      {"two added past the last, each after the kept answer", [&](std::vector<std::uint32_t>& added) {
         added.push_back(Add({9, "p", 0, 0, 0, "d"}));
         EXPECT_EQ(Things()->SlotAfterLastKeyed(), fromKey());
         added.push_back(Add({10, "q", 0, 0, 0, "d"}));
       }},
      {"a rewrite", [&](std::vector<std::uint32_t>& added) { Rewrite(added.back(), {8, "r", 0, 0, 0, "d"}, kWriteWhole); }},
      {"the key emptied for a reindex", [&](std::vector<std::uint32_t>&) { ResetForRebuild(kPackedDataBlockTag); }},
      {"one added after the reindex", [&](std::vector<std::uint32_t>& added) { added.push_back(Add({11, "z", 0, 0, 0, "d"})); }},
  };
  for (const bool fast : {true, false}) {
    StStorageFastPaths switched(fast);
    Make(true);
    std::vector<std::uint32_t> added;
    for (const auto& step : steps) {
      step.change(added);
      EXPECT_EQ(Things()->SlotAfterLastKeyed(), fromKey()) << step.name << (fast ? "" : ", general");
      EXPECT_EQ(Things()->SlotAfterLastKeyed(), fromKey()) << step.name << ", asked again";
    }
  }
}

TEST_F(RecordFileTest, AddingToAFileOpenForReadingEndsTheProcess) {
  Add({1, "a", 0, 0, 0, ""});
  db->Close();
  ASSERT_EQ(db->OpenThroughCopy(), noErr);
  db->file->Close();
  ASSERT_EQ(db->file->Open(GENERIC_READ), noErr);
  std::vector<unsigned char> data = ThingData({2, "b", 0, 0, 0, ""});
  EXPECT_THROW(Things()->Write(data.data(), kWriteAllocate, false, 0, 0), FatalExit);
}

TEST_F(RecordFileTest, AMissingPackedRecordReadsAsFree) {
  std::uint32_t address = Add({1, "a", 0, 0, 0, ""});
  Things()->SetCurrentSlot(address);
  Things()->Delete();
  LogRecorder log;
  Things()->SetCurrentSlot(address);
  EXPECT_EQ(Things()->ReadRecord(nullptr), 1);
  EXPECT_EQ(Things()->ReadFullText(&LabelColour), "");
}

// Damage met by an operation that changed nothing fails the operation alone; once it has
// changed stored bytes the damage still ends the process (or reaches an outer handler).
TEST_F(RecordFileTest, DamageFailsAnOperationThatChangedNothingAndEndsOneThatDid) {
  const std::uint32_t address = Add({1, "a", 0, 0, 0, ""});
  LogRecorder log;
  const auto damaged = [] { ReportFileSystemCorruption("A packed record is damaged."); };
  std::string failure;
  EXPECT_TRUE(RunFailingOnDamage([&] { Read(address); }, failure));
  EXPECT_EQ(failure, "");
  EXPECT_FALSE(RunFailingOnDamage([&] { Read(address); damaged(); }, failure));
  EXPECT_NE(failure.find("A packed record is damaged."), std::string::npos) << failure;
  EXPECT_NE(failure.find("(-8)"), std::string::npos) << failure;
  EXPECT_EQ(Read(address).name, "a");

  std::vector<std::uint32_t> doomed = {Add({3, "d", 0, 0, 0, ""}), Add({4, "e", 0, 0, 0, ""})};
  const std::function<void()> changes[] = {
      [&] { Rewrite(address, {1, "b", 0, 0, 0, ""}, kWriteWhole); },
      [&] { Add({2, "c", 0, 0, 0, ""}); },
      [&] {
        Things()->SetCurrentSlot(doomed.back());
        doomed.pop_back();
        Things()->Delete();
      },
  };
  for (const auto& change : changes) {
    EXPECT_THROW(RunFailingOnDamage([&] { change(); damaged(); }, failure), FatalExit);
    const StDamageFailsOpen outer;
    EXPECT_THROW(RunFailingOnDamage([&] { change(); damaged(); }, failure), Exception);
  }
}

TEST_F(RecordFileTest, SearchTextJoinsTheVisibleFieldsAndNamesTheColour) {
  std::uint32_t address = Add({0, "Widget", 0, 0, 2, ""});
  Things()->SetCurrentSlot(address);
  EXPECT_EQ(Things()->ReadFullText(&LabelColour), " Widget Colour2@" + std::to_string(kThings));

  // Dates in the wire form; chunks of a long text join without a space.
  Add({5, "", MakeDate(31, 12, 2024), 250, 9, std::string(255, 'a') + "bc"});
  EXPECT_EQ(Things()->ReadFullText(&LabelColour),
            " 5 20241231 2.50 Colour9@" + std::to_string(kThings) + " " + std::string(255, 'a') + "bc");
}

TEST_F(RecordFileTest, OneFieldIsReadStraightFromThePackedCopy) {
  std::uint32_t address = Add({42, "Gadget", 0, 0, 0, ""});
  std::vector<unsigned char> data(Things()->RecordLength() - 16, 0xEE);
  std::uint32_t header[3] = {};
  Things()->SetCurrentSlot(address);
  ASSERT_TRUE(Things()->UnpackOneField(kThingName, data.data(), header));
  EXPECT_EQ(ThingFromData(data.data()).name, "Gadget");
  EXPECT_EQ(header[1], Things()->CurrentSequenceNumber());
}

TEST_F(RecordFileTest, BlankCodesAreSpacesInFixedSlotsAndZerosWhenPacked) {
  for (bool packed : {true, false}) {
    Make(packed);
    CLFile* all = db->Table(kAllTypes);
    std::vector<unsigned char> data(all->RecordLength() - 16, 0xEE);
    all->BlankRecord(data.data());
    const FieldDescriptor& code = TestSchema().tables[kAllTypes].fields[kAllTypesFirst + kFourCharField - 1];
    const FieldDescriptor& code2 = TestSchema().tables[kAllTypes].fields[kAllTypesFirst + kTwoCharField - 1];
    EXPECT_EQ(ReadLittle32(data.data() + code.offset - 16), packed ? 0u : 0x20202020u);
    EXPECT_EQ(ReadLittle16(data.data() + code2.offset - 16), packed ? 0u : 0x2020u);
  }
}

TEST_F(RecordFileTest, FixedSlotTablesStoreTheImageInSlots) {
  Make(false);
  std::uint32_t a = Add({2, "two", 0, 0, 0, "first"});
  std::uint32_t b = Add({1, "one", 0, 0, 0, "second"});
  EXPECT_EQ(a & kPackedAddressBit, 0u);
  EXPECT_EQ(b - a, std::uint32_t(Things()->RecordLength()));
  Rewrite(a, {3, "three", 0, 0, 0, "first"}, kWriteOrdinary);
  db->Close();
  // A fixed-slot document needs no slot maps: it opens in place as well.
  ASSERT_EQ(db->OpenThroughCopy(), noErr);
  EXPECT_EQ(Read(a).name, "three");
  EXPECT_EQ(NumbersInKeyOrder(), (std::vector<std::int32_t>{1, 3}));
  Things()->SetCurrentSlot(b);
  EXPECT_EQ(Things()->CurrentSlot(), 1u);
  Things()->Delete();
  Things()->SetCurrentSlot(b);
  EXPECT_EQ(Things()->ReadRecord(nullptr), 1);
  // The freed slot is taken again first.
  EXPECT_EQ(Add({4, "four", 0, 0, 0, ""}), b);
}

// Records what the record file reports to the session.
class RecordingJournal : public MRecordJournal {
 public:
  void JournalAddRecord(const void*, std::uint32_t length, std::int16_t table, std::uint32_t address,
                        std::uint32_t sequenceNumber) override {
    lines.push_back("add " + Describe(table, address, sequenceNumber) + " " + std::to_string(length));
  }
  void JournalModifyRecord(const void*, std::uint32_t length, std::int16_t table, std::uint32_t address,
                           std::uint32_t sequenceNumber) override {
    lines.push_back("modify " + Describe(table, address, sequenceNumber) + " " + std::to_string(length));
  }
  void JournalDeleteRecord(std::int16_t table, std::uint32_t address, std::uint32_t sequenceNumber) override {
    lines.push_back("delete " + Describe(table, address, sequenceNumber));
  }
  static std::string Describe(std::int16_t table, std::uint32_t address, std::uint32_t sequenceNumber) {
    char text[64];
    std::snprintf(text, sizeof text, "t%d %08x #%u", table, address, sequenceNumber);
    return text;
  }
  std::vector<std::string> lines;
};

TEST_F(RecordFileTest, TheOpenSessionHearsOfEveryChange) {
  RecordingJournal journal;
  gRecordJournal = &journal;
  std::uint32_t address = Add({1, "abc", 0, 0, 0, ""});
  Rewrite(address, {2, "abc", 0, 0, 0, ""}, kWriteOrdinary);
  Things()->Delete();
  gRecordJournal = nullptr;
  // The packed record: header 16, Number "1" or "2" (3 bytes), Name "abc" (5): 24 bytes.
  const std::string sequence = std::to_string(db->superBlock->GetFileHdr(kThings)->lastSequenceNumber);
  EXPECT_EQ(journal.lines,
            (std::vector<std::string>{"add t0 80000000 #" + sequence + " 24", "modify t0 80000000 #" + sequence + " 24",
                                      "delete t0 80000000 #" + sequence}));
}

TEST_F(RecordFileTest, RebuildingFromThePackedBlocksRestoresKeysAndCounts) {
  std::vector<std::uint32_t> addresses;
  for (int i = 0; i < 300; ++i)
    addresses.push_back(Add({(i * 37) % 101, std::string(1, char('a' + i % 13)), 0, 0, 0, std::string(i % 50, 'w')}));
  for (int i = 0; i < 300; i += 3) {
    Things()->SetCurrentSlot(addresses[i]);
    Things()->Delete();
  }
  const std::vector<std::uint32_t> byNumber = WalkKey(Things()->Key(kNumberKey));
  const std::vector<std::uint32_t> byName = WalkKey(Things()->Key(kNameKey), false);
  CFileHdr* header = db->superBlock->GetFileHdr(kThings);
  const std::uint32_t blocks = header->dataBlockCount;

  for (std::uint32_t n : ResetForRebuild(kPackedDataBlockTag)) Things()->ReBuildPackedBlock(n);
  EXPECT_EQ(header->recordCount, 200u);
  EXPECT_EQ(header->dataBlockCount, blocks);
  Things()->SetCurrentSlot(addresses.back());
  EXPECT_EQ(header->lastSequenceNumber, Things()->CurrentSequenceNumber() + 1);
  EXPECT_EQ(WalkKey(Things()->Key(kNumberKey)), byNumber);
  EXPECT_EQ(WalkKey(Things()->Key(kNameKey), false), byName);
}

}  // namespace

TEST_F(RecordFileTest, RebuildingFixedSlotBlocksRenumbersSlotsAndRestoresKeys) {
  Make(false);
  std::vector<std::uint32_t> addresses;
  for (int i = 0; i < 7; ++i) addresses.push_back(Add({10 - i, std::string(1, char('a' + i)), 0, 0, 0, ""}));
  for (int i : {2, 5}) {
    Things()->SetCurrentSlot(addresses[i]);
    Things()->Delete();
  }
  const std::vector<std::uint32_t> byNumber = WalkKey(Things()->Key(kNumberKey));
  // A record whose Slot field went wrong.
  unsigned char wrongSlot[4];
  WriteLittle32(wrongSlot, 77);
  ASSERT_EQ(db->file->WriteBytes(addresses[4], wrongSlot, 4), noErr);

  CFileHdr* header = db->superBlock->GetFileHdr(kThings);
  const std::uint32_t blocks = header->dataBlockCount;
  const std::vector<std::uint32_t> dataBlocks = ResetForRebuild(kFixedDataBlockTag);
  for (std::uint32_t i = 0; i < dataBlocks.size(); ++i) Things()->RenumberSlotBlock(dataBlocks[i], i);
  for (std::uint32_t n : dataBlocks) Things()->ReBuildSlotBlock(n);

  EXPECT_EQ(header->recordCount, 5u);
  EXPECT_EQ(header->dataBlockCount, blocks);
  Things()->SetCurrentSlot(addresses[6]);
  EXPECT_EQ(header->lastSequenceNumber, Things()->CurrentSequenceNumber() + 1);
  EXPECT_EQ(WalkKey(Things()->Key(kNumberKey)), byNumber);
  Things()->SetCurrentSlot(addresses[4]);
  EXPECT_EQ(Things()->CurrentSlot(), 4u);
  EXPECT_EQ(Read(addresses[4]).number, 6);
}
