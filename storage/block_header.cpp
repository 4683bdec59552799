// The block header codec and the block check value.
#include "storage/block_header.h"

#include <cstring>

#include "foundation/checksum.h"

BlockHeader DecodeBlockHeader(const unsigned char* block) {
  BlockHeader header;
  header.tag = ReadLittle16(block);
  header.value2 = ReadLittle16(block + 2);
  header.value4 = ReadLittle32(block + 4);
  header.check = ReadBig32(block + 8);
  return header;
}

void EncodeBlockHeader(const BlockHeader& header, unsigned char* block) {
  WriteLittle16(block, header.tag);
  WriteLittle16(block + 2, header.value2);
  WriteLittle32(block + 4, header.value4);
  WriteBig32(block + 8, header.check);
}

std::uint32_t StoredBlockCheck(const unsigned char* block) { return ReadBig32(block + 8); }

namespace {
// The sum runs over the block in one piece with the address in its check field (summing
// pieces would reduce at other places and give another value), read in place; a non-null
// to takes a copy of the block as it is read.
std::uint32_t BlockCheck(unsigned char* to, const unsigned char* block, std::uint32_t blockSize,
                         std::uint32_t address) {
  unsigned char addressBytes[4];
  WriteBig32(addressBytes, address);
  const std::uint32_t value = to ? SignedAdler32Copying(0, to, block, blockSize, 8, addressBytes)
                                 : SignedAdler32Replacing(0, block, blockSize, 8, addressBytes);
  return SignedAdler32(value, addressBytes, 4);
}
}  // namespace

std::uint32_t ComputeBlockCheck(const unsigned char* block, std::uint32_t blockSize, std::uint32_t address) {
  return BlockCheck(nullptr, block, blockSize, address);
}

std::uint32_t CopyComputingBlockCheck(unsigned char* to, const unsigned char* from, std::uint32_t blockSize,
                                      std::uint32_t address) {
  return BlockCheck(to, from, blockSize, address);
}

void StampBlockCheck(unsigned char* block, std::uint32_t blockSize, std::uint32_t address) {
  WriteBig32(block + 8, ComputeBlockCheck(block, blockSize, address));
}

bool VerifyBlockCheck(const unsigned char* block, std::uint32_t blockSize, std::uint32_t address) {
  return ComputeBlockCheck(block, blockSize, address) == StoredBlockCheck(block);
}
