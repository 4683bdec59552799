// Byte-order conversion of older documents' blocks: the block header, then the payload by
// the block's kind (superblock, fixed-slot records, index pages, application data). Every
// count and position read from the block is bounded by the block before it is used.
#include "storage/legacy_blocks.h"

#include <algorithm>
#include <string>

#include "foundation/app_flags.h"
#include "platform/ui_port.h"
#include "storage/block_encryption.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/key_index.h"
#include "storage/page_cache.h"
#include "storage/superblock.h"

namespace {

// Block tags as they read (little-endian) in a block of the older order.
constexpr std::uint16_t kOldSuperBlockTag = SwapBytes16(kSuperBlockTag);              // 0xC0AB
constexpr std::uint16_t kOldFixedDataBlockTag = SwapBytes16(kFixedDataBlockTag);      // 0xC1AB
constexpr std::uint16_t kOldIndexPageBlockTag = SwapBytes16(kIndexPageBlockTag);      // 0xC2AB
constexpr std::uint16_t kOldResourceMapBlockTag = SwapBytes16(kResourceMapBlockTag);  // 0xC3AB
constexpr std::uint16_t kOldApplDataBlockTag = SwapBytes16(kApplDataBlockTag);        // 0xC4AB
constexpr std::uint16_t kOldAuxApplDataBlockTag = SwapBytes16(kAuxApplDataBlockTag);  // 0xC5AB

// Superblock offsets (superblock.h).
constexpr std::uint32_t kSuperBlockWords[] = {14, 18, 26, 30};
constexpr std::uint32_t kFileHdrCountOffset = 22;
constexpr std::uint32_t kKeyHdrCountOffset = 24;

// The application data block: a directory of ten positions relative to the payload; at
// position d7 two 16-bit values and four runs of 92 32-bit values.
constexpr int kApplDirectoryEntries = 10;
constexpr std::int32_t kApplTableRuns[] = {82, 450, 818, 1186};
constexpr std::int32_t kApplTableRunLength = 92;

// The fixed part of an index page of the older layout: byte 0 the key descriptor, byte 1
// the entry count; a free page slot has 0xFFFFFFFF at 6.
constexpr std::uint32_t kFreePageMarkOffset = 6;

void Reverse(unsigned char* at, std::size_t width) { std::reverse(at, at + width); }

// Reverses count values of width bytes from position start of an area of size bytes,
// keeping to whole values inside the area. False when the run starts outside the area.
// A count of zero or less converts nothing.
bool ReverseRun(unsigned char* area, std::int32_t size, std::int32_t start, std::int32_t count, std::int32_t width) {
  if (count <= 0) return true;
  if (start < 0 || start + width > size) return false;
  count = std::min(count, (size - start) / width);
  for (std::int32_t i = 0; i < count; ++i) Reverse(area + start + i * width, std::size_t(width));
  return true;
}

// The width of a key or field value that is reversed, by FieldType; 0 for bytes left alone.
std::size_t KeyValueWidth(int type) {
  switch (type) {
    case kLongField:
    case kDateField:
    case kDateTimeField:
    case kFourCharField:
    case kFloatField:
      return 4;
    case kShortField:
    case kTwoCharField:
    case kBooleanField:
      return 2;
    default:
      return 0;
  }
}

void ReportDamage(const char* kind, CBlockFile* file) {
  std::string text = std::string("Damaged ") + kind + " block in a document of an older version (" +
                     (file && file->GetPath()[0] ? file->GetPath() : "no file") + ").";
  ReportFileSystemCorruption(text.c_str());
}

bool IsEncryptedTag(std::uint16_t tag) { return PlainTagFor(tag) != 0 || PlainTagFor(SwapBytes16(tag)) != 0; }

void SwapBlockHeader(unsigned char* block) {
  Reverse(block, 2);
  Reverse(block + 2, 2);
  Reverse(block + 4, 4);
  Reverse(block + 8, 4);
}

// The schema that fixed-slot blocks of file belong to.
const SchemaDescriptor* SchemaOf(CBlockFile* file) {
  if (file && file->superBlock && file->superBlock->schema) return file->superBlock->schema;
  return gCurrentSchema;
}

// The records of a fixed-slot block: false when its table is not in the schema.
bool SwapFixedDataBlock(CBlockFile* file, unsigned char* block, std::uint32_t blockSize) {
  const SchemaDescriptor* schema = SchemaOf(file);
  const std::int16_t table = std::int16_t(ReadLittle16(block + 2));
  if (!schema || table < 0 || table >= schema->tableCount) return false;
  const TableDescriptor& descriptor = schema->tables[table];
  const std::int32_t recordLength = descriptor.RecordLength();
  if (recordLength <= 0) return true;
  const std::uint32_t slots = (blockSize - kBlockHeaderSize) / std::uint32_t(recordLength);
  for (std::uint32_t i = 0; i < slots; ++i) {
    SwapRecordByteOrder(descriptor, block + kBlockHeaderSize + i * std::uint32_t(recordLength), true, true);
  }
  return true;
}

// An unknown big-endian kind: left alone, except that debug mode lets a developer open the
// document with the block counted as index pages.
bool RetagUnknownBlock(unsigned char* block) {
  if (!IsDebugMode()) return false;
  DoAlert("Bad block type", "Block will be marked as index", 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  WriteLittle16(block, kIndexPageBlockTag);
  return true;
}

}  // namespace

void SwapRecordByteOrder(const TableDescriptor& table, unsigned char* record, bool fromFirstField, bool toLastField) {
  const int first = fromFirstField ? 0 : kRecordHeaderFields;
  const int end = toLastField ? table.fieldCount : std::min<int>(kRecordHeaderFields, table.fieldCount);
  for (int i = first; i < end; ++i) {
    const FieldDescriptor& field = table.fields[i];
    unsigned char* value = record + field.offset;
    switch (field.type) {
      case kMoneyField:
        if (field.length < 6) break;
        Reverse(value, 2);
        Reverse(value + 2, 4);
        break;
      case kDoubleField:
        if (field.length >= 8) Reverse(value, 8);
        break;
      default: {
        const std::size_t width = KeyValueWidth(field.type);
        if (width != 0 && std::size_t(field.length) >= width) Reverse(value, width);
      }
    }
  }
}

bool SwapSuperBlock(unsigned char* block, std::uint32_t blockSize) {
  (void)blockSize;  // the most headers there can be fit any block size
  for (std::uint32_t at : kSuperBlockWords) Reverse(block + at, 4);
  Reverse(block + kFileHdrCountOffset, 2);
  Reverse(block + kKeyHdrCountOffset, 2);
  const int fileHdrs = std::int16_t(ReadLittle16(block + kFileHdrCountOffset));
  const int keyHdrs = std::int16_t(ReadLittle16(block + kKeyHdrCountOffset));
  // Counts beyond the limits are left for the superblock read to refuse.
  const bool inBounds = fileHdrs >= 0 && fileHdrs <= kMaxFileHdrs && keyHdrs >= 0 && keyHdrs <= kMaxKeyHdrs;
  unsigned char* at = block + kSuperBlockHeaderSize;
  for (int i = 0; i < std::clamp(fileHdrs, 0, kMaxFileHdrs); ++i, at += kFileHdrSize) {
    Reverse(at, 2);
    for (int word = 0; word < 5; ++word) Reverse(at + 2 + 4 * word, 4);
  }
  for (int i = 0; i < std::clamp(keyHdrs, 0, kMaxKeyHdrs); ++i, at += kKeyHdrSize) {
    Reverse(at, 2);
    Reverse(at + 2, 2);
    Reverse(at + 4, 4);
    Reverse(at + 8, 2);
  }
  return inBounds;
}

bool SwapIndexPageBlock(unsigned char* block, std::uint32_t blockSize) {
  bool inBounds = true;
  const std::uint32_t pages = (blockSize - kBlockHeaderSize) / kIndexPageSize;
  for (std::uint32_t k = 0; k < pages; ++k) {
    unsigned char* page = block + kBlockHeaderSize + k * kIndexPageSize;
    if (ReadLittle32(page + kFreePageMarkOffset) == 0xFFFFFFFF) {
      Reverse(page, 4);  // the free-list link
      continue;
    }
    const unsigned descriptor = page[0];
    const std::int32_t count = page[1];
    std::swap(page[0], page[1]);
    Reverse(page + kPageChildOffset, 4);
    Reverse(page + kPagePrevOffset, 4);
    Reverse(page + kPageNextOffset, 4);
    const std::int32_t keyLength = std::int32_t(descriptor / 16) * 2;
    const std::int32_t stride = keyLength + 8;
    const std::int32_t fits = (kIndexPageSize - kPageEntriesOffset) / stride;
    if (count > fits) inBounds = false;
    const std::size_t keyWidth = KeyValueWidth(int(descriptor & 0xF));
    for (std::int32_t j = 0; j < std::min(count, fits); ++j) {
      unsigned char* entry = page + kPageEntriesOffset + j * stride;
      Reverse(entry, 4);
      Reverse(entry + 4, 4);
      if (keyWidth != 0 && std::int32_t(keyWidth) <= keyLength) Reverse(entry + 8, keyWidth);
    }
  }
  return inBounds;
}

bool SwapApplDataBlock(unsigned char* block, std::uint32_t blockSize) {
  unsigned char* payload = block + kBlockHeaderSize;
  const std::int32_t size = std::int32_t(blockSize - kBlockHeaderSize);
  std::int32_t d[kApplDirectoryEntries];
  for (int i = 0; i < kApplDirectoryEntries; ++i) {
    Reverse(payload + 2 * i, 2);
    d[i] = ReadLittle16(payload + 2 * i);
  }
  bool inBounds = ReverseRun(payload, size, d[0], (d[1] - d[0]) / 4, 4);
  inBounds = ReverseRun(payload, size, d[1], (d[2] - d[1]) / 2, 2) && inBounds;
  inBounds = ReverseRun(payload, size, d[2], (d[3] - d[2]) / 8, 8) && inBounds;
  inBounds = ReverseRun(payload, size, d[7], 2, 2) && inBounds;
  for (std::int32_t run : kApplTableRuns) {
    inBounds = ReverseRun(payload, size, d[7] + run, kApplTableRunLength, 4) && inBounds;
  }
  return inBounds;
}

namespace {

// The blocks SwapBlockByteOrder leaves as they are: those of this byte order, and encrypted ones.
bool LeftInOrder(const unsigned char* block) {
  const std::uint16_t tag = BlockTag(block);
  return IsPlainBlockTag(tag) || IsEncryptedTag(tag);
}

}  // namespace

bool SwapBlockByteOrder(CBlockFile* file, unsigned char* block) {
  if (LeftInOrder(block)) return false;
  const std::uint16_t tag = BlockTag(block);
  const std::uint32_t blockSize = file ? file->BlockSize() : kFixedBlockSize;
  switch (tag) {
    case kOldSuperBlockTag:
      SwapBlockHeader(block);
      SwapSuperBlock(block, blockSize);  // the superblock read refuses counts out of bounds
      return true;
    case kOldFixedDataBlockTag:
      SwapBlockHeader(block);
      if (!SwapFixedDataBlock(file, block, blockSize)) ReportDamage("data", file);
      return true;
    case kOldIndexPageBlockTag:
      SwapBlockHeader(block);
      if (!SwapIndexPageBlock(block, blockSize)) ReportDamage("index page", file);
      return true;
    case kOldResourceMapBlockTag:
    case kOldAuxApplDataBlockTag:
      SwapBlockHeader(block);
      return true;
    case kOldApplDataBlockTag:
      SwapBlockHeader(block);
      if (!SwapApplDataBlock(block, blockSize)) ReportDamage("application data", file);
      return true;
    default:
      return RetagUnknownBlock(block);
  }
}

void InstallLegacyBlockConversion() {
  gSwapBlockByteOrder = SwapBlockByteOrder;
  gBlocksLeftInOrder = {SwapBlockByteOrder, LeftInOrder};
}
