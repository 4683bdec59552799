// The journal record codec: the straight layouts of transaction marks and record changes
// against the general encoder, record by record, and their refusals.
#include "storage/session_records.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/failure.h"

namespace {

// Checks the two direct layouts, EncodeTransactionMark and EncodeJournalChange, against
// EncodeJournalRecord by comparing whole byte vectors. Mark fills a record for a start or end, and
// GeneralChange joins three general encodings into the bytes expected for a change. Output vectors
// in the comparisons begin with a marker byte, so a layout that overwrote existing contents
// instead of appending would fail. The last test shares one output vector among its refusals.
JournalRecord Mark(std::uint16_t opcode, std::int32_t opNumber, std::uint32_t time, std::int16_t kind,
                   std::int32_t reference) {
  JournalRecord mark;
  mark.opcode = opcode;
  mark.opNumber = opNumber;
  mark.time = time;
  mark.kind = kind;
  mark.reference = reference;
  return mark;
}

// The bytes the general encoder gives for change's three records.
std::vector<unsigned char> GeneralChange(const JournalChange& change, std::int32_t opNumber, std::uint32_t time,
                                         const std::vector<unsigned char>& data) {
  std::vector<unsigned char> out;
  EncodeJournalRecord(Mark(dbop_startTransaction, opNumber, time, change.kind, change.reference), out);
  JournalRecord record;
  record.opcode = change.opcode;
  record.opNumber = opNumber + 1;
  record.time = time;
  record.table = change.table;
  record.slot = change.slot;
  record.sequenceNumber = change.sequenceNumber;
  EncodeJournalRecord(record, data, out);
  // The end carries kind 0 whatever the change's kind, since the format stores 0 there. With
  // opNumber 40 the three records are numbered 40, 41 and 42.
  EncodeJournalRecord(Mark(dbop_endTransaction, opNumber + 2, time, 0, change.reference), out);
  return out;
}

}  // namespace

TEST(JournalRecordLayout, AMarkIsTheGeneralEncodersRecord) {
  struct Case {
    std::uint16_t opcode;
    std::int32_t opNumber;
    std::uint32_t time;
    std::int16_t kind;
    std::int32_t reference;
  };
  const Case cases[] = {
      {dbop_startTransaction, 0, 0, 0, 0},
      {dbop_startTransaction, 7, 0xE1234567u, 55, 0x7FFFFFFF},
      {dbop_startTransaction, 0x7FFFFFFF, 1, -1, -5},
      {dbop_endTransaction, 12, 0xFFFFFFFFu, 0, 3},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> general = {0xAB};  // appended after what is there
    EncodeJournalRecord(Mark(c.opcode, c.opNumber, c.time, c.kind, c.reference), general);
    std::vector<unsigned char> straight = {0xAB};
    EncodeTransactionMark(c.opcode, c.opNumber, c.time, c.kind, c.reference, straight);
    EXPECT_EQ(straight, general) << c.opcode << " " << c.opNumber;
    EXPECT_EQ(straight.size(), 1 + kTransactionMarkBytes);
  }
}

TEST(JournalRecordLayout, AChangeIsTheGeneralEncodersThreeRecords) {
  const std::vector<unsigned char> none;
  const std::vector<unsigned char> some = {1, 2, 3, 4, 5, 6};
  // 32768 bytes is the largest data accepted, 16384 words, which still fits the signed 16-bit word
  // count.
  const std::vector<unsigned char> block(kMaxJournalDataBytes, 0x5a);
  struct Case {
    JournalChange change;
    const std::vector<unsigned char>* data;
  };
  // A modify stores one byte of its table, a delete no data; negative numbers as they are.
  const Case cases[] = {
      {{dbop_addRecord, 3, 9, 5, std::int32_t(0x80000004u), 17}, &some},
      {{dbop_addRecord, 3, 1, 300, 1, -1}, &none},
      {{dbop_addRecord, 3, 2, 6, 2, 2}, &block},
      {{dbop_modifyRecord, 4, 10, 0x1234, std::int32_t(0x80000001u), 99}, &some},
      {{dbop_modifyRecord, 4, 11, 2, 3, 4}, &none},
      {{dbop_modifyRecord, 4, 12, 2, 3, 4}, &block},
      {{dbop_deleteRecord, 5, -3, 7, 8, 9}, &none},
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> straight = {0xCD};
    EncodeJournalChange(c.change, 40, 0xE0000001u, *c.data, straight);
    std::vector<unsigned char> general = GeneralChange(c.change, 40, 0xE0000001u, *c.data);
    // GeneralChange starts from an empty vector, so the marker byte goes in front afterwards to
    // match what the straight layout was appended to.
    general.insert(general.begin(), 0xCD);
    EXPECT_EQ(straight, general) << c.change.opcode << " of " << c.data->size();
  }
}

TEST(JournalRecordLayout, OtherCodesAndUnfitDataAreRefused) {
  std::vector<unsigned char> out;
  EXPECT_THROW(EncodeTransactionMark(dbop_addRecord, 0, 0, 0, 0, out), FatalExit);
  const std::vector<unsigned char> odd = {1, 2, 3};
  // Two bytes over the limit keeps the length even, so only the size bound can refuse it; the
  // three bytes above test the parity alone.
  const std::vector<unsigned char> tooLong(kMaxJournalDataBytes + 2, 0);
  JournalChange change{dbop_addRecord, 3, 1, 2, 3, 4};
  EXPECT_THROW(EncodeJournalChange(change, 0, 0, odd, out), FatalExit);
  EXPECT_THROW(EncodeJournalChange(change, 0, 0, tooLong, out), FatalExit);
  // Globals carry data but are not a record change. The data is empty and so acceptable, which
  // leaves the code as the only ground for refusal.
  change.opcode = dbop_modifyGlobals;
  EXPECT_THROW(EncodeJournalChange(change, 0, 0, {}, out), FatalExit);
  // Covers the four refusals together: each must throw before it appends a byte.
  EXPECT_TRUE(out.empty());
}
