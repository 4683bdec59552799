// Packed records: the byte format in which current documents keep every record (only the
// fields that hold a value, each as a short text) and the layout of records inside a packed
// data block (tag 0xABC6). The record file packs on write and unpacks on read, the session
// journal stores packed records, and the block file walks packed blocks to fill slot maps.
// The record file's CLFile::FindRecordInBlock, UnpackRecord and UnpackOneField are these
// functions with the table's context.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "foundation/byte_order.h"

struct FieldDescriptor;
struct TableDescriptor;

// Flags word of a packed record. A word starts a packed record only when it is non-zero and
// (flags AND kPackedMagicMask) == kPackedMagic; the other bits name the entry encoding.
constexpr std::uint16_t kPackedMagicMask = 0x40FF;
constexpr std::uint16_t kPackedMagic = 0x4040;
constexpr std::uint16_t kPackedDecimalFieldNumbers = 0x0100;  // "12:" field numbers
constexpr std::uint16_t kPackedWordFieldNumbers = 0x0200;     // 16-bit field numbers
constexpr std::uint16_t kPackedRawDates = 0x0400;             // dates as 4 raw bytes
// The flags of every record this system writes: magic, one-byte field numbers, raw dates.
constexpr std::uint16_t kPackedWriteFlags = 0x4440;

constexpr std::uint32_t kPackedHeaderSize = 16;      // flags, length, Slot, SequenceNumber, time
constexpr std::uint32_t kPackedBlockStart = 12;      // records follow the 12-byte block header
constexpr std::uint32_t kPackedEndWordSize = 2;      // the 16-bit 0 after the last record
constexpr std::uint32_t kPackedBlockOverhead = kPackedBlockStart + kPackedEndWordSize;  // 14
constexpr std::uint32_t kLongTextMaxChunks = 4;      // chunks of 256 bytes (kLongTextChunk)

inline bool IsPackedMagic(std::uint16_t flags) {
  return flags != 0 && (flags & kPackedMagicMask) == kPackedMagic;
}

// The 16-byte header in front of the entries (little-endian in the block).
struct PackedHeader {
  std::uint16_t flags = 0;
  std::int16_t length = 0;  // header + entries + padding, a multiple of 4
  std::uint32_t slot = 0;
  std::uint32_t sequenceNumber = 0;
  std::uint32_t lastModifiedTime = 0;
};
// Inline: every read of a stored record asks it, mostly for the flags and length alone.
inline PackedHeader ReadPackedHeader(const std::uint8_t* packed) {
  PackedHeader header;
  header.flags = ReadLittle16(packed);
  header.length = std::int16_t(ReadLittle16(packed + 2));
  header.slot = ReadLittle32(packed + 4);
  header.sequenceNumber = ReadLittle32(packed + 8);
  header.lastModifiedTime = ReadLittle32(packed + 12);
  return header;
}
void WritePackedHeader(std::uint8_t* packed, const PackedHeader& header);

// ---- Encoding ----

// Writes the field entries of recordData (the record image from offset 16) and their zero
// padding to destination and returns their length, a multiple of 4. The caller writes the
// packed header in front. Entries that would pass capacity bytes are a fatal failure
// ("packed record too large"): a record must fit one block.
std::uint16_t PackRecord(const TableDescriptor& table, const std::uint8_t* recordData,
                         std::uint8_t* destination, std::size_t capacity);

// The value text of one field as the packed format stores it (empty when the field is left
// out). Texts longer than 256 bytes are not handled here (PackRecord writes their chunks).
std::string PackedValueText(const FieldDescriptor& field, const std::uint8_t* value);

// The decimal digits of v ("0" for 0) written after destination[0], which the caller sets
// to the length; returns the digit count.
int UIntToDecimal(std::uint32_t v, std::uint8_t* destination);

// ---- Decoding ----

// A money value as the packer writes it: an optional '-', 1 to 9 digits, '.' and two
// digits, as a count of cents. False when the text is not of this form.
bool PackedMoneyCents(const std::uint8_t* text, std::size_t length, std::int64_t& cents);

