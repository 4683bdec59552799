#include "storage/block_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/blob_list.h"
#include "foundation/failure.h"
#include "foundation/memory.h"
#include "foundation/path_switches.h"
#include "platform/progress.h"
#include "platform/testing/run_tool.h"
#include "storage/block_file_test_util.h"
#include "storage/file.h"
#include "storage/io_calls.h"
#include "storage/kernel_copy.h"
#include "storage/mapped_blocks.h"
#include "storage/open_cache_fill.h"
#include "storage/packed_record.h"
#include "storage/release_thread.h"
#include "storage/slot_manager.h"
#include "storage/storage_fast_paths.h"

namespace {

using namespace test_schema;

constexpr std::uint32_t B = kPackedBlockSize;
constexpr FourCharCode kDocType = MakeFourCharCode("BVD8");
constexpr FourCharCode kBlobType = MakeFourCharCode("TEST");

// An independent reader of document files, written from the file format: block size from
// the size code, every block's check value recomputed, the superblock decoded, the schema
// signature recomputed from "length:type" pairs, and the resource map chain followed.
constexpr const char* kOracle = R"PY(
import struct, sys

def signed_adler32(start, data):
    n = len(data) & 0xFFFF
    if n == 0:
        return start
    a, b = start & 0xFFFF, start >> 16
    for i in range(n):
        x = data[i] - 256 if data[i] >= 128 else data[i]
        a = (a + x) & 0xFFFFFFFF
        b = (b + a) & 0xFFFFFFFF
        if (i + 1) % 5552 == 0 or i == n - 1:
            a %= 65521
            b %= 65521
    return (b << 16) | a

data = open(sys.argv[1], 'rb').read()
size = {0: 4096, 1: 8192, 2: 16384, 3: 32768}[data[13]]
bad, tags = [], []
for k in range(len(data) // size):
    block = bytearray(data[k * size:(k + 1) * size])
    stored = struct.unpack('>I', bytes(block[8:12]))[0]
    where = struct.pack('>I', k * size)
    block[8:12] = where
    if signed_adler32(signed_adler32(0, bytes(block)), where) != stored:
        bad.append(str(k))
    tags.append('%04X' % struct.unpack('<H', bytes(block[0:2]))[0])
print('size=%d' % size)
print('bad=' + ','.join(bad))
print('tags=' + ','.join(tags))
aux, free, nf, nk, first_map, count = struct.unpack('<IIHHII', data[14:34])
print('version=%d aux=%d free=%d files=%d keys=%d map=%d blocks=%d' % (data[12], aux, free, nf, nk, first_map, count))
at = 34
for i in range(nf):
    print('file=%d,%d,%d,%d,%d,%d' % struct.unpack('<HIIIII', data[at:at + 22]))
    at += 22
for i in range(nk):
    print('key=%d,%d,%d,%d' % struct.unpack('<HHIH', data[at:at + 10]))
    at += 10
signature = 0
for pair in sys.argv[2].split(','):
    length, kind = pair.split(':')
    signature = signed_adler32(signature, struct.pack('<H', int(length)))
    signature = signed_adler32(signature, struct.pack('<H', int(kind)))
print('signature_matches=%d' % (struct.unpack('<I', data[at:at + 4])[0] == signature))
chain, blob, block = [], b'', first_map
while block:
    tag, used, following = struct.unpack('<HHI', data[block * size:block * size + 8])
    chain.append('%d:%d' % (block, used))
    blob += data[block * size + 12:block * size + 12 + used]
    block = following
print('chain=' + ','.join(chain))
print('blob=%s,%d' % (blob[0:4].decode('latin-1'), len(blob)))
)PY";

// The indexed fields of the test schema as (length, FieldType), table by table: Things
// Slot, Number, Name, When, Amount; Parents Slot, Code; Children Slot, ParentSeq; AllTypes
// Slot.
constexpr const char* kIndexedFields = "4:1,4:1,32:12,4:2,6:7,4:1,16:12,4:1,4:1,4:1";

// The oracle's "name=value" lines; repeated names are joined with ';'.
std::map<std::string, std::string> RunReader(const std::string& path) {
  std::map<std::string, std::string> values;
  std::string script = WriteOracleInput("read_document.py", kOracle);
  std::optional<std::string> output = RunOracle({"python3", script, path, kIndexedFields});
  EXPECT_TRUE(output.has_value());
  std::istringstream lines(output.value_or(""));
  for (std::string line; std::getline(lines, line);) {
    std::size_t equals = line.find('=');
    std::string name = line.substr(0, equals);
    std::string value = line.substr(equals + 1);
    if (name.rfind("version", 0) == 0) value = line, name = "super";
    std::string& slot = values[name];
    slot += (slot.empty() ? "" : ";") + value;
  }
  return values;
}

void FlipByteOnDisk(const std::string& path, std::uint32_t offset) {
  int fd = open(path.c_str(), O_RDWR);
  unsigned char byte = 0;
  ASSERT_EQ(pread(fd, &byte, 1, offset), 1);
  byte ^= 0x20;
  ASSERT_EQ(pwrite(fd, &byte, 1, offset), 1);
  close(fd);
}

std::uint16_t TagOnDisk(const std::string& path, std::uint32_t address) {
  std::string bytes = ReadTextFile(path);
  return std::uint16_t(std::uint8_t(bytes[address]) | std::uint8_t(bytes[address + 1]) << 8);
}

std::uint32_t AllocBlock(CBlockFile* file, std::uint16_t tag, std::uint16_t value2 = 0, std::uint32_t value4 = 0) {
  std::uint32_t number = 0;
  EXPECT_EQ(file->Alloc(BlockHeader{tag, value2, value4, 0}, &number), noErr);
  return number;
}

// Writes packed records of the given slots, 16 bytes each, at the start of a packed block.
void WritePackedSlots(CBlockFile* file, std::uint32_t block, std::initializer_list<std::uint32_t> slots) {
  std::uint32_t at = block * file->BlockSize() + kPackedBlockStart;
  for (std::uint32_t slot : slots) {
    std::uint8_t record[kPackedHeaderSize];
    WritePackedHeader(record, PackedHeader{kPackedWriteFlags, std::int16_t(kPackedHeaderSize), slot, slot + 100, 0});
    ASSERT_EQ(file->WriteBytes(at, record, kPackedHeaderSize), noErr);
    at += kPackedHeaderSize;
  }
}

std::string FatalReason(const std::function<void()>& run) {
  try {
    run();
  } catch (const FatalExit& exit) {
    return exit.what();
  }
  return "";
}

class BlockFileTest : public testing::Test {
 protected:
  void SetUp() override { DebugMode = 0; }
  void TearDown() override { DebugMode = 0; }

