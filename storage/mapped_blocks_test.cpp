#include "storage/mapped_blocks.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/path_switches.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/block_file_test_util.h"
#include "storage/file_test_util.h"
#include "storage/file.h"
#include "storage/io_calls.h"

namespace {

constexpr std::uint32_t B = kPackedBlockSize;

std::vector<unsigned char> Pattern(std::uint32_t block) {
  std::vector<unsigned char> bytes(B);
  for (std::uint32_t i = 0; i < B; ++i) bytes[i] = static_cast<unsigned char>(block * 31 + i * 7);
  return bytes;
}

// A plain file of blocks whose bytes tell where they lie.
class MappedBlocksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path = MakeScratchFolder() + "/blocks";
    fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    for (std::uint32_t block = 0; block < 4; ++block) WriteBlock(block, Pattern(block));
  }
  void TearDown() override {
    reads.Unmap();
    if (fd >= 0) close(fd);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
  }
  void WriteBlock(std::uint32_t block, const std::vector<unsigned char>& bytes) {
    ASSERT_EQ(pwrite(fd, bytes.data(), B, off_t(block) * B), ssize_t(B));
  }
  bool Read(std::uint32_t block, std::vector<unsigned char>* bytes, MappedAccess access = MappedAccess::kReadWrite) {
    bytes->assign(B, 0);
    return reads.Read(fd, access, std::uint64_t(block) * B, bytes->data(), B);
  }
  bool Write(std::uint32_t block, const std::vector<unsigned char>& bytes,
             MappedAccess access = MappedAccess::kReadWrite) {
    return reads.Write(fd, access, std::uint64_t(block) * B, bytes.data(), B);
  }
  std::vector<unsigned char> OnDisk(std::uint32_t block) {
    std::vector<unsigned char> bytes(B);
    EXPECT_EQ(pread(fd, bytes.data(), B, off_t(block) * B), ssize_t(B));
    return bytes;
  }

  StMappedBlocks mOn{true};  // whatever the environment says
  // So that a file cut short under the mapping meets the prefetches too (a hint that must
  // not fault where the copy does).
  StPrefetchBlocks mPrefetch{true};
  std::string path;
  int fd = -1;
  CMappedBlocks reads;
};

// What is read through the mapping is what the file holds, including what was written to
// it after the mapping was made and blocks added after it.
TEST_F(MappedBlocksTest, ReadsWhatTheFileHoldsAsItIsWrittenAndGrows) {
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(Read(2, &bytes));
  EXPECT_EQ(bytes, Pattern(2));
  EXPECT_TRUE(reads.Mapped());

  WriteBlock(2, Pattern(9));
  ASSERT_TRUE(Read(2, &bytes));
  EXPECT_EQ(bytes, Pattern(9));

  EXPECT_FALSE(Read(6, &bytes));  // beyond the end
  WriteBlock(6, Pattern(6));
  ASSERT_TRUE(Read(6, &bytes));   // the new length is learnt
  EXPECT_EQ(bytes, Pattern(6));
}

// A block written through the mapping is what a read by call finds, counted as a write
// call; a write that would lengthen the file, one through a read-only mapping and one the
// fault plan holds a fault for are declined, so the caller's write call makes them.
TEST_F(MappedBlocksTest, WritesLandInTheFileAndDeclineWhereACallMustMakeThem) {
  ResetIOFaults();
  ASSERT_TRUE(Write(1, Pattern(21)));
  EXPECT_EQ(OnDisk(1), Pattern(21));
  EXPECT_EQ(IOCalls().writes, 1u);

  EXPECT_FALSE(Write(4, Pattern(4)));
  EXPECT_FALSE(Write(2, Pattern(22), MappedAccess::kRead));
  EXPECT_FALSE(Write(2, Pattern(22), MappedAccess::kNone));
  EXPECT_EQ(OnDisk(2), Pattern(2));

  for (const IOFaultPlan::Kind kind : {IOFaultPlan::kFail, IOFaultPlan::kKill}) {
    ResetIOFaults();
    SetIOFaultPlan({kind, 1, EIO, 0});
    EXPECT_FALSE(Write(3, Pattern(23)));
    EXPECT_EQ(IOCalls().writes, 0u);
  }
  ResetIOFaults();
  SetIOFaultPlan({IOFaultPlan::kFail, 2, EIO, 0});
  EXPECT_TRUE(Write(3, Pattern(23)));
  EXPECT_FALSE(Write(3, Pattern(24)));
  EXPECT_FALSE(IOFaultMet());
  ResetIOFaults();
  EXPECT_EQ(OnDisk(3), Pattern(23));
}

