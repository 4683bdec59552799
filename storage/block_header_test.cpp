#include "storage/block_header.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

namespace {

TEST(BlockHeader, EncodesLittleEndianFieldsAndABigEndianCheckValue) {
  unsigned char bytes[kBlockHeaderSize];
  EncodeBlockHeader(BlockHeader{kPackedDataBlockTag, 0x0102, 0x03040506, 0x0708090A}, bytes);
  const unsigned char expected[] = {0xC6, 0xAB, 0x02, 0x01, 0x06, 0x05, 0x04, 0x03, 0x07, 0x08, 0x09, 0x0A};
  EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 12), std::vector<unsigned char>(expected, expected + 12));
  BlockHeader back = DecodeBlockHeader(bytes);
  EXPECT_EQ(back.tag, kPackedDataBlockTag);
  EXPECT_EQ(back.value2, 0x0102);
  EXPECT_EQ(back.value4, 0x03040506u);
  EXPECT_EQ(back.check, 0x0708090Au);
}

class BlockCheck : public testing::TestWithParam<std::uint32_t> {
 protected:
  std::vector<unsigned char> MakeBlock() {
    std::vector<unsigned char> block(GetParam());
    // Bytes above 0x7F make the signed sums wrap: the check depends on summing in one run.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 37 + 200);
    EncodeBlockHeader(BlockHeader{kFixedDataBlockTag, 3, 7, 0}, block.data());
    return block;
  }
};

TEST_P(BlockCheck, VerifiesOnlyAtTheAddressWhereItWasStamped) {
  std::uint32_t size = GetParam();
  std::vector<unsigned char> block = MakeBlock();
  StampBlockCheck(block.data(), size, 5 * size);
  EXPECT_NE(StoredBlockCheck(block.data()), 0u);
  EXPECT_TRUE(VerifyBlockCheck(block.data(), size, 5 * size));
  EXPECT_FALSE(VerifyBlockCheck(block.data(), size, 6 * size));
  // Computing leaves the block as it was.
  std::vector<unsigned char> before = block;
  ComputeBlockCheck(block.data(), size, 6 * size);
  EXPECT_EQ(block, before);
}

TEST_P(BlockCheck, AnyFlippedByteFailsVerification) {
  std::uint32_t size = GetParam();
  std::vector<unsigned char> block = MakeBlock();
  StampBlockCheck(block.data(), size, size);
  for (std::uint32_t at : {0u, 2u, 9u, 12u, size / 2, size - 1}) {
    std::vector<unsigned char> damaged = block;
    damaged[at] ^= 0x10;
    EXPECT_FALSE(VerifyBlockCheck(damaged.data(), size, size)) << "byte " << at;
  }
}

// The check taken while copying is the check taken in place, at every address and whatever
// check the block stores (the field is summed as the address), and the copy is the block
// byte for byte.
TEST_P(BlockCheck, TheCopyingCheckIsTheCheckInPlace) {
  const std::uint32_t size = GetParam();
  std::vector<unsigned char> block = MakeBlock();
  for (std::uint32_t address : {0u, size, 5 * size, 0x7FFF0000u}) {
    StampBlockCheck(block.data(), size, address ^ size);
    std::vector<unsigned char> copy(size, 0);
    EXPECT_EQ(CopyComputingBlockCheck(copy.data(), block.data(), size, address),
              ComputeBlockCheck(block.data(), size, address))
        << "address " << address;
    EXPECT_EQ(copy, block);
  }
}