// The cents of a money magnitude's text of n bytes (4 to kMost: digits, '.', two digits), its
// digits read inline; false (cents untouched) when it is not of that form.
template <std::size_t kMost>
inline bool PackedMagnitudeCents(const std::uint8_t* magnitude, std::size_t n, std::int64_t& cents) {
  // One test: below 4 the difference wraps to a large one.
  if (n - 4 > kMost - 4 || magnitude[n - 3] != '.') return false;
  std::int64_t count = 0;
  for (std::size_t i = 0; i < n - 3; ++i) {
    const unsigned digit = unsigned(magnitude[i]) - '0';
    if (digit > 9) return false;
    count = count * 10 + digit;
  }
  const unsigned tens = unsigned(magnitude[n - 2]) - '0', units = unsigned(magnitude[n - 1]) - '0';
  if (tens > 9 || units > 9) return false;
  cents = count * 100 + tens * 10 + units;
  return true;
}

// PackedMoneyCents of a text of 4 to 8 bytes without a sign (at most five whole digits),
// its few digits read inline; false for any other text, and for one not of the form
// (PackedMoneyCents then reads it). Inline: a loop reads its money fields through it.
inline bool PackedMoneyCentsShort(const std::uint8_t* text, std::size_t length, std::int64_t& cents) {
  return PackedMagnitudeCents<8>(text, length, cents);
}

// A count of cents as the packer writes it, made once to compare money entries with
// (ComparePackedMoney): its sign, the length of its magnitude's text and that text as two
// words in the order of its bytes.
struct PackedMoneyLiteral {
  bool negative = false;
  std::uint32_t length = 0;
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
};
// False when the cents are beyond what an entry can hold (nine digits before the point).
bool MakePackedMoneyLiteral(std::int64_t cents, PackedMoneyLiteral& literal);

// The order (-1, 0, 1) of a money entry against the literal, read from the entry's digits
// without building its cents: the text is ordered by its sign, its length and then its
// bytes, a few at a time. False for a text PackedMoneyCents reads otherwise or not at all
// (leading zeros, "-0", anything but digits around the point): the caller then reads it so.
bool ComparePackedMoney(const std::uint8_t* text, std::size_t length, const PackedMoneyLiteral& literal,
                        std::int16_t& order);

// Decodes n bytes of entries (encoded as flags say) into m bytes of record data (the record
// image from offset 16), which is first zero-filled. Switches InvariantDates on for the
// decode and restores it. Entries numbered 0 to 3 (the header is never an entry) or beyond
// the table are skipped. Entries are bounded by n, fields by m: a damaged run stops the
// decode and returns false, leaving what was decoded so far.
bool UnpackFields(std::uint16_t flags, const TableDescriptor& table, const std::uint8_t* entries,
                  std::size_t n, std::uint8_t* data, std::size_t m);

// Only the given fields (each once) of packed record p into data (the record data, m
// bytes): each zero-filled, then decoded from its entries; the other fields keep what they
// held. The walk ends after the last of them: false when the entries up to there were
// damaged. A p without the magic is the fatal failure "bad magic".
bool UnpackChosenFields(const TableDescriptor& table, const std::uint8_t* packed, std::uint8_t* data, std::size_t m,
                        std::span<const std::int16_t> fields);

// The fields a reader finds in packed records without decoding them, chosen once for many
// records: where each field number is among them.
class PackedFieldChoice {
 public:
  // False (nothing chosen) for a field numbered below 0 or beyond one byte, or more than
  // 254 fields.
  bool Choose(std::span<const std::int16_t> fields);
  std::size_t Count() const { return mCount; }
  // One past where field number f (one byte) is among the chosen; 0 for one not chosen.
  std::uint8_t PlaceOf(std::uint8_t f) const { return mPlace[f]; }
  // What a walk of entries finds for the number byte b of an entry: PlaceOf, but the
  // padding (0) answers kEndOfEntries, so that one look-up tells an entry to pass over.
  static constexpr std::uint8_t kEndOfEntries = 0xFF;
  std::uint8_t WalkPlaceOf(std::uint8_t b) const { return mWalkPlace[b]; }