  StTestSchema schema;
};

// A document with a block of every kind, a resource map over three blocks and application
// data past block 1; closed. Block numbers as made here.
constexpr std::uint32_t kFixedBlock = 2, kIndexBlock = 3, kPackedBlock = 4, kAuxBlock = 5;

void MakeRichDocument(TestDocument& doc) {
  ASSERT_EQ(doc.Open(), noErr);
  ASSERT_EQ(doc.file->ReadResourceMap(kDocType), noErr);
  EXPECT_EQ(AllocBlock(doc.file, kFixedDataBlockTag, kThings, 0), kFixedBlock);
  EXPECT_EQ(AllocBlock(doc.file, kIndexPageBlockTag, kIndexPageBlockMarker, 1), kIndexBlock);
  EXPECT_EQ(AllocBlock(doc.file, kPackedDataBlockTag, kParents, 0), kPackedBlock);
  WritePackedSlots(doc.file, kPackedBlock, {0, 7});
  CFileHdr* parents = doc.superBlock->GetFileHdr(kParents);
  parents->dataBlockCount = 1;
  parents->recordCount = 2;
  parents->lastSequenceNumber = 107;
  parents->slotCount = 8;
  CKeyHdr* code = doc.superBlock->GetKeyHdr(kParents, kParentCode);
  code->root = kIndexBlock * B + 12;
  code->levels = 1;
  ASSERT_EQ(doc.superBlock->WriteApplData("aux", B + 5, 3), noErr);
  std::string resource(20000, 'r');
  AddResourceBytes(doc.file->resourceMap, resource.data(), std::int32_t(resource.size()), kBlobType, 1);
  doc.Close();
}

TEST_F(BlockFileTest, AnIndependentReaderAgreesWithEveryBlockAndTheSuperblock) {
  if (!HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  TestDocument doc;
  MakeRichDocument(doc);
  std::map<std::string, std::string> read = RunReader(doc.path);
  EXPECT_EQ(read["size"], "8192");
  EXPECT_EQ(read["bad"], "");
  // The map chain is made last, from its end: blocks 6, 7, 8, the first being 8.
  EXPECT_EQ(read["tags"], "ABC0,ABC4,ABC1,ABC2,ABC6,ABC5,ABC3,ABC3,ABC3");
  EXPECT_EQ(read["super"], "version=2 aux=40960 free=0 files=4 keys=10 map=8 blocks=9");
  EXPECT_EQ(read["file"], "0,0,0,1,0,0;1,1,0,107,2,8;2,0,0,1,0,0;3,0,0,1,0,0");
  EXPECT_NE(read["key"].find("1,4,24588,1"), std::string::npos) << read["key"];
  EXPECT_EQ(read["signature_matches"], "1");
  EXPECT_EQ(read["chain"], "8:8180,7:8180,6:3668");
  EXPECT_EQ(read["blob"], "MooM,20028");

  // One flipped byte: the reader sees it, and so does the block file when it reads it.
  FlipByteOnDisk(doc.path, kFixedBlock * B + 100);
  EXPECT_EQ(RunReader(doc.path)["bad"], "2");
  ASSERT_EQ(doc.Open(), noErr);
  std::string reason = FatalReason([&] { doc.file->GetCacheBufferPtr(kFixedBlock * B, false); });
  EXPECT_NE(reason.find("Unrecoverable file system error"), std::string::npos) << reason;
}

// A closed cache's chunk is kept for the next cache of the process; once the process only
// ends, it is left to the exit (with the switch off it is kept all the same).
TEST_F(BlockFileTest, ACacheClosedAsTheProcessEndsLeavesItsChunkToTheExit) {
  TestDocument doc;
  MakeRichDocument(doc);
  ASSERT_EQ(doc.Open(), noErr);
  doc.Close();
  const std::size_t pooled = PooledCacheChunks();
  ASSERT_GE(pooled, 1u);
  NoteProcessEnding();
  {
    const StPathSwitch<&SFastPaths::endingReleasesInline> releaseThread(false);
    ASSERT_EQ(doc.Open(), noErr);  // takes a kept chunk again
    doc.Close();
    EXPECT_EQ(PooledCacheChunks(), pooled) << "kept on the general path";
  }
  const StPathSwitch<&SFastPaths::endingReleasesInline> leftToExit(true);
  ASSERT_EQ(doc.Open(), noErr);
  doc.Close();
  EXPECT_EQ(PooledCacheChunks(), pooled - 1) << "left to the exit";
}

TEST_F(BlockFileTest, ADamagedBlockIsNeverReadSilently) {
  TestDocument doc;
  MakeRichDocument(doc);
  FlipByteOnDisk(doc.path, kPackedBlock * B + 40);
  ASSERT_EQ(doc.Open(), noErr);
  LogRecorder log;
  EXPECT_THROW(doc.file->GetCacheBufferPtr(kPackedBlock * B, false), FatalExit);
  EXPECT_EQ(log.Count("[ERROR] CRC check failed on page 4 signature = abc6\n\n" + std::string(
                          "Your data file has become corrupted. This is most likely due to a disk, network or "
                          "memory error. You should revert to your latest backup.")),
            1);
  // In debug mode the read goes on with the block as it is.
  DebugMode = kDebugModeOn;
  ASSERT_EQ(doc.Open(), noErr);
  unsigned char byte = 0;
  ASSERT_EQ(doc.file->ReadBytes(kPackedBlock * B + 40, &byte, 1), noErr);
  EXPECT_EQ(byte, 0x20);  // the flipped zero
}

TEST_F(BlockFileTest, ABlockMovedElsewhereFailsItsCheck) {
  TestDocument doc;
  MakeRichDocument(doc);
  std::string bytes = ReadTextFile(doc.path);
  bytes.replace(kIndexBlock * B, B, bytes.substr(kFixedBlock * B, B));  // a good block, wrong place
  WriteTextFile(doc.path, bytes);
  ASSERT_EQ(doc.Open(), noErr);
  EXPECT_NO_THROW(doc.file->GetCacheBufferPtr(kFixedBlock * B, false));
  EXPECT_THROW(doc.file->GetCacheBufferPtr(kIndexBlock * B, false), FatalExit);
}

// A block no line holds is read where it lies in the mapping (BV_BLOCKS_IN_PLACE) when it is
// an index page or packed data block a fill found sound, or, from its first read
// (BV_FIRST_READS_IN_PLACE), one whose check verifies there: the bytes the fill read, held
// (LineHolds) until the block is written, the file cut before it or the mapping made anew;
// a block written is filled again (or checked again where it lies) before it is read in
// place again. A block damaged on disk before its first read is reported as ever. Damaged
// after that, the block is read in place as it is, where the cache's path reports it at its
// next fill.
TEST_F(BlockFileTest, ABlockReadInPlaceHoldsTheFilesBytesUntilItIsWritten) {
  const StFastPaths fastPaths(SFastPaths{});  // the ways compared below, whatever the environment says
  TestDocument doc;
  ASSERT_EQ(doc.Open(), noErr);
  const std::uint32_t packed = AllocBlock(doc.file, kPackedDataBlockTag, kThings);
  const std::uint32_t fixed = AllocBlock(doc.file, kFixedDataBlockTag, kThings);
  const std::uint32_t damaged = AllocBlock(doc.file, kPackedDataBlockTag, kThings);
  const std::uint32_t index = AllocBlock(doc.file, kIndexPageBlockTag, kIndexPageBlockMarker, 1);
  for (const std::uint32_t n : {packed, fixed, damaged, index}) ASSERT_EQ(doc.file->WriteBytes(n * B + 100, "abc", 3), noErr);
  doc.Close();
  FlipByteOnDisk(doc.path, damaged * B + 200);
  const std::string before = ReadTextFile(doc.path);
  for (const auto [inPlace, first] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, false}}) {
    SCOPED_TRACE(testing::Message() << inPlace << first);
    const StBlocksInPlace switched(inPlace);
    const StPathSwitch<&SFastPaths::firstReadsInPlace> firstSwitched(first);
    WriteTextFile(doc.path, before);
    ASSERT_EQ(doc.Open(), noErr);
    std::uint64_t version = 0;
    std::int32_t line = 0;
    const auto view = [&](std::uint32_t n, std::uint32_t at) {
      const unsigned char* block = doc.file->ViewBlock(n * B + 40, &version, &line);
      return std::string(block + at, block + at + 3);
    };
    const auto emptyCache = [&] {
      ASSERT_EQ(doc.file->FlushCache(), noErr);
      doc.file->CacheDispose();
      doc.file->CacheInit(64);
    };
    // A read that copies the bytes out at once takes a block of any kind where it lies.
    char copied[3];
    ASSERT_EQ(doc.file->ReadBytes(fixed * B + 100, copied, 3), noErr);
    EXPECT_EQ(std::string(copied, 3), "abc");
    EXPECT_EQ(doc.file->IsResident(fixed * B), !first);
    EXPECT_THROW(doc.file->ReadBytes(damaged * B + 100, copied, 3), FatalExit);
    for (const std::uint32_t n : {packed, fixed, index}) {
      EXPECT_EQ(view(n, 100), "abc");
      EXPECT_EQ(line == CBlockFile::kInPlaceLine, first && n != fixed);  // or the first read fills a line
    }
    EXPECT_THROW(doc.file->ViewBlock(damaged * B, &version, &line), FatalExit);
    emptyCache();
    for (const std::uint32_t n : {packed, index}) {
      EXPECT_EQ(view(n, 100), "abc");
      EXPECT_EQ(line == CBlockFile::kInPlaceLine, inPlace);
      EXPECT_EQ(doc.file->IsResident(n * B), !inPlace);
      EXPECT_TRUE(doc.file->LineHolds(line, n * B, version));
    }
    EXPECT_EQ(view(fixed, 100), "abc");
    EXPECT_GE(line, 0);  // not a kind read in place

    view(packed, 100);
    const std::uint64_t read = version;
    const std::int32_t readLine = line;
    ASSERT_EQ(doc.file->WriteBytes(packed * B + 100, "xyz", 3), noErr);
    EXPECT_FALSE(doc.file->LineHolds(readLine, packed * B, read));
    EXPECT_EQ(view(packed, 100), "xyz");
    EXPECT_GE(line, 0);  // the changed line
    emptyCache();
    EXPECT_EQ(view(packed, 100), "xyz");
    EXPECT_EQ(line == CBlockFile::kInPlaceLine, first);  // written back: checked anew
    emptyCache();
    EXPECT_EQ(view(packed, 100), "xyz");
    EXPECT_EQ(line == CBlockFile::kInPlaceLine, inPlace);
    EXPECT_NE(version, read);

    const std::uint64_t mapped = version;
    ASSERT_EQ(doc.file->Close(), noErr);  // the mapping made anew
    ASSERT_EQ(doc.file->Open(GENERIC_READ | GENERIC_WRITE), noErr);
    if (inPlace) EXPECT_FALSE(doc.file->LineHolds(CBlockFile::kInPlaceLine, packed * B, mapped));
    EXPECT_EQ(view(packed, 100), "xyz");
    emptyCache();
    EXPECT_EQ(view(packed, 100), "xyz");
    EXPECT_EQ(line == CBlockFile::kInPlaceLine, inPlace);

    FlipByteOnDisk(doc.path, packed * B + 100);
    emptyCache();
    if (inPlace) {
      EXPECT_EQ(view(packed, 100), "Xyz");
    } else {
      EXPECT_THROW(view(packed, 100), FatalExit);
    }

    view(index, 100);
    emptyCache();
    EXPECT_EQ(view(index, 100), "abc");
    EXPECT_EQ(line == CBlockFile::kInPlaceLine, inPlace);
    ASSERT_EQ(doc.file->SetLength(index * B + 512), noErr);  // the index block cut short
    if (inPlace) EXPECT_FALSE(doc.file->LineHolds(line, index * B, version));
    doc.Discard();
  }
}

// ---- Copying the document: the path that builds the slot maps ----

