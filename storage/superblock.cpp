// CSuperBlock: reading, checking and writing block 0, the file and key headers, the schema
// signature and the application data area.
#include "storage/superblock.h"

#include <cstring>
#include <vector>

#include "foundation/checksum.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/ui_port.h"
#include "storage/block_file.h"
#include "storage/block_header.h"
#include "storage/packed_record.h"

// Read only raises this flag. It stays set from one document to the next until a caller or a
// process state reset clears it.
bool NeedsReindex = false;

void SetNeedsReindex(bool needed) { NeedsReindex = needed; }
const ProcessStateReset kResetNeedsReindex([] { NeedsReindex = false; });

namespace {

// Superblock field offsets.
constexpr std::uint32_t kVersionAt = 12;
constexpr std::uint32_t kSizeCodeAt = 13;
constexpr std::uint32_t kAuxBlockAt = 14;
constexpr std::uint32_t kFreePageAt = 18;
constexpr std::uint32_t kFileHdrCountAt = 22;
constexpr std::uint32_t kKeyHdrCountAt = 24;
constexpr std::uint32_t kMapBlockAt = 26;
constexpr std::uint32_t kBlockCountAt = 30;

// Feeds four bytes into the running value, the length first and then the type: a length of 300
// goes in as 2C 01. The earlier signature is the seed, so the order of the fields matters as well
// as their contents.
std::uint32_t ContinueSignature(std::uint32_t signature, const FieldDescriptor& field) {
  unsigned char bytes[2];
  WriteLittle16(bytes, std::uint16_t(field.length));
  signature = SignedAdler32(signature, bytes, 2);
  WriteLittle16(bytes, std::uint16_t(field.type));
  return SignedAdler32(signature, bytes, 2);
}

// Calls visit(table, field) for every indexed field of the schema, in order.
template <class Visit>
void ForEachIndexedField(const SchemaDescriptor& schema, Visit visit) {
  for (std::int16_t t = 0; t < schema.tableCount; ++t) {
    const TableDescriptor& table = schema.tables[t];
    for (std::int16_t f = 0; f < table.fieldCount; ++f) {
      if (table.fields[f].IsIndexed()) visit(t, f, table.fields[f]);
    }
  }
}

// The order on disk is not the order of the class's members. Two bytes and five four-byte values
// fill the 22 bytes of kFileHdrSize, and DecodeFileHdr must use the same offsets.
void EncodeFileHdr(const CFileHdr& header, unsigned char* p) {
  WriteLittle16(p, std::uint16_t(header.table));
  WriteLittle32(p + 2, header.dataBlockCount);
  WriteLittle32(p + 6, header.freeSlotHead);
  WriteLittle32(p + 10, header.lastSequenceNumber);
  WriteLittle32(p + 14, header.recordCount);
  WriteLittle32(p + 18, header.slotCount);
}

// The caller owns the new header. Read puts it straight into fileHdrs, where DisposeHeaders finds
// it.
CFileHdr* DecodeFileHdr(const unsigned char* p) {
  auto* header = new CFileHdr;
  header->table = std::int16_t(ReadLittle16(p));
  header->dataBlockCount = ReadLittle32(p + 2);
  header->freeSlotHead = ReadLittle32(p + 6);
  header->lastSequenceNumber = ReadLittle32(p + 10);
  header->recordCount = ReadLittle32(p + 14);
  header->slotCount = ReadLittle32(p + 18);
  return header;
}

// Three two-byte values and the four-byte root make up the 10 bytes of kKeyHdrSize, mirrored by
// DecodeKeyHdr.
void EncodeKeyHdr(const CKeyHdr& header, unsigned char* p) {
  WriteLittle16(p, std::uint16_t(header.table));
  WriteLittle16(p + 2, std::uint16_t(header.field));
  WriteLittle32(p + 4, header.root);
  WriteLittle16(p + 8, std::uint16_t(header.levels));
}

CKeyHdr* DecodeKeyHdr(const unsigned char* p) {
  auto* header = new CKeyHdr;
  header->table = std::int16_t(ReadLittle16(p));
  header->field = std::int16_t(ReadLittle16(p + 2));
  header->root = ReadLittle32(p + 4);
  header->levels = std::int16_t(ReadLittle16(p + 8));
  return header;
}

}  // namespace