 private:
  std::uint8_t mPlace[256] = {};
  std::uint8_t mWalkPlace[256] = {kEndOfEntries};
  std::size_t mCount = 0;
};

// Where the entries of the chosen fields lie in a packed record of size bytes with
// one-byte field numbers, for reading them without decoding the record: entries[i] for
// the field at i, its value's offset from packed and its length, or absent. False where
// the record is not of that form, its entries are damaged where the decode would find
// them so, or a chosen field has more than one entry (a long text's chunks): the record is
// then decoded instead. Inline: a loop over stored records finds its fields through it at
// each record, where the caller's choice and entries are known.
struct PackedFieldEntry {
  std::uint16_t offset = 0;
  std::uint16_t length = 0;
  bool present = false;
};
inline bool LocateFieldEntries(const std::uint8_t* packed, std::size_t size, const PackedFieldChoice& choice,
                               std::span<PackedFieldEntry> entries) {
  if (size < kPackedHeaderSize || entries.size() < choice.Count()) return false;
  const PackedHeader header = ReadPackedHeader(packed);
  if (!IsPackedMagic(header.flags) || (header.flags & (kPackedDecimalFieldNumbers | kPackedWordFieldNumbers)) ||
      header.length < std::int16_t(kPackedHeaderSize) || std::size_t(header.length) > size)
    return false;
  std::fill_n(entries.begin(), choice.Count(), PackedFieldEntry{});
  const std::uint8_t* at = packed + kPackedHeaderSize;
  const std::size_t n = std::size_t(header.length) - kPackedHeaderSize;
  std::size_t found = 0;
  // An entry's number and length are both inside the entries; a last byte alone is the end
  // only as padding. An entry passed over costs one look-up of its number, which also tells
  // the padding, and one step, in a loop of its own; one that runs past the entries ends
  // the walk at the loop's test, damaged.
  if (n < 2) return n == 0 || at[0] == 0;
  const std::size_t last = n - 1;
  // The walk's end at or past the last byte: whole, or the padding byte.
  const auto endsWell = [&](std::size_t pos) { return pos == n || (pos == last && at[pos] == 0); };
  std::size_t pos = 0;
  for (;;) {
    std::uint8_t place;
    while ((place = choice.WalkPlaceOf(at[pos])) == 0) {
      pos += 2 + std::size_t(at[pos + 1]);
      if (pos >= last) return endsWell(pos);
    }
    if (place == PackedFieldChoice::kEndOfEntries) return true;
    const std::size_t next = pos + 2 + at[pos + 1];
    if (next > n) return false;
    const std::uint8_t field = at[pos];
    PackedFieldEntry& entry = entries[place - 1u];
    if (entry.present) return false;
    entry = {std::uint16_t(kPackedHeaderSize + pos + 2), at[pos + 1], true};
    // The entry after the last field found is read as the decode reads it: whole, and not
    // another chunk of that field.
    if (++found == choice.Count()) {
      if (next >= n || at[next] == 0) return true;
      return next + 1 < n && next + 2 + at[next + 1] <= n && at[next] != field;
    }
    pos = next;
    if (pos >= last) return endsWell(pos);
  }
}

// Header fields and all fields of packed record p into image (recordLength bytes: header
// fields Slot, SequenceNumber, LastModifiedTime, FREE left as it was). A p without the
// magic is the fatal failure "bad magic". False when the entries were damaged.
bool UnpackRecord(const TableDescriptor& table, const std::uint8_t* packed, std::uint8_t* image,
                  std::size_t recordLength);

// One field f of packed record p: header fields to header (Slot, SequenceNumber,
// LastModifiedTime as three 32-bit values), the field's bytes in data (the record data,
// recordDataLength bytes) zero-filled then decoded. f 0 to 3 only fill the header.
bool UnpackOneField(const TableDescriptor& table, const std::uint8_t* packed,
                    std::uint32_t header[3], std::uint8_t* data, std::size_t recordDataLength,
                    int field);

