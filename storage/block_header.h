// The 12-byte header that begins every block of a document file, the block tags, and the
// block check value. Numbers are stored little-endian, except the check value (big-endian).
#pragma once

#include <cstdint>

#include "foundation/byte_order.h"
#include "foundation/checksum.h"

// Block tags (header offset 0).
constexpr std::uint16_t kSuperBlockTag = 0xABC0;      // block 0
constexpr std::uint16_t kFixedDataBlockTag = 0xABC1;  // fixed-size record slots
constexpr std::uint16_t kIndexPageBlockTag = 0xABC2;  // 1020-byte index page slots
constexpr std::uint16_t kResourceMapBlockTag = 0xABC3;
constexpr std::uint16_t kApplDataBlockTag = 0xABC4;     // block 1
constexpr std::uint16_t kAuxApplDataBlockTag = 0xABC5;  // overflow of the application data
constexpr std::uint16_t kPackedDataBlockTag = 0xABC6;   // packed records
// The encrypted superblock's tag, in the current and in the older byte order.
constexpr std::uint16_t kEncryptedSuperBlockTag = 0xECEE;
constexpr std::uint16_t kEncryptedSuperBlockTagSwapped = 0xEEEC;

constexpr std::uint32_t kBlockHeaderSize = 12;
// Where the header holds the block's check value, and its bytes.
constexpr std::uint32_t kBlockCheckOffset = 8;
constexpr std::uint32_t kBlockCheckBytes = 4;
// The value of header offset 2 in index page blocks.
constexpr std::uint16_t kIndexPageBlockMarker = 0xFFFF;

// True for 0xABC0 to 0xABC6.
constexpr bool IsPlainBlockTag(std::uint16_t tag) { return tag >= kSuperBlockTag && tag <= kPackedDataBlockTag; }
// The 16-bit value with its two bytes exchanged (a tag read in the other byte order).
constexpr std::uint16_t SwapBytes16(std::uint16_t value) { return std::uint16_t((value >> 8) | (value << 8)); }

// A block header in memory. value2 and value4 mean what the tag says: for data blocks the
// table number and the logical block number within the table; for map blocks the bytes of
// map data and the next map block; for index page blocks 0xFFFF and an ordinal.
struct BlockHeader {
  std::uint16_t tag = 0;
  std::uint16_t value2 = 0;
  std::uint32_t value4 = 0;
  std::uint32_t check = 0;
};

BlockHeader DecodeBlockHeader(const unsigned char* block);
// Writes all 12 bytes, the check value included.
void EncodeBlockHeader(const BlockHeader& header, unsigned char* block);
// The tag at the start of a block, read little-endian.
inline std::uint16_t BlockTag(const unsigned char* block) { return ReadLittle16(block); }

// The check value of a block of blockSize bytes standing at byte address `address`: the
// running SignedAdler32 over the block with its check field replaced by the big-endian
// address, continued over the four address bytes. The block is left as it was. A non-null
// runs receives the runs of the block's sum, as CopyComputingBlockCheck gives them.
std::uint32_t ComputeBlockCheck(const unsigned char* block, std::uint32_t blockSize, std::uint32_t address,
                                SignedAdler32Runs* runs = nullptr);
// ComputeBlockCheck of the blockSize bytes at from while they are copied to to, each read
// once (to does not overlap from). A non-null runs receives the runs of the block's sum, from
// which BlockCheckOfRuns gives the check again after CorrectBlockCheckRuns.
std::uint32_t CopyComputingBlockCheck(unsigned char* to, const unsigned char* from, std::uint32_t blockSize,
                                      std::uint32_t address, SignedAdler32Runs* runs = nullptr);
// The check value of the block at address whose sum has these runs.
std::uint32_t BlockCheckOfRuns(const SignedAdler32Runs& runs, std::uint32_t address);
// Corrects the runs of a block's sum for its count bytes at from having changed from those
// at before to those at after. The check field's bytes are not summed (the address stands
// in for them) and change nothing.
void CorrectBlockCheckRuns(SignedAdler32Runs& runs, std::uint32_t from, const unsigned char* before,
                           const unsigned char* after, std::uint32_t count);
// CorrectBlockCheckRuns of a move down of the block's bytes: the count bytes at from replaced
// by the count bytes that followed them by shift (before holding count + shift old bytes).
void ShiftBlockCheckRuns(SignedAdler32Runs& runs, std::uint32_t from, const unsigned char* before,
                         const unsigned char* after, std::uint32_t count, std::uint32_t shift);
// Stores the check value for address at offset 8, big-endian; a non-null runs receives the
// runs of its sum.
void StampBlockCheck(unsigned char* block, std::uint32_t blockSize, std::uint32_t address,
                     SignedAdler32Runs* runs = nullptr);
// True when the stored check value matches the block at address.
bool VerifyBlockCheck(const unsigned char* block, std::uint32_t blockSize, std::uint32_t address);
// The stored check value (offset 8, big-endian).
std::uint32_t StoredBlockCheck(const unsigned char* block);
