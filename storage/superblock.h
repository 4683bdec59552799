// CSuperBlock: block 0 of a document file in memory: the format version, the block size,
// the counts and addresses the storage engine needs, one file header per table and one
// key header per index, and the schema signature that ties the file to the table
// definitions. Read and written through the block file (block_file.h).
//
// Layout of block 0 (little-endian, check value big-endian): 12-byte block header (tag
// 0xABC0); 12 version (byte, 2); 13 block size code; 14 auxiliary application data block
// address; 18 first free index page slot; 22 file header count (<= 35); 24 key header
// count (<= 120); 26 first resource map block number; 30 block count; 34 the file headers
// (22 bytes each), then the key headers (10 bytes each), then the schema signature.
#pragma once

#include <cstdint>

#include "foundation/object.h"
#include "foundation/types.h"
#include "storage/schema.h"

class CBlockFile;

constexpr std::uint32_t kSuperBlockHeaderSize = 34;
constexpr std::uint32_t kFileHdrSize = 22;
constexpr std::uint32_t kKeyHdrSize = 10;
constexpr int kMaxFileHdrs = 35;
constexpr int kMaxKeyHdrs = 120;
constexpr std::int16_t kSuperBlockVersion = 2;
// Block 1 and the byte address of application-data positions below the block size.
constexpr std::uint32_t kApplDataBlock = 1;

class CFileHdr;
// Whether a table header's slot and record counts fit a file of fileLength bytes (each
// takes at least a packed record header). Larger counts are damage.
bool CountsFitFile(const CFileHdr& header, std::uint32_t fileLength);

// Results of CSuperBlock::Read besides 0.
constexpr OSErr kEncryptionDeclinedErr = -128;  // "Close" chosen at "Encrypt this file?"
constexpr OSErr kForeignFileErr = -9;           // the file begins with the bytes 0x52 0x44
constexpr OSErr kNotSuperBlockErr = -7;         // block 0 is not a superblock
constexpr OSErr kNoKeyMaterialErr = -6;         // encrypted, and no key
constexpr OSErr kBadEncryptedSuperBlockErr = -5;  // encrypted, and block 0 does not verify
constexpr OSErr kTooManyHeadersErr = 1001;
constexpr OSErr kVersionTooNewErr = 1002;
constexpr OSErr kFileTooShortErr = 1003;

// Set when the indexes do not match the file or the schema; the document open clears it
// before opening the file system and rebuilds the indexes (CFileSys::ReIndex) when set.
extern bool NeedsReindex;
void SetNeedsReindex(bool needed);

// The header of a slot store as the storage managers see it: the head of its free-slot
// list (a byte address, 0 for none).
class CHdr : public CObject {
 public:
  std::uint32_t freeSlotHead = 0;
};

// One table's file header.
class CFileHdr : public CHdr {
 public:
  CObject* Clone() override { return new CFileHdr(*this); }
  std::int16_t table = 0;
  std::uint32_t lastSequenceNumber = 0;
  std::uint32_t recordCount = 0;
  std::uint32_t dataBlockCount = 0;
  std::uint32_t slotCount = 0;
};

// One index's key header: the indexed (table, field), its root page and tree depth.
class CKeyHdr : public CObject {
 public:
  CObject* Clone() override { return new CKeyHdr(*this); }
  std::int16_t table = 0;
  std::int16_t field = 0;
  std::uint32_t root = 0;
  std::int16_t levels = 0;
};

// The schema signature of a schema: SignedAdler32 from 0 continued, for every indexed
// field of every table in order, over the field's length and then its FieldType, each as
// two little-endian bytes.
std::uint32_t SchemaSignature(const SchemaDescriptor& schema);

// Owns its file and key headers. The block file and schema are not owned. Used by the
// thread that runs the open document.
class CSuperBlock : public CHdr {
 public:
  CSuperBlock(CBlockFile* file, const SchemaDescriptor* tables);

  // Disposes every file and key header, then the object.
  void Dispose() override;
  // A copy with copies of the headers.
  CObject* Clone() override;
  ~CSuperBlock() override;

  // Reads and checks block 0 and fills the object; an empty file gets blocks 0 and 1. 0 or
  // one of the results above. Sets NeedsReindex when the key headers or the signature do
  // not match the schema.
  OSErr Read();
  // Writes the header, the file and key headers and the recomputed signature into block 0
  // (through the cache as dirty data when there is one). 0.
  OSErr Write();
  // The header of table (or field of table), made and appended when missing. More file
  // headers than the schema has tables is the fatal failure "panic: too many fHdrs"; more
  // than 120 key headers likewise ("panic: too many kHdrs").
  CFileHdr* GetFileHdr(std::int16_t table);
  CKeyHdr* GetKeyHdr(std::int16_t table, std::int16_t field);
  // Writes count bytes at position of the application data area (the auxiliary block is
  // allocated when the write passes block 1's payload). A run must stay inside one
  // payload (else a fatal failure). 0.
  OSErr WriteApplData(const void* bytes, std::uint32_t position, std::uint32_t count);
  // Reads count bytes at position of the application data area; a run past block 1 with
  // no auxiliary block reads zeros. 0 or the file's error.
  OSErr ReadApplData(void* bytes, std::uint32_t position, std::uint32_t count);
  // The byte address of an application-data position (0 for the unused positions B - 12
  // to B - 1, and past block 1 while there is no auxiliary block).
  std::uint32_t ApplDataAddress(std::uint32_t position) const;

  CBlockFile* blockFile = nullptr;
  std::int16_t version = kSuperBlockVersion;
  std::uint32_t auxBlock = 0;  // byte address of the 0xABC5 block, 0 none
  // The free index page slot head is CHdr::freeSlotHead (superblock offset 18).
  std::int16_t fileHdrCount = 0;
  std::int16_t keyHdrCount = 0;
  std::uint32_t resourceMapBlock = 0;
  CFileHdr* fileHdrs[kMaxFileHdrs] = {};
  CKeyHdr* keyHdrs[kMaxKeyHdrs] = {};
  const SchemaDescriptor* schema = nullptr;
  std::uint32_t blockCount = 0;
  std::uint32_t schemaSignature = 0;

 private:
  // Makes sure every table and indexed field of the schema has a header; the signature.
  std::uint32_t EnsureSchemaHeaders();
  OSErr Create();
  void DisposeHeaders();
};
