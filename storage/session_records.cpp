// The journal record codec and scanner. Every number is little-endian; the body offsets
// are those of the table in session_records.h.
#include "storage/session_records.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/failure.h"
#include "storage/block_header.h"
#include "storage/file.h"

namespace {

// Offset of the signed 16-bit data size in words, for the codes whose records carry data.
std::size_t DataSizeOffset(std::uint16_t opcode) {
  switch (opcode) {
    case dbop_addRecord: return 20;
    case dbop_modifyRecord: return 21;
    case dbop_modifyGlobals: return 14;
    default: return 0;
  }
}

std::int16_t Signed16(const unsigned char* p) { return static_cast<std::int16_t>(ReadLittle16(p)); }
std::int32_t Signed32(const unsigned char* p) { return static_cast<std::int32_t>(ReadLittle32(p)); }

// What a scan reads before it knows a record's length: the longest fixed part and a trailer.
constexpr std::size_t kFirstReadBytes = kJournalMostBesideData;
// The longest fixed part (modify-record's).
constexpr std::size_t kLongestFixedBytes = 23;
static_assert(kLongestFixedBytes + kJournalTrailerBytes == kJournalMostBesideData);

// The check word a record of opcode carries with words of data.
std::int16_t CheckWordFor(std::uint16_t opcode, std::int16_t words) {
  return opcode == dbop_modifyRecord || opcode == dbop_modifyGlobals ? words : 0;
}

}  // namespace

std::size_t JournalFixedBytes(std::uint16_t opcode) {
  switch (opcode) {
    case dbop_startSession:
    case dbop_endSession: return 16;
    case dbop_startTransaction:
    case dbop_endTransaction: return 20;
    case dbop_addRecord: return 22;
    case dbop_modifyRecord: return 23;
    case dbop_deleteRecord: return 22;
    case dbop_modifyGlobals: return 16;
    default: return 0;
  }
}

bool JournalOpcodeHasData(std::uint16_t opcode) { return DataSizeOffset(opcode) != 0; }

bool IsJournalOperation(std::uint16_t opcode) {
  return opcode == dbop_addRecord || opcode == dbop_modifyRecord || opcode == dbop_deleteRecord ||
         opcode == dbop_modifyGlobals;
}

void EncodeJournalRecord(const JournalRecord& record, std::vector<unsigned char>& out) {
  EncodeJournalRecord(record, record.data, out);
}

namespace {

// Lays out the fixed part of record for data of `words` words at head (kLongestFixedBytes of
// room, all of them written); its length. A failure report for an unknown code.
std::size_t LayOutFixedPart(const JournalRecord& record, std::int16_t words, unsigned char* head) {
  const std::size_t fixed = JournalFixedBytes(record.opcode);
  if (fixed == 0) BV_FAIL("unknown journal operation");
  unsigned char* p = head;
  std::memset(p, 0, kLongestFixedBytes);
  WriteLittle32(p + 0, std::uint32_t(record.opNumber));
  WriteLittle16(p + 4, record.opcode);
  WriteLittle32(p + 6, record.time);
  switch (record.opcode) {
    case dbop_startSession:
    case dbop_endSession:
      WriteLittle32(p + 10, record.sessionReference);
      WriteLittle16(p + 14, record.version);
      break;
    case dbop_startTransaction:
      WriteLittle16(p + 10, std::uint16_t(record.kind));
      WriteLittle32(p + 12, std::uint32_t(record.reference));
      std::memcpy(p + 16, record.initials, 4);
      break;
    case dbop_endTransaction:
      WriteLittle32(p + 12, std::uint32_t(record.reference));
      break;
    case dbop_addRecord:
    case dbop_deleteRecord:
      WriteLittle16(p + 10, std::uint16_t(record.table));
      WriteLittle32(p + 12, std::uint32_t(record.slot));
      WriteLittle32(p + 16, std::uint32_t(record.sequenceNumber));
      break;
    case dbop_modifyRecord:
      p[10] = std::uint8_t(record.table);
      WriteLittle32(p + 11, std::uint32_t(record.slot));
      WriteLittle32(p + 15, std::uint32_t(record.sequenceNumber));
      break;
    case dbop_modifyGlobals:
      WriteLittle16(p + 10, std::uint16_t(record.area));
      break;
  }
  if (JournalOpcodeHasData(record.opcode)) WriteLittle16(p + DataSizeOffset(record.opcode), std::uint16_t(words));
  return fixed;
}

// Lays out the check and closing words of a record of opcode with `words` words of data.
std::size_t LayOutTrailer(std::uint16_t opcode, std::int16_t words, unsigned char* trailer) {
  WriteLittle16(trailer, std::uint16_t(CheckWordFor(opcode, words)));
  WriteLittle16(trailer + 2, 0xFFFF);
  return kJournalTrailerBytes;
}

// The data words of a record of opcode with data; a failure report for an odd or too long
// data.
std::int16_t DataWords(std::uint16_t opcode, std::span<const unsigned char> data) {
  const std::size_t dataBytes = JournalOpcodeHasData(opcode) ? data.size() : 0;
  if (dataBytes % 2 != 0 || dataBytes > kMaxJournalDataBytes) BV_FAIL("");
  return static_cast<std::int16_t>(dataBytes / 2);
}

}  // namespace

