#include "storage/local_selection.h"

#include <gtest/gtest.h>

#include "foundation/failure.h"
#include "storage/sub_file_test_util.h"

namespace {

using namespace sub_test;

class LocalSelectionTest : public SubRecordTest {
 protected:
  // A Children record (parent, line) added through the selection.
  void AddChild(CSelection* children, std::uint32_t parent, std::int16_t line) {
    std::vector<unsigned char> data(std::size_t(children->RecordLength() - kRecordHeaderBytes), 0);
    WriteLittle32(&data[DataOffset(kChildren, kChildParentSeq)], parent);
    WriteLittle16(&data[DataOffset(kChildren, kChildLine)], std::uint16_t(line));
    ASSERT_EQ(children->AddNewRecord(data.data()), noErr);
  }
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
  ASSERT_EQ(parents->Search(kSearchNew, kParentCode, kRelationEqual, reinterpret_cast<std::intptr_t>(code)), noErr);
  ASSERT_FALSE(parents->EndSelection());
  EXPECT_EQ(parents->CurrentSequenceNumber(), beta);

  std::unique_ptr<CSelection, Disposer> all(NewSelection(kAllTypes));
  std::vector<unsigned char> data(std::size_t(all->RecordLength() - kRecordHeaderBytes), 0xAA);
  all->ClearRecordBuffer(data.data());
  EXPECT_EQ(ReadLittle32(&data[DataOffset(kAllTypes, kAllTypesFirst + kFourCharField - 1)]), 0x20202020u);
  EXPECT_EQ(ReadLittle16(&data[DataOffset(kAllTypes, kAllTypesFirst + kTwoCharField - 1)]), 0x2020u);
  EXPECT_EQ(ReadLittle32(&data[DataOffset(kAllTypes, kAllTypesFirst + kLongField - 1)]), 0u);
}

TEST_F(LocalSelectionTest, NewSelectionNeedsAnInstalledTable) {
  files.reset();
  StLocalRecordFiles none({});
  EXPECT_THROW(NewSelection(kChildren), FatalExit);
}

}  // namespace
