// The block header codec and the block check value.
#include "storage/block_header.h"

#include <cstring>
#include <vector>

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

std::uint32_t ComputeBlockCheck(const unsigned char* block, std::uint32_t blockSize, std::uint32_t address) {
  // The sum must run over the block in one piece with the address in its check field:
  // SignedAdler32 reduces only every 5,552 bytes and its signed bytes can wrap the sums, so
  // summing the pieces separately would give another value. Hence a private copy.
  thread_local std::vector<unsigned char> copy;
  copy.assign(block, block + blockSize);
  unsigned char addressBytes[4];
  WriteBig32(addressBytes, address);
  std::memcpy(copy.data() + 8, addressBytes, 4);
  std::uint32_t value = SignedAdler32(0, copy.data(), blockSize);
  return SignedAdler32(value, addressBytes, 4);
}

void StampBlockCheck(unsigned char* block, std::uint32_t blockSize, std::uint32_t address) {
  WriteBig32(block + 8, ComputeBlockCheck(block, blockSize, address));
}

bool VerifyBlockCheck(const unsigned char* block, std::uint32_t blockSize, std::uint32_t address) {
  return ComputeBlockCheck(block, blockSize, address) == StoredBlockCheck(block);
}