// The values of p's n bytes of entries for display, each followed by ";".
std::string PackedRecordAsText(const TableDescriptor& table, const std::uint8_t* packed,
                               std::size_t n);

// Walks the entries of a packed record: calls visit(field number, value text, value length)
// for each entry until the padding or until visit returns false; false when an entry runs
// past n or a field number is malformed (the walk stops there).
template <class Visit>
bool WalkPackedEntries(std::uint16_t flags, const std::uint8_t* entries, std::size_t n, Visit&& visit);

// True when p (available bytes long) is a sound packed record: the magic, a length of at
// least 16, a multiple of 4 and within available. For records read from outside a block.
bool IsSoundPackedRecord(const std::uint8_t* packed, std::size_t available);

// ---- Records inside a block ----

// One step of a bounded walk over the records of a packed block of blockSize bytes.
enum class PackedWalkStep {
  kRecord,   // a record at offset, length bytes long (>= 16, multiple of 4, inside the block)
  kEnd,      // the end word (0) or a word without the magic: no more records
  kCorrupt,  // a record whose length is not sound or that does not fit the block
};

// The record at pos of a packed block of blockSize bytes: kRecord with its length, or kEnd
// or kCorrupt as the walk below tells them (one step of it). Never reads outside the block.
inline PackedWalkStep PackedStepAt(const std::uint8_t* block, std::uint32_t blockSize, std::uint32_t pos,
                                   std::uint32_t& length) {
  // The end word must fit: every sound block ends its records by B - 2.
  if (blockSize < kPackedBlockOverhead || pos > blockSize - kPackedEndWordSize) return PackedWalkStep::kCorrupt;
  if (!IsPackedMagic(ReadLittle16(block + pos))) return PackedWalkStep::kEnd;
  const std::uint32_t room = blockSize - kPackedEndWordSize - pos;
  if (room < kPackedHeaderSize) return PackedWalkStep::kCorrupt;
  const std::int16_t stated = std::int16_t(ReadLittle16(block + pos + 2));
  if (stated < std::int16_t(kPackedHeaderSize) || stated % 4 != 0 || std::uint32_t(stated) > room) {
    return PackedWalkStep::kCorrupt;
  }
  length = std::uint32_t(stated);
  return PackedWalkStep::kRecord;
}

// Walks the packed records of one block from offset 12. Never reads outside the block.
class PackedBlockWalk {
 public:
  PackedBlockWalk(const std::uint8_t* block, std::uint32_t blockSize);
  // Advances to the next record (the first on the first call). Inline: the offset index
  // walks every block it meets record by record.
  PackedWalkStep Next() {
    if (mFinished) return mFinal;
    const std::uint32_t pos = mStarted ? mOffset + mLength : kPackedBlockStart;
    mStarted = true;
    mOffset = pos;
    mLength = 0;
    std::uint32_t length = 0;
    const PackedWalkStep step = PackedStepAt(mBlock, mBlockSize, pos, length);
    if (step != PackedWalkStep::kRecord) {
      mFinished = true;
      return mFinal = step;
    }
    mLength = length;
    mUsed += mLength;
    return PackedWalkStep::kRecord;
  }
  std::uint32_t Offset() const { return mOffset; }
  std::uint32_t Length() const { return mLength; }
  PackedHeader Header() const { return ReadPackedHeader(mBlock + mOffset); }
  // The record's slot, Header().slot read alone.
  std::uint32_t Slot() const { return ReadLittle32(mBlock + mOffset + 4); }
  // Bytes of the records walked so far (the block's L once Next has returned kEnd).
  std::uint32_t UsedBytes() const { return mUsed; }

 private:
  const std::uint8_t* mBlock;
  std::uint32_t mBlockSize;
  std::uint32_t mOffset = 0;
  std::uint32_t mLength = 0;
  std::uint32_t mUsed = 0;
  bool mStarted = false;
  bool mFinished = false;
  PackedWalkStep mFinal = PackedWalkStep::kEnd;
};