void EncodeJournalRecord(const JournalRecord& record, std::span<const unsigned char> data,
                         std::vector<unsigned char>& out) {
  if (JournalFixedBytes(record.opcode) == 0) BV_FAIL("unknown journal operation");
  const std::int16_t words = DataWords(record.opcode, data);
  // The fixed part laid out beside, then appended with the data and the trailer: the data
  // is copied once, and a record without data is appended in one piece.
  unsigned char head[kLongestFixedBytes + kJournalTrailerBytes];
  const std::size_t fixed = LayOutFixedPart(record, words, head);
  if (words == 0) {
    LayOutTrailer(record.opcode, words, head + fixed);
    out.insert(out.end(), head, head + fixed + kJournalTrailerBytes);
    return;
  }
  unsigned char trailer[kJournalTrailerBytes];
  LayOutTrailer(record.opcode, words, trailer);
  out.insert(out.end(), head, head + fixed);
  out.insert(out.end(), data.begin(), data.end());
  out.insert(out.end(), trailer, trailer + kJournalTrailerBytes);
}

namespace {

// The straight layouts: each stores the fields of its records in turn, as the table in the
// header places them, and returns where the next record starts. The numbers are stored as
// whole words on a little-endian machine (the byte codec elsewhere), so that a record is a
// few stores.
template <class Number>
void StoreLittle(unsigned char* p, Number value) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &value, sizeof value);
  } else if constexpr (sizeof value == 2) {
    WriteLittle16(p, value);
  } else {
    WriteLittle32(p, value);
  }
}

unsigned char* PutHead(unsigned char* p, std::int32_t opNumber, std::uint16_t opcode, std::uint32_t time) {
  StoreLittle(p, std::uint32_t(opNumber));
  StoreLittle(p + 4, opcode);
  StoreLittle(p + 6, time);
  return p + kJournalHeadBytes;
}

unsigned char* PutTrailer(unsigned char* p, std::int16_t check) {
  StoreLittle(p, std::uint16_t(check));
  StoreLittle(p + 2, std::uint16_t(0xFFFF));
  return p + kJournalTrailerBytes;
}

unsigned char* PutMark(unsigned char* p, std::uint16_t opcode, std::int32_t opNumber, std::uint32_t time,
                       std::int16_t kind, std::int32_t reference) {
  p = PutHead(p, opNumber, opcode, time);
  StoreLittle(p, std::uint16_t(kind));
  StoreLittle(p + 2, std::uint32_t(reference));
  StoreLittle(p + 6, std::uint32_t(0));  // a start's initials, an end's 0
  return PutTrailer(p + 10, 0);
}

