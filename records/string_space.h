// CStringSpace: the overflow of long texts of one owning record and of its detail lines,
// each entry identified by (table, field, line). It loads them all at once from the
// string-space table's records of the owner (38-byte pieces) and writes them back as those
// records when the owner is saved; it works through selections, so a server document is
// served as well as a local one.
//
// Entries, back to back: table (1 byte), field (1 byte, at most 254), line (unsigned
// 16-bit big-endian; 0 for the owner itself), length n (unsigned 16-bit big-endian), n
// bytes of text. Stored form: record data = owner (unsigned 32-bit), piece number
// (unsigned 16-bit, from 1), 38 bytes of the entries; the last piece is padded with 0xFF
// and a loaded space has its trailing 0xFF bytes cut off.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "records/sub_file.h"

// The Detail table, whose lines have texts of their own in their owner's space.
constexpr std::int16_t kDetailLinesTable = 6;
// Bytes of entries a string-space record carries.
constexpr std::int32_t kStringSpacePiece = 38;
// The largest space: as many pieces as the signed 16-bit piece count holds.
constexpr std::int32_t kMaxStringSpaceBytes = 32767 * kStringSpacePiece;

// Owns its entries. The string-space selection (the sub-file's) and the owning record's
// selection are the caller's. Used from the thread that runs the open document.
class CStringSpace : public CSubFile {
 public:
  CStringSpace() = default;
  // Over the string-space table through spaceSelection; ownerSelection is the owning
  // record's selection (may be null), which a server proxy fills with read-ahead pieces.
  void Init(CSelection* spaceSelection, std::int16_t table, CSelection* ownerSelection);

  // A list clone with its own copy of the entries.
  CObject* Clone() override;
  ~CStringSpace() override;

  // A different owner empties the space (not loaded, not changed); records the owner.
  void SetOwner(std::int32_t owner);
  // Reads the owner's space (empty for owner 0). 0.
  OSErr Load(std::int32_t owner);
  // The entry's text, cut to capacity - 1 bytes and zero-terminated, its length in
  // *length; an empty text and 0 when there is none. Loads the space first when needed.
  void GetString(std::int16_t table, std::int16_t field, std::int16_t line, char* text, std::int32_t* length,
                 std::int32_t capacity);
  // Stores, replaces or (length 0) removes an entry (loading the space first when
  // needed); a text of the same length is overwritten in place. A field above 254 is the fatal failure "bad StrSpc idx"; a text
  // that would make the space too large is refused with "[ERROR] bad size %ld".
  void PutString(std::int16_t table, std::int16_t field, std::int16_t line, const void* text, std::int32_t length);
  // Removes the Detail entry of that line and numbers the later lines down by one; the
  // space is then changed.
  void RemoveDetailString(std::int16_t line);
  // Numbers the Detail entries of that line and the later lines up by one, so that a line
  // put in there has no entry yet; the space is then changed.
  void InsertDetailString(std::int16_t line);
  // Writes the space back as the owner's records when it is loaded and changed (writing
  // for another owner moves the space to it). 0, kRecordLockedErr when the records could
  // not be locked (the space stays changed), or the selection's error.
  OSErr WriteSubRecords(std::int32_t owner) override;

  // The entries (tests, the conversion).
  const unsigned char* Data() const;
  std::int32_t DataSize() const;

  std::int16_t chunkCount = 0;
  bool loaded = false;
  bool changed = false;
  CSelection* recordSelection = nullptr;

 private:
  struct Entry;
  // The entry at offset `at`, false past the last one. The last entry's length is cut to
  // the bytes present.
  bool EntryAt(std::int32_t at, Entry* entry) const;
  bool Find(std::int16_t table, std::int16_t field, std::int16_t line, Entry* entry) const;
  void Erase(std::int32_t at, std::int32_t count);
  void Resize(std::int32_t size);
  // Places a piece's 38 bytes at (piece - 1) × 38, filling any gap with 0xFF.
  void PlacePiece(const unsigned char* recordData);
  bool FetchReadAhead(std::int32_t owner);
  void SearchPieces(std::int32_t owner);
  OSErr StorePieces(std::int32_t owner);

  Handle data = nullptr;
};
