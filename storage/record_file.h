// CLFile: one table of the open database (a logical record file). It knows the table's
// definition, file header, key indexes and storage manager, and keeps one current record
// whose image it loads lazily. Everything that reads or changes a stored record goes
// through it: selections, the journal replay, the index rebuild and the conversion.
//
// Record image: the table's fields back to back from offset 0; fields 0-3 are the record
// header (RecordHeader). Callers exchange record data: the image from offset 16. A record
// address is the byte address of a fixed slot, or kPackedAddressBit | a packed slot
// number; 0 means none. Numbers in the image are little-endian, as in the blocks.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "foundation/types.h"
#include "storage/key_index.h"
#include "storage/schema.h"

class CBlockFile;
class CSuperBlock;
class CFileHdr;
class CPageCache;
class CStorMan;
class CPackMan;
class CKeyHdr;

// The first four fields of every record of every table.
struct RecordHeader {
  std::uint32_t Slot = 0;
  std::uint32_t SequenceNumber = 0;  // the record's identity in its table, never reused
  std::uint32_t LastModifiedTime = 0;
  std::uint32_t FREE = 0;  // kRecordInUse for a stored record
};
constexpr std::uint32_t kRecordInUse = 0xFFFFFFFF;
// Byte offsets of the header fields in a record image.
constexpr int kSlotOffset = 0;
constexpr int kSequenceNumberOffset = 4;
constexpr int kLastModifiedTimeOffset = 8;
constexpr int kFreeOffset = 12;

// A record header from / into the first 16 bytes of a record image.
RecordHeader ReadRecordHeader(const unsigned char* image);
void WriteRecordHeader(unsigned char* image, const RecordHeader& header);

// Packed slot numbers travel in record addresses with this bit set.
constexpr std::uint32_t kPackedAddressBit = 0x80000000;
inline std::uint32_t PackedRecordAddress(std::uint32_t slot) { return kPackedAddressBit | slot; }
inline std::uint32_t PackedSlotOf(std::uint32_t recordAddress) { return recordAddress & ~kPackedAddressBit; }

// The write modes of CLFile::Write.
constexpr std::int16_t kWriteMaintained = 0;  // only the fields flagged kFieldMaintained; keys untouched
constexpr std::int16_t kWriteOrdinary = 1;    // every field from 4 on not flagged kFieldMaintained
constexpr std::int16_t kWriteWhole = 2;       // all record data
constexpr std::int16_t kWriteAllocate = 3;    // all record data, into a new record

// Abort code of a write or delete without a current record.
constexpr OSErr kNoCurrentRecordErr = 8601;
// At most this many keys (indexed fields) per table.
constexpr int kMaxTableKeys = 32;

// The label of colour (0-7) of a table, written into label: the search text names a
// record's colour by it.
using ColourLabelProc = void (*)(std::int16_t colour, StringPtr label, std::int16_t table);

// Copies fields from 4 on from record data into a record image: the maintained ones (a
// text of at most 256 bytes takes its length byte and at most length - 1 characters), or
// every other one over its full length.
void CopyMaintainedFields(const TableDescriptor& table, const unsigned char* data, unsigned char* image);
void CopyUnmaintainedFields(const TableDescriptor& table, const unsigned char* data, unsigned char* image);

// One table of the open database. Owns its keys, its storage manager and its record image;
// the block file, superblock, file header, page cache, table descriptor and the shared page
// store are the file system's. Used only by the thread that owns the open document.
class CLFile : public CObject {
 public:
  CLFile() = default;

  // Sets the table up: its file header, a key header per indexed field (making the shared
  // page store in *pageStore when it is still null), the record image and its storage
  // manager (a CPackMan registered with the block file for a packed table, else a CStorMan).
  // Each key is set up at its first use (Key, a write or delete that reaches it) under the
  // switches in force here (gFastPaths.keysAtFirstUse; off, every key is set up here).
  // Returns 0.
  OSErr Init(const TableDescriptor* table, std::int16_t tableNumber, CBlockFile* blockFile, CSuperBlock* superBlock,
             CPageCache* pageCache, bool packed, CStorMan** pageStore);
  // Disposes every key and the storage manager, then the object (not the page store).
  void Dispose() override;
  // A record file owns its keys and manager and is never copied: a fatal failure.
  CObject* Clone() override;
  ~CLFile() override;

