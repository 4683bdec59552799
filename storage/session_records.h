// The records of the session journal "%#s %x.sess": the little-endian codec that writes
// them and the scanner that reads them back, on which the journal's replay, roll back and
// dump stand. The journal has no header: it is a run of records packed without padding.
//
// Every record:  0 operation number (s32, 0, 1, 2 ... in file order)
//                4 operation code (u16, dbop_...)
//                6 time of the operation (u32 Date1904, local)
//               10 body, by operation code; then the data (add, modify, globals)
//                  check word (s16: the data size in words for modify-record and
//                  modify-globals, else 0), closing word (s16, always -1: FF FF)
// Bodies (offsets from the record start):
//   startSession 0x0A01 / endSession 0x0A02: 10 u32 session reference (0 at the end),
//                14 u16 journal version 29                                   -> 20 bytes
//   startTransaction 0x0A03: 10 s16 kind, 12 s32 reference, 16 four bytes of user
//                initials (length byte + at most 3 UTF-8 bytes; zeros locally) -> 24
//   endTransaction 0x0A04: 10 s16 0, 12 s32 reference, 16 s32 0              -> 24
//   addRecord 0x0A05: 10 s16 table, 12 s32 slot, 16 s32 sequence, 20 s16 data words
//                                                                           -> 26 + data
//   modifyRecord 0x0A06: 10 u8 table, 11 s32 slot, 15 s32 sequence, 19 u16 offset 0,
//                21 s16 data words                                          -> 27 + data
//   deleteRecord 0x0A07: 10 s16 table, 12 s32 slot, 16 s32 sequence, 20 s16 0 -> 26
//   modifyGlobals 0x0A08: 10 s16 area, 12 s16 offset 0, 14 s16 data words   -> 20 + data
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/types.h"

class CFile;

enum JournalOpcode : std::uint16_t {
  dbop_startSession = 0x0A01,
  dbop_endSession = 0x0A02,
  dbop_startTransaction = 0x0A03,
  dbop_endTransaction = 0x0A04,
  dbop_addRecord = 0x0A05,
  dbop_modifyRecord = 0x0A06,
  dbop_deleteRecord = 0x0A07,
  dbop_modifyGlobals = 0x0A08,
};

// The journal version of the start- and end-session records.
constexpr std::uint16_t kJournalVersion = 29;
// The fixed head of every record and the check and closing words after the data.
constexpr std::size_t kJournalHeadBytes = 10;
constexpr std::size_t kJournalTrailerBytes = 4;
// The longest data a record may carry: one block of the largest block size (record
// images never exceed a block; the global areas are smaller).
constexpr std::size_t kMaxJournalDataBytes = 32768;
// The most bytes a record takes beside its data: the longest fixed part (modify-record's 23)
// and the trailer.
constexpr std::size_t kJournalMostBesideData = 27;
// The longest record of all.
constexpr std::size_t kMaxJournalRecordBytes = kJournalMostBesideData + kMaxJournalDataBytes;
// The length of a start- or end-transaction record.
constexpr std::size_t kTransactionMarkBytes = 24;

// One journal record in memory. Only the fields of its operation code are meaningful.
struct JournalRecord {
  std::int32_t opNumber = 0;
  std::uint16_t opcode = 0;
  std::uint32_t time = 0;
  std::uint32_t sessionReference = 0;  // start- and end-session
  std::uint16_t version = 0;           // start- and end-session
  std::int16_t kind = 0;               // start-transaction (DbTransactionKind)
  std::int32_t reference = 0;          // start- and end-transaction
  unsigned char initials[4] = {};      // start-transaction
  std::int16_t table = 0;              // add, modify (one byte stored), delete
  std::int32_t slot = 0;               // add, modify, delete: the record address
  std::int32_t sequenceNumber = 0;     // add, modify, delete
  std::int16_t area = 0;               // modify-globals
  std::vector<unsigned char> data;     // add, modify, globals: even length
  std::int16_t checkWord = 0;          // as read (EncodeJournalRecord computes its own)

  bool operator==(const JournalRecord&) const = default;
};