// Each reason to decline: the switch off, a descriptor whose writes are deferred, a read
// past the length the holder cut the file to, a file cut short behind the holder's back (the copy's
// bus error is caught). Another descriptor is mapped anew.
TEST_F(MappedBlocksTest, DeclinesWhereItCannotReadAndFollowsAnotherDescriptor) {
  std::vector<unsigned char> bytes;
  {
    StMappedBlocks off(false);
    EXPECT_FALSE(Read(1, &bytes));
  }
  EXPECT_FALSE(Read(1, &bytes, MappedAccess::kNone));
  EXPECT_FALSE(reads.Mapped());

  ASSERT_TRUE(Read(3, &bytes));
  ASSERT_EQ(ftruncate(fd, 3 * B), 0);
  reads.Shorten(3 * B);
  EXPECT_FALSE(Read(3, &bytes));
  ASSERT_TRUE(Read(2, &bytes));
  EXPECT_EQ(bytes, Pattern(2));

  // Cut to one block by the descriptor without telling the holder: the mapping still
  // believes in three blocks, and the copy faults.
  ASSERT_EQ(ftruncate(fd, B), 0);
  reads.AskFor(fd, MappedAccess::kReadWrite, 2 * B, B);  // a hint: no fault where the copy faults
  EXPECT_FALSE(Read(2, &bytes));
  ASSERT_TRUE(Read(0, &bytes));
  EXPECT_EQ(bytes, Pattern(0));

  const std::string otherPath = path + "-other";
  const int other = open(otherPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  const std::vector<unsigned char> otherBlock = Pattern(40);
  ASSERT_EQ(pwrite(other, otherBlock.data(), B, 0), ssize_t(B));
  bytes.assign(B, 0);
  ASSERT_TRUE(reads.Read(other, MappedAccess::kRead, 0, bytes.data(), B));
  EXPECT_EQ(bytes, otherBlock);
  reads.Unmap();
  close(other);
}

// The block check taken during a copy is the check taken apart: a block read gives the
// check of what the file holds, one written lands stamped as StampBlockCheck stamps it (in
// the caller's block too); the write declines where Write declines, and a read where the
// copy faults.
TEST_F(MappedBlocksTest, TheCheckTakenDuringTheCopyIsTheCheckTakenApart) {
  std::uint32_t check = 0;
  std::vector<unsigned char> bytes(B);
  ASSERT_TRUE(reads.ReadChecked(fd, MappedAccess::kRead, 2 * B, bytes.data(), B, check));
  EXPECT_EQ(bytes, Pattern(2));
  EXPECT_EQ(check, ComputeBlockCheck(Pattern(2).data(), B, 2 * B));

  std::vector<unsigned char> block = Pattern(31);
  std::vector<unsigned char> stamped = block;
  StampBlockCheck(stamped.data(), B, 1 * B);
  ASSERT_TRUE(reads.WriteStamped(fd, MappedAccess::kReadWrite, 1 * B, block.data(), B));
  EXPECT_EQ(block, stamped);
  EXPECT_EQ(OnDisk(1), stamped);
  ASSERT_TRUE(reads.ReadChecked(fd, MappedAccess::kRead, 1 * B, bytes.data(), B, check));
  EXPECT_EQ(check, StoredBlockCheck(stamped.data()));

  block = Pattern(32);
  EXPECT_FALSE(reads.WriteStamped(fd, MappedAccess::kRead, 1 * B, block.data(), B));
  EXPECT_FALSE(reads.WriteStamped(fd, MappedAccess::kReadWrite, 4 * B, block.data(), B));
  EXPECT_EQ(OnDisk(1), stamped);
  ASSERT_EQ(ftruncate(fd, B), 0);  // behind the holder's back: the copy faults
  EXPECT_FALSE(reads.ReadChecked(fd, MappedAccess::kRead, 2 * B, bytes.data(), B, check));
  EXPECT_FALSE(reads.WriteStamped(fd, MappedAccess::kReadWrite, 2 * B, block.data(), B));
}

// A use of the bytes in place sees what the file holds and ends at a fault; an exception
// it raises passes through and leaves the next fault caught as ever.
TEST_F(MappedBlocksTest, AUseInPlaceEndsAtAFaultAndLetsAnExceptionThrough) {
  using Use = CMappedBlocks::InPlaceUse;
  std::vector<unsigned char> seen;
  auto see = [&](const unsigned char* at) { seen.assign(at, at + B); };
  EXPECT_EQ(reads.UseInPlace(fd, MappedAccess::kNone, B, B, see), Use::kDeclined);
  EXPECT_EQ(reads.UseInPlace(fd, MappedAccess::kRead, 4 * B, B, see), Use::kDeclined);  // past the end
  ASSERT_EQ(reads.UseInPlace(fd, MappedAccess::kRead, B, B, see), Use::kDone);
  EXPECT_EQ(seen, Pattern(1));
  EXPECT_THROW(reads.UseInPlace(fd, MappedAccess::kRead, B, B, [](const unsigned char*) { throw std::runtime_error("x"); }),
               std::runtime_error);
  ASSERT_EQ(ftruncate(fd, B), 0);  // behind the holder's back
  EXPECT_EQ(reads.UseInPlace(fd, MappedAccess::kRead, 2 * B, B, see), Use::kFaulted);
  EXPECT_EQ(reads.UseInPlace(fd, MappedAccess::kRead, 0, B, see), Use::kDone);
  EXPECT_EQ(seen, Pattern(0));
}

// A known block (read with its check verified, or written stamped or corrected) is changed
// from a partial copy of the bytes changed alone, its check corrected from the noted runs:
// after each change of a table (ranges at the block's edges, across the reduction, over the
// whole block, records' shifts down at the edges, random ranges and shifts) the file holds
// the bytes changed and the check ComputeBlockCheck gives, and the runs noted are those a
// fresh checked read takes.
TEST_F(MappedBlocksTest, AKnownBlockChangedFromAPartialCopyHoldsTheWholeSumsCheck) {
  struct Change {
    const char* what;
    std::uint32_t from, count;
    std::uint32_t shift;  // 0: the range overwritten; else its bytes move down by shift
  };
  std::vector<Change> changes = {
      {"after the header", kBlockHeaderSize, 40, 0},
      {"the block's last bytes", B - 30, 30, 0},
      {"across the reduction", 5540, 30, 0},
      {"the first run's last byte", 5551, 1, 0},
      {"the whole block but the header", kBlockHeaderSize, B - kBlockHeaderSize, 0},
      {"a shift down to the header", kBlockHeaderSize, B - kBlockHeaderSize, 60},
      {"a shift at the block's end", B - 100, 100, 4},
      {"a shift across the reduction", 5000, 1200, 700},
  };
  std::mt19937 random(7);
  for (int i = 0; i < 24; ++i) {
    const std::uint32_t from = kBlockHeaderSize + random() % (B - kBlockHeaderSize - 1);
    const std::uint32_t count = 1 + random() % (B - from);
    changes.push_back({"random", from, count, i % 2 ? std::uint32_t(random() % count) : 0u});
  }
  std::vector<unsigned char> expected = Pattern(2);
  for (std::uint32_t at = 0; at < B; at += 5) expected[at] = 0x80 | expected[at];  // sums that wrap
  StampBlockCheck(expected.data(), B, 2 * B);
  WriteBlock(2, expected);
  std::uint32_t check = 0;
  SignedAdler32Runs runs;
  std::vector<unsigned char> whole(B);
  ASSERT_TRUE(reads.ReadChecked(fd, MappedAccess::kReadWrite, 2 * B, whole.data(), B, check, &runs));
  for (const Change& change : changes) {
    SCOPED_TRACE(std::string(change.what) + " " + std::to_string(change.from) + "+" + std::to_string(change.count) +
                 " shift " + std::to_string(change.shift));
    UncachedBlock copy;
    std::memset(copy.bytes, 0xEE, B);
    ASSERT_TRUE(reads.ReadKnown(fd, MappedAccess::kReadWrite, 2 * B, copy.bytes, B, change.from, change.count,
                                copy.checkRuns));
    ASSERT_TRUE(std::equal(expected.begin(), expected.begin() + kBlockHeaderSize, copy.bytes));
    ASSERT_TRUE(std::equal(expected.begin() + change.from, expected.begin() + change.from + change.count,
                           copy.bytes + change.from));
    for (unsigned char* block : {copy.bytes, expected.data()}) {
      unsigned char* at = block + change.from;
      if (change.shift) {
        std::memmove(at, at + change.shift, change.count - change.shift);
      } else {
        for (std::uint32_t k = 0; k < change.count; ++k) at[k] = static_cast<unsigned char>(at[k] * 5 + k);
      }
    }
    ASSERT_TRUE(reads.WriteCorrected(fd, MappedAccess::kReadWrite, 2 * B, copy.bytes, change.from, change.count, 0, 0,
                                     copy.checkRuns));
    WriteBig32(expected.data() + kBlockCheckOffset, ComputeBlockCheck(expected.data(), B, 2 * B));
    ASSERT_EQ(OnDisk(2), expected);
    SignedAdler32Runs fresh;
    ASSERT_TRUE(reads.ReadChecked(fd, MappedAccess::kReadWrite, 2 * B, whole.data(), B, check, &fresh));
    EXPECT_EQ(check, StoredBlockCheck(expected.data()));
    EXPECT_TRUE(std::equal(fresh.bytes, fresh.bytes + 2, copy.checkRuns.bytes));
    EXPECT_TRUE(std::equal(fresh.weighted, fresh.weighted + 2, copy.checkRuns.weighted));
  }
}

// A block is known only while what the file holds is what the holder last verified or
// wrote: never read, read without its runs, failing its check, written whole by a move that
// takes no check, written by call, its check field changed behind the holder's back, cut off
// by a shorter length or with the mapping forgotten, it is not read in part; a block
// stamped in its write is.
TEST_F(MappedBlocksTest, ABlockIsKnownOnlyWhileTheFileHoldsWhatWasVerified) {
  for (std::uint32_t block = 0; block < 4; ++block) {
    std::vector<unsigned char> bytes = Pattern(block);
    StampBlockCheck(bytes.data(), B, block * B);
    WriteBlock(block, bytes);
  }
  std::vector<unsigned char> bytes(B);
  std::uint32_t check = 0;
  SignedAdler32Runs runs;
  const auto known = [&](std::uint32_t block) {
    UncachedBlock copy;
    return reads.ReadKnown(fd, MappedAccess::kReadWrite, std::uint64_t(block) * B, copy.bytes, B, 100, 200,
                           copy.checkRuns);
  };
  const auto readChecked = [&](std::uint32_t block) {
    return reads.ReadChecked(fd, MappedAccess::kReadWrite, std::uint64_t(block) * B, bytes.data(), B, check, &runs);
  };
  EXPECT_FALSE(known(1)) << "never read";
  ASSERT_TRUE(reads.ReadChecked(fd, MappedAccess::kReadWrite, B, bytes.data(), B, check));
  EXPECT_FALSE(known(1)) << "read without its runs";
  ASSERT_TRUE(readChecked(1));
  EXPECT_TRUE(known(1));
  UncachedBlock copy;
  EXPECT_FALSE(reads.ReadKnown(fd, MappedAccess::kReadWrite, B, copy.bytes, B, B - 10, 20, copy.checkRuns))
      << "past the block's end";

  ASSERT_TRUE(Write(1, Pattern(1)));
  EXPECT_FALSE(known(1)) << "written whole without a check";
  std::vector<unsigned char> stamped = Pattern(9);
  ASSERT_TRUE(reads.WriteStamped(fd, MappedAccess::kReadWrite, B, stamped.data(), B, &runs));
  EXPECT_TRUE(known(1)) << "written stamped";

  ASSERT_TRUE(readChecked(2));
  reads.Forget(2 * B + 500, 1);
  EXPECT_FALSE(known(2)) << "written by call";

  ASSERT_TRUE(readChecked(3));
  unsigned char field[4] = {};
  ASSERT_EQ(pread(fd, field, 4, 3 * B + kBlockCheckOffset), 4);
  const unsigned char other[4] = {9, 9, 9, 9};
  ASSERT_EQ(pwrite(fd, other, 4, 3 * B + kBlockCheckOffset), 4);
  EXPECT_FALSE(known(3)) << "its check changed behind the holder's back";
  ASSERT_TRUE(readChecked(3));
  EXPECT_NE(check, StoredBlockCheck(bytes.data()));
  ASSERT_EQ(pwrite(fd, field, 4, 3 * B + kBlockCheckOffset), 4);
  EXPECT_FALSE(known(3)) << "failing its check, even once the check is put back";

  ASSERT_TRUE(readChecked(2));
  reads.Shorten(2 * B + 1);
  EXPECT_FALSE(known(2)) << "cut off";
  EXPECT_TRUE(known(1));
  reads.Unmap();
  EXPECT_FALSE(known(1)) << "the mapping forgotten";
}

// The block cache reads the blocks it misses the same way with the mapping as without it:
// a document of more blocks than the cache holds, changed through the cache (so blocks are
// written back and read in again), holds the same bytes and reads the same both ways, and a
// block damaged on disk is reported the same way; and so with the block check taken
// during the copies and apart from them, and with the blocks' lines prefetched before
// each copy or not.
TEST(MappedBlockCache, TheCacheReadsTheSameWithAndWithoutTheMapping) {
  constexpr std::uint32_t kBlocks = 40;
  const struct {
    bool mapped, checkInCopy, prefetch;
  } ways[] = {{false, false, false}, {true, false, true}, {true, true, true}, {true, true, false}};
  std::vector<std::vector<unsigned char>> seen[std::size(ways)];
  for (std::size_t way = 0; way < std::size(ways); ++way) {
    SCOPED_TRACE(way);
    StMappedBlocks reads(ways[way].mapped);
    StCheckDuringCopy checks(ways[way].checkInCopy);
    StPrefetchBlocks prefetches(ways[way].prefetch);
    TestDocument doc(B, 8);
    ASSERT_EQ(doc.Open(), noErr);
    std::vector<std::uint32_t> blocks;
    while (doc.superBlock->blockCount < kBlocks) {
      std::uint32_t number = 0;
      ASSERT_EQ(doc.file->Alloc(BlockHeader{kFixedDataBlockTag, 0, doc.superBlock->blockCount, 0}, &number), noErr);
      blocks.push_back(number);
    }
    for (int round = 0; round < 3; ++round) {
      for (std::uint32_t number : blocks) {
        unsigned char* block = doc.file->GetCacheBufferPtr(number * B, true);
        block[100 + round] = static_cast<unsigned char>(number + round);
      }
    }
    doc.Close();
    ASSERT_EQ(doc.Open(), noErr);
    for (std::uint32_t number : blocks) {
      const unsigned char* block = doc.file->GetCacheBufferPtr(number * B, false);
      seen[way].emplace_back(block, block + B);
      for (int round = 0; round < 3; ++round) EXPECT_EQ(block[100 + round], (number + round) & 0xFF);
    }
    doc.Discard();

    // One byte changed on disk: the block check fails on the read in.
    const int fd = open(doc.path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const off_t at = off_t(blocks[5]) * B + 200;
    unsigned char byte = 0;
    ASSERT_EQ(pread(fd, &byte, 1, at), 1);
    byte ^= 0x20;
    ASSERT_EQ(pwrite(fd, &byte, 1, at), 1);
    close(fd);
    ASSERT_EQ(doc.Open(), noErr);
    doc.file->quietCheck = true;
    doc.file->GetCacheBufferPtr(blocks[4] * B, false);
    EXPECT_FALSE(doc.file->checkFailed);
    doc.file->GetCacheBufferPtr(blocks[5] * B, false);
    EXPECT_TRUE(doc.file->checkFailed);
    doc.Discard();
  }
  for (std::size_t way = 1; way < std::size(ways); ++way) EXPECT_TRUE(seen[0] == seen[way]) << way;
}

// A block no cache line holds is copied out with its check verified, and a change made in
// the copy is put into the file with the block's new check: the bytes a write-back of the
// whole changed block leaves. A block a line holds, one damaged on disk, one moved by calls,
// and any with the switch off are declined; a planned write fault is met by the call the
// change then makes.
TEST(MappedBlockCache, AChangeMadeInAnUncachedCopyIsWhatAWriteBackLeaves) {
  const StFastPaths fastPaths(SFastPaths{});  // the ways compared below, whatever the environment says
  constexpr std::uint32_t kBlocks = 6;
  TestDocument doc(B, 8);
  ASSERT_EQ(doc.Open(), noErr);
  std::vector<std::uint32_t> addresses;
  for (std::uint32_t i = 0; i < kBlocks; ++i) {
    std::uint32_t number = 0;
    ASSERT_EQ(doc.file->Alloc(BlockHeader{kIndexPageBlockTag, 0xFFFF, i, 0}, &number), noErr);
    unsigned char* block = doc.file->GetCacheBufferPtr(number * B, true);
    for (std::uint32_t at = 12; at < B; ++at) block[at] = static_cast<unsigned char>(number * 13 + at);
    addresses.push_back(number * B);
  }
  doc.Close();
  const auto onDisk = [&](std::uint32_t address) {
    std::vector<unsigned char> bytes(B);
    const int fd = open(doc.path.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(pread(fd, bytes.data(), B, address), ssize_t(B));
    close(fd);
    return bytes;
  };
  ASSERT_EQ(doc.Open(), noErr);
  UncachedBlock block;
  unsigned char* copy = block.bytes;

  ASSERT_TRUE(doc.file->ReadUncached(addresses[0], block));
  std::vector<unsigned char> expected = onDisk(addresses[0]);
  ASSERT_TRUE(std::equal(expected.begin(), expected.end(), copy));
  std::memset(copy + 1032, 0x5A, 1020);
  doc.file->WriteUncached(addresses[0], block, 1032, 1020);
  std::memset(expected.data() + 1032, 0x5A, 1020);
  StampBlockCheck(expected.data(), B, addresses[0]);
  EXPECT_EQ(onDisk(addresses[0]), expected);
  ASSERT_TRUE(doc.file->ReadUncached(addresses[0], block)) << "it took no line, and checks";
  // A file whose check moved since the copy was read (changed behind the program) is not
  // corrected from the copy's runs: the block is summed whole.
  {
    const int fd = open(doc.path.c_str(), O_RDWR | O_CLOEXEC);
    const unsigned char other[4] = {1, 2, 3, 4};
    ASSERT_EQ(pwrite(fd, other, 4, addresses[0] + kBlockCheckOffset), 4);
    ASSERT_EQ(pwrite(fd, other, 1, addresses[0] + 1100), 1);
    close(fd);
  }
  copy[1100] ^= 0x21;
  doc.file->WriteUncached(addresses[0], block, 1100, 1);
  expected[1100] ^= 0x21;
  StampBlockCheck(expected.data(), B, addresses[0]);
  EXPECT_EQ(onDisk(addresses[0]), expected);
  EXPECT_EQ(doc.file->GetCacheBufferPtr(addresses[0], false)[1032], 0x5A);

  doc.file->GetCacheBufferPtr(addresses[1], false);
  EXPECT_FALSE(doc.file->ReadUncached(addresses[1], block)) << "a line holds it";
  {
    const StEditsInMapping off(false);
    EXPECT_FALSE(doc.file->ReadUncached(addresses[2], block));
  }
  {
    const StMappedBlocks byCall(false);
    EXPECT_FALSE(doc.file->ReadUncached(addresses[2], block));
  }
  const int fd = open(doc.path.c_str(), O_RDWR | O_CLOEXEC);
  unsigned char byte = 0x77;
  ASSERT_EQ(pwrite(fd, &byte, 1, addresses[3] + 3000), 1);
  close(fd);
  EXPECT_FALSE(doc.file->ReadUncached(addresses[3], block)) << "damaged";

  ASSERT_TRUE(doc.file->ReadUncached(addresses[4], block));
  copy[2000] ^= 1;
  gFileFaults.writeErrno = ENOSPC;
  std::string reason;
  try {
    doc.file->WriteUncached(addresses[4], block, 1032, 1020);
  } catch (const FatalExit& exit) {
    reason = exit.what();
  }
  ResetFileFaults();
  EXPECT_NE(reason.find("Sorry. Unrecoverable error -34"), std::string::npos) << reason;
  doc.Discard();
}

}  // namespace
