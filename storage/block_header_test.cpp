#include "storage/block_header.h"

#include <gtest/gtest.h>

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

INSTANTIATE_TEST_SUITE_P(BlockSizes, BlockCheck, testing::Values(4096u, 8192u, 16384u, 32768u));

}  // namespace