// Gives the value EnsureSchemaHeaders gives for the same schema, but makes no headers. Both walk
// the fields with ForEachIndexedField and ContinueSignature, so a change to either helper changes
// the signature expected of existing files.
std::uint32_t SchemaSignature(const SchemaDescriptor& schema) {
  std::uint32_t signature = 0;
  ForEachIndexedField(schema, [&](std::int16_t, std::int16_t, const FieldDescriptor& field) {
    signature = ContinueSignature(signature, field);
  });
  return signature;
}

CSuperBlock::CSuperBlock(CBlockFile* file, const SchemaDescriptor* tables) : blockFile(file), schema(tables) {}

CSuperBlock::~CSuperBlock() { DisposeHeaders(); }

// Clearing each pointer and both counts makes a second call harmless: it runs from Dispose and
// again from the destructor, and Read calls it before filling the arrays.
void CSuperBlock::DisposeHeaders() {
  for (CFileHdr*& header : fileHdrs) {
    if (header) header->Dispose();
    header = nullptr;
  }
  for (CKeyHdr*& header : keyHdrs) {
    if (header) header->Dispose();
    header = nullptr;
  }
  fileHdrCount = keyHdrCount = 0;
}

void CSuperBlock::Dispose() {
  DisposeHeaders();
  CHdr::Dispose();
}

// The copy needs headers of its own because each superblock disposes whatever its arrays hold. The
// block file and the schema are not cloned here.
CObject* CSuperBlock::Clone() {
  auto* copy = static_cast<CSuperBlock*>(CloneBytes());
  for (int i = 0; i < kMaxFileHdrs; ++i) {
    if (fileHdrs[i]) copy->fileHdrs[i] = static_cast<CFileHdr*>(fileHdrs[i]->Clone());
  }
  for (int i = 0; i < kMaxKeyHdrs; ++i) {
    if (keyHdrs[i]) copy->keyHdrs[i] = static_cast<CKeyHdr*>(keyHdrs[i]->Clone());
  }
  return copy;
}

// ---- Headers ----

CFileHdr* CSuperBlock::GetFileHdr(std::int16_t table) {
  // The arrays are filled from index 0 without gaps, so every entry below the count can be
  // followed without a null test.
  for (int i = 0; i < fileHdrCount; ++i) {
    if (fileHdrs[i]->table == table) return fileHdrs[i];
  }
  // The limits are tested only once the search has failed. A file with 35 headers therefore opens
  // under a smaller schema, as long as each of the schema's tables is among them.
  if ((schema && fileHdrCount > schema->tableCount) || fileHdrCount >= kMaxFileHdrs) BV_FAIL("panic: too many fHdrs");
  auto* header = new CFileHdr;
  header->table = table;
  // A table made here starts at sequence number 1, while the member's own default is 0.
  header->lastSequenceNumber = 1;
  fileHdrs[fileHdrCount++] = header;
  return header;
}

// Both numbers must match, since several fields of one table may be indexed. A header made here
// has root 0 and levels 0.
CKeyHdr* CSuperBlock::GetKeyHdr(std::int16_t table, std::int16_t field) {
  for (int i = 0; i < keyHdrCount; ++i) {
    if (keyHdrs[i]->table == table && keyHdrs[i]->field == field) return keyHdrs[i];
  }
  if (keyHdrCount >= kMaxKeyHdrs) BV_FAIL("panic: too many kHdrs");
  auto* header = new CKeyHdr;
  header->table = table;
  header->field = field;
  keyHdrs[keyHdrCount++] = header;
  return header;
}