class CopyTest : public BlockFileTest {
 protected:
  void SetUp() override {
    BlockFileTest::SetUp();
    MakeRichDocument(doc);
  }
  // Opens the document with a storage manager for Parents and copies it with the block
  // check, as the open makes the working copy (progress message as given); CopyTo's result.
  // beforeCopy runs between.
  OSErr OpenAndCopy(const std::function<void()>& beforeCopy = nullptr, std::int16_t message = 0) {
    EXPECT_EQ(doc.Open(), noErr);
    manager = new CPackMan;
    manager->Init(0, 12, doc.superBlock->GetFileHdr(kParents), doc.file,
                  BlockHeader{kPackedDataBlockTag, std::uint16_t(kParents), 0, 0});
    doc.file->SetPackedTableManager(kParents, manager);
    copyPath = doc.path + ".copy";
    WriteTextFile(copyPath, "");
    CDataFile copy(copyPath.c_str());
    EXPECT_EQ(copy.Open(GENERIC_READ | GENERIC_WRITE), noErr);
    if (beforeCopy) beforeCopy();
    doc.file->newBlockMode = true;
    OSErr result = doc.file->CopyTo(&copy, message, true);
    doc.file->newBlockMode = false;
    copy.Close();
    return result;
  }
  void TearDown() override {
    if (manager) manager->Dispose();
    BlockFileTest::TearDown();
  }

  TestDocument doc;
  CPackMan* manager = nullptr;
  std::string copyPath;
};

TEST_F(CopyTest, CopiedPackedBlocksBuildTheSlotMap) {
  ASSERT_EQ(OpenAndCopy(), noErr);
  EXPECT_EQ(ReadTextFile(copyPath), ReadTextFile(doc.path));
  ASSERT_TRUE(manager->HasSlotMap());
  EXPECT_EQ(manager->GetBlockAddrForSlot(0), kPackedBlock * B);
  EXPECT_EQ(manager->GetBlockAddrForSlot(7), kPackedBlock * B);
  EXPECT_EQ(manager->GetBlockAddrForSlot(3), 0u);
  EXPECT_EQ(manager->GetFreeCountForBlock(kPackedBlock * B), B - 14 - 2 * 16);
}

TEST_F(CopyTest, ARunWithFailedBlocksLogsEachAndTakesNothingIn) {
  FlipByteOnDisk(doc.path, kFixedBlock * B + 300);
  FlipByteOnDisk(doc.path, kPackedBlock * B + 300);
  LogRecorder log;
  EXPECT_EQ(OpenAndCopy(), kCorruptBlockErr);
  EXPECT_EQ(log.Count("[ERROR] CRC error in block 2 (0x2), sig = DATA, file = 0"), 1);
  EXPECT_EQ(log.Count("[ERROR] CRC error in block 4 (0x4), sig = 0xabc6"), 1);
  EXPECT_FALSE(manager->HasSlotMap());
}

// The mark is made where the block is kept: in the cache when the open fills it, in the
// bytes copied otherwise.
TEST_F(CopyTest, APackedBlockOfAnUnknownTableIsSetAside) {
  ASSERT_EQ(doc.Open(), noErr);
  for (const bool fill : {true, false}) {
    const StOpenFillsCache filling(fill);
    for (std::uint16_t table : {std::uint16_t(kTableCount), std::uint16_t(40)}) {
      std::vector<unsigned char> block(B, 0);
      EncodeBlockHeader(BlockHeader{kPackedDataBlockTag, table, 0, 0}, block.data());
      StampBlockCheck(block.data(), B, kAuxBlock * B);
      LogRecorder log;
      doc.file->newBlockMode = true;
      EXPECT_TRUE(doc.file->CheckBlockCRC(kAuxBlock * B, block.data(), B));
      doc.file->newBlockMode = false;
      EXPECT_EQ(log.Count("[ERROR] bad block hdr"), 1) << table;
      const unsigned char* kept = fill ? doc.file->GetCacheBufferPtr(kAuxBlock * B, false) : block.data();
      EXPECT_EQ(BlockTag(kept), kIndexPageBlockTag) << table << (fill ? ", filling" : "");
      doc.file->CacheInit(64);  // forget the block
    }
  }
}

// Debug mode copies a damaged run as it is; nothing of it is taken in.
TEST_F(CopyTest, InDebugModeADamagedRunIsCopiedAsItIsAndNotTakenIn) {
  FlipByteOnDisk(doc.path, kPackedBlock * B + 300);
  DebugMode = kDebugModeOn;
  LogRecorder log;
  ASSERT_EQ(OpenAndCopy(), noErr);
  EXPECT_EQ(log.Count("[ERROR] CRC error in block 4 (0x4), sig = 0xabc6"), 1);
  EXPECT_EQ(ReadTextFile(copyPath), ReadTextFile(doc.path));
  EXPECT_FALSE(manager->HasSlotMap());
}

// A read or a write that fails half-way through the copy ends it with the file's error,
// and the cache still answers every block with the file's bytes.
TEST_F(CopyTest, AFailedReadOrWriteEndsTheCopyAndLeavesTheCacheWhole) {
  const struct {
    const char* name;
    void (*plant)();
    OSErr error;
  } cases[] = {
      {"read", [] { gFileFaults.readErrno = EIO; }, ioErr},
      {"write", [] { gFileFaults.writeErrno = ENOSPC; }, dskFulErr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenAndCopy(c.plant), c.error);
    ResetFileFaults();
    manager->Dispose();
    manager = nullptr;
    const std::string bytes = ReadTextFile(doc.path);
    for (std::uint32_t block = 0; block < doc.superBlock->blockCount; ++block) {
      EXPECT_EQ(std::memcmp(doc.file->GetCacheBufferPtr(block * B, false), bytes.data() + block * B, B), 0) << block;
    }
  }
}

// ---- The copy on two threads ----

// A document of more 128 KiB runs than the copy reads ahead of its writes: packed blocks of
// Parents, block 2 + k holding slots 2k and 2k + 1. The blocks are written from the cache
// lines on the writer's thread while the next runs are read and taken in.
class ThreadedCopyTest : public CopyTest {
 protected:
  static constexpr std::uint32_t kPackedBlocks = 200;  // 1.6 MB: 12 runs and a part
  static constexpr std::uint32_t kRun = 131072;
  static constexpr std::uint32_t kDamagedBlock = 150;  // in run 9

  void SetUp() override {
    BlockFileTest::SetUp();
    ASSERT_EQ(doc.Open(), noErr);
    for (std::uint32_t k = 0; k < kPackedBlocks; ++k) {
      WritePackedSlots(doc.file, AllocBlock(doc.file, kPackedDataBlockTag, kParents), {2 * k, 2 * k + 1});
    }
    CFileHdr* parents = doc.superBlock->GetFileHdr(kParents);
    parents->dataBlockCount = kPackedBlocks;
    parents->recordCount = parents->slotCount = 2 * kPackedBlocks;
    doc.Close();
    fileBytes = ReadTextFile(doc.path);
  }
  // What the take-in learnt: each slot's block (and the offset a read then finds its record
  // at, noted by the first read of the block), each block's free bytes.
  std::vector<std::uint64_t> TakenIn(CPackMan* packed) {
    std::vector<std::uint64_t> seen;
    for (std::uint32_t slot = 0; slot < 2 * kPackedBlocks; ++slot) {
      const std::uint32_t address = packed->GetBlockAddrForSlot(slot);
      std::uint64_t version = 0;
      const unsigned char* block = doc.file->GetCachedBlock(address, &version);
      if (packed->RecordOffset(slot, version) < 0) packed->NoteRecordOffsets(block, version);
      seen.push_back(std::uint64_t(address) << 32 | std::uint32_t(packed->RecordOffset(slot, version)));
    }
    for (std::uint32_t k = 0; k < kPackedBlocks; ++k) seen.push_back(packed->GetFreeCountForBlock((k + 2) * B));
    return seen;
  }
  // The copy holds the document's first `runs` runs and nothing after them.
  void ExpectRunsCopied(std::uint32_t runs) {
    const std::string copied = ReadTextFile(copyPath);
    ASSERT_EQ(copied.size(), fileBytes.size());
    EXPECT_TRUE(copied.compare(0, runs * kRun, fileBytes, 0, runs * kRun) == 0);
    EXPECT_EQ(copied.find_first_not_of('\0', runs * kRun), std::string::npos);
  }
  // The copy holds a first part of the document, shorter than the whole, and zeros after it.
  void ExpectAPartCopied() {
    const std::string copied = ReadTextFile(copyPath);
    ASSERT_EQ(copied.size(), fileBytes.size());
    const std::size_t end = copied.find_last_not_of('\0') + 1;
    EXPECT_LT(end, fileBytes.size());
    EXPECT_TRUE(copied.compare(0, end, fileBytes, 0, end) == 0);
  }
  // A record of block kDamagedBlock with a length no record has, its block check made
  // again: only the take-in finds it.
  void SpoilARecord() {
    std::string bytes = fileBytes;
    auto* block = reinterpret_cast<unsigned char*>(bytes.data()) + kDamagedBlock * B;
    WriteLittle16(block + kPackedBlockStart + kPackedHeaderSize + 2, 6);
    StampBlockCheck(block, B, kDamagedBlock * B);
    WriteTextFile(doc.path, bytes);
  }

  // The threaded copy's take-in against the whole file taken in at once on this thread.
  void CopyAndTakeInAsTheSerialTakeIn();

  std::string fileBytes;
};

TEST_F(ThreadedCopyTest, CopiesAndTakesInAsTheSerialTakeIn) {
  for (const bool fill : {false, true}) {
    SCOPED_TRACE(fill ? "the open fills the cache" : "the open leaves the cache");
    const StOpenFillsCache filling(fill);
    CopyAndTakeInAsTheSerialTakeIn();
    manager->Dispose();
    manager = nullptr;
    doc.Discard();
  }
}

