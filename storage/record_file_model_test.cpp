// Property test of the record files: random inserts, updates and deletes on the Things
// table, with the document closed and reopened through its working copy between rounds,
// must agree with std::multimap models on every record, every lookup and both walk
// directions of every key, with the block cache's moves through the file's mapping and
// through read and write calls alike. BV_LONG=1 runs a few hundred thousand operations;
// BV_SEED sets the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/os_error.h"
#include "storage/block_header.h"
#include "storage/file_test_util.h"
#include "storage/mapped_blocks.h"
#include "storage/record_file.h"
#include "storage/record_file_test_util.h"
#include "storage/slot_manager.h"
#include "storage/storage_fast_paths.h"

using namespace test_schema;
using record_test::Thing;
using record_test::ThingData;
using record_test::ThingFromData;
using record_test::ThingValue;
using record_test::WalkKey;

namespace {

// Key numbers of Things: Slot, Number, Name, When, Amount.
enum { kSlotKey, kNumberKey, kNameKey, kWhenKey, kAmountKey, kKeyCount };

// Text keys order without regard to ASCII letter case.
struct CaselessLess {
  static std::string Fold(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) c = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    return folded;
  }
  bool operator()(const std::string& a, const std::string& b) const { return Fold(a) < Fold(b); }
};

// The model: the records by address, and one multimap per key from value to address.
class Model {
 public:
  void Add(std::uint32_t address, const Thing& thing) {
    records[address] = thing;
    positions[address] = addresses.size();
    addresses.push_back(address);
    entries[address] = {slots.emplace(PackedSlotOf(address), address), numbers.emplace(thing.number, address),
                        names.emplace(StoredName(thing.name), address), whens.emplace(thing.when, address),
                        amounts.emplace(thing.cents, address)};
  }
  void Remove(std::uint32_t address) {
    const Entries& entry = entries.at(address);
    slots.erase(entry.slot);
    numbers.erase(entry.number);
    names.erase(entry.name);
    whens.erase(entry.when);
    amounts.erase(entry.amount);
    entries.erase(address);
    records.erase(address);
    const std::size_t position = positions.at(address);
    addresses[position] = addresses.back();
    positions[addresses[position]] = position;
    addresses.pop_back();
    positions.erase(address);
  }
  static std::string StoredName(const std::string& name) { return name.substr(0, 31); }

  // The addresses in a key's order: by value, equal values by address taken as signed.
  template <class Map>
  static std::vector<std::uint32_t> Order(const Map& map) {
    std::vector<std::uint32_t> order;
    for (auto run = map.begin(); run != map.end();) {
      auto end = map.upper_bound(run->first);
      std::vector<std::int32_t> equal;
      for (auto it = run; it != end; ++it) equal.push_back(std::int32_t(it->second));
      std::sort(equal.begin(), equal.end());
      for (std::int32_t address : equal) order.push_back(std::uint32_t(address));
      run = end;
    }
    return order;
  }
  // The address Lookup gives for a value: the last of the equal entries, 0 for none.
  template <class Map, class Value>
  static std::uint32_t LastOf(const Map& map, const Value& value) {
    auto [begin, end] = map.equal_range(value);
    std::int32_t last = 0;
    bool any = false;
    for (auto it = begin; it != end; ++it) {
      if (!any || std::int32_t(it->second) > last) last = std::int32_t(it->second);
      any = true;
    }
    return std::uint32_t(last);
  }

  std::map<std::uint32_t, Thing> records;
  std::vector<std::uint32_t> addresses;  // for picking a record at random
  std::map<std::uint32_t, std::size_t> positions;
  std::multimap<std::uint32_t, std::uint32_t> slots;
  std::multimap<std::int32_t, std::uint32_t> numbers;
  std::multimap<std::string, std::uint32_t, CaselessLess> names;
  std::multimap<std::uint32_t, std::uint32_t> whens;
  std::multimap<std::int64_t, std::uint32_t> amounts;

 private:
  // Each record's entries in the multimaps, so that a removal takes exactly its own.
  struct Entries {
    std::multimap<std::uint32_t, std::uint32_t>::iterator slot;
    std::multimap<std::int32_t, std::uint32_t>::iterator number;
    std::multimap<std::string, std::uint32_t, CaselessLess>::iterator name;
    std::multimap<std::uint32_t, std::uint32_t>::iterator when;
    std::multimap<std::int64_t, std::uint32_t>::iterator amount;
  };
  std::map<std::uint32_t, Entries> entries;
};