// One walk over the indexed fields both adds the missing key headers and works out the signature.
// Headers already present stay where they are and new ones go at the end. Without a schema nothing
// is made and the signature is 0.
std::uint32_t CSuperBlock::EnsureSchemaHeaders() {
  if (!schema) return 0;
  for (std::int16_t t = 0; t < schema->tableCount; ++t) GetFileHdr(t);
  std::uint32_t signature = 0;
  ForEachIndexedField(*schema, [&](std::int16_t table, std::int16_t field, const FieldDescriptor& descriptor) {
    GetKeyHdr(table, field);
    signature = ContinueSignature(signature, descriptor);
  });
  return signature;
}

// ---- Block 0 ----

OSErr CSuperBlock::Create() {
  // The order of the two allocations matters: the superblock must be block 0, and the application
  // data block must be the second because ApplDataAddress counts on kApplDataBlock being 1.
  std::uint32_t number = 0;
  OSErr result = blockFile->Alloc(BlockHeader{kSuperBlockTag, 0, 0, 0}, &number);
  if (result == noErr) result = Write();
  if (result == noErr) result = blockFile->Alloc(BlockHeader{kApplDataBlockTag, 0, 0, 0}, &number);
  return result;
}

// With packed headers of 16 bytes, a file of 16,384 bytes allows at most 1,024 slots and 1,024
// records.
bool CountsFitFile(const CFileHdr& header, std::uint32_t fileLength) {
  // Every record that ever had a slot took at least a packed record header in a block that
  // the file still holds.
  const std::uint32_t records = fileLength / kPackedHeaderSize;
  return header.slotCount <= records && header.recordCount <= records;
}