void ThreadedCopyTest::CopyAndTakeInAsTheSerialTakeIn() {
  ASSERT_EQ(OpenAndCopy(), noErr);
  EXPECT_TRUE(ReadTextFile(copyPath) == fileBytes);
  const std::vector<std::uint64_t> threaded = TakenIn(manager);
  EXPECT_EQ(threaded[2 * 77 + 1], std::uint64_t(79 * B) << 32 | (kPackedBlockStart + kPackedHeaderSize));

  // The whole file given to the take-in at once, on this thread.
  manager->Dispose();
  ASSERT_EQ(doc.Open(), noErr);
  manager = new CPackMan;
  manager->Init(0, 12, doc.superBlock->GetFileHdr(kParents), doc.file,
                BlockHeader{kPackedDataBlockTag, std::uint16_t(kParents), 0, 0});
  doc.file->SetPackedTableManager(kParents, manager);
  doc.file->newBlockMode = true;
  ASSERT_TRUE(doc.file->CheckBlockCRC(0, fileBytes.data(), std::uint32_t(fileBytes.size())));
  doc.file->newBlockMode = false;
  EXPECT_TRUE(TakenIn(manager) == threaded);
}

// Damage found in a run ends the copy with the report a copy on one thread makes, once the
// runs before it are written.
TEST_F(ThreadedCopyTest, DamageFoundMidwayEndsTheCopyAfterTheRunsBeforeIt) {
  {
    SCOPED_TRACE("a block failing its check");
    FlipByteOnDisk(doc.path, kDamagedBlock * B + 300);
    LogRecorder log;
    EXPECT_EQ(OpenAndCopy(), kCorruptBlockErr);
    EXPECT_EQ(log.Count("[ERROR] CRC error in block 150 (0x96), sig = 0xabc6"), 1);
    ExpectRunsCopied(kDamagedBlock * B / kRun);
  }
  manager->Dispose();
  manager = nullptr;
  {
    SCOPED_TRACE("a damaged record");
    SpoilARecord();
    LogRecorder log;
    EXPECT_THROW(OpenAndCopy(), FatalExit);
    int reported = 0;
    for (const std::string& line : log.lines()) {
      reported += line.rfind("[ERROR] damaged packed record at offset 28 of block 150\n", 0) == 0;
    }
    EXPECT_EQ(reported, 1);
  }
}

// A write failing on the writer's thread (a full disk) is the copy's error, before any
// damage found in the runs read after it; nothing after it is written, and the cache holds
// every block as the file does.
TEST_F(ThreadedCopyTest, AWriteFailingOnTheWriterThreadIsTheCopysError) {
  enum Damage { kSound, kFailedCheck, kDamagedRecord };
  const struct {
    const char* name;
    Damage damage;
  } cases[] = {
      {"sound document", kSound},
      {"then a block failing its check", kFailedCheck},
      {"then a damaged record", kDamagedRecord},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteTextFile(doc.path, fileBytes);
    if (c.damage == kFailedCheck) FlipByteOnDisk(doc.path, kDamagedBlock * B + 300);
    if (c.damage == kDamagedRecord) SpoilARecord();
    LogRecorder log;
    // The second write, in the first run (its resident blocks go from the buffer).
    const OSErr result = OpenAndCopy([] {
      gFileFaults.writeErrno = ENOSPC;
      gFileFaults.writeCallsBeforeError = 1;
    });
    ResetFileFaults();
    EXPECT_EQ(result, dskFulErr);
    EXPECT_EQ(log.Count("[ERROR] CRC error in block 150 (0x96), sig = 0xabc6"), 0);
    ExpectAPartCopied();
    manager->Dispose();
    manager = nullptr;
  }
  const std::string bytes = ReadTextFile(doc.path);
  for (std::uint32_t block = 0; block < kDamagedBlock; ++block) {
    EXPECT_EQ(std::memcmp(doc.file->GetCacheBufferPtr(block * B, false), bytes.data() + block * B, B), 0) << block;
  }
}

// A legacy block's conversion as a test makes it: a block whose last byte is 1 gets 2.
bool ConvertMarkedBlock(CBlockFile*, unsigned char* block) {
  if (block[B - 1] != 1) return false;
  block[B - 1] = 2;
  return true;
}

// The kernel's file-to-file copy gives the copy the general way gives: taken by the kernel,
// declined by it (another file system) and made in short steps. A block changed as it is
// taken in is written as changed. A real failure of the kernel copy is the copy's error.
TEST_F(ThreadedCopyTest, TheKernelCopyGivesTheCopyOfTheGeneralWay) {
  constexpr std::uint32_t kConverted = 100;
  std::string bytes = fileBytes;
  auto* block = reinterpret_cast<unsigned char*>(bytes.data()) + kConverted * B;
  block[B - 1] = 1;
  StampBlockCheck(block, B, kConverted * B);
  WriteTextFile(doc.path, bytes);
  std::string expected = bytes;
  block = reinterpret_cast<unsigned char*>(expected.data()) + kConverted * B;
  block[B - 1] = 2;
  StampBlockCheck(block, B, kConverted * B);

  const BlockByteOrderConverter saved = gSwapBlockByteOrder;
  gSwapBlockByteOrder = ConvertMarkedBlock;
  const struct {
    const char* name;
    bool kernel;
    FileFaults faults;
    OSErr error;
  } cases[] = {
      {"the general way", false, {}, noErr},
      {"the kernel copy", true, {}, noErr},
      {"declined by the kernel", true, {.copyErrno = EXDEV}, noErr},
      {"in short steps", true, {.maxWriteChunk = 1000}, noErr},
      {"a full disk", true, {.copyErrno = ENOSPC}, dskFulErr},
      {"a full disk, not copied by the kernel", false, {.copyErrno = ENOSPC}, noErr},
  };
  for (const bool fill : {false, true}) {
    const StOpenFillsCache filling(fill);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (fill ? ", the open filling the cache" : ""));
      doc.Discard();
      WriteTextFile(doc.path, bytes);
      const StKernelCopy kernel(c.kernel);
      EXPECT_EQ(OpenAndCopy([&] { gFileFaults = c.faults; }), c.error);
      ResetFileFaults();
      if (c.error == noErr) {
        EXPECT_TRUE(ReadTextFile(copyPath) == expected);
      }
      manager->Dispose();
      manager = nullptr;
    }
  }
  gSwapBlockByteOrder = saved;
}

// A fault planned at each write call of the copy in turn, as the fault sweep plants them: a
// failed call is the copy's error with every write before it made and none after it; a
// short write is completed by the next call.
TEST_F(ThreadedCopyTest, AFaultAtEveryWriteOfTheCopy) {
  ResetIOFaults();
  ASSERT_EQ(OpenAndCopy(), noErr);
  const std::uint64_t calls = IOCalls().Total();
  ASSERT_GT(calls, 10u);
  for (std::uint64_t call = 1; call <= calls; ++call) {
    for (IOFaultPlan::Kind kind : {IOFaultPlan::kFail, IOFaultPlan::kShort}) {
      SCOPED_TRACE(testing::Message() << "call " << call << (kind == IOFaultPlan::kFail ? " fails" : " is short"));
      manager->Dispose();
      manager = nullptr;
      doc.Discard();  // its close syncs the file: numbered from the copy's first write on
      ResetIOFaults();
      SetIOFaultPlan({kind, call, ENOSPC});
      const OSErr result = OpenAndCopy();
      EXPECT_TRUE(IOFaultMet());
      const std::string copied = ReadTextFile(copyPath);
      if (kind == IOFaultPlan::kShort) {
        EXPECT_EQ(result, noErr);
        EXPECT_TRUE(copied == fileBytes);
        continue;
      }
      EXPECT_EQ(result, dskFulErr);
      ExpectAPartCopied();
      EXPECT_EQ(IOCalls().writes, call);  // nothing written after the failure
    }
  }
  ResetIOFaults();
}