// A check corrected from the runs taken in the copy and the changed ranges is the check of
// the changed block summed whole, and the runs are the changed block's own: at the block's
// ends, beside and over the check field, across a reduction's boundary, over the whole block,
// in many small ranges and random ones, where the sums' signs flip (all 0x7F bytes made 0x80
// and back) and where the old sum wrapped.
TEST_P(BlockCheck, ACorrectedCheckIsTheWholeSum) {
  const std::uint32_t size = GetParam();
  struct Range {
    std::uint32_t from, count;
  };
  std::mt19937 random(size);
  std::vector<Range> small;
  for (int i = 0; i < 200; ++i) {
    const std::uint32_t from = random() % size;
    small.push_back({from, std::min<std::uint32_t>(1 + random() % 16, size - from)});
  }
  std::vector<Range> wide;
  for (int i = 0; i < 20; ++i) {
    const std::uint32_t from = random() % size;
    wide.push_back({from, 1 + std::uint32_t(random() % (size - from))});
  }
  const struct Case {
    const char* name;
    std::vector<Range> ranges;
  } cases[] = {
      {"first byte", {{0, 1}}},
      {"last byte", {{size - 1, 1}}},
      {"before the check field", {{7, 1}}},
      {"after the check field", {{12, 1}}},
      {"over the check field", {{6, 8}}},
      {"the check field alone", {{8, 4}}},
      {"the header", {{0, kBlockHeaderSize}}},
      {"across a reduction", {{5550, 4}, {5000, 1200}}},
      {"the whole block", {{0, size}}},
      {"many small ranges", small},
      {"wide ranges", wide},
  };
  const unsigned char fills[] = {0x00, 0x7F, 0x80, 0xFF};
  for (const Case& c : cases) {
    for (int kind = 0; kind < 6; ++kind) {
      // The block: varied bytes, random ones, or one byte throughout.
      std::vector<unsigned char> block = MakeBlock();
      if (kind == 1) {
        for (unsigned char& byte : block) byte = static_cast<unsigned char>(random());
      } else if (kind >= 2) {
        std::fill(block.begin(), block.end(), fills[kind - 2]);
      }
      const std::uint32_t address = (kind + 1) * size;
      StampBlockCheck(block.data(), size, address);
      std::vector<unsigned char> copy(size);
      SignedAdler32Runs runs;
      ASSERT_EQ(CopyComputingBlockCheck(copy.data(), block.data(), size, address, &runs), StoredBlockCheck(block.data()));
      for (const Range& range : c.ranges) {
        if (range.from + range.count > size) continue;  // a reduction's boundary beyond a small block
        const std::vector<unsigned char> before(copy.begin() + range.from, copy.begin() + range.from + range.count);
        for (std::uint32_t i = 0; i < range.count; ++i) {
          const unsigned char byte = copy[range.from + i];
          copy[range.from + i] = kind == 3 ? 0x80 : kind == 4 ? 0x7F : static_cast<unsigned char>(random());
          if (kind == 0 && i % 2) copy[range.from + i] = byte;  // some bytes left as they were
        }
        CorrectBlockCheckRuns(runs, range.from, before.data(), copy.data() + range.from, range.count);
      }
      EXPECT_EQ(BlockCheckOfRuns(runs, address), ComputeBlockCheck(copy.data(), size, address))
          << c.name << ", block kind " << kind;
      std::vector<unsigned char> again(size);
      SignedAdler32Runs whole, stamped;
      CopyComputingBlockCheck(again.data(), copy.data(), size, address, &whole);
      StampBlockCheck(copy.data(), size, address, &stamped);
      for (const SignedAdler32Runs* taken : {&whole, &stamped}) {
        EXPECT_TRUE(std::equal(runs.bytes, runs.bytes + SignedAdler32Runs::kMaxRuns, taken->bytes) &&
                    std::equal(runs.weighted, runs.weighted + SignedAdler32Runs::kMaxRuns, taken->weighted))
            << c.name << ", block kind " << kind;
      }
    }
  }
}

// A move down of a block's bytes (a record removed from its data block) corrected as a shift
// gives the whole sum's check and runs: shifts from just after the header and to the block's
// end, source or destination across a reduction's boundary or both, shifts as long as or
// longer than what they move, from over the check field, and random ones, one after another
// on the same runs, over varied, random and wrapping blocks.
TEST_P(BlockCheck, AShiftCorrectsTheRunsAsTheWholeSum) {
  const std::uint32_t size = GetParam();
  struct Shift {
    const char* name;
    std::uint32_t from, count, shift;
  };
  std::vector<Shift> shifts = {
      {"from after the header to the end", kBlockHeaderSize, size - kBlockHeaderSize - 40, 40},
      {"at the block's end", size - 101, 100, 1},
      {"a shift as long as what moves", 300, 64, 64},
      {"a shift longer than what moves", 300, 20, 90},
      {"the source across a reduction", 5500, 40, 30},
      {"the destination across a reduction", 5540, 200, 100},
      {"both across a reduction", 5000, 1200, 300},
      {"from over the check field", 4, 900, 12},
  };
  std::mt19937 random(size + 1);
  for (int i = 0; i < 30; ++i) {
    const std::uint32_t from = kBlockHeaderSize + random() % (size - kBlockHeaderSize - 2);
    const std::uint32_t span = size - from;  // what moves and the shift
    const std::uint32_t shift = 1 + random() % (i % 3 ? std::min<std::uint32_t>(span - 1, 400) : span - 1);
    shifts.push_back({"random", from, std::uint32_t(1 + random() % (span - shift)), shift});
  }
  for (int kind = 0; kind < 4; ++kind) {
    std::vector<unsigned char> block = MakeBlock();
    for (std::uint32_t i = 0; i < size; ++i) {
      if (kind == 1) block[i] = static_cast<unsigned char>(random());
      if (kind == 2) block[i] = i % 3 ? 0xFF : 0x80;  // sums that wrap
      if (kind == 3) block[i] = static_cast<unsigned char>(0x7F + i % 2);  // signs that flip as bytes move
    }
    const std::uint32_t address = 3 * size;
    SignedAdler32Runs runs;
    StampBlockCheck(block.data(), size, address, &runs);
    for (const Shift& s : shifts) {
      if (s.from + s.count + s.shift > size) continue;  // a reduction's boundary beyond a small block
      const std::vector<unsigned char> before(block.begin() + s.from, block.begin() + s.from + s.count + s.shift);
      std::memmove(block.data() + s.from, block.data() + s.from + s.shift, s.count);
      ShiftBlockCheckRuns(runs, s.from, before.data(), block.data() + s.from, s.count, s.shift);
      SignedAdler32Runs whole;
      StampBlockCheck(block.data(), size, address, &whole);
      ASSERT_EQ(BlockCheckOfRuns(runs, address), StoredBlockCheck(block.data()))
          << s.name << " " << s.from << "+" << s.count << " by " << s.shift << ", block kind " << kind;
      ASSERT_TRUE(std::equal(runs.bytes, runs.bytes + SignedAdler32Runs::kMaxRuns, whole.bytes) &&
                  std::equal(runs.weighted, runs.weighted + SignedAdler32Runs::kMaxRuns, whole.weighted))
          << s.name << ", block kind " << kind;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, BlockCheck, testing::Values(4096u, 8192u, 16384u, 32768u));

}  // namespace