// The change's fixed part, data size included.
unsigned char* PutChangeFixed(unsigned char* p, const JournalChange& change, std::int32_t opNumber,
                              std::uint32_t time, std::int16_t words) {
  p = PutHead(p, opNumber, change.opcode, time);
  if (change.opcode == dbop_modifyRecord) {
    p[0] = std::uint8_t(change.table);
    StoreLittle(p + 1, std::uint32_t(change.slot));
    StoreLittle(p + 5, std::uint32_t(change.sequenceNumber));
    StoreLittle(p + 9, std::uint16_t(0));
    StoreLittle(p + 11, std::uint16_t(words));
    return p + 13;
  }
  StoreLittle(p, std::uint16_t(change.table));
  StoreLittle(p + 2, std::uint32_t(change.slot));
  StoreLittle(p + 6, std::uint32_t(change.sequenceNumber));
  StoreLittle(p + 10, std::uint16_t(words));  // a delete's 0
  return p + 12;
}

}  // namespace

void EncodeTransactionMark(std::uint16_t opcode, std::int32_t opNumber, std::uint32_t time, std::int16_t kind,
                           std::int32_t reference, std::vector<unsigned char>& out) {
  if (opcode != dbop_startTransaction && opcode != dbop_endTransaction) BV_FAIL("not a transaction mark");
  unsigned char mark[kTransactionMarkBytes];
  PutMark(mark, opcode, opNumber, time, kind, reference);
  out.insert(out.end(), mark, mark + kTransactionMarkBytes);
}

void EncodeJournalChange(const JournalChange& change, std::int32_t opNumber, std::uint32_t time,
                         std::span<const unsigned char> data, std::vector<unsigned char>& out) {
  if (change.opcode != dbop_addRecord && change.opcode != dbop_modifyRecord && change.opcode != dbop_deleteRecord)
    BV_FAIL("not a record change");
  const std::int16_t words = DataWords(change.opcode, data);
  // The start and the change's fixed part before the data, its trailer and the end after
  // it: three appends for the three records.
  unsigned char before[kTransactionMarkBytes + kLongestFixedBytes];
  unsigned char* p = PutMark(before, dbop_startTransaction, opNumber, time, change.kind, change.reference);
  p = PutChangeFixed(p, change, opNumber + 1, time, words);
  unsigned char after[kJournalTrailerBytes + kTransactionMarkBytes];
  PutMark(PutTrailer(after, CheckWordFor(change.opcode, words)), dbop_endTransaction, opNumber + 2, time, 0,
          change.reference);
  out.insert(out.end(), before, p);
  if (words != 0) out.insert(out.end(), data.data(), data.data() + std::size_t(words) * 2);
  out.insert(out.end(), after, after + sizeof after);
}

JournalScan MeasureJournalRecord(const unsigned char* bytes, std::size_t available, std::size_t* length) {
  if (available < kJournalHeadBytes) return JournalScan::kCut;
  const std::uint16_t opcode = ReadLittle16(bytes + 4);
  const std::size_t fixed = JournalFixedBytes(opcode);
  if (fixed == 0) return JournalScan::kDamaged;
  std::size_t dataBytes = 0;
  if (const std::size_t sizeAt = DataSizeOffset(opcode); sizeAt != 0) {
    if (available < sizeAt + 2) return JournalScan::kCut;
    const std::int16_t words = Signed16(bytes + sizeAt);
    if (words < 0 || std::size_t(words) * 2 > kMaxJournalDataBytes) return JournalScan::kDamaged;
    dataBytes = std::size_t(words) * 2;
  }
  *length = fixed + dataBytes + kJournalTrailerBytes;
  return JournalScan::kRecord;
}