// A read of a later run that fails, or meets the file's end (the file shortened after the
// copy took its length), is the copy's error, the runs before it written; damage in an
// earlier run is reported in its place: the first failure in file order wins.
TEST_F(ThreadedCopyTest, AFailedReadInALaterRunGivesWayToEarlierDamage) {
  // The read calls of a sound copy: the last whole run's is the last but one.
  std::uint32_t reads = 0;
  ASSERT_EQ(OpenAndCopy([] {
              gFileFaults.readErrno = EIO;
              gFileFaults.readCallsBeforeError = 1000000;
            }),
            noErr);
  reads = 1000000 - std::uint32_t(gFileFaults.readCallsBeforeError);
  ResetFileFaults();
  constexpr std::uint32_t kLastRun = 11;
  const std::function<void()> failLastRunsRead = [&] {
    gFileFaults.readErrno = EIO;
    gFileFaults.readCallsBeforeError = int(reads) - 2;
  };
  const std::function<void()> shortenInLastRun = [&] {
    doc.file->growAhead = true;  // the copy takes the length the file had at its open
    doc.file->logicalEOF = doc.file->physicalEOF = std::uint32_t(fileBytes.size());
    ASSERT_EQ(truncate(doc.path.c_str(), kLastRun * kRun + kRun / 2), 0);
  };
  const struct {
    const char* name;
    bool damaged;
    const std::function<void()>* plant;
    OSErr result;
  } cases[] = {
      {"a read error", false, &failLastRunsRead, ioErr},
      {"a short read", false, &shortenInLastRun, eofErr},
      {"damage, then a read error", true, &failLastRunsRead, kCorruptBlockErr},
      {"damage, then a short read", true, &shortenInLastRun, kCorruptBlockErr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    manager->Dispose();
    manager = nullptr;
    doc.Discard();
    WriteTextFile(doc.path, fileBytes);
    if (c.damaged) FlipByteOnDisk(doc.path, kDamagedBlock * B + 300);
    LogRecorder log;
    EXPECT_EQ(OpenAndCopy(*c.plant), c.result);
    ResetFileFaults();
    EXPECT_EQ(log.Count("[ERROR] CRC error in block 150 (0x96), sig = 0xabc6"), c.damaged ? 1 : 0);
    ExpectRunsCopied(c.damaged ? kDamagedBlock * B / kRun : kLastRun);
  }
}

// Stop is answered between runs as before: the copy ends once the runs read are written.
TEST_F(ThreadedCopyTest, StopEndsTheCopyAfterTheFirstRun) {
  StartProgress(1, 10, 0);
  PressProgressStop();
  EXPECT_EQ(OpenAndCopy(nullptr, 30), kCopyStopped);
  EndProgress();
  ExpectRunsCopied(1);
}

// ---- The cache ----

// 32 KiB blocks: one 4 MiB chunk holds 128 lines.
constexpr std::uint32_t kBig = 32768;
constexpr std::uint32_t kBigLines = 128;

class CacheTest : public BlockFileTest {
 protected:
  // A file of `blocks` blocks, reopened with 4 hash buckets.
  void MakeFile(bool checked, std::uint32_t blocks = kBigLines + 2) {
    ASSERT_EQ(doc.Open(checked), noErr);
    while (doc.superBlock->blockCount < blocks) AllocBlock(doc.file, kFixedDataBlockTag);
    doc.Close();
    ASSERT_EQ(doc.Open(checked), noErr);  // block 0 is now the only block in the cache
    doc.file->CacheInit(4);
    ASSERT_EQ(doc.file->lineCount, kBigLines);
    ASSERT_EQ(doc.file->bucketCount, 4u);
  }
  void Load(std::uint32_t block) { doc.file->GetCacheBufferPtr(block * kBig, false); }
  unsigned char Cached(std::uint32_t block) {
    unsigned char byte = 0;
    EXPECT_EQ(doc.file->ReadBytes(block * kBig + 100, &byte, 1), noErr);
    return byte;
  }

  TestDocument doc{kBig, 16};
};

TEST_F(CacheTest, TheLeastRecentlyUsedLineIsReusedFirst) {
  MakeFile(false);
  for (std::uint32_t block = 0; block < kBigLines; ++block) Load(block);  // every line in use
  Load(1);                 // blocks 1 and 5 share a bucket; 1 is now the most recent
  Load(kBigLines);         // reuses block 0's line
  Load(kBigLines + 1);     // reuses block 2's line
  for (std::uint32_t block : {1u, 2u, 5u}) FlipByteOnDisk(doc.path, block * kBig + 100);
  EXPECT_EQ(Cached(1), 0);     // still resident: the file's change is not seen
  EXPECT_EQ(Cached(5), 0);
  EXPECT_EQ(Cached(2), 0x20);  // was reused, so read again
}

// A block asked for ahead of its read is one the cache does not hold, so that its read will
// fill a line; the ask itself reads nothing into the cache.
TEST_F(CacheTest, ABlockIsAskedForAheadOnlyWhileTheCacheDoesNotHoldIt) {
  const StFastPaths fastPaths(SFastPaths{});  // the ways compared below, whatever the environment says
  MakeFile(false);
  const std::uint32_t fills = doc.file->Fills();
  EXPECT_TRUE(doc.file->ReadAhead(kBig + 100));
  EXPECT_FALSE(doc.file->ReadAhead(0));  // no block named
  EXPECT_EQ(doc.file->Fills(), fills);
  {
    const StReadAheadBlocks off(false);
    EXPECT_FALSE(doc.file->ReadAhead(kBig + 100));
  }
  Load(1);
  EXPECT_FALSE(doc.file->ReadAhead(kBig + 100));
  EXPECT_TRUE(doc.file->ReadAhead(2 * kBig));
}

// The memory of a freed cache serves the next one (a reopening need not have the kernel
// zero fresh pages), but never its content: every block is read again from the file.
TEST_F(CacheTest, AFreedCacheLendsItsMemoryButNotItsBlocks) {
  MakeFile(false);
  Load(1);
  const unsigned char* line = doc.file->GetCacheBufferPtr(kBig, false);
  FlipByteOnDisk(doc.path, kBig + 100);
  EXPECT_EQ(Cached(1), 0);  // resident
  doc.file->CacheDispose();
  doc.file->CacheInit(4);
  Load(1);
  EXPECT_EQ(doc.file->GetCacheBufferPtr(kBig, false), line);
  EXPECT_EQ(Cached(1), 0x20);  // read from the file into the same memory
}

// What a line holds under the version a read was given lasts until the line is handed out
// for writing, refilled with another block or the cache is made anew.
TEST_F(CacheTest, ALineHoldsWhatWasReadUntilItIsWrittenRefilledOrTheCacheRemade) {
  MakeFile(false, 2 * kBigLines + 2);
  std::uint64_t version = 0;
  std::int32_t line = -1;
  const auto read = [&](std::uint32_t block) { doc.file->GetCachedBlock(block * kBig, &version, &line); };
  read(1);
  Load(2);
  EXPECT_TRUE(doc.file->LineHolds(line, kBig, version));
  EXPECT_FALSE(doc.file->LineHolds(line, 2 * kBig, version));
  EXPECT_FALSE(doc.file->LineHolds(line, kBig, version + 1));
  doc.file->GetCacheBufferPtr(kBig + 100, true);  // handed out for writing
  EXPECT_FALSE(doc.file->LineHolds(line, kBig, version));
  read(1);
  for (std::uint32_t block = 2; block < 2 * kBigLines + 2; ++block) Load(block);  // evicts it
  EXPECT_FALSE(doc.file->LineHolds(line, kBig, version));
  read(1);
  ASSERT_EQ(doc.file->FlushCache(), noErr);
  doc.file->CacheDispose();
  EXPECT_FALSE(doc.file->LineHolds(line, kBig, version));
  doc.file->CacheInit(4);
  EXPECT_FALSE(doc.file->LineHolds(line, kBig, version));
  read(1);
  EXPECT_TRUE(doc.file->LineHolds(line, kBig, version));
}

// A pass over more blocks than the cache holds, reading each block a few times in a row as
// a scan reads its records, evicts the blocks read once before those in steady use.
// (Cached reads a block through the cache; a byte flipped on disk shows whether it did.)
TEST_F(CacheTest, APassOverMoreBlocksThanTheCacheKeepsTheBlocksInUse) {
  ASSERT_EQ(doc.Open(false), noErr);
  constexpr std::uint32_t kBlocks = 40 + 2 * kBigLines;
  while (doc.superBlock->blockCount < kBlocks) AllocBlock(doc.file, kFixedDataBlockTag);
  doc.Close();
  ASSERT_EQ(doc.Open(false), noErr);
  doc.file->CacheInit(4);
  ASSERT_EQ(doc.file->lineCount, kBigLines);
  const auto readTwice = [&](std::uint32_t first, std::uint32_t last) {
    for (int round = 0; round < 2; ++round) {
      for (std::uint32_t block = first; block <= last; ++block) Load(block);
    }
  };
  readTwice(1, 40);  // the working set, used again after other blocks came in
  for (std::uint32_t block = 41; block < kBlocks; ++block) {
    for (int record = 0; record < 3; ++record) Load(block);
  }
  for (std::uint32_t block : {1u, 2u, 20u, 41u, kBlocks - 1}) FlipByteOnDisk(doc.path, block * kBig + 100);
  EXPECT_EQ(Cached(1), 0);
  EXPECT_EQ(Cached(20), 0);
  EXPECT_EQ(Cached(kBlocks - 1), 0);  // the pass's last block
  EXPECT_EQ(Cached(41), 0x20);        // the pass's first block was reused

  // The blocks in steady use hold at most three quarters of the lines: a new working set
  // of 80 blocks takes over from the old one, which the next pass then evicts.
  readTwice(41, 120);
  for (std::uint32_t block = 121; block < kBlocks; ++block) Load(block);
  FlipByteOnDisk(doc.path, 100 * kBig + 100);
  EXPECT_EQ(Cached(100), 0);
  EXPECT_EQ(Cached(2), 0x20);
}

// A block read again soon after it left the trial list (a scan run again over more blocks
// than the trial list holds) is kept, and a later one-off pass does not evict it; once
// half as many other blocks as the cache has lines were evicted after it, it is forgotten
// and goes on trial.
TEST_F(CacheTest, ABlockReadAgainSoonAfterItsEvictionIsKept) {
  struct Case {
    std::uint32_t evictionsBetween;  // other blocks evicted before block 1 is read again
    bool kept;
  };
  for (const Case c : {Case{0, true}, Case{kBigLines / 4, true}, Case{kBigLines / 2, false}}) {
    SCOPED_TRACE(c.evictionsBetween);
    constexpr std::uint32_t kPass = kBigLines + 8;
    MakeFile(false, 2 * kBigLines + 2 + kPass);
    std::uint32_t next = 1;
    const auto loadOnce = [&](std::uint32_t count) {
      for (std::uint32_t i = 0; i < count; ++i) Load(next++);
    };
    loadOnce(kBigLines + 1);  // fills every line, then evicts block 1
    loadOnce(c.evictionsBetween);
    Load(1);
    const std::uint32_t passStart = next;
    for (std::uint32_t i = 0; i < kPass; ++i, ++next) {
      for (int record = 0; record < 3; ++record) Load(next);
    }
    for (std::uint32_t block : {1u, passStart, next - 1}) FlipByteOnDisk(doc.path, block * kBig + 100);
    EXPECT_EQ(Cached(1), c.kept ? 0 : 0x20);
    EXPECT_EQ(Cached(next - 1), 0);
    EXPECT_EQ(Cached(passStart), 0x20);
    doc.Discard();
    WriteTextFile(doc.path, "");
  }
}

// Blocks read for one record each (GetBlockForOneRead) pass through a few lines of their
// own: a pass of more of them than the cache holds leaves the blocks read before it in
// place, and one of them used again is cached as any other. With BV_PASSING_BLOCKS=0 the
// same pass takes trial lines and evicts the blocks before it; the bytes read are the
// file's either way.
TEST_F(CacheTest, BlocksReadForOneRecordPassWithoutEvictingTheOthers) {
  for (const bool passing : {true, false}) {
    SCOPED_TRACE(passing);
    const StPassingBlocks switched(passing);
    constexpr std::uint32_t kPass = kBigLines + 8;
    MakeFile(false, 42 + kPass);
    for (std::uint32_t block = 1; block <= 40; ++block) Load(block);
    std::uint64_t version = 0;
    std::int32_t line = -1;
    const auto readOnce = [&](std::uint32_t block) { doc.file->GetBlockForOneRead(block * kBig, &version, &line); };
    readOnce(41);
    Load(41);  // used again: no longer passing
    for (std::uint32_t block = 42; block < 42 + kPass; ++block) readOnce(block);
    for (std::uint32_t block : {1u, 40u, 41u, 42u, 41 + kPass}) FlipByteOnDisk(doc.path, block * kBig + 100);
    EXPECT_EQ(Cached(1), passing ? 0 : 0x20);
    EXPECT_EQ(Cached(40), passing ? 0 : 0x20);
    EXPECT_EQ(Cached(41), passing ? 0 : 0x20);
    EXPECT_EQ(Cached(41 + kPass), 0);  // the pass's last block
    EXPECT_EQ(Cached(42), 0x20);       // passed
    doc.Discard();
    WriteTextFile(doc.path, "");
  }
}

// A cache whose lines are made as they are first taken evicts as one made whole: the same
// work (reads, reads for one record, writes, and more blocks than the cache holds) leaves
// the same blocks resident, each holding the file's bytes, with the same count of fills.
TEST_F(CacheTest, LinesMadeAtFirstUseEvictAsACacheMadeWhole) {
  const auto run = [&](bool atFirstUse) {
    const StPathSwitch<&SFastPaths::linesAtFirstUse> switched(atFirstUse);
    constexpr std::uint32_t kBlocks = 3 * kBigLines;
    MakeFile(false, kBlocks);
    std::uint64_t version = 0;
    std::int32_t line = -1;
    std::uint32_t next = 7;
    for (std::uint32_t step = 0; step < 6 * kBigLines; ++step) {
      next = (next * 37 + 11) % (step < 2 * kBigLines ? kBigLines / 2 : kBlocks);
      if (step % 5 == 0) {
        doc.file->GetBlockForOneRead(next * kBig, &version, &line);
      } else if (step % 7 == 0) {
        doc.file->GetCacheBufferPtr(next * kBig, true)[200] = std::uint8_t(step);
      } else {
        Load(next);
      }
    }
    std::vector<bool> resident;
    for (std::uint32_t block = 0; block < kBlocks; ++block) resident.push_back(doc.file->IsResident(block * kBig));
    const std::uint32_t fills = doc.file->Fills();
    EXPECT_EQ(doc.file->FlushCache(), noErr);
    doc.Discard();
    WriteTextFile(doc.path, "");
    return std::make_pair(resident, fills);
  };
  const auto made = run(true);
  EXPECT_EQ(made, run(false));
  EXPECT_LT(std::count(made.first.begin(), made.first.end(), true), std::ptrdiff_t(kBigLines) + 1);
}

// The open's copy of a document larger than the cache: every block is read into the line
// that takes it in, lines are reused as the copy goes on, and the cache stays consistent.
TEST_F(CacheTest, CopyingMoreBlocksThanTheCacheTakesEachInAndCopiesThemWhole) {
  ASSERT_EQ(doc.Open(), noErr);
  constexpr std::uint32_t kBlocks = 2 * kBigLines + 3;
  while (doc.superBlock->blockCount < kBlocks) AllocBlock(doc.file, kFixedDataBlockTag, 0, doc.superBlock->blockCount);
  doc.Close();
  ASSERT_EQ(doc.Open(), noErr);
  doc.file->CacheInit(4);
  Load(5);  // resident before the copy
  const std::string copyPath = doc.path + ".copy";
  WriteTextFile(copyPath, "");
  CDataFile copy(copyPath.c_str());
  ASSERT_EQ(copy.Open(GENERIC_READ | GENERIC_WRITE), noErr);
  doc.file->newBlockMode = true;
  EXPECT_EQ(doc.file->CopyTo(&copy, 0, true), noErr);
  doc.file->newBlockMode = false;
  copy.Close();
  const std::string bytes = ReadTextFile(doc.path);
  EXPECT_TRUE(ReadTextFile(copyPath) == bytes);
  std::uint64_t version = 0;
  EXPECT_NE(doc.file->GetCachedBlock((kBlocks - 1) * kBig, &version), nullptr);
  for (std::uint32_t block = 0; block < kBlocks; ++block) {
    const unsigned char* cached = doc.file->GetCacheBufferPtr(block * kBig, false);
    EXPECT_EQ(std::memcmp(cached, bytes.data() + std::size_t(block) * kBig, kBig), 0) << block;
  }
}

TEST_F(CacheTest, AReusedDirtyLineIsWrittenBackStamped) {
  MakeFile(true);
  unsigned char byte = 0x5A;
  ASSERT_EQ(doc.file->WriteBytes(1 * kBig + 100, &byte, 1), noErr);
  for (std::uint32_t block = 2; block < kBigLines + 2; ++block) Load(block);
  std::string bytes = ReadTextFile(doc.path);
  const auto* block = reinterpret_cast<const unsigned char*>(bytes.data()) + kBig;
  EXPECT_EQ(block[100], 0x5A);
  EXPECT_TRUE(VerifyBlockCheck(block, kBig, kBig));
}

// The line GetCacheBufferPtr gave last is given again for its block only while it still
// holds that block: reused for another since, the block is looked up and read as ever.
TEST_F(CacheTest, TheLineGivenLastIsGivenAgainOnlyWhileItHoldsItsBlock) {
  for (bool fast : {false, true}) {
    StStorageFastPaths paths(fast);
    MakeFile(true);
    const unsigned char mark = fast ? 0x5B : 0x5A;
    doc.file->GetCacheBufferPtr(1 * kBig, true)[100] = mark;
    for (std::uint32_t block = 2; block < kBigLines + 2; ++block) Load(block);
    ASSERT_FALSE(doc.file->IsResident(1 * kBig));
    unsigned char* again = doc.file->GetCacheBufferPtr(1 * kBig + 7, false);
    EXPECT_EQ(again[100], mark);  // written back, and read in again
    EXPECT_EQ(doc.file->GetCacheBufferPtr(1 * kBig + 9, true), again);
    EXPECT_EQ(Cached(1), mark);
    doc.Close();
  }
}

TEST_F(BlockFileTest, MisuseOfTheCacheIsAFailure) {
  TestDocument doc;
  ASSERT_EQ(doc.Open(), noErr);
  unsigned char bytes[16];
  EXPECT_NE(FatalReason([&] { doc.file->ReadBytes(B - 8, bytes, 16); }).find("crosses a block"), std::string::npos);
  EXPECT_NE(FatalReason([&] { doc.file->GetBlockBuffer(doc.file->lineCount); }).find("out of range"),
            std::string::npos);
  ASSERT_EQ(doc.file->FlushCache(), noErr);
  doc.file->CacheDispose();
  EXPECT_NE(FatalReason([&] { doc.file->GetCacheBufferPtr(0, false); }).find("no cache"), std::string::npos);
  // Without a cache, bytes go straight through the file.
  ASSERT_EQ(doc.file->ReadBytes(B, bytes, 2), noErr);
  EXPECT_EQ(ReadLittle16(bytes), kApplDataBlockTag);
}

TEST_F(BlockFileTest, ACloneSharesTheFileButNotTheCache) {
  TestDocument doc;
  ASSERT_EQ(doc.Open(), noErr);
  auto* clone = static_cast<CBlockFile*>(doc.file->Clone());
  EXPECT_FALSE(clone->HasCache());
  EXPECT_EQ(clone->blockCheck, nullptr);
  EXPECT_EQ(clone->resourceMap, nullptr);
  clone->Dispose();
  unsigned char tag[2];
  ASSERT_EQ(doc.file->ReadBytes(0, tag, 2), noErr);  // the original's cache is intact
  EXPECT_EQ(ReadLittle16(tag), kSuperBlockTag);
  doc.Close();
  EXPECT_EQ(ReadTextFile(doc.path).size(), 2 * B);
}

TEST_F(BlockFileTest, FailedBlockInputOrOutputEndsTheProcess) {
  TestDocument doc;
  MakeRichDocument(doc);
  struct Case {
    const char* what;
    void (*inject)();
    const char* reason;
  };
  const Case cases[] = {
      {"read", [] { gFileFaults.readErrno = EIO; }, "Sorry. Unrecoverable error -36"},
      {"write", [] { gFileFaults.writeErrno = ENOSPC; }, "Sorry. Unrecoverable error -34"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(doc.Open(), noErr);
    unsigned char byte = 1;
    ASSERT_EQ(doc.file->WriteBytes(kFixedBlock * B + 50, &byte, 1), noErr);
    c.inject();
    std::string reason = FatalReason([&] {
      doc.file->GetCacheBufferPtr(kIndexBlock * B, false);
      doc.file->FlushCache();
    });
    ResetFileFaults();
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
  }
}

// A block file of its own on the file at path, with a cache of about lines lines (none for
// 0), opened with access.
CBlockFile* OpenOwnBlockFile(const std::string& path, std::uint32_t lines, std::uint32_t access) {
  auto* file = new CBlockFile(B, false);
  file->Init();
  file->SetPath(path.c_str());
  if (lines) file->CacheInit(lines);
  EXPECT_EQ(file->Open(access), noErr);
  return file;
}

TEST_F(BlockFileTest, ALengthThatCannotBeSetIsADiskFullFailure) {
  TestDocument doc;
  ASSERT_EQ(doc.Open(), noErr);
  doc.Close();
  CBlockFile* file = OpenOwnBlockFile(doc.path, 16, GENERIC_READ);  // a read-only file cannot grow
  CSuperBlock superBlock(file, &TestSchema());
  file->superBlock = &superBlock;
  ASSERT_EQ(superBlock.Read(), noErr);
  std::uint32_t number = 0;
  std::string reason = FatalReason([&] { file->Alloc(BlockHeader{kFixedDataBlockTag, 0, 0, 0}, &number); });
  EXPECT_NE(reason.find("Unrecoverable file system error"), std::string::npos) << reason;
  DebugMode = kDebugModeOn;
  EXPECT_NE(file->Alloc(BlockHeader{kFixedDataBlockTag, 0, 0, 0}, &number), noErr);
  EXPECT_EQ(superBlock.blockCount, 2u);
  file->Dispose();
}

TEST_F(BlockFileTest, TheCacheBelongsToOneThread) {
  TestDocument doc;
  ASSERT_EQ(doc.Open(), noErr);
  std::string reason;
  std::thread other([&] { reason = FatalReason([&] { doc.file->GetCacheBufferPtr(0, false); }); });
  other.join();
  EXPECT_NE(reason.find("block cache used from another thread"), std::string::npos) << reason;
}

// ---- Growing the file ----

TEST_F(BlockFileTest, AllocationMakesAZeroedBlockAndKeepsTheCallersMode) {
  TestDocument doc;
  ASSERT_EQ(doc.Open(), noErr);
  doc.file->newBlockMode = true;  // as a slot allocation has it
  std::uint32_t number = AllocBlock(doc.file, kPackedDataBlockTag, kThings, 9);
  EXPECT_TRUE(doc.file->newBlockMode);
  EXPECT_FALSE(doc.file->zeroFillMode);
  doc.file->newBlockMode = false;
  EXPECT_EQ(number, 2u);
  EXPECT_EQ(doc.superBlock->blockCount, 3u);
  const unsigned char* block = doc.file->GetCacheBufferPtr(number * B, false);
  BlockHeader header = DecodeBlockHeader(block);
  EXPECT_EQ(header.tag, kPackedDataBlockTag);
  EXPECT_EQ(header.value2, kThings);
  EXPECT_EQ(header.value4, 9u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(block) + 12, B - 12), std::string(B - 12, '\0'));
}

// A line that still holds a block cut off the file's end (its bytes changed in the cache)
// is made anew by the next allocation of that block, both ways, in the cache and on disk.
TEST_F(BlockFileTest, AllocationOverALineStillHoldingTheBlockGivesAZeroedBlock) {
  for (const bool fast : {true, false}) {
    SCOPED_TRACE(fast ? "fast paths" : "general path");
    const StStorageFastPaths paths(fast);
    TestDocument doc(B);
    ASSERT_EQ(doc.Open(), noErr);
    const std::uint32_t number = AllocBlock(doc.file, kFixedDataBlockTag, kThings, 1);
    const std::string junk(B - kBlockHeaderSize, 'x');
    ASSERT_EQ(doc.file->WriteBytes(number * B + kBlockHeaderSize, junk.data(), std::uint32_t(junk.size())), noErr);
    ASSERT_EQ(doc.file->SetLength(number * B), noErr);
    ASSERT_TRUE(doc.file->IsResident(number * B));
    ASSERT_EQ(AllocBlock(doc.file, kFixedDataBlockTag, kThings, 2), number);
    const unsigned char* block = doc.file->GetCacheBufferPtr(number * B, false);
    EXPECT_EQ(DecodeBlockHeader(block).value4, 2u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block) + 12, B - 12), std::string(B - 12, '\0'));
    doc.Close();
    const std::string bytes = ReadTextFile(doc.path);
    ASSERT_EQ(bytes.size(), (number + 1) * B);
    EXPECT_EQ(bytes.substr(number * B + 12), std::string(B - 12, '\0'));
  }
}