// The offset of slot's packed record in the block, or -1 when the walk ends without it.
// Damage met on the way is reported (ReportFileSystemCorruption) and ends the search.
long FindPackedRecordOffset(const std::uint8_t* block, std::uint32_t blockSize, std::uint32_t slot);

// The packed record of slot in the block. A missing record logs "[ERROR] file %d" (table)
// and is the fatal failure "record %d not found in block".
std::uint8_t* FindRecordInBlock(std::uint8_t* block, std::uint32_t blockSize, std::uint32_t slot,
                                int tableNumber);
// As FindRecordInBlock, but a missing record logs "[ERROR] file %d" and
// "[ERROR] record %d not found in block" and gives null.
std::uint8_t* FindRecordInBlockQuiet(std::uint8_t* block, std::uint32_t blockSize,
                                     std::uint32_t slot, int tableNumber);

// Removes slot's packed record from a block with freeCount free bytes: the later records and
// the end word move down over it. Returns the new free count (freeCount + its length).
std::uint16_t RemovePackedRecord(std::uint8_t* block, std::uint32_t blockSize, std::uint16_t freeCount,
                                 std::uint32_t slot, int tableNumber);
// RemovePackedRecord of the record at offset q, which the caller's walk of the block found.
std::uint16_t RemovePackedRecordAt(std::uint8_t* block, std::uint32_t blockSize, std::uint16_t freeCount,
                                   std::uint32_t q);

// Appends packed record r (its header's length) where the end word stands and writes the end
// word after it. Requires freeCount >= the length (else fatal "no room in block"). Returns
// the new free count; the caller records it with CPackMan::SetFreeCountForBlock.
std::uint16_t AppendPackedRecord(std::uint8_t* block, std::uint32_t blockSize, std::uint16_t freeCount,
                                 const std::uint8_t* packed);

// ---- Template definition ----

namespace packed_detail {
// Reads a field number at entries[*pos] by the flags' encoding; false when malformed.
bool ReadFieldNumber(std::uint16_t flags, const std::uint8_t* entries, std::size_t n,
                     std::size_t* pos, std::uint32_t* field);
}  // namespace packed_detail

// The entries of a packed record one at a time, as WalkPackedEntries visits them: Next
// gives the next entry's field number and value text; false at the padding or the end, and
// on a malformed entry, after which Damaged() answers true.
class PackedEntryCursor {
 public:
  PackedEntryCursor(std::uint16_t flags, const std::uint8_t* entries, std::size_t n)
      : mEntries(entries), mN(n), mFlags(flags),
        mByteNumbers((flags & (kPackedDecimalFieldNumbers | kPackedWordFieldNumbers)) == 0) {}
  bool Next(std::uint32_t& field, const std::uint8_t*& value, std::size_t& length) {
    if (mPos >= mN || mEntries[mPos] == 0) return false;
    std::size_t pos = mPos;
    // One-byte field numbers (what this system writes) are read here, the others by call.
    if (mByteNumbers) {
      field = mEntries[pos++];
    } else if (!packed_detail::ReadFieldNumber(mFlags, mEntries, mN, &pos, &field)) {
      return Damage();
    }
    if (pos >= mN) return Damage();
    length = mEntries[pos];
    if (pos + 1 + length > mN) return Damage();
    value = mEntries + pos + 1;
    mPos = pos + 1 + length;
    return true;
  }
  bool Damaged() const { return mDamaged; }

 private:
  bool Damage() {
    mDamaged = true;
    return false;
  }
  const std::uint8_t* mEntries;
  std::size_t mN;
  std::size_t mPos = 0;
  std::uint16_t mFlags;
  bool mByteNumbers;
  bool mDamaged = false;
};

template <class Visit>
bool WalkPackedEntries(std::uint16_t flags, const std::uint8_t* entries, std::size_t n, Visit&& visit) {
  PackedEntryCursor cursor(flags, entries, n);
  std::uint32_t field = 0;
  const std::uint8_t* value = nullptr;
  std::size_t length = 0;
  while (cursor.Next(field, value, length))
    if (!visit(field, value, length)) return true;
  return !cursor.Damaged();
}