  // Makes a record current (0: none). A packed table keeps the loaded image when the
  // address is the current one. Inline: a walk sets it for every record it reads.
  void SetCurrentSlot(std::uint32_t recordAddress) {
    if (isPacked && recordAddress == currentSlot) return;
    state &= ~kIsLoaded;
    currentSlot = recordAddress;
  }
  std::uint32_t CurrentRecordAddress() const { return currentSlot; }
  // 0 when the current record exists (its data copied to data when given); 1 when its
  // fixed slot is free, its packed record is missing, or there is no current record (data,
  // when given, is then blanked).
  OSErr ReadRecord(void* data);
  // ReadRecord into data for the given fields only: a packed record not loaded is decoded
  // straight into them (each zero-filled first) and the other fields of data keep what
  // they held; the image stays unloaded.
  OSErr ReadChosenFields(void* data, std::span<const std::int16_t> fields);
  // The current record as it is stored, a sound packed record (header and entries) in the
  // block cache, valid until the file is used again; empty where it is not so stored (no
  // current record, a file not packed, the image loaded or new, a record missing or
  // unsound), for which ReadRecord and ReadChosenFields answer.
  std::span<const std::uint8_t> StoredPackedOfCurrent();
  // The current record's SequenceNumber, 0 when there is none.
  std::uint32_t CurrentSequenceNumber();
  // One past the slot of key 0's last entry (0 when the key is empty or its entry names no
  // slot). Only a change of the file moves key 0, or a reindex that empties it: the slot is
  // read from the key once for each change count and root page (storage fast path; off, at
  // each ask), and then the key's cursor stays where it was.
  std::uint32_t SlotAfterLastKeyed();
  // The current record's Slot, 0xFFFFFFFF when there is none.
  std::uint32_t CurrentSlot();
  // Stores the current record (mode kWriteAllocate first makes a new record, which becomes
  // current). data may be null (nothing copied). keepTime leaves LastModifiedTime alone;
  // a non-zero time is stored as LastModifiedTime; a non-zero sequenceNumber is stored as
  // SequenceNumber and raises the table's last SequenceNumber to at least it. Without a
  // current record (modes 0-2) the process ends through Abort(8601). Returns 0.
  OSErr Write(const void* data, std::int16_t mode, bool keepTime, std::uint32_t time, std::uint32_t sequenceNumber);
  // Deletes the current record and its keys; afterwards there is no current record.
  // Without a current record the process ends through Abort(8601). Returns 0.
  OSErr Delete();
  // The key of number keyNumber, set up at its first ask; a number out of range is the
  // fatal "bad key %d".
  CKey* Key(std::int16_t keyNumber);
  // Whether the key of number keyNumber is set up yet (tests and diagnostics).
  bool HasKeySetUp(std::int16_t keyNumber) const {
    return keyNumber >= 0 && std::size_t(keyNumber) < keyedFields.size() && keyedFields[std::size_t(keyNumber)].key;
  }
  std::int16_t KeyCount() const { return table ? table->keyCount : 0; }
  // Fills record data with blank values: zeros for a packed table; for a fixed-slot table
  // blanks in four- and two-character codes, zeros elsewhere.
  void BlankRecord(void* data);
  // The current record as search text (packed tables; empty for fixed-slot tables and
  // for a missing record), its colour named by colourLabel.
  std::string ReadFullText(ColourLabelProc colourLabel);
  // Field `field` of the current record decoded straight from its packed copy into data
  // (record data: the field's bytes at its offset - 16); header, when given, receives
  // Slot, SequenceNumber and LastModifiedTime. False when the record is missing or damaged.
  bool UnpackOneField(std::int16_t field, void* data, std::uint32_t* header = nullptr);

  // Index rebuild (the file system's reindex, after it has reset the headers).
  void RenumberSlotBlock(std::uint32_t blockNumber, std::uint32_t ordinal);
  void ReBuildSlotBlock(std::uint32_t blockNumber);
  void ReBuildPackedBlock(std::uint32_t blockNumber);

  // Read access for callers and tests.
  std::int16_t TableNumber() const { return tableNumber; }
  std::int16_t RecordLength() const { return recordLength; }
  const TableDescriptor* Table() const { return table; }
  CFileHdr* FileHdr() const { return fileHdr; }
  CStorMan* StorageManager() const { return storageManager; }
  bool IsPacked() const { return isPacked; }
  std::int32_t ChangeCount() const { return changeCount; }
  // Every change stored in the table since it was opened: each allocation, write (whether
  // or not a key changed), deletion and rebuild; what a document's modified state counts.
  std::int64_t WriteCount() const { return writeCount; }

  // State bits.
  static constexpr std::uint16_t kIsLoaded = 0x1;  // the image holds the current record
  static constexpr std::uint16_t kIsNew = 0x2;     // given a slot, not stored yet