TEST_F(BlockFileTest, AllocationStopsBeforeFourGigabytes) {
  TestDocument doc;
  ASSERT_EQ(doc.Open(), noErr);
  ASSERT_EQ(doc.file->SetLength(0xFFFFE000u), noErr);  // sparse: one block short of 4 GiB
  std::uint32_t number = 0;
  std::string reason = FatalReason([&] { doc.file->Alloc(BlockHeader{kFixedDataBlockTag, 0, 0, 0}, &number); });
  EXPECT_NE(reason.find("Maximum database file size reached"), std::string::npos) << reason;
}

TEST_F(BlockFileTest, GrowAheadKeepsAReserveAndCutsItAtClose) {
  TestDocument doc(B, 64, true);
  ASSERT_EQ(doc.Open(), noErr);
  struct stat info;
  ASSERT_EQ(stat(doc.path.c_str(), &info), 0);
  EXPECT_EQ(std::uint64_t(info.st_size), B + kGrowAheadBytes);  // made at the first block
  std::uint32_t length = 0;
  ASSERT_EQ(doc.file->GetEOF(&length), noErr);
  EXPECT_EQ(length, 2 * B);
  AllocBlock(doc.file, kFixedDataBlockTag);
  ASSERT_EQ(stat(doc.path.c_str(), &info), 0);
  EXPECT_EQ(std::uint64_t(info.st_size), B + kGrowAheadBytes);  // inside the reserve
  doc.Close();
  ASSERT_EQ(stat(doc.path.c_str(), &info), 0);
  EXPECT_EQ(std::uint64_t(info.st_size), 3 * B);

  // Near the 32-bit limit the file grows to the length itself.
  ASSERT_EQ(doc.Open(), noErr);
  LogRecorder log;
  ASSERT_EQ(doc.file->SetLength(kGrowAheadLimit), noErr);
  EXPECT_EQ(log.Count("[ERROR] almost at max file length 4286578688"), 1);
  ASSERT_EQ(stat(doc.path.c_str(), &info), 0);
  EXPECT_EQ(std::uint64_t(info.st_size), kGrowAheadLimit);
  ASSERT_EQ(doc.file->SetLength(3 * B), noErr);
  doc.Discard();
  ASSERT_EQ(stat(doc.path.c_str(), &info), 0);
  EXPECT_EQ(std::uint64_t(info.st_size), 3 * B);
}

