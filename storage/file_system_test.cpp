#include "storage/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/blob_list.h"
#include "foundation/failure.h"
#include "platform/progress.h"
#include "storage/block_file.h"
#include "storage/deferred_working_copy.h"
#include "storage/file_spec.h"
#include "storage/file.h"
#include "storage/file_test_util.h"
#include "storage/key_index.h"
#include "storage/packed_record.h"
#include "storage/page_cache.h"
#include "storage/record_file.h"
#include "storage/record_file_test_util.h"
#include "storage/slot_manager.h"
#include "storage/superblock.h"
#include "storage/temp_folder.h"
#include "storage/io_calls.h"
#include "storage/kernel_copy.h"
#include "storage/open_cache_fill.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

using namespace test_schema;
using record_test::Thing;
using record_test::ThingData;
using record_test::ThingFromData;
using record_test::WalkKey;

namespace {

constexpr std::int16_t kNumberKey = 1;

std::uint16_t Little16(const std::string& bytes, std::size_t at) {
  return ReadLittle16(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}
std::uint32_t Little32(const std::string& bytes, std::size_t at) {
  return ReadLittle32(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
}

// A machine of the given memory for the cache sizing.
std::uint64_t gTestMemory = 0;
std::uint64_t TestMemory() { return gTestMemory; }

class FileSysTest : public testing::Test {
 protected:
  void SetUp() override {
    NeedsReindex = false;
    path = MakeScratchFolder() + "/books.brantovale";
  }
  void TearDown() override {
    Discard();
    gPhysicalMemorySize = SystemPhysicalMemory;
  }

  // A new file system over the document.
  void Make(bool packed = true, const SchemaDescriptor* schema = &TestSchema()) {
    Discard();
    fs = new CFileSys(schema, packed, 0);
    ASSERT_EQ(fs->lastError, noErr);
    CFileSpec spec;
    spec.SetPath(path.c_str());
    fs->SetFilePath(spec);
    gFileSys = fs;
  }
  // A new empty document, opened in place (a new document has nothing to copy).
  void Create(bool packed = true, const SchemaDescriptor* schema = &TestSchema()) {
    WriteTextFile(path, "");
    Make(packed, schema);
    ASSERT_EQ(fs->Open(true), noErr);
  }
  // Opens the document for editing through its working copy.
  void OpenCopy(bool packed = true, const SchemaDescriptor* schema = &TestSchema()) {
    Make(packed, schema);
    ASSERT_EQ(fs->OpenWorkingCopy(false, &held), noErr);
    ASSERT_NE(held, nullptr);
  }
  // Closes with save and puts the working copy (if any) back over the document.
  void Save() {
    ASSERT_EQ(fs->Close(true), noErr);
    if (held) {
      ASSERT_EQ(CopyTempToOrigAndDelete(held, fs->blockFile), noErr);
      held->Dispose();
      held = nullptr;
    }
    fs->Dispose();
    fs = nullptr;
  }
  // Closes without saving; the working copy is deleted.
  void Discard() {
    if (!fs) return;
    fs->DiscardWorkingCopy(held);
    held = nullptr;
    fs->Dispose();
    fs = nullptr;
  }

  CLFile* Things() { return fs->Table(kThings); }
  // The packed blocks of Things in the saved bytes that the open left to be read.
  std::vector<std::uint32_t> UnreadThingBlocks(const std::string& saved) const {
    std::vector<std::uint32_t> unread;
    for (std::uint32_t at = 0; at + kPackedBlockSize <= saved.size(); at += kPackedBlockSize) {
      const auto* block = reinterpret_cast<const unsigned char*>(saved.data()) + at;
      if (BlockTag(block) == kPackedDataBlockTag && ReadLittle16(block + 2) == kThings && !fs->blockFile->IsResident(at))
        unread.push_back(at);
    }
    return unread;
  }
  // The document's byte at offset changed from the saved one (damaged) or put back.
  void DamageOnDisk(const std::string& saved, std::uint32_t offset, bool damaged) const {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(offset);
    file.put(char(saved[offset] ^ (damaged ? 0x20 : 0)));
  }

  void Add(const Thing& thing) {
    std::vector<unsigned char> data = ThingData(thing);
    ASSERT_EQ(Things()->Write(data.data(), kWriteAllocate, false, 0, 0), noErr);
    model[thing.number] = thing;
  }
  void AddParent(const std::string& code) {
    std::vector<unsigned char> data(fs->Table(kParents)->RecordLength() - kRecordHeaderBytes, 0);
    unsigned char* field = data.data() + TestSchema().tables[kParents].fields[kParentCode].offset - kRecordHeaderBytes;
    field[0] = static_cast<unsigned char>(code.size());
    std::memcpy(field + 1, code.data(), code.size());
    ASSERT_EQ(fs->Table(kParents)->Write(data.data(), kWriteAllocate, false, 0, 0), noErr);
  }
  // Deletes the thing of that number, found through the Number key.
  void Remove(std::int32_t number) {
    unsigned char value[4];
    WriteLittle32(value, std::uint32_t(number));
    std::uint32_t address = 0;
    Things()->Key(kNumberKey)->Lookup(value, &address);
    ASSERT_NE(address, 0u) << number;
    Things()->SetCurrentSlot(address);
    ASSERT_EQ(Things()->Delete(), noErr);
    model.erase(number);
  }
  // Things of varied sizes (long notes spread them over many packed blocks) and parents;
  // every fifth thing deleted again, so the tables have free slots.
  void Populate(int first, int count) {
    for (int i = first; i < first + count; ++i) {
      Thing thing;
      thing.number = (i * 7919) % 100003;
      thing.name = "Thing " + std::to_string(i % 37);
      thing.when = 100000u + std::uint32_t(i % 11);
      thing.cents = i * 101 - 5000;
      thing.colour = std::int16_t(i % 8);
      thing.notes = std::string(std::size_t(i * 13 % 1000), char('a' + i % 26));
      Add(thing);
      if (i % 10 == 0) AddParent("P" + std::to_string(i));
    }
    for (int i = first; i < first + count; i += 5) Remove((i * 7919) % 100003);
  }

  // The things in Number order, read through the key.
  std::vector<Thing> ThingsInKeyOrder() {
    std::vector<Thing> things;
    std::vector<unsigned char> data(Things()->RecordLength() - kRecordHeaderBytes);
    for (std::uint32_t address : WalkKey(Things()->Key(kNumberKey))) {
      Things()->SetCurrentSlot(address);
      EXPECT_EQ(Things()->ReadRecord(data.data()), noErr);
      things.push_back(ThingFromData(data.data()));
    }
    return things;
  }
  std::vector<Thing> Model() const {
    std::vector<Thing> things;
    for (const auto& [number, thing] : model) things.push_back(thing);
    return things;
  }
  // Every key of every table walked forwards and backwards, and the tables' record counts.
  std::vector<std::vector<std::uint32_t>> Walks() {
    std::vector<std::vector<std::uint32_t>> walks;
    for (std::int16_t t = 0; t < fs->tableCount; ++t) {
      CLFile* table = fs->Table(t);
      walks.push_back({table->FileHdr()->recordCount});
      for (std::int16_t k = 0; k < table->KeyCount(); ++k) {
        walks.push_back(WalkKey(table->Key(k)));
        walks.push_back(WalkKey(table->Key(k), false));
      }
    }
    return walks;
  }

  std::string path;
  CFileSys* fs = nullptr;
  CXDataFile* held = nullptr;
  std::map<std::int32_t, Thing> model;
};

TEST_F(FileSysTest, CachesFollowTheRequestButNeverHalfTheMemory) {
  constexpr std::uint64_t MiB = 1048576;
  const struct {
    std::uint64_t request, memory;
    std::uint32_t blockSize, lines;
  } cases[] = {
      {0, 8192 * MiB, 4096, 244},              // the smallest budget: 1,000,000 bytes
      {0, 8192 * MiB, 8192, 122},
      {5000000, 8192 * MiB, 8192, 610},        // the request
      {4096 * MiB, 1024 * MiB, 8192, 65536},   // half the memory
      {0, 3 * MiB + 2, 4096, 244},             // half is 1.5 MiB, whole MiB: 1 MiB
      {0, 200000, 8192, 12},                   // at least 100,000 bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CacheLinesForRequest(c.request, c.blockSize, c.memory), c.lines) << c.request << " " << c.memory;
  }

  auto* plain = new CFileSys(&TestSchema(), false, 0);
  EXPECT_EQ(plain->lastError, noErr);
  EXPECT_EQ(plain->blockFile->BlockSize(), kFixedBlockSize);
  EXPECT_EQ(plain->blockFile->lineCount, 1024u);  // 244 lines rounded up to one 4 MiB chunk
  EXPECT_EQ(plain->pageCache->PageCount(), 61);
  EXPECT_FALSE(plain->blockFile->growAhead);
  plain->Dispose();

  gPhysicalMemorySize = TestMemory;
  gTestMemory = 64 * MiB;
  auto* large = new CFileSys(&TestSchema(), true, 600000001);
  EXPECT_TRUE(large->blockFile->growAhead);
  EXPECT_EQ(large->pageCache->PageCount(), int(32 * MiB / 8192 / 4));
  large->Dispose();

  gTestMemory = 200000;  // 12 lines: fewer than 16
  WriteTextFile(path, "");
  fs = new CFileSys(&TestSchema(), true, 0);
  EXPECT_EQ(fs->lastError, memFullErr);
  EXPECT_FALSE(fs->blockFile->HasCache());
  EXPECT_EQ(fs->Open(true), memFullErr);
  EXPECT_FALSE(fs->isOpen);
}

TEST_F(FileSysTest, RecordsSurviveOpenFlushCloseAndReopenThroughTheWorkingCopy) {
  for (const bool deferred : {true, false}) {
    SCOPED_TRACE(deferred ? "copy made at the first write" : "copy made at the open");
    const StDeferredWorkingCopy copyMade(deferred);
    const std::string document = path;
    model.clear();
    Create();
    Populate(0, 300);
    fs->blockFile->PutLongResource(MakeFourCharCode("tEst"), 1, 42);
    Save();

    OpenCopy();
    EXPECT_EQ(fs->blockFile->GetLongResource(MakeFourCharCode("tEst"), 1, 0), 42);
    // Until something is written the deferred open reads the document itself.
    EXPECT_EQ(std::string(fs->blockFile->GetPath()) == path, deferred);
    EXPECT_EQ(ThingsInKeyOrder(), Model());
    EXPECT_EQ(WalkKey(fs->PrimaryKey(kParents)).size(), 30u);
    Populate(300, 100);  // reuses free slots and room left in the copied blocks
    ASSERT_EQ(fs->Flush(), noErr);
    EXPECT_NE(std::string(fs->blockFile->GetPath()), path);  // the engine works on the copy

    // What the flush wrote is a whole document on its own.
    const std::string flushed = path + ".flushed.brantovale";
    std::filesystem::copy_file(fs->blockFile->GetPath(), flushed);
    Save();
    for (const std::string& saved : {document, flushed}) {
      path = saved;
      OpenCopy();
      EXPECT_EQ(ThingsInKeyOrder(), Model()) << saved;
      EXPECT_EQ(WalkKey(fs->PrimaryKey(kParents)).size(), 40u);
      EXPECT_FALSE(NeedsReindex);
      Discard();
    }
    path = document;
    std::filesystem::remove(flushed);
  }
}

// The working copy's open builds the Things table's slot map and free map as its blocks on
// disk say: every record's slot names the block it lies in, every other slot is free.
TEST_F(FileSysTest, TheOpenBuildsTheSlotMapsTheBlocksOnDiskDescribe) {
  Create();
  Populate(0, 400);
  Save();
  const std::string bytes = ReadTextFile(path);
  constexpr std::uint32_t B = kPackedBlockSize;
  std::map<std::uint32_t, std::uint32_t> blockOfSlot;
  std::map<std::uint32_t, std::uint32_t> usedBytes;
  for (std::uint32_t at = 0; at + B <= bytes.size(); at += B) {
    const auto* block = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
    if (BlockTag(block) != kPackedDataBlockTag || ReadLittle16(block + 2) != kThings) continue;
    PackedBlockWalk walk(block, B);
    while (walk.Next() == PackedWalkStep::kRecord) blockOfSlot[walk.Header().slot] = at;
    usedBytes[at] = walk.UsedBytes();
  }
  OpenCopy();
  auto* packed = dynamic_cast<CPackMan*>(Things()->StorageManager());
  ASSERT_NE(packed, nullptr);
  const std::uint32_t slots = Things()->FileHdr()->slotCount;
  ASSERT_GT(blockOfSlot.size(), 250u);
  for (std::uint32_t slot = 0; slot < slots; ++slot) {
    const auto found = blockOfSlot.find(slot);
    EXPECT_EQ(packed->GetBlockAddrForSlot(slot), found == blockOfSlot.end() ? 0u : found->second) << slot;
  }
  for (const auto& [at, used] : usedBytes) EXPECT_EQ(packed->GetFreeCountForBlock(at), B - kPackedBlockOverhead - used) << at;
  EXPECT_EQ(packed->numFreeSlots, std::int32_t(slots - blockOfSlot.size()));
  EXPECT_EQ(ThingsInKeyOrder(), Model());
}

// The open's check of the runs where they lie in the mapping finds what the check of every
// block read by call finds: from a sound document the same slot maps and records, from a
// damaged one the same failure with the same blocks reported (those of the first run with
// damage alone), wherever the damage lies; the writing open and the read-only one alike.
TEST_F(FileSysTest, TheOpenInPlaceFindsWhatTheReadByCallFinds) {
  Create();
  Populate(0, 3000);
  Save();
  const std::string sound = ReadTextFile(path);
  ASSERT_GT(sound.size(), std::size_t(160) * kPackedBlockSize);  // ten runs and more
  const std::size_t blocks = sound.size() / kPackedBlockSize;
  // The first packed data block from block `from` on: damage there is met by the check
  // alone, not by a read of the resource map or the superblock before it.
  auto dataBlockFrom = [&](std::size_t from) {
    for (std::size_t block = from; block < blocks; ++block) {
      if (Little16(sound, block * kPackedBlockSize) == kPackedDataBlockTag) return block;
    }
    ADD_FAILURE() << "no data block from " << from;
    return from;
  };
  struct Outcome {
    OSErr error = noErr;
    std::vector<std::string> log;
    std::vector<std::uint32_t> slots;  // each slot's block, then the free slots
    std::vector<Thing> things;
    bool operator==(const Outcome&) const = default;
  };
  auto open = [&](bool readOnly) {
    Outcome outcome;
    Make();
    LogRecorder log;
    if (readOnly) {
      fs->readOnly = true;
      outcome.error = fs->Open(true);
      fs->blockFile->newBlockMode = true;
      if (outcome.error == noErr) outcome.error = fs->blockFile->CopyTo(nullptr, 0, true);
      fs->blockFile->newBlockMode = false;
    } else {
      outcome.error = fs->OpenWorkingCopy(false, &held);
    }
    outcome.log = log.lines();
    if (outcome.error == noErr) {
      auto* packed = dynamic_cast<CPackMan*>(Things()->StorageManager());
      for (std::uint32_t slot = 0; packed && slot < Things()->FileHdr()->slotCount; ++slot) {
        outcome.slots.push_back(packed->GetBlockAddrForSlot(slot));
      }
      if (packed) outcome.slots.push_back(std::uint32_t(packed->numFreeSlots));
      outcome.things = ThingsInKeyOrder();
    }
    Discard();
    return outcome;
  };
  const struct {
    const char* name;
    std::vector<std::size_t> damaged;  // blocks with a byte changed
  } cases[] = {
      {"sound", {}},
      {"damage in the first run", {dataBlockFrom(1)}},
      {"damage in a later run", {dataBlockFrom(blocks * 5 / 8)}},
      {"damage in two places, the later one first", {dataBlockFrom(blocks * 9 / 10), dataBlockFrom(blocks * 3 / 8)}},
      {"damage in the last data block", {dataBlockFrom(blocks - 40)}},
  };
  for (const auto& c : cases) {
    std::string bytes = sound;
    for (std::size_t block : c.damaged) bytes[block * kPackedBlockSize + 200] ^= 0x20;
    WriteTextFile(path, bytes);
    for (const bool readOnly : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (readOnly ? ", read-only" : ", for writing"));
      Outcome byCall;
      {
        const StOpenChecksInPlace off(false);
        byCall = open(readOnly);
      }
      EXPECT_EQ(byCall.error, c.damaged.empty() ? noErr : kCorruptBlockErr);
      if (c.damaged.empty()) {
        EXPECT_EQ(byCall.things, Model());
      } else {
        // The first damaged block alone, the first error (a progress line may come before it).
        const std::size_t first = *std::min_element(c.damaged.begin(), c.damaged.end());
        const auto error = std::find_if(byCall.log.begin(), byCall.log.end(),
                                        [](const std::string& line) { return line.rfind("[ERROR] ", 0) == 0; });
        ASSERT_NE(error, byCall.log.end());
        EXPECT_EQ(error->rfind("[ERROR] CRC error in block " + std::to_string(first) + " ", 0), 0u) << *error;
        EXPECT_EQ(std::count_if(byCall.log.begin(), byCall.log.end(),
                                [](const std::string& line) { return line.find("CRC error") != std::string::npos; }),
                  1);
      }
      const StOpenChecksInPlace inPlace(true);
      EXPECT_TRUE(open(readOnly) == byCall);
    }
    EXPECT_TRUE(ReadTextFile(path) == bytes);
  }
}

// A working copy that cannot be made whole (a damaged block, the disk full half-way) fails
// the open with the reason and leaves no copy behind; the document is untouched.
TEST_F(FileSysTest, AWorkingCopyThatCannotBeMadeFailsTheOpenAndLeavesNothing) {
  const StDeferredWorkingCopy copyMadeAtTheOpen(false);
  Create();
  Populate(0, 200);
  Save();
  const std::string good = ReadTextFile(path);
  const struct {
    const char* name;
    bool damage;
    int writeErrno;
    OSErr error;
  } cases[] = {
      {"a damaged block", true, 0, kCorruptBlockErr},
      {"the disk full half-way", false, ENOSPC, dskFulErr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string document = good;
    if (c.damage) document[good.size() / 2] ^= 0x20;
    WriteTextFile(path, document);
    Make();
    gFileFaults.writeErrno = c.writeErrno;
    gFileFaults.writeCallsBeforeError = 3;
    LogRecorder log;
    EXPECT_EQ(fs->OpenWorkingCopy(false, &held), c.error);
    ResetFileFaults();
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(log.Count("[ERROR] copy to temp failed (" + std::to_string(c.error) + ")"), 1);
    EXPECT_FALSE(fs->isOpen);
    EXPECT_TRUE(ReadTextFile(path) == document);
    for (const auto& entry : std::filesystem::directory_iterator(PrivateTempFolder())) {
      EXPECT_NE(entry.path().filename().string().rfind(kWorkingCopyPrefix, 0), 0u) << entry.path();
    }
  }
}

// Until the first write the writing open reads the held document's blocks where they lie in
// its mapping from their first read (BV_FIRST_READS_IN_PLACE), no line filled, each one's
// check verified there: a block damaged behind the open's back is reported at that read, as
// a fill reports it. The first write makes the working copy, whose mapping replaces the
// document's: a block read in place before it is held as read no longer, yet its bytes stay
// readable, and the records read afterwards are those written.
TEST_F(FileSysTest, TheHeldDocumentIsReadInPlaceUntilTheWorkingCopyIsMade) {
  const StFastPaths fastPaths(SFastPaths{});  // the ways compared below, whatever the environment says
  const StDeferredWorkingCopy deferred(true);
  Create();
  Populate(0, 300);
  Save();
  const std::string saved = ReadTextFile(path);
  const auto savedModel = model;
  constexpr std::uint32_t B = kPackedBlockSize;
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first);
    const StPathSwitch<&SFastPaths::firstReadsInPlace> switched(first);
    OpenCopy();
    CBlockFile* file = fs->blockFile;
    const std::vector<std::uint32_t> unread = UnreadThingBlocks(saved);
    ASSERT_GE(unread.size(), 2u);
    std::uint64_t version = 0;
    std::int32_t line = 0;
    const std::uint32_t at = unread[0];
    const unsigned char* read = file->ViewBlock(at, &version, &line);
    EXPECT_EQ(line == CBlockFile::kInPlaceLine, first);
    EXPECT_EQ(file->IsResident(at), !first);
    EXPECT_EQ(std::memcmp(read, saved.data() + at, B), 0);

    DamageOnDisk(saved, unread[1] + 200, true);
    EXPECT_THROW(file->ViewBlock(unread[1]), FatalExit);
    EXPECT_FALSE(file->IsResident(unread[1]));
    DamageOnDisk(saved, unread[1] + 200, false);

    Populate(300, 50);
    ASSERT_EQ(fs->Flush(), noErr);
    EXPECT_FALSE(file->WritesDeferred());
    if (first) {
      EXPECT_FALSE(file->LineHolds(CBlockFile::kInPlaceLine, at, version));
      EXPECT_EQ(std::memcmp(read, saved.data() + at, B), 0);
    }
    EXPECT_EQ(ThingsInKeyOrder(), Model());
    Discard();
    model = savedModel;
    EXPECT_TRUE(ReadTextFile(path) == saved);
  }
}

// A read-only open holds the document's read lock for as long as it is open, so no holder
// here writes the document's bytes meanwhile: it reads the blocks where they lie in its
// mapping from their first read (BV_LOCKED_READS_IN_PLACE), no line filled, each one's check
// verified there, a block damaged behind its back (by another program) reported at that
// read as a fill reports it. A writing open beside it is refused, and a save that puts a
// new file in the document's place leaves the bytes it reads as they were.
TEST_F(FileSysTest, AReadOnlyOpenReadsInPlaceUnderItsReadLock) {
  const StFastPaths fastPaths(SFastPaths{});  // the ways compared below, whatever the environment says
  Create();
  Populate(0, 300);
  Save();
  const std::string saved = ReadTextFile(path);
  constexpr std::uint32_t B = kPackedBlockSize;
  for (const bool locked : {true, false}) {
    SCOPED_TRACE(locked);
    const StPathSwitch<&SFastPaths::lockedReadsInPlace> switched(locked);
    Make();
    fs->readOnly = true;
    ASSERT_EQ(fs->Open(true), noErr);
    CBlockFile* file = fs->blockFile;
    ASSERT_TRUE(file->HoldsReadLock());
    file->newBlockMode = true;
    ASSERT_EQ(file->CopyTo(nullptr, 0, true), noErr);
    file->newBlockMode = false;
    EXPECT_EQ(file->IsResident(0), !locked) << "the superblock read where it lies";
    const std::vector<std::uint32_t> unread = UnreadThingBlocks(saved);
    ASSERT_GE(unread.size(), 4u);
    std::uint64_t version = 0;
    std::int32_t line = 0;
    const unsigned char* read = file->ViewBlock(unread[0], &version, &line);
    EXPECT_EQ(line == CBlockFile::kInPlaceLine, locked);
    EXPECT_EQ(file->IsResident(unread[0]), !locked);
    EXPECT_EQ(std::memcmp(read, saved.data() + unread[0], B), 0);

    DamageOnDisk(saved, unread[1] + 200, true);
    EXPECT_THROW(file->ViewBlock(unread[1]), FatalExit);
    EXPECT_FALSE(file->IsResident(unread[1]));
    DamageOnDisk(saved, unread[1] + 200, false);
    // Cut short behind its back: the first read of a block past the cut faults in the
    // mapping and goes to the fill, which reports it.
    const int cutter = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(cutter, 0);
    ASSERT_EQ(ftruncate(cutter, off_t(unread[3])), 0);
    EXPECT_THROW(file->ViewBlock(unread[3]), FatalExit);
    EXPECT_EQ(pwrite(cutter, saved.data() + unread[3], saved.size() - unread[3], off_t(unread[3])),
              ssize_t(saved.size() - unread[3]));
    close(cutter);

    auto* writer = new CXDataFile;
    writer->SetPath(path.c_str());
    gFileFaults.retryWait = [](int) {};
    EXPECT_EQ(writer->Open(GENERIC_READ | GENERIC_WRITE), opWrErr);
    gFileFaults.retryWait = nullptr;
    writer->Dispose();
    // Its length learnt at the open is kept: nobody here may change it.
    std::ofstream(path, std::ios::binary | std::ios::app) << std::string(B, '\0');
    std::uint32_t length = 0;
    ASSERT_EQ(file->GetEOF(&length), noErr);
    EXPECT_EQ(length, saved.size() + (locked ? 0 : B));

    // Saved over by another session: a new file renamed into the document's place.
    std::string replacing = saved;
    replacing[unread[2] + 200] ^= 0x20;
    WriteTextFile(path + ".new", replacing);
    ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
    EXPECT_EQ(std::memcmp(file->ViewBlock(unread[2]), saved.data() + unread[2], B), 0);
    EXPECT_EQ(ThingsInKeyOrder(), Model());
    Discard();
    WriteTextFile(path, saved);
  }
}

// With the deferred working copy the writing open holds the document, copies nothing and
// reads the document itself; the first write of any kind makes the copy and goes there, the
// document never changing; a session that wrote nothing leaves the document the same file;
// a copy that cannot be made fails the write that needed it and leaves nothing.
TEST_F(FileSysTest, TheWorkingCopyIsMadeAtTheFirstWriteWhateverWritesFirst) {
  const StDeferredWorkingCopy deferred(true);
  Create();
  Populate(0, 200);
  Save();
  const std::string saved = ReadTextFile(path);
  const auto savedModel = model;
  auto copies = [] { return WorkingCopiesCount(PrivateTempFolder()); };
  const struct {
    const char* what;
    std::function<OSErr(CBlockFile*)> write;
  } firstWrites[] = {
      {"records written back", [this](CBlockFile*) { Populate(200, 5); return fs->Flush(); }},
      {"the length set", [](CBlockFile* file) { return file->SetLength(std::uint32_t(20) * kPackedBlockSize); }},
      {"bytes written at an offset",
       [&saved](CBlockFile* file) { return file->WriteSomeAt(saved.size(), saved.data(), kPackedBlockSize); }},
      {"bytes written at the mark",
       [&saved](CBlockFile* file) {
         OSErr error = file->SetMark(std::int64_t(saved.size()), kMarkFromStart);
         return error ? error : file->WriteSome(saved.data(), 100);
       }},
  };
  for (const auto& first : firstWrites) {
    SCOPED_TRACE(first.what);
    OpenCopy();
    EXPECT_EQ(copies(), 0);
    EXPECT_EQ(std::string(fs->blockFile->GetPath()), path);
    // Held: no other holder may open the document, not even to read it.
    gFileFaults.retryWait = [](int) {};
    CDataFile other;
    other.SetPath(path.c_str());
    EXPECT_EQ(other.Open(GENERIC_READ), opWrErr);
    ResetFileFaults();
    ASSERT_EQ(first.write(fs->blockFile), noErr);
    EXPECT_EQ(copies(), 1);
    EXPECT_NE(std::string(fs->blockFile->GetPath()), path);
    EXPECT_FALSE(fs->blockFile->WritesDeferred());
    EXPECT_TRUE(ReadTextFile(path) == saved);
    Discard();
    model = savedModel;
    EXPECT_EQ(copies(), 0);
    EXPECT_TRUE(ReadTextFile(path) == saved);
  }

  // Put back having written nothing: the document stays the same file.
  struct stat before {}, after {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  OpenCopy();
  EXPECT_EQ(ThingsInKeyOrder(), Model());
  ASSERT_EQ(fs->Close(false), noErr);
  EXPECT_EQ(CopyTempToOrigAndDelete(held, fs->blockFile), noErr);
  held->Dispose();
  held = nullptr;
  fs->Dispose();
  fs = nullptr;
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(ReadTextFile(path) == saved);
  EXPECT_EQ(copies(), 0);

  // The disk full as the copy is made: the write fails, nothing is left, the document stays.
  for (const bool byTheKernel : {true, false}) {
    SCOPED_TRACE(byTheKernel ? "copied by the kernel" : "copied through a buffer");
    const StKernelCopy kernelCopy(byTheKernel);
    OpenCopy();
    ResetIOFaults();
    SetIOFaultPlan({IOFaultPlan::kFail, 1, ENOSPC});
    EXPECT_EQ(fs->blockFile->SetLength(std::uint32_t(20) * kPackedBlockSize), dskFulErr);
    EXPECT_TRUE(IOFaultMet());
    ResetIOFaults();
    EXPECT_TRUE(fs->blockFile->WritesDeferred());
    EXPECT_EQ(copies(), 0);
    Discard();
    EXPECT_TRUE(ReadTextFile(path) == saved);
  }
}

// A block the open's check changes on its way in (a packed block of no table, marked to be
// left alone) is not on disk as the engine reads it: the deferred open then makes the copy
// at the open from the blocks read, the same copy as the general path's.
TEST_F(FileSysTest, ABlockChangedOnItsWayInMakesTheCopyAtTheOpen) {
  Create();
  Populate(0, 100);
  Save();
  std::string bytes = ReadTextFile(path);
  std::size_t marked = 0;
  for (std::size_t at = kPackedBlockSize; at + kPackedBlockSize <= bytes.size() && !marked; at += kPackedBlockSize) {
    auto* block = reinterpret_cast<unsigned char*>(bytes.data()) + at;
    if (BlockTag(block) != kPackedDataBlockTag) continue;
    WriteLittle16(block + 2, kMaxPackedTables - 1);
    StampBlockCheck(block, kPackedBlockSize, std::uint32_t(at));
    marked = at;
  }
  ASSERT_NE(marked, 0u);
  WriteTextFile(path, bytes);
  // With the cache filled at the open too, whose second pass finds the block in the cache.
  for (const bool fills : {false, true}) {
    SCOPED_TRACE(fills ? "the open fills the cache" : "the cache left to the work");
    const StOpenFillsCache fill(fills);
    std::map<bool, std::string> copies;
    for (const bool deferred : {true, false}) {
      SCOPED_TRACE(deferred ? "copy made at the first write" : "copy made at the open");
      const StDeferredWorkingCopy copyMade(deferred);
      OpenCopy();
      ASSERT_NE(std::string(fs->blockFile->GetPath()), path);
      copies[deferred] = ReadTextFile(fs->blockFile->GetPath());
      EXPECT_EQ(ReadLittle16(reinterpret_cast<const unsigned char*>(copies[deferred].data()) + marked),
                kIndexPageBlockTag);
      Discard();
    }
    EXPECT_TRUE(copies[true] == copies[false]);
    EXPECT_TRUE(ReadTextFile(path) == bytes);
  }
}

TEST_F(FileSysTest, ReIndexAfterZeroingTheKeyHeadersGivesIdenticalWalks) {
  for (bool packed : {true, false}) {
    SCOPED_TRACE(packed ? "packed" : "fixed slots");
    model.clear();
    Create(packed);
    Populate(0, 200);
    Save();
    OpenCopy(packed);
    const auto before = Walks();
    const std::uint32_t lastSequenceNumber = Things()->FileHdr()->lastSequenceNumber;

    for (int i = 0; i < fs->superBlock->keyHdrCount; ++i) {
      fs->superBlock->keyHdrs[i]->root = 0;
      fs->superBlock->keyHdrs[i]->levels = 0;
    }
    fs->superBlock->freeSlotHead = 0;
    Things()->FileHdr()->recordCount = 9999;
    NeedsReindex = true;
    ASSERT_EQ(fs->ReIndex(false), noErr);
    EXPECT_FALSE(NeedsReindex);
    EXPECT_EQ(gProgress, nullptr);
    EXPECT_EQ(Walks(), before);
    EXPECT_GE(Things()->FileHdr()->lastSequenceNumber, lastSequenceNumber);  // never reused

    // The rebuilt free lists serve new records, and the result is stored.
    Populate(200, 60);
    Save();
    OpenCopy(packed);
    EXPECT_EQ(ThingsInKeyOrder(), Model());
    Discard();
  }
}

// The newest records deleted, a reindex finds only older numbers: the next record still
// gets a number never issued before.
TEST_F(FileSysTest, ReIndexNeverLowersTheLastIssuedSequenceNumber) {
  for (bool packed : {true, false}) {
    SCOPED_TRACE(packed ? "packed" : "fixed slots");
    model.clear();
    Create(packed);
    for (std::int32_t number = 1; number <= 7; ++number) Add(Thing{number, "T", 1, 0, 0, ""});
    const std::uint32_t issued = Things()->FileHdr()->lastSequenceNumber;
    Remove(6);
    Remove(7);
    Save();
    OpenCopy(packed);
    ASSERT_EQ(fs->ReIndex(false), noErr);
    EXPECT_EQ(Things()->FileHdr()->lastSequenceNumber, issued);
    Add(Thing{8, "T", 1, 0, 0, ""});
    EXPECT_EQ(Things()->FileHdr()->lastSequenceNumber, issued + 1);
    Discard();
  }
}

// The test schema with Things.When no longer indexed.
SchemaDescriptor& SchemaWithoutWhenIndex() {
  static FieldDescriptor fields[4][24];
  static TableDescriptor tables[kTableCount];
  static SchemaDescriptor schema;
  if (schema.tables) return schema;
  const SchemaDescriptor& base = TestSchema();
  for (int t = 0; t < kTableCount; ++t) {
    tables[t] = base.tables[t];
    std::copy(base.tables[t].fields, base.tables[t].fields + base.tables[t].fieldCount, fields[t]);
    tables[t].fields = fields[t];
  }
  fields[kThings][kThingWhen].flags &= ~kFieldIndexed;
  schema = base;
  schema.tables = tables;
  InitSchema(schema);
  return schema;
}

TEST_F(FileSysTest, ReIndexDropsTheKeyHeaderOfAFieldNoLongerIndexed) {
  Create();
  Populate(0, 40);
  Save();
  const SchemaDescriptor& narrower = SchemaWithoutWhenIndex();
  ASSERT_EQ(narrower.keyCount, TestSchema().keyCount - 1);

  OpenCopy(true, &narrower);
  EXPECT_TRUE(NeedsReindex);
  EXPECT_EQ(fs->superBlock->keyHdrCount, TestSchema().keyCount);
  ASSERT_EQ(fs->ReIndex(false), noErr);
  EXPECT_EQ(fs->superBlock->keyHdrCount, narrower.keyCount);
  for (int i = 0; i < fs->superBlock->keyHdrCount; ++i) {
    const CKeyHdr* keyHdr = fs->superBlock->keyHdrs[i];
    EXPECT_FALSE(keyHdr->table == kThings && keyHdr->field == kThingWhen);
  }
  EXPECT_EQ(ThingsInKeyOrder(), Model());
  Save();

  EXPECT_EQ(Little16(ReadTextFile(path), 24), narrower.keyCount);  // the stored key header count
  NeedsReindex = false;
  OpenCopy(true, &narrower);
  EXPECT_FALSE(NeedsReindex);
  EXPECT_EQ(ThingsInKeyOrder(), Model());
}

TEST_F(FileSysTest, ReIndexReportsABadBlockAndRebuildsTheRest) {
  const struct {
    std::uint16_t tag, table;
    const char* logged;
  } cases[] = {
      {0x1234, 0, "[ERROR] bad block type: block %u, tag 0x1234"},
      {kFixedDataBlockTag, kThings, "[ERROR] bad block hdr: block %u, tag 0xabc1, table 0"},  // not in a packed file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    model.clear();
    Create();
    Populate(0, 50);
    Save();
    // A block of that header appended to the document, with a good check value.
    std::string bytes = ReadTextFile(path);
    const std::uint32_t number = std::uint32_t(bytes.size() / kPackedBlockSize);
    std::string block(kPackedBlockSize, '\0');
    auto* raw = reinterpret_cast<unsigned char*>(block.data());
    EncodeBlockHeader(BlockHeader{c.tag, c.table, 0, 0}, raw);
    StampBlockCheck(raw, kPackedBlockSize, number * kPackedBlockSize);
    WriteTextFile(path, bytes + block);

    OpenCopy();
    const auto before = Walks();
    LogRecorder log;
    EXPECT_EQ(fs->ReIndex(false), kCorruptBlockErr);
    char expected[120];
    std::snprintf(expected, sizeof expected, c.logged, number);
    EXPECT_EQ(log.Count(expected), 1);
    EXPECT_EQ(Walks(), before);
    EXPECT_EQ(gProgress, nullptr);
    Discard();
  }
}

TEST_F(FileSysTest, ReIndexWithRenumberNumbersFixedSlotBlocksInFileOrder) {
  Create(false);
  Populate(0, 30);  // Things and Parents blocks interleave
  const std::uint32_t B = kFixedBlockSize;
  std::uint32_t length = 0;
  fs->blockFile->GetEOF(&length);
  unsigned char scrambled[4];
  WriteLittle32(scrambled, 77);
  for (std::uint32_t b = 1; b < length / B; ++b) {
    if (BlockTag(fs->blockFile->GetCacheBufferPtr(b * B, false)) == kFixedDataBlockTag) {
      fs->blockFile->WriteBytes(b * B + 4, scrambled, 4);
    }
  }
  const auto before = ThingsInKeyOrder();
  ASSERT_EQ(fs->ReIndex(true), noErr);
  EXPECT_EQ(ThingsInKeyOrder(), before);
  EXPECT_EQ(ThingsInKeyOrder(), Model());
  Save();

  const std::string bytes = ReadTextFile(path);
  std::map<std::uint16_t, std::uint32_t> next;
  int dataBlocks = 0;
  for (std::uint32_t b = 1; b < bytes.size() / B; ++b) {
    if (Little16(bytes, b * B) != kFixedDataBlockTag) continue;
    const std::uint16_t table = Little16(bytes, b * B + 2);
    EXPECT_EQ(Little32(bytes, b * B + 4), next[table]++) << "block " << b;
    ++dataBlocks;
  }
  EXPECT_GT(next[kThings], 2u);
  EXPECT_GT(dataBlocks, 3);
}

TEST_F(FileSysTest, AFailedOpenLeavesTheFileClosedWithTheReason) {
  const struct {
    const char* content;  // null: no file
    OSErr error;
    const char* logged;
  } cases[] = {
      {nullptr, fnfErr, "[ERROR] Could not open the file (-43)"},
      {"this is not a document of ours, not at all", kNotSuperBlockErr, "[ERROR] Error reading superblock -7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.logged);
    std::filesystem::remove(path);
    if (c.content) WriteTextFile(path, c.content);
    Make();
    LogRecorder log;
    EXPECT_EQ(fs->Open(true), c.error);
    EXPECT_EQ(fs->lastError, c.error);
    EXPECT_EQ(log.Count(c.logged), 1);
    EXPECT_FALSE(fs->isOpen);
    EXPECT_FALSE(fs->blockFile->IsOpen());
    EXPECT_EQ(fs->blockFile->blockCheck, nullptr);
    EXPECT_EQ(fs->Table(kThings), nullptr);
  }
}

TEST_F(FileSysTest, ClosingAReadOnlyFileSystemWithSaveWritesNothing) {
  Create();
  Populate(0, 20);
  Save();
  const std::string bytes = ReadTextFile(path);

  // The working copy is opened read-only as well: nothing reaches it or the document.
  Make();
  fs->readOnly = true;
  ASSERT_EQ(fs->OpenWorkingCopy(false, &held), noErr);
  EXPECT_EQ(ThingsInKeyOrder(), Model());
  const std::string copy = fs->blockFile->GetPath();
  EXPECT_TRUE(ReadTextFile(copy) == bytes);
  fs->superBlock->GetFileHdr(kThings)->lastSequenceNumber += 100;
  fs->blockFile->GetCacheBufferPtr(kPackedBlockSize, true)[20] ^= 0xFF;
  EXPECT_EQ(fs->Flush(), noErr);
  EXPECT_EQ(fs->Close(true), noErr);
  EXPECT_TRUE(ReadTextFile(copy) == bytes);
  EXPECT_TRUE(ReadTextFile(path) == bytes);
}

TEST_F(FileSysTest, AResourceMapThatCannotBeReadIsNeverOverwritten) {
  Create();
  Populate(0, 10);
  fs->blockFile->PutLongResource(MakeFourCharCode("tEst"), 1, 42);
  Save();
  // A blob header whose reserved word is not 0, in a map block with a good check value.
  std::string bytes = ReadTextFile(path);
  const std::uint32_t mapBlock = Little32(bytes, 26);
  ASSERT_NE(mapBlock, 0u);
  const std::size_t at = std::size_t(mapBlock) * kPackedBlockSize;
  bytes[at + 12 + 8] = 1;
  StampBlockCheck(reinterpret_cast<unsigned char*>(bytes.data()) + at, kPackedBlockSize, std::uint32_t(at));
  WriteTextFile(path, bytes);
  const std::string damagedMap = bytes.substr(at, kPackedBlockSize);

  LogRecorder log;
  OpenCopy();
  EXPECT_EQ(log.Count("[ERROR] Could not read the resource map (" + std::to_string(kBlobBadHeader) + ")"), 1);
  EXPECT_EQ(ThingsInKeyOrder(), Model());
  Populate(10, 5);
  Save();
  EXPECT_TRUE(ReadTextFile(path).substr(at, kPackedBlockSize) == damagedMap);
  OpenCopy();
  EXPECT_EQ(ThingsInKeyOrder(), Model());
}

TEST_F(FileSysTest, DisposingAnOpenFileSystemReleasesItWithoutWritingAndClearsTheGlobal) {
  Create();
  Populate(0, 10);
  ASSERT_EQ(gFileSys, fs);
  fs->Dispose();
  fs = nullptr;
  EXPECT_EQ(gFileSys, nullptr);
  // The superblock of a new document reaches the file at its first flush only.
  const std::string bytes = ReadTextFile(path);
  EXPECT_TRUE(bytes.size() < 2 || Little16(bytes, 0) != kSuperBlockTag);
}

}  // namespace