class RecordFileModelTest : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    const char* seed = std::getenv("BV_SEED");
    mSeed = seed ? std::uint32_t(std::strtoul(seed, nullptr, 10)) : 20261213u;
    mRandom.seed(mSeed);
    // A small cache, so that blocks and index pages are written back and read again.
    db = std::make_unique<TestDatabase>(MakeScratchFolder() + "/books.brantovale", 64);
    ASSERT_EQ(db->Create(), noErr);
  }

  CLFile* Things() { return db->Table(kThings); }

  int Below(int n) { return int(mRandom() % std::uint32_t(n)); }

  std::string RandomText(int maxLength, const char* alphabet) {
    std::string text(Below(maxLength + 1), ' ');
    const int size = int(std::strlen(alphabet));
    for (char& c : text) c = alphabet[Below(size)];
    return text;
  }

  // Values from small ranges, so that keys repeat.
  Thing RandomThing() {
    Thing thing;
    thing.number = Below(400) - 100;
    thing.name = RandomText(Below(8) == 0 ? 40 : 4, "abAB c-1");
    thing.when =
        Below(3) == 0 ? 0 : MakeDate(1 + Below(28), 1 + Below(12), 1990 + Below(40)) + std::uint32_t(Below(3)) * 86400;
    thing.cents = Below(4) == 0 ? 0 : std::int64_t(Below(2000000)) - 1000000;
    thing.colour = std::int16_t(Below(8));
    const int notes = Below(10);
    thing.notes = notes < 6 ? "" : RandomText(notes < 9 ? 80 : 1020, "xyz ");
    thing.notes.resize(std::min<std::size_t>(thing.notes.size(), 1020));
    return thing;
  }

  // What a stored thing reads back as: the name is cut to 31 bytes.
  static Thing Stored(Thing thing) {
    thing.name = Model::StoredName(thing.name);
    return thing;
  }

  Thing Read(std::uint32_t address) {
    std::vector<unsigned char> data(Things()->RecordLength() - kRecordHeaderBytes);
    Things()->SetCurrentSlot(address);
    EXPECT_EQ(Things()->ReadRecord(data.data()), 0) << "address " << std::hex << address;
    return ThingFromData(data.data());
  }

  void Insert() {
    const Thing thing = RandomThing();
    std::vector<unsigned char> data = ThingData(thing);
    Things()->Write(data.data(), kWriteAllocate, false, 0, 0);
    const std::uint32_t address = Things()->CurrentRecordAddress();
    ASSERT_EQ(model.records.count(address), 0u) << "a record address given twice";
    model.Add(address, Stored(thing));
  }

  std::uint32_t AnyAddress() { return model.addresses[Below(int(model.addresses.size()))]; }

  void Update() {
    const std::uint32_t address = AnyAddress();
    Thing thing = model.records[address];
    // Change some fields only, so that writes with unchanged keys happen too.
    const Thing other = RandomThing();
    if (Below(2)) thing.number = other.number;
    if (Below(2)) thing.name = other.name;
    if (Below(3) == 0) thing.when = other.when;
    if (Below(3) == 0) thing.cents = other.cents;
    if (Below(2)) thing.notes = other.notes;
    std::vector<unsigned char> data = ThingData(thing);
    Things()->SetCurrentSlot(address);
    Things()->Write(data.data(), Below(2) ? kWriteOrdinary : kWriteWhole, false, 0, 0);
    ASSERT_EQ(Things()->CurrentRecordAddress(), address);
    model.Remove(address);
    model.Add(address, Stored(thing));
  }

  void Remove() {
    const std::uint32_t address = AnyAddress();
    Things()->SetCurrentSlot(address);
    Things()->Delete();
    model.Remove(address);
  }

  template <class Map, class Value>
  void ExpectLookup(int key, const Map& map, const Value& value, const unsigned char* stored) {
    std::uint32_t found = 0xFFFFFFFF;
    Things()->Key(std::int16_t(key))->Lookup(stored, &found);
    EXPECT_EQ(found, Model::LastOf(map, value)) << "key " << key;
  }

  // Every record, every key walked both ways, and a lookup of each record's values and of
  // values that are not there.
  void CheckAll() {
    ASSERT_EQ(db->superBlock->GetFileHdr(kThings)->recordCount, model.records.size());
    for (const auto& [address, thing] : model.records)
      ASSERT_EQ(Read(address), thing) << "address " << std::hex << address;

    const std::vector<std::uint32_t> orders[kKeyCount] = {Model::Order(model.slots), Model::Order(model.numbers),
                                                          Model::Order(model.names), Model::Order(model.whens),
                                                          Model::Order(model.amounts)};
    for (int key = 0; key < kKeyCount; ++key) {
      SCOPED_TRACE(key);
      ASSERT_EQ(WalkKey(Things()->Key(std::int16_t(key))), orders[key]);
      std::vector<std::uint32_t> backwards(orders[key].rbegin(), orders[key].rend());
      ASSERT_EQ(WalkKey(Things()->Key(std::int16_t(key)), false), backwards);
    }

    int lookups = 0;
    for (const auto& [address, thing] : model.records) {
      if (++lookups > 2000) break;
      std::vector<unsigned char> data = ThingData(thing);
      ExpectLookup(kNumberKey, model.numbers, thing.number, ThingValue(data, kThingNumber));
      ExpectLookup(kNameKey, model.names, thing.name, ThingValue(data, kThingName));
      ExpectLookup(kWhenKey, model.whens, thing.when, ThingValue(data, kThingWhen));
      ExpectLookup(kAmountKey, model.amounts, thing.cents, ThingValue(data, kThingAmount));
    }
    for (std::int32_t absent : {-101, 300, 12345}) {
      std::vector<unsigned char> data = ThingData({absent, "absent name", 1, 1, 0, ""});
      ExpectLookup(kNumberKey, model.numbers, absent, ThingValue(data, kThingNumber));
      ExpectLookup(kNameKey, model.names, std::string("absent name"), ThingValue(data, kThingName));
    }
  }

  StMappedBlocks mMapped{GetParam()};
  std::unique_ptr<TestDatabase> db;
  Model model;
  std::mt19937 mRandom;
  std::uint32_t mSeed = 0;
};