 private:
  // Steps of Write, Delete and the rebuild.
  void Allocate(std::uint16_t bytesNeeded);
  std::uint32_t UpdateChangedKeys(const unsigned char* data);
  bool InsertKeys(std::uint32_t keyMask);
  void DeleteKeys();
  // A delete's copy of its record's block, taken where no cache line holds the block.
  struct BlockCopy;
  bool CopyRecordBlock(BlockCopy& copy);
  // Removes the current packed record from its block: from copy when given, else where the
  // block lies.
  void RemovePacked(BlockCopy* copy);
  void TakeData(const unsigned char* data, std::int16_t mode, std::uint32_t* changedKeys);
  void StampHeader(const unsigned char* data, bool keepTime, std::uint32_t time, std::uint32_t sequenceNumber);
  void RaiseLastSequenceNumber(std::uint32_t sequenceNumber);
  bool LoadStoredImage(bool dirty, bool quiet);
  void CountRebuiltRecord();
  void WritePacked(const unsigned char* data, std::int16_t mode, bool keepTime, std::uint32_t time,
                   std::uint32_t sequenceNumber);
  void WriteFixed(const unsigned char* data, std::int16_t mode, bool keepTime, std::uint32_t time,
                  std::uint32_t sequenceNumber);
  void JournalWrite(bool added, const void* record, std::uint32_t length);
  unsigned char* PackedRecordOfCurrent(bool dirty, bool quiet);
  unsigned char* PackedRecordInLastRead(std::uint32_t slot, std::uint32_t blockAddress);
  void ReadAheadAlongWalk();
  // PackedRecordOfCurrent's look-up of the slot's block (from the slot map, 0 for none).
  unsigned char* PackedRecordLookedUp(std::uint32_t slot, std::uint32_t blockAddress, bool dirty, bool quiet);
  void UnpackImage(const unsigned char* packed);
  CPackMan* PackMan() const;
  std::uint32_t AllKeys() const;
  std::uint32_t KeyZeroRoot() const;
  const CKeyHdr* KeyHdrOf(std::int16_t keyNumber) const;
  bool SlotAfterLastIsKept() const;
  // Keeps slot as SlotAfterLastKeyed's answer for the change count and key 0's root now.
  void KeepSlotAfterLast(std::uint32_t slot);
  std::uint32_t BlockSize() const;
  std::uint32_t ImageWord(int offset) const;
  void SetImageWord(int offset, std::uint32_t value);

  CBlockFile* blockFile = nullptr;
  CSuperBlock* superBlock = nullptr;
  const TableDescriptor* table = nullptr;
  CFileHdr* fileHdr = nullptr;
  CStorMan* storageManager = nullptr;  // owned: a CPackMan for a packed table
  std::int16_t tableNumber = 0;
  std::int32_t changeCount = 0;
  std::int64_t writeCount = 0;
  std::uint16_t state = 0;
  std::int16_t recordLength = 0;
  // The table's indexed fields in field order, which is key-number order, set up at Init:
  // the field, its key (owned; null until it is set up, MakeKey) and the key's header, and
  // as InsertKeys takes them where the value lies in the image, whether it is a text cut
  // to its field (CutOverlongText) and its length, and the key's bit in a mask.
  struct KeyedField {
    std::uint32_t offset = 0;
    std::uint32_t keyBit = 0;
    CKey* key = nullptr;
    CKeyHdr* keyHdr = nullptr;
    std::int16_t field = 0;
    std::int16_t length = 0;
    bool cutText = false;
  };
  std::vector<KeyedField> keyedFields;
  // What a key is set up with: the page cache, the shared page store and the switches of
  // the open.
  CPageCache* cache = nullptr;
  CStorMan* keyPageStore = nullptr;
  SKeySetup keySetup;
  CKey* KeyOf(KeyedField& keyed) { return keyed.key ? keyed.key : MakeKey(keyed); }
  CKey* MakeKey(KeyedField& keyed);
  std::uint32_t currentSlot = 0;
  // The record image, made zero-filled at its first use (Image).
  mutable std::vector<unsigned char> record;
  unsigned char* Image() const;
  bool isPacked = false;
  std::vector<unsigned char> scratch;  // packing buffer of one block, made on first use
  std::uint32_t allocatedBlock = 0;    // the block Allocate placed the new packed record's slot in
  // The block in which the last read found its record through the block's offset index,
  // the cache line holding it and the content's version then. While the line holds that
  // version, another record of the block is found by the index without the cache's
  // look-up: a walk in slot order reads the records of one block in turn (storage fast
  // path).
  struct ReadBlock {
    std::uint32_t address = 0;
    std::int32_t line = 0;
    std::uint64_t version = 0;
    const unsigned char* buffer = nullptr;
    std::uint64_t noted = 0;  // the version its offsets are noted under
  };
  ReadBlock lastRead;
  // Whether the last read through the cache's look-up had its block read in, and whether
  // the read before this one read ahead (ReadAheadAlongWalk): a walk whose blocks the cache
  // holds asks for nothing.
  bool lastReadFilled = false;
  bool readAhead = false;
  // SlotAfterLastKeyed's answer and the change count and key 0's root page it holds for
  // (none yet: not kept).
  std::uint32_t keptSlotAfterLast = 0;
  std::int32_t keptSlotChanges = 0;
  std::uint32_t keptSlotRoot = 0;
  bool slotAfterLastKept = false;
};
