/*
 * Drives a selection over local record tables through adding, searching, narrowing, loading,
 * rewriting and deleting, checking both the data and where the cursor stands. Record buffers leave
 * out the record header, so they are sized RecordLength() less kRecordHeaderBytes and their fields
 * are reached through DataOffset. Searches go through a field's key, and a search or write that
 * cannot be made answers with an error code. The tests share the fixture's tables, and most depend
 * on the cursor left by the call before.
 */
#include "storage/local_selection.h"

#include <gtest/gtest.h>

#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "storage/sub_file_test_util.h"

namespace {

using namespace sub_test;

class LocalSelectionTest : public SubRecordTest {
 protected:
  // A Children record (parent, line) added through the selection.
  void AddChild(CSelection* children, std::uint32_t parent, std::int16_t line) {
    // Zero-filled, so fields not set below are stored as zeros and the note as an empty Pascal
    // string.
    std::vector<unsigned char> data(std::size_t(children->RecordLength() - kRecordHeaderBytes), 0);
    WriteLittle32(&data[DataOffset(kChildren, kChildParentSeq)], parent);
    WriteLittle16(&data[DataOffset(kChildren, kChildLine)], std::uint16_t(line));
    // A failed ASSERT returns from this helper only; the calling test carries on.
    ASSERT_EQ(children->AddNewRecord(data.data()), noErr);
  }
  // Walks the selection in its own order and leaves the cursor at the end, so a caller that needs
  // a current record must call GoToFirst again.
  std::vector<std::int16_t> Lines(CSelection* children) {
    std::vector<std::int16_t> lines;
    std::vector<unsigned char> data(std::size_t(children->RecordLength() - kRecordHeaderBytes));
    for (children->GoToFirst(); !children->EndSelection(); children->NextRecord()) {
      EXPECT_EQ(children->LoadRecord(data.data()), noErr);
      lines.push_back(std::int16_t(ReadLittle16(&data[DataOffset(kChildren, kChildLine)])));
    }
    return lines;
  }
};

TEST_F(LocalSelectionTest, SearchesNarrowsWritesAndDeletesThroughTheKey) {
  std::unique_ptr<CSelection, Disposer> children(NewSelection(kChildren));
  EXPECT_FALSE(children->IsRemote());
  for (std::int16_t line = 1; line <= 6; ++line) AddChild(children.get(), line % 2 ? 7 : 9, line);

  ASSERT_EQ(children->Search(kSearchNew, kChildParentSeq, kRelationEqual, 7), noErr);
  EXPECT_EQ(Lines(children.get()), (std::vector<std::int16_t>{1, 3, 5}));  // Slot order

  // Rewrite the middle one to parent 9, then narrow the old selection to parent 9.
  children->GoToFirst();
  children->NextRecord();
  std::vector<unsigned char> data(std::size_t(children->RecordLength() - kRecordHeaderBytes));
  ASSERT_EQ(children->LoadRecord(data.data()), noErr);
  // Kept to show further down that the rewritten record is still the same one, under its old
  // number.
  const std::uint32_t sequence = children->CurrentSequenceNumber();
  WriteLittle32(&data[DataOffset(kChildren, kChildParentSeq)], 9);
  ASSERT_EQ(children->WriteRecord(data.data()), noErr);
  ASSERT_EQ(children->Search(kSearchNarrow, kChildParentSeq, kRelationEqual, 9), noErr);
  EXPECT_EQ(Lines(children.get()), (std::vector<std::int16_t>{3}));
  children->GoToFirst();
  EXPECT_EQ(children->CurrentSequenceNumber(), sequence);

  ASSERT_EQ(children->Search(kSearchNew, kChildParentSeq, kRelationEqual, 9), noErr);
  EXPECT_EQ(Lines(children.get()), (std::vector<std::int16_t>{2, 3, 4, 6}));
  ASSERT_EQ(children->DeleteSelection(), noErr);
  EXPECT_TRUE(children->EndSelection());
  EXPECT_EQ(RecordCount(kChildren), 2u);
  ASSERT_EQ(children->Search(kSearchNew, kChildParentSeq, kRelationEqual, 9), noErr);
  EXPECT_TRUE(children->EndSelection());

  // Without a cursor record: the number the next new record gets.
  EXPECT_EQ(children->CurrentSequenceNumber(), db.Table(kChildren)->FileHdr()->lastSequenceNumber + 1);
  EXPECT_EQ(children->LoadRecord(data.data()), kNoCurrentRecordErr);
  EXPECT_EQ(children->WriteRecord(data.data()), kNoCurrentRecordErr);
}

TEST_F(LocalSelectionTest, RefusesSearchesItCannotMake) {
  std::unique_ptr<CSelection, Disposer> children(NewSelection(kChildren));
  AddChild(children.get(), 7, 1);
  struct Case {
    std::int16_t conjunction, field, relation;
  };
  for (const Case& c : {Case{kSearchNew, kChildLine, kRelationEqual},       // no key
                        Case{kSearchNew, kChildParentSeq, 257},             // other relation
                        Case{2, kChildParentSeq, kRelationEqual},           // widening
                        Case{kSearchNew, 40, kRelationEqual}}) {            // no such field
    // Selects the one record first, so the empty selection below shows that a refused search drops
    // the earlier result.
    children->Search(kSearchNew, kChildParentSeq, kRelationEqual, 7);
    EXPECT_EQ(children->Search(c.conjunction, c.field, c.relation, 1), kSearchRefusedErr);
    EXPECT_TRUE(children->EndSelection());
  }
}

TEST_F(LocalSelectionTest, SearchesTextKeysAndBlanksCodeFields) {
  AddParent("ALPHA");
  const std::uint32_t beta = AddParent("BETA");
  std::unique_ptr<CSelection, Disposer> parents(NewSelection(kParents));
  const unsigned char code[] = {4, 'b', 'e', 't', 'a'};  // keys ignore letter case
  // A text value travels as a pointer to a Pascal string in the integer argument.
  ASSERT_EQ(parents->Search(kSearchNew, kParentCode, kRelationEqual, reinterpret_cast<std::intptr_t>(code)), noErr);
  ASSERT_FALSE(parents->EndSelection());
  EXPECT_EQ(parents->CurrentSequenceNumber(), beta);

  std::unique_ptr<CSelection, Disposer> all(NewSelection(kAllTypes));
  // Filled with 0xAA so that blanks and zeros found afterwards must have been written by
  // ClearRecordBuffer.
  std::vector<unsigned char> data(std::size_t(all->RecordLength() - kRecordHeaderBytes), 0xAA);
  all->ClearRecordBuffer(data.data());
  // Character codes are blanked with spaces (0x20), the long number with zero. These field
  // constants count from 1, hence the - 1.
  EXPECT_EQ(ReadLittle32(&data[DataOffset(kAllTypes, kAllTypesFirst + kFourCharField - 1)]), 0x20202020u);
  EXPECT_EQ(ReadLittle16(&data[DataOffset(kAllTypes, kAllTypesFirst + kTwoCharField - 1)]), 0x2020u);
  EXPECT_EQ(ReadLittle32(&data[DataOffset(kAllTypes, kAllTypesFirst + kLongField - 1)]), 0u);
}

TEST_F(LocalSelectionTest, NewSelectionNeedsAnInstalledTable) {
  files.reset();
  StLocalRecordFiles none({});
  EXPECT_THROW(NewSelection(kChildren), FatalExit);
}

TEST_F(LocalSelectionTest, LoadsByPositionDeletesTheCursorRecordAndCopiesFieldsWithinBounds) {
  std::unique_ptr<CSelection, Disposer> children(NewSelection(kChildren));
  for (std::int16_t line = 1; line <= 3; ++line) AddChild(children.get(), 7, line);
  ASSERT_EQ(children->Search(kSearchNew, kChildParentSeq, kRelationEqual, 7), noErr);
  ASSERT_EQ(children->Count(), 3);
  std::vector<unsigned char> data(std::size_t(children->RecordLength() - kRecordHeaderBytes));
  // Positions count from 0: 1 is the second record, and with three records 3 and -1 are both out
  // of range.
  ASSERT_TRUE(children->LoadRecordAt(1, data.data()));
  EXPECT_EQ(ReadLittle16(&data[DataOffset(kChildren, kChildLine)]), 2);
  EXPECT_FALSE(children->LoadRecordAt(3, data.data()));
  EXPECT_FALSE(children->LoadRecordAt(-1, data.data()));

  // The header fields come from the stored record, as wire text and as bytes.
  ASSERT_TRUE(children->LoadRecordAt(1, data.data()));
  // Loading by position also moves the cursor, so the write and delete below act on this record.
  const std::uint32_t slot = children->CurrentSlot();
  Str255 text;
  children->GetFieldText(data.data(), 0, text);
  EXPECT_EQ(PStrToString(text), std::to_string(slot));
  unsigned char bytes[8] = {0};
  children->GetFieldValue(data.data(), 1, bytes, 4);
  EXPECT_EQ(ReadLittle32(bytes), children->CurrentSequenceNumber());

  // Copies never pass the field or the caller's maximum; the stored bytes are the stored
  // record's, not the buffer's.
  const unsigned char note[] = {5, 'h', 'e', 'l', 'l', 'o'};
  std::vector<unsigned char> big(400, 0x55);
  // Offers 400 bytes, but the field takes only its two.
  children->FieldFromText(data.data(), kChildLine, big.data(), 400);
  EXPECT_EQ(ReadLittle16(&data[DataOffset(kChildren, kChildLine)]), 0x5555);
  EXPECT_EQ(data[DataOffset(kChildren, kChildNote)], 0);  // the next field untouched
  children->FieldFromText(data.data(), kChildNote, note, 6);
  // Still 2, though the buffer now holds 0x5555, as nothing has been written yet.
  children->GetFieldBytes(kChildLine, bytes, 8);
  EXPECT_EQ(ReadLittle16(bytes), 2);
  ASSERT_TRUE(children->FieldToText(data.data(), kChildLine, PStrConstant("p12")));
  ASSERT_EQ(children->WriteRecord(data.data()), noErr);
  children->GetFieldBytes(kChildLine, bytes, 2);
  EXPECT_EQ(ReadLittle16(bytes), 12);
  children->GetFieldText(data.data(), kChildNote, text);
  EXPECT_EQ(PStrToString(text), "hello");

  // Deleting the cursor record leaves the cursor on the one that followed.
  ASSERT_EQ(children->DeleteRecord(), noErr);
  EXPECT_EQ(children->Count(), 2);
  ASSERT_EQ(children->LoadRecord(data.data()), noErr);
  EXPECT_EQ(ReadLittle16(&data[DataOffset(kChildren, kChildLine)]), 3);
  EXPECT_EQ(RecordCount(kChildren), 2u);
  children->Clear();
  EXPECT_EQ(children->CurrentSlot(), 0u);
  EXPECT_EQ(children->DeleteRecord(), kNoCurrentRecordErr);
  // The bytes still held 12 from the earlier call; without a current record they are zeroed, not
  // left alone.
  children->GetFieldBytes(kChildLine, bytes, 2);
  EXPECT_EQ(ReadLittle16(bytes), 0);
}

}  // namespace
