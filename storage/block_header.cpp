// The block header codec and the block check value.
#include "storage/block_header.h"

#include <algorithm>
#include <cstring>

#include "foundation/checksum.h"

BlockHeader DecodeBlockHeader(const unsigned char* block) {
  BlockHeader header;
  header.tag = ReadLittle16(block);
  header.value2 = ReadLittle16(block + 2);
  header.value4 = ReadLittle32(block + 4);
  header.check = ReadBig32(block + kBlockCheckOffset);
  return header;
}

void EncodeBlockHeader(const BlockHeader& header, unsigned char* block) {
  WriteLittle16(block, header.tag);
  WriteLittle16(block + 2, header.value2);
  WriteLittle32(block + 4, header.value4);
  WriteBig32(block + kBlockCheckOffset, header.check);
}

std::uint32_t StoredBlockCheck(const unsigned char* block) { return ReadBig32(block + kBlockCheckOffset); }

// The check value is the sum over the whole block in one piece, with the big-endian address
// read in place of its check field (summing pieces would reduce at other places and give
// another value), continued over the four address bytes. The two entry points differ only
// in what the sum does with the bytes it reads:
//
//   ComputeBlockCheck        reads the block where it lies   SignedAdler32Replacing
//   CopyComputingBlockCheck  copies it as it reads           SignedAdler32Copying
namespace {
constexpr std::uint32_t kCheckFieldOffset = 8;

struct AddressBytes {
  explicit AddressBytes(std::uint32_t address) { WriteBig32(bytes, address); }
  unsigned char bytes[4];
};

std::uint32_t ContinuedOverAddress(std::uint32_t blockSum, const AddressBytes& address) {
  return SignedAdler32(blockSum, address.bytes, 4);
}
}  // namespace

std::uint32_t ComputeBlockCheck(const unsigned char* block, std::uint32_t blockSize, std::uint32_t address,
                                SignedAdler32Runs* runs) {
  const AddressBytes bytes(address);
  return ContinuedOverAddress(SignedAdler32Replacing(0, block, blockSize, kCheckFieldOffset, bytes.bytes, runs), bytes);
}

std::uint32_t CopyComputingBlockCheck(unsigned char* to, const unsigned char* from, std::uint32_t blockSize,
                                      std::uint32_t address, SignedAdler32Runs* runs) {
  const AddressBytes bytes(address);
  return ContinuedOverAddress(SignedAdler32Copying(0, to, from, blockSize, kCheckFieldOffset, bytes.bytes, runs),
                              bytes);
}

std::uint32_t BlockCheckOfRuns(const SignedAdler32Runs& runs, std::uint32_t address) {
  const AddressBytes bytes(address);
  return SignedAdler32OfRuns(runs, bytes.bytes, 4);
}

void CorrectBlockCheckRuns(SignedAdler32Runs& runs, std::uint32_t from, const unsigned char* before,
                           const unsigned char* after, std::uint32_t count) {
  const std::uint32_t end = from + count;
  const std::uint32_t checkEnd = kCheckFieldOffset + kBlockCheckBytes;
  if (from < kCheckFieldOffset) {
    const std::uint32_t piece = std::min(end, kCheckFieldOffset) - from;
    ChangeSignedAdler32Runs(runs, from, before, after, piece);
  }
  if (end > checkEnd) {
    const std::uint32_t skipped = from < checkEnd ? checkEnd - from : 0;
    ChangeSignedAdler32Runs(runs, from + skipped, before + skipped, after + skipped, count - skipped);
  }
}

void ShiftBlockCheckRuns(SignedAdler32Runs& runs, std::uint32_t from, const unsigned char* before,
                         const unsigned char* after, std::uint32_t count, std::uint32_t shift) {
  // Bytes moved from or over the check field, which is not summed, are changed one by one.
  if (from < kCheckFieldOffset + kBlockCheckBytes) {
    CorrectBlockCheckRuns(runs, from, before, after, count);
    return;
  }
  ShiftSignedAdler32Runs(runs, from, before, after, count, shift);
}

void StampBlockCheck(unsigned char* block, std::uint32_t blockSize, std::uint32_t address, SignedAdler32Runs* runs) {
  const AddressBytes bytes(address);
  const std::uint32_t sum = SignedAdler32Replacing(0, block, blockSize, kCheckFieldOffset, bytes.bytes, runs);
  WriteBig32(block + kBlockCheckOffset, ContinuedOverAddress(sum, bytes));
}

bool VerifyBlockCheck(const unsigned char* block, std::uint32_t blockSize, std::uint32_t address) {
  return ComputeBlockCheck(block, blockSize, address) == StoredBlockCheck(block);
}