// Works from the least assumption to the most: the length, the raw tag, the block size, the
// converted header, the tables behind it, and last the comparison with the schema. Members are
// filled along the way, so after an error the object may hold part of the file's values.
OSErr CSuperBlock::Read() {
  std::uint32_t length = 0;
  OSErr result = blockFile->GetEOF(&length);
  if (result != noErr) return result;
  if (length == 0) return Create();
  // A file too short to hold the header is no document of ours.
  if (length < kSuperBlockHeaderSize) return kNotSuperBlockErr;

  // First the raw bytes: no cache, no decryption.
  unsigned char header[kSuperBlockHeaderSize];
  // The base class's read is named outright because the tag has to be seen before it is known
  // whether the file is encrypted.
  if ((result = blockFile->SetMark(0, kMarkFromStart)) != noErr) return result;
  if ((result = blockFile->CDataFile::ReadSome(header, kSuperBlockHeaderSize)) != noErr) return result;
  switch (ReadLittle16(header)) {
    case kSuperBlockTag:
    case SwapBytes16(kSuperBlockTag):
      // Only a file with a plain tag gets here. Any answer but 1 leaves the file unopened.
      if (blockFile->encryptOnWrite &&
          DoAlert("Encrypt this file?", "The file is not currently encrypted, but it will be if you open it with current settings",
                  0, nullptr, "Encrypt", "Close", nullptr, 0) != 1) {
        return kEncryptionDeclinedErr;
      }
      break;
    case kEncryptedSuperBlockTag:
    case kEncryptedSuperBlockTagSwapped:
      if (!blockFile->hasKey) return kNoKeyMaterialErr;
      blockFile->decryptOnRead = true;
      blockFile->quietCheck = true;
      // Cleared before the read so that what it holds afterwards comes from block 0 alone. A wrong
      // key shows up this way, as a check that fails rather than as a read error.
      blockFile->checkFailed = false;
      result = blockFile->ReadBytes(0, header, kSuperBlockHeaderSize);
      blockFile->quietCheck = false;
      if (result != noErr) return result;
      if (blockFile->checkFailed) return kBadEncryptedSuperBlockErr;
      break;
    case 0x4452:
      return kForeignFileErr;
    default:
      return kNotSuperBlockErr;
  }

  // The block size, then block 0 through the cache, which converts an older byte order.
  if (std::uint32_t size = BlockSizeForCode(header[kSizeCodeAt])) blockFile->SetBlockSize(size);
  // The size code is a single byte, so it could be used before any byte order conversion, and the
  // block size has to be right before whole blocks are read.
  if ((result = blockFile->ReadBytes(0, header, kSuperBlockHeaderSize)) != noErr) return result;
  // A swapped tag passed the first test, but if nothing converted the block it is refused here,
  // before its numbers are read in the wrong order.
  if (ReadLittle16(header) != kSuperBlockTag) return kNotSuperBlockErr;

  version = static_cast<std::int8_t>(header[kVersionAt]);
  auxBlock = ReadLittle32(header + kAuxBlockAt);
  freeSlotHead = ReadLittle32(header + kFreePageAt);
  // The counts are taken as signed, so a stored 0xFFFF becomes -1 and fails the range test below.
  std::int16_t fileCount = std::int16_t(ReadLittle16(header + kFileHdrCountAt));
  std::int16_t keyCount = std::int16_t(ReadLittle16(header + kKeyHdrCountAt));
  resourceMapBlock = ReadLittle32(header + kMapBlockAt);
  blockCount = ReadLittle32(header + kBlockCountAt);
  // The division drops a partial last block: 16,484 bytes in blocks of 8,192 count as 2.
  if (length / blockFile->BlockSize() < blockCount) return kFileTooShortErr;
  if (fileCount < 0 || fileCount > kMaxFileHdrs || keyCount < 0 || keyCount > kMaxKeyHdrs) return kTooManyHeadersErr;
  if (version > kSuperBlockVersion) return kVersionTooNewErr;

  // The headers and the stored signature, read in one piece from block 0.
  std::uint32_t tableBytes = fileCount * kFileHdrSize + keyCount * kKeyHdrSize + 4;
  // The counts have passed their limits, so this is at most 35 * 22 + 120 * 10 + 4 = 1,974 bytes.
  std::vector<unsigned char> tables(tableBytes);
  if ((result = blockFile->ReadBytes(kSuperBlockHeaderSize, tables.data(), tableBytes)) != noErr) return result;
  // Decoding appends at the counts, so headers from an earlier read must go first.
  DisposeHeaders();
  const unsigned char* p = tables.data();
  for (int i = 0; i < fileCount; ++i, p += kFileHdrSize) fileHdrs[fileHdrCount++] = DecodeFileHdr(p);
  for (int i = 0; i < keyCount; ++i, p += kKeyHdrSize) keyHdrs[keyHdrCount++] = DecodeKeyHdr(p);
  // Both loops have moved p past their headers, which leaves it at the signature.
  std::uint32_t stored = ReadLittle32(p);
  // Counts that the file cannot hold are damage: refused before anything is sized by them.
  for (int i = 0; i < fileHdrCount; ++i) {
    if (!CountsFitFile(*fileHdrs[i], length)) {
      LogMessage("[ERROR] table %d header counts beyond the file's size", int(fileHdrs[i]->table));
      DisposeHeaders();
      return kFileTooShortErr;
    }
  }

  // This comparison must come before EnsureSchemaHeaders, which adds the missing key headers and
  // would hide that the file lacked them.
  if (schema && keyHdrCount != schema->keyCount) NeedsReindex = true;
  schemaSignature = EnsureSchemaHeaders();
  // A version 1 file is not held to its stored signature.
  if (version > 1 && stored != schemaSignature) NeedsReindex = true;
  return noErr;
}

OSErr CSuperBlock::Write() {
  // Comes first because it may add headers, and the counts decide the size of the buffer.
  schemaSignature = EnsureSchemaHeaders();
  std::uint32_t size = kSuperBlockHeaderSize + fileHdrCount * kFileHdrSize + keyHdrCount * kKeyHdrSize + 4;
  std::vector<unsigned char> bytes(size, 0);
  unsigned char* p = bytes.data();
  WriteLittle16(p, kSuperBlockTag);
  // Writes the current version, not the one that was read, so a version 1 file becomes version 2
  // here, together with a fresh signature.
  p[kVersionAt] = std::uint8_t(kSuperBlockVersion);
  p[kSizeCodeAt] = SizeCodeForBlockSize(blockFile->BlockSize());
  WriteLittle32(p + kAuxBlockAt, auxBlock);
  WriteLittle32(p + kFreePageAt, freeSlotHead);
  WriteLittle16(p + kFileHdrCountAt, std::uint16_t(fileHdrCount));
  WriteLittle16(p + kKeyHdrCountAt, std::uint16_t(keyHdrCount));
  WriteLittle32(p + kMapBlockAt, resourceMapBlock);
  WriteLittle32(p + kBlockCountAt, blockCount);
  p += kSuperBlockHeaderSize;
  for (int i = 0; i < fileHdrCount; ++i, p += kFileHdrSize) EncodeFileHdr(*fileHdrs[i], p);
  for (int i = 0; i < keyHdrCount; ++i, p += kKeyHdrSize) EncodeKeyHdr(*keyHdrs[i], p);
  WriteLittle32(p, schemaSignature);
  return blockFile->WriteBytes(0, bytes.data(), size);
}