TEST_P(RecordFileModelTest, RandomChangesAgreeWithTheModelAcrossReopens) {
  const bool longRun = std::getenv("BV_LONG") && std::string(std::getenv("BV_LONG")) == "1";
  const int operations = longRun ? 300000 : 20000;
  const int rounds = 4;
  SCOPED_TRACE("seed " + std::to_string(mSeed));

  for (int round = 0; round < rounds; ++round) {
    // The table grows in the first rounds and shrinks in the last.
    const int insertShare = round < rounds / 2 ? 60 : 25;
    for (int i = 0; i < operations / rounds; ++i) {
      const int choice = Below(100);
      if (model.records.empty() || choice < insertShare) {
        Insert();
      } else if (choice < insertShare + (100 - insertShare) / 2) {
        Update();
      } else {
        Remove();
      }
      if (HasFatalFailure()) return;
    }
    CheckAll();
    if (HasFatalFailure()) return;
    db->Close();
    ASSERT_EQ(db->OpenThroughCopy(), noErr);
    CheckAll();
    if (HasFatalFailure()) return;
  }
  EXPECT_FALSE(NeedsReindex);
}

INSTANTIATE_TEST_SUITE_P(MappedOrByCall, RecordFileModelTest, testing::Bool());

std::vector<unsigned char> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Writes the things of(0) to of(count - 1) into a new document at path (a block cache of
// lines lines), closed after; their addresses.
template <typename Of>
std::vector<std::uint32_t> WriteThings(const std::string& path, int count, Of of, std::uint32_t lines) {
  std::vector<std::uint32_t> addresses;
  TestDatabase db(path, lines);
  EXPECT_EQ(db.Create(), noErr);
  for (int i = 0; i < count; ++i) {
    std::vector<unsigned char> data = ThingData(of(i));
    db.Table(kThings)->Write(data.data(), kWriteAllocate, false, 0, 0);
    addresses.push_back(db.Table(kThings)->CurrentRecordAddress());
  }
  db.Close();
  return addresses;
}

// A delete whose leaf neither cache holds changes it in a copy of its block put back into
// the file's mapping. After a run of deletes over a table larger than the block cache
// (leaves left half full, others rebalanced and merged, roots falling, inserts between) the
// document's bytes are the general path's byte for byte, every index block's check holds
// and the keys walk in their order.
TEST(RecordFileDeletes, LeavesChangedInTheMappingLeaveTheGeneralPathsBytes) {
  constexpr int kRecords = 40000;
  const std::string folder = MakeScratchFolder();
  const std::string original = folder + "/original.brantovale";
  // Products in 64 bits: i * 104729 passes the int's range within the loop, and an overflow
  // there let the optimiser make the loop endless.
  const auto thing = [](std::int64_t i) {
    return Thing{std::int32_t(i * 7919 % 5003), "name " + std::to_string(i * 104729 % 9973),
                 std::uint32_t(i % 700) * 86400, i % 3001 * 7, std::int16_t(i % 8), ""};
  };
  const std::vector<std::uint32_t> addresses = WriteThings(original, kRecords, thing, 64);
  std::vector<unsigned char> bytes[2];
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    const StEditsInMapping edits(way == 1);
    constexpr std::uint32_t kTime = 3900000000u;  // a fixed time of change, so that the bytes repeat
    const std::string path = folder + "/way" + std::to_string(way) + ".brantovale";
    std::filesystem::copy_file(original, path);
    TestDatabase db(path, 64);
    ASSERT_EQ(db.OpenThroughCopy(), noErr);
    CLFile* things = db.Table(kThings);
    std::vector<int> order(kRecords);
    for (int i = 0; i < kRecords; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    std::multimap<std::int32_t, std::uint32_t> numbers;
    for (int i = 0; i < kRecords / 4; ++i) numbers.emplace(thing(order[i]).number, addresses[order[i]]);
    for (int i = kRecords / 4; i < kRecords; ++i) {
      things->SetCurrentSlot(addresses[order[i]]);
      things->Delete();
      if (i % 50 == 0) {
        std::vector<unsigned char> data = ThingData(thing(kRecords + i));
        things->Write(data.data(), kWriteAllocate, false, kTime, 0);
        numbers.emplace(thing(kRecords + i).number, things->CurrentRecordAddress());
      }
    }
    EXPECT_EQ(WalkKey(things->Key(kNumberKey)), Model::Order(numbers));
    db.Flush();
    bytes[way] = FileBytes(db.workingPath);
  }
  ASSERT_EQ(bytes[0].size(), bytes[1].size());
  EXPECT_TRUE(bytes[0] == bytes[1]);
  int indexBlocks = 0;
  for (std::size_t at = 0; at + kPackedBlockSize <= bytes[1].size(); at += kPackedBlockSize) {
    if (BlockTag(bytes[1].data() + at) != kIndexPageBlockTag) continue;
    ++indexBlocks;
    EXPECT_TRUE(VerifyBlockCheck(bytes[1].data() + at, kPackedBlockSize, std::uint32_t(at))) << at;
  }
  EXPECT_GT(indexBlocks, 512) << "more index blocks than the cache holds";
}

// A table of records of 200-350 bytes whose data blocks outnumber the smallest block
// cache (4 MiB, 512 lines), written once into a closed document.
struct LargerThanTheCache {
  static constexpr int kRecords = 16000;
  static Thing Of(std::int64_t i) {
    return Thing{std::int32_t(i * 7919 % 4001), "name " + std::to_string(i * 104729 % 9973),
                 std::uint32_t(i % 500) * 86400, i % 2999 * 7, std::int16_t(i % 8),
                 std::string(200 + i % 150, char('a' + i % 26))};
  }
  // The records' addresses.
  static std::vector<std::uint32_t> Make(const std::string& path) { return WriteThings(path, kRecords, Of, 48); }
};

// Every record left, read through each key in its order, with the bytes of its data.
std::vector<std::vector<unsigned char>> RecordsByEveryKey(CLFile* things) {
  std::vector<std::vector<unsigned char>> records;
  for (int k = 0; k < kKeyCount; ++k) {
    for (std::uint32_t address : WalkKey(things->Key(std::int16_t(k)))) {
      std::vector<unsigned char> data(things->RecordLength() - kRecordHeaderBytes);
      things->SetCurrentSlot(address);
      EXPECT_EQ(things->ReadRecord(data.data()), 0) << address;
      records.push_back(std::move(data));
    }
  }
  return records;
}

// A delete whose record's block no cache line holds removes the record in a copy of the
// block put back into the mapping. Over a table larger than the block cache, whose blocks a
// walk has read (their records' offsets noted), deletes of every kind (the record unread,
// read first, its block brought into the cache by a neighbour, its block read again just
// after, a walk going on between them) leave the general path's bytes, every block's check
// holding and the same records by every key: the copies' checks summed whole (the storage
// fast paths off) or corrected from the changed bytes.
TEST(RecordFileDeletes, RecordsRemovedInTheMappingLeaveTheGeneralPathsRecords) {
  constexpr int kRecords = LargerThanTheCache::kRecords;
  const std::string folder = MakeScratchFolder();
  const auto thing = LargerThanTheCache::Of;
  const std::string original = folder + "/original.brantovale";
  const std::vector<std::uint32_t> addresses = LargerThanTheCache::Make(original);
  std::vector<unsigned char> bytes[3];
  std::vector<std::vector<unsigned char>> left[3];
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    const StEditsInMapping edits(way >= 1);
    const std::string path = folder + "/way" + std::to_string(way) + ".brantovale";
    std::filesystem::copy_file(original, path);
    TestDatabase db(path, 48);
    ASSERT_EQ(db.OpenThroughCopy(), noErr);
    CLFile* things = db.Table(kThings);
    RecordsByEveryKey(things);
    std::vector<int> order(kRecords);
    for (int i = 0; i < kRecords; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(9));
    std::vector<bool> gone(kRecords);
    std::vector<unsigned char> data(things->RecordLength() - kRecordHeaderBytes);
    std::uint32_t walked = 0;
    things->Key(kNameKey)->First(&walked);
    const StStorageFastPaths fastPaths(way != 1);
    for (int i = 0; i < kRecords * 3 / 4; ++i) {
      const int victim = order[i];
      const int neighbour = victim ^ 1;
      switch (i % 5) {
        case 1:  // read first: the image is loaded
          things->SetCurrentSlot(addresses[victim]);
          ASSERT_EQ(things->ReadRecord(data.data()), 0);
          break;
        case 2:  // a record of the same block read first: the block is in the cache
          if (!gone[neighbour]) {
            things->SetCurrentSlot(addresses[neighbour]);
            ASSERT_EQ(things->ReadRecord(data.data()), 0);
          }
          break;
        case 3:  // a walk reads on
          if (walked != 0 && !gone[std::find(addresses.begin(), addresses.end(), walked) - addresses.begin()]) {
            things->SetCurrentSlot(walked);
            ASSERT_EQ(things->ReadRecord(data.data()), 0);
            things->Key(kNameKey)->Next(&walked);
          }
          break;
      }
      things->SetCurrentSlot(addresses[victim]);
      things->Delete();
      gone[victim] = true;
      if (i % 5 == 4 && !gone[neighbour]) {  // its block read again just after
        things->SetCurrentSlot(addresses[neighbour]);
        ASSERT_EQ(things->ReadRecord(data.data()), 0);
        EXPECT_EQ(ThingFromData(data.data()).number, thing(neighbour).number);
      }
    }
    left[way] = RecordsByEveryKey(things);
    EXPECT_EQ(left[way].size(), std::size_t(kKeyCount) * (kRecords - kRecords * 3 / 4));
    db.Flush();
    bytes[way] = FileBytes(db.workingPath);
  }
  for (int way = 1; way < 3; ++way) {
    EXPECT_TRUE(left[0] == left[way]) << way;
    ASSERT_EQ(bytes[0].size(), bytes[way].size());
    EXPECT_TRUE(bytes[0] == bytes[way]) << way;
  }
  int dataBlocks = 0;
  for (std::size_t at = kPackedBlockSize; at + kPackedBlockSize <= bytes[2].size(); at += kPackedBlockSize) {
    dataBlocks += BlockTag(bytes[2].data() + at) == kPackedDataBlockTag;
    EXPECT_TRUE(VerifyBlockCheck(bytes[2].data() + at, kPackedBlockSize, std::uint32_t(at))) << at;
  }
  EXPECT_GT(dataBlocks, 512) << "more data blocks than the cache holds";
}