// The length a file open for writing keeps and its growth by allocation (fallocate, or
// ftruncate where the file system refuses it) against the general path: the same length
// after every growth, also to a copy of the file made meanwhile and, at every sync, to a
// reader opening the file; the same bytes at every sync and after the close, and no disk
// reserved beyond the end after the close. More blocks than the cache's lines, so that
// blocks made are written back while the file grows.
// Whether the file at path has disk space at or beyond size (a reserve left behind), asked
// of its extents: its block count also counts the file system's own blocks (an extent
// tree's once the file is in many pieces). Where extents cannot be asked, the count.
bool AllocatedBeyond(const std::string& path, std::uint64_t size) {
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return true;
  alignas(fiemap) unsigned char request[sizeof(fiemap) + sizeof(fiemap_extent)] = {};
  auto* map = reinterpret_cast<fiemap*>(request);
  map->fm_start = size;
  map->fm_length = FIEMAP_MAX_OFFSET - size;
  map->fm_extent_count = 1;
  bool beyond = false;
  if (ioctl(fd, FS_IOC_FIEMAP, map) == 0) {
    beyond = map->fm_mapped_extents != 0;
  } else {
    struct stat info {};
    beyond = fstat(fd, &info) != 0 || std::uint64_t(info.st_blocks) * 512 > size;
  }
  close(fd);
  return beyond;
}