// ---- Application data ----

std::uint32_t CSuperBlock::ApplDataAddress(std::uint32_t position) const {
  // With blocks of 8,192 bytes, position 100 lies at 8,192 + 12 + 100 = 8,304 and position 8,179
  // at 16,383, the last byte of block 1. Positions 8,180 to 8,191 have no address, and 8,192 is
  // the first payload byte of the auxiliary block.
  std::uint32_t size = blockFile->BlockSize();
  if (position < size - kBlockHeaderSize) return size + kBlockHeaderSize + position;
  if (position < size || auxBlock == 0) return 0;
  return auxBlock + kBlockHeaderSize + (position - size);
}

namespace {

// A run must lie inside one payload: block 1's (positions 0 to B - 13) or the auxiliary
// block's (B to 2B - 13).
void CheckApplDataRun(std::uint32_t position, std::uint32_t count, std::uint32_t blockSize) {
  // The sum is made in 64 bits so that a large position and count cannot wrap round to a small
  // end.
  std::uint64_t end = std::uint64_t(position) + count;
  std::uint32_t payload = blockSize - kBlockHeaderSize;
  bool inFirst = end <= payload;
  bool inAux = position >= blockSize && end <= std::uint64_t(blockSize) + payload;
  if (!inFirst && !inAux) BV_FAIL("application data run out of range");
}

}  // namespace

OSErr CSuperBlock::WriteApplData(const void* bytes, std::uint32_t position, std::uint32_t count) {
  std::uint32_t size = blockFile->BlockSize();
  CheckApplDataRun(position, count, size);
  unsigned char header[kBlockHeaderSize];
  EncodeBlockHeader(BlockHeader{kApplDataBlockTag, 0, 0, 0}, header);
  OSErr result = blockFile->WriteBytes(size * kApplDataBlock, header, kBlockHeaderSize);
  // The run was checked to lie in one payload, so an end past the first payload means the
  // auxiliary block. A run of no bytes at the block size still allocates it.
  if (result == noErr && position + count > size - kBlockHeaderSize) {
    EncodeBlockHeader(BlockHeader{kAuxApplDataBlockTag, 0, 0, 0}, header);
    if (auxBlock == 0) {
      std::uint32_t number = 0;
      result = blockFile->Alloc(BlockHeader{kAuxApplDataBlockTag, 0, 0, 0}, &number);
      // Must be set before the address is worked out below, since that is 0 without an auxiliary
      // block. The new address reaches block 0 only with the next Write.
      if (result == noErr) auxBlock = number * size;
    } else {
      result = blockFile->WriteBytes(auxBlock, header, kBlockHeaderSize);
    }
  }
  if (result != noErr || count == 0) return result;
  return blockFile->WriteBytes(ApplDataAddress(position), bytes, count);
}

OSErr CSuperBlock::ReadApplData(void* bytes, std::uint32_t position, std::uint32_t count) {
  CheckApplDataRun(position, count, blockFile->BlockSize());
  std::uint32_t address = ApplDataAddress(position);
  // Zero cannot be a real data address, because block 0 is the superblock. Here it means the
  // auxiliary block has not been made.
  if (address == 0) {
    std::memset(bytes, 0, count);
    return noErr;
  }
  return count ? blockFile->ReadBytes(address, bytes, count) : noErr;
}