// A record whose block was changed behind the program's back is reported as the cache's
// path reports it.
TEST(RecordFileDeletes, ADamagedBlockIsReportedAsTheCachesPathReportsIt) {
  const std::string folder = MakeScratchFolder();
  std::string failures[2];
  for (int way = 0; way < 2; ++way) {
    SCOPED_TRACE(way);
    const StEditsInMapping edits(way == 1);
    const std::string path = folder + "/way" + std::to_string(way) + ".brantovale";
    const std::vector<std::uint32_t> addresses = LargerThanTheCache::Make(path);
    TestDatabase db(path, 48);
    ASSERT_EQ(db.OpenThroughCopy(), noErr);
    CLFile* things = db.Table(kThings);
    auto* manager = static_cast<CPackMan*>(things->StorageManager());
    const auto blockOf = [&](std::uint32_t address) { return manager->GetBlockAddrForSlot(PackedSlotOf(address)); };
    const auto victim = std::find_if(addresses.begin(), addresses.end(),
                                     [&](std::uint32_t address) { return !db.file->IsResident(blockOf(address)); });
    ASSERT_NE(victim, addresses.end());
    const std::uint32_t block = blockOf(*victim);
    std::fstream file(db.workingPath, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(block + 900);
    file.put('\x5A');
    file.close();
    LogRecorder log;
    const StDamageFailsOpen damageFails;
    try {
      things->SetCurrentSlot(*victim);
      things->Delete();
    } catch (const Exception& damage) {
      failures[way] = damage.Message();
    }
  }
  EXPECT_NE(failures[1].find("CRC check failed"), std::string::npos) << failures[1];
  EXPECT_EQ(failures[0], failures[1]);
}

}  // namespace