JournalScan DecodeJournalRecord(const unsigned char* bytes, std::size_t available, JournalRecord* record,
                                std::size_t* length) {
  std::size_t total = 0;
  if (JournalScan measured = MeasureJournalRecord(bytes, available, &total); measured != JournalScan::kRecord) {
    return measured;
  }
  if (available < total) return JournalScan::kCut;

  JournalRecord r;
  r.opNumber = Signed32(bytes);
  r.opcode = ReadLittle16(bytes + 4);
  r.time = ReadLittle32(bytes + 6);
  const std::size_t fixed = JournalFixedBytes(r.opcode);
  const std::size_t dataBytes = total - fixed - kJournalTrailerBytes;
  switch (r.opcode) {
    case dbop_startSession:
    case dbop_endSession:
      r.sessionReference = ReadLittle32(bytes + 10);
      r.version = ReadLittle16(bytes + 14);
      break;
    case dbop_startTransaction:
      r.kind = Signed16(bytes + 10);
      r.reference = Signed32(bytes + 12);
      std::copy(bytes + 16, bytes + 20, r.initials);
      break;
    case dbop_endTransaction:
      r.reference = Signed32(bytes + 12);
      break;
    case dbop_addRecord:
    case dbop_deleteRecord:
      r.table = Signed16(bytes + 10);
      r.slot = Signed32(bytes + 12);
      r.sequenceNumber = Signed32(bytes + 16);
      break;
    case dbop_modifyRecord:
      r.table = bytes[10];
      r.slot = Signed32(bytes + 11);
      r.sequenceNumber = Signed32(bytes + 15);
      break;
    case dbop_modifyGlobals:
      r.area = Signed16(bytes + 10);
      break;
  }
  r.data.assign(bytes + fixed, bytes + fixed + dataBytes);
  r.checkWord = Signed16(bytes + fixed + dataBytes);
  if (Signed16(bytes + fixed + dataBytes + 2) != -1) return JournalScan::kDamaged;
  if (r.checkWord != CheckWordFor(r.opcode, std::int16_t(dataBytes / 2))) return JournalScan::kDamaged;
  *record = std::move(r);
  *length = total;
  return JournalScan::kRecord;
}

CJournalScanner::CJournalScanner(CFile* journal) : mJournal(journal) {
  mError = journal->GetLength64(&mLength);
  if (mError != noErr) {
    mStopped = true;
    mStopReason = JournalScan::kError;
  }
}

JournalScan CJournalScanner::Next(JournalRecord* record) {
  if (mStopped) return mStopReason;
  const std::uint64_t remaining = mLength - mOffset;
  const auto stop = [&](JournalScan reason) {
    mStopped = true;
    mStopReason = reason;
    return reason;
  };
  if (remaining == 0) return stop(JournalScan::kEnd);

  // Read the fixed part (or what is left of the file), learn the length, then the rest.
  const std::size_t firstRead = std::size_t(std::min<std::uint64_t>(remaining, kFirstReadBytes));
  mBuffer.resize(firstRead);
  mError = mJournal->SetMark(mOffset, kMarkFromStart);
  if (mError == noErr) mError = mJournal->ReadSome(mBuffer.data(), std::uint32_t(firstRead));
  if (mError != noErr) return stop(JournalScan::kError);

  std::size_t total = 0;
  if (JournalScan measured = MeasureJournalRecord(mBuffer.data(), firstRead, &total); measured != JournalScan::kRecord) {
    return stop(measured);
  }
  if (total > remaining) return stop(JournalScan::kCut);
  if (total > firstRead) {
    mBuffer.resize(total);
    mError = mJournal->ReadSome(mBuffer.data() + firstRead, std::uint32_t(total - firstRead));
    if (mError != noErr) return stop(JournalScan::kError);
  }

  JournalRecord decoded;
  std::size_t length = 0;
  JournalScan result = DecodeJournalRecord(mBuffer.data(), total, &decoded, &length);
  if (result != JournalScan::kRecord) return stop(result);
  if (decoded.opNumber != mCount) return stop(JournalScan::kDamaged);
  *record = std::move(decoded);
  mOffset += std::uint32_t(length);
  mCount += 1;
  return JournalScan::kRecord;
}