// The length of the fixed part (head and body) of a record of opcode; 0 for an unknown
// code.
std::size_t JournalFixedBytes(std::uint16_t opcode);
// True for the codes whose records carry data.
bool JournalOpcodeHasData(std::uint16_t opcode);
// True for the operations on the document (add, modify, delete, globals), as against the
// session's and the transactions' markers.
bool IsJournalOperation(std::uint16_t opcode);

// Appends the stored bytes of record to out. The data must be of even length and at most
// kMaxJournalDataBytes (else a failure report); the data size, the check word and the
// closing word are computed.
void EncodeJournalRecord(const JournalRecord& record, std::vector<unsigned char>& out);
// The same with data in place of record.data (a record image encoded from where it lies).
void EncodeJournalRecord(const JournalRecord& record, std::span<const unsigned char> data,
                         std::vector<unsigned char>& out);
// A start- or end-transaction record laid out straight from its fields and appended to out:
// the bytes EncodeJournalRecord gives for it with no initials (as the local journal writes
// them). kind is the start's; an end's is 0.
void EncodeTransactionMark(std::uint16_t opcode, std::int32_t opNumber, std::uint32_t time, std::int16_t kind,
                           std::int32_t reference, std::vector<unsigned char>& out);

// A record change (add, modify or delete) journalled as its own transaction of kind, whose
// number is reference.
struct JournalChange {
  std::uint16_t opcode = 0;
  std::int16_t kind = 0;
  std::int32_t reference = 0;
  std::int16_t table = 0;
  std::int32_t slot = 0;
  std::int32_t sequenceNumber = 0;
};
// The three records of change (the start, the change with data, the end) numbered from
// opNumber on, each stamped time, laid out straight from their fields and appended at
// once: the bytes EncodeJournalRecord gives for each in turn. A failure report for another
// code, and as EncodeJournalRecord for the data.
void EncodeJournalChange(const JournalChange& change, std::int32_t opNumber, std::uint32_t time,
                         std::span<const unsigned char> data, std::vector<unsigned char>& out);

// What one step of a scan found.
enum class JournalScan {
  kRecord,   // a whole, well-formed record
  kEnd,      // the journal ends exactly here
  kCut,      // the journal ends inside a record (a torn tail)
  kDamaged,  // an unknown code, a data size out of bounds, a wrong check or closing word,
             // or an operation number out of sequence
  kError,    // the file could not be read
};

// The whole length of the record at bytes, read from at most available bytes: kRecord
// with *length; kCut when available is too short even to tell; kDamaged for an unknown
// code or a data size that is negative, odd in bytes or above kMaxJournalDataBytes.
JournalScan MeasureJournalRecord(const unsigned char* bytes, std::size_t available, std::size_t* length);
// Decodes the record at bytes: kRecord with *record and *length; kCut when available ends
// inside it; kDamaged as MeasureJournalRecord, or for a closing word other than -1 or a
// check word other than the one its code requires. Never reads past available.
JournalScan DecodeJournalRecord(const unsigned char* bytes, std::size_t available, JournalRecord* record,
                                std::size_t* length);

// Reads a journal record by record from the start of an open file, never past its length
// as it was when the scanner was made. After anything but kRecord the scan stays where it
// stopped: Offset() is the start of the record that was cut or damaged.
class CJournalScanner {
 public:
  explicit CJournalScanner(CFile* journal);

  JournalScan Next(JournalRecord* record);
  // The byte offset of the next record to read (after a failed step, of the bad one).
  std::uint32_t Offset() const { return mOffset; }
  // The number of whole records read so far.
  std::int32_t RecordCount() const { return mCount; }
  // The file error behind kError.
  OSErr Error() const { return mError; }

 private:
  CFile* mJournal;
  std::uint64_t mLength = 0;
  std::uint32_t mOffset = 0;
  std::int32_t mCount = 0;
  OSErr mError = noErr;
  bool mStopped = false;
  JournalScan mStopReason = JournalScan::kEnd;
  std::vector<unsigned char> mBuffer;
};