TEST_F(BlockFileTest, GrowthKeepsTheGeneralPathsLengthsAndBytes) {
  struct Way {
    const char* what;
    bool fastPaths;
    int allocateErrno;
  };
  const Way ways[] = {{"general path", false, 0}, {"allocated", true, 0}, {"allocation refused", true, EOPNOTSUPP}};
  std::vector<std::string> synced, closed;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.what);
    const StStorageFastPaths fastPaths(way.fastPaths);
    gFileFaults.allocateErrno = way.allocateErrno;
    TestDocument doc(B, 16);  // one chunk of 512 lines
    ASSERT_EQ(doc.Open(), noErr);
    for (std::uint32_t i = 0; i < 600; ++i) {
      const std::uint32_t number = AllocBlock(doc.file, kFixedDataBlockTag, kThings, i);
      ASSERT_EQ(number, i + 2);
      // A block made earlier, perhaps written back since, changed again.
      const std::uint32_t changed = number / 2 * B + kBlockHeaderSize + number % 100;
      ASSERT_EQ(doc.file->WriteBytes(changed, &i, sizeof i), noErr);
      const std::uint32_t end = (number + 1) * B;
      std::uint32_t length = 0;
      ASSERT_EQ(doc.file->GetEOF(&length), noErr);
      ASSERT_EQ(length, end);
      if (i % 97 == 0) {
        auto* copy = static_cast<CBlockFile*>(doc.file->Clone());
        ASSERT_EQ(copy->GetEOF(&length), noErr);
        copy->Dispose();
        ASSERT_EQ(length, end);
      }
      if (i % 200 == 199) {
        doc.Flush();
        const int reader = open(doc.path.c_str(), O_RDONLY);
        struct stat info {};
        ASSERT_EQ(fstat(reader, &info), 0);
        close(reader);
        ASSERT_EQ(std::uint64_t(info.st_size), end);
        synced.push_back(ReadTextFile(doc.path));
      }
    }
    doc.Close();
    closed.push_back(ReadTextFile(doc.path));
    struct stat info {};
    ASSERT_EQ(stat(doc.path.c_str(), &info), 0);
    EXPECT_FALSE(AllocatedBeyond(doc.path, std::uint64_t(info.st_size)));
  }
  ASSERT_EQ(closed.size(), 3u);
  EXPECT_EQ(closed[0].size(), 602 * B);
  for (std::size_t i = 3; i < synced.size(); ++i) EXPECT_TRUE(synced[i] == synced[i % 3]) << i;
  EXPECT_TRUE(closed[1] == closed[0]);
  EXPECT_TRUE(closed[2] == closed[0]);
}

// A growth the disk refuses is the disk-full failure and leaves the file, its kept length
// and the block count as they were; the next growth takes the same block.
TEST_F(BlockFileTest, AGrowthTheDiskRefusesLeavesTheFileAsItWas) {
  // The growth that allocates the disk's blocks (and so meets a full disk at once) is the
  // fast paths'; the general path's SetLength reserves nothing.
  const StStorageFastPaths fastPaths(true);
  TestDocument doc;
  ASSERT_EQ(doc.Open(), noErr);
  EXPECT_EQ(AllocBlock(doc.file, kFixedDataBlockTag), 2u);
  gFileFaults.allocateErrno = ENOSPC;
  LogRecorder log;
  std::uint32_t number = 0;
  std::string reason = FatalReason([&] { doc.file->Alloc(BlockHeader{kFixedDataBlockTag, 0, 0, 0}, &number); });
  EXPECT_NE(reason.find("Unrecoverable file system error"), std::string::npos) << reason;
  EXPECT_EQ(log.Count("[ERROR] The disk is full!"), 1);
  DebugMode = kDebugModeOn;
  EXPECT_EQ(doc.file->Alloc(BlockHeader{kFixedDataBlockTag, 0, 0, 0}, &number), dskFulErr);
  EXPECT_EQ(doc.superBlock->blockCount, 3u);
  struct stat info {};
  ASSERT_EQ(stat(doc.path.c_str(), &info), 0);
  EXPECT_EQ(std::uint64_t(info.st_size), 3 * B);
  std::uint32_t length = 0;
  ASSERT_EQ(doc.file->GetEOF(&length), noErr);
  EXPECT_EQ(length, 3 * B);
  ResetFileFaults();
  EXPECT_EQ(AllocBlock(doc.file, kFixedDataBlockTag), 3u);
}

// Bytes written at the mark beyond the kept length (a file without cache writes its blocks
// so) lengthen the file: the next allocation comes after them. Bytes written within it leave
// the length as it is.
TEST_F(BlockFileTest, AWriteAtTheMarkKeepsTheLengthOrMovesTheNextAllocation) {
  TestDocument made;
  ASSERT_EQ(made.Open(), noErr);
  made.Close();
  CBlockFile* file = OpenOwnBlockFile(made.path, 0, GENERIC_READ | GENERIC_WRITE);
  std::uint32_t length = 0;
  ASSERT_EQ(file->GetEOF(&length), noErr);
  EXPECT_EQ(length, 2 * B);
  const std::string block(B, 'w');
  ASSERT_EQ(file->SetMark(3 * B, kMarkFromStart), noErr);
  ASSERT_EQ(file->WriteSome(block.data(), B), noErr);
  EXPECT_EQ(AllocBlock(file, kFixedDataBlockTag), 4u);
  ASSERT_EQ(file->GetEOF(&length), noErr);
  EXPECT_EQ(length, 5 * B);
  file->Dispose();

  // A write at the mark while blocks made in the cache are not written yet: the file is as
  // long as the blocks made, to the kernel as well.
  TestDocument doc;
  ASSERT_EQ(doc.Open(), noErr);
  EXPECT_EQ(AllocBlock(doc.file, kFixedDataBlockTag), 2u);
  EXPECT_EQ(AllocBlock(doc.file, kFixedDataBlockTag), 3u);
  ASSERT_EQ(doc.file->SetMark(B + kBlockHeaderSize, kMarkFromStart), noErr);
  ASSERT_EQ(doc.file->WriteSome(block.data(), 16), noErr);
  ASSERT_EQ(doc.file->GetEOF(&length), noErr);
  EXPECT_EQ(length, 4 * B);
  struct stat info {};
  ASSERT_EQ(stat(doc.path.c_str(), &info), 0);
  EXPECT_EQ(std::uint64_t(info.st_size), 4 * B);
  EXPECT_EQ(AllocBlock(doc.file, kFixedDataBlockTag), 4u);
}

// ---- The resource map chain ----

std::string MapResource(CBlockFile* file) {
  Handle data = file->GetResourceData(kBlobType, 1);
  return data ? std::string(*data, GetHandleSize(data)) : std::string();
}

void PutMapResource(CBlockFile* file, const std::string& bytes) {
  file->resourceMap->DisposeResource(kBlobType, 1);
  AddResourceBytes(file->resourceMap, bytes.data(), std::int32_t(bytes.size()), kBlobType, 1);
}

TEST_F(BlockFileTest, AShrinkingMapKeepsItsChainWithEmptyBlocks) {
  TestDocument doc;
  ASSERT_EQ(doc.Open(), noErr);
  ASSERT_EQ(doc.file->ReadResourceMap(kDocType), noErr);
  std::string large(20000, 'L');
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = char(i % 251);
  PutMapResource(doc.file, large);
  doc.Close();
  ASSERT_EQ(doc.Open(), noErr);
  EXPECT_EQ(doc.superBlock->resourceMapBlock, 4u);  // the chain 4, 3, 2 at the end of the file
  ASSERT_EQ(doc.file->ReadResourceMap(kDocType), noErr);
  EXPECT_EQ(MapResource(doc.file), large);

  PutMapResource(doc.file, "small");
  doc.Close();
  ASSERT_EQ(doc.Open(), noErr);
  EXPECT_EQ(doc.superBlock->blockCount, 5u);  // no block added or lost
  std::string bytes = ReadTextFile(doc.path);
  for (std::uint32_t block : {2u, 3u}) {
    EXPECT_EQ(bytes[block * B + 2] | bytes[block * B + 3], 0) << block;  // used bytes 0
  }
  ASSERT_EQ(doc.file->ReadResourceMap(kDocType), noErr);
  EXPECT_EQ(MapResource(doc.file), "small");

  // Growing again reuses the chain before adding blocks: five blocks for 40,028 bytes.
  PutMapResource(doc.file, large + large);
  doc.Close();
  ASSERT_EQ(doc.Open(), noErr);
  EXPECT_EQ(doc.superBlock->blockCount, 7u);
  ASSERT_EQ(doc.file->ReadResourceMap(kDocType), noErr);
  EXPECT_EQ(MapResource(doc.file), large + large);
}

TEST_F(BlockFileTest, ADamagedMapChainIsReportedNotFollowed) {
  struct Case {
    const char* what;
    std::uint32_t next;  // the next field of the last chain block
  };
  for (const Case& c : {Case{"loop back to itself", 2}, Case{"past the end of the file", 77},
                        Case{"negative block number", 0x80000002u}}) {
    TestDocument doc;
    ASSERT_EQ(doc.Open(false), noErr);
    ASSERT_EQ(doc.file->ReadResourceMap(kDocType), noErr);
    PutMapResource(doc.file, "map");
    doc.Close();
    std::string bytes = ReadTextFile(doc.path);
    ASSERT_EQ(TagOnDisk(doc.path, 2 * B), kResourceMapBlockTag);
    for (int i = 0; i < 4; ++i) bytes[2 * B + 4 + i] = char(c.next >> (8 * i));
    WriteTextFile(doc.path, bytes);
    ASSERT_EQ(doc.Open(false), noErr);
    std::string reason = FatalReason([&] { doc.file->ReadResourceMap(kDocType); });
    EXPECT_NE(reason.find("Unrecoverable file system error"), std::string::npos) << c.what;
  }
}

}  // namespace
