/*
 * Checks that long texts put into a CStringSpace come back after a write and a load, and how the
 * entries lie in memory and in the stored pieces. A test typically fills one space, writes it,
 * then makes a second space for the same owner, which starts unloaded and so can show only what
 * was stored. The spaces that Space makes share the fixture's one scripted selection, which can
 * also refuse locks, and the fixture disposes them. Where the layout matters, a test counts bytes:
 * an entry takes 6 bytes of header plus its text.
 */
#include "records/string_space.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/failure.h"
#include "records/sub_file_test_util.h"
#include "records/sub_record.h"

namespace {

using namespace sub_test;

// A server proxy's record selection: it holds read-ahead pieces only after it was asked
// for the sub-records of its current record.
class ReadAheadSelection : public CFilesystemSelection {
 public:
  explicit ReadAheadSelection(CLFile* file) : CFilesystemSelection(file) {}
  bool IsRemote() const override { return true; }
  std::uint32_t CurrentSequenceNumber() override { return current; }
  void RequestSubRecords(std::uint32_t) override { ++requests; }
  bool FetchReadAheadSubRecord(std::int16_t, std::uint32_t, std::int32_t index, void* data, std::int32_t length,
                               std::int32_t* count) override {
    // Without a prior RequestSubRecords the fake has nothing to give, so a caller that forgets the
    // request gets no pieces. The index counts from 0, and the first one past the end answers
    // false.
    if (requests == 0 || std::size_t(index) >= pieces.size()) return false;
    *count = std::int32_t(pieces.size());
    // Copies length bytes unchecked, so a piece put into the list must hold at least that many.
    std::memcpy(data, pieces[std::size_t(index)].data(), std::size_t(length));
    return true;
  }
  std::uint32_t current = 0;
  int requests = 0;
  std::vector<std::vector<unsigned char>> pieces;
};

// Owns the selection and the spaces over it, so that a test can make several spaces for one owner
// without disposing them.
class StringSpaceTest : public SubRecordTest {
 protected:
  void SetUp() override {
    SubRecordTest::SetUp();
    spaceSelection = new ScriptedSelection(db.Table(kSpaces));
  }
  void TearDown() override {
    // The spaces go before the selection they point to, and the selection before the base class
    // takes down the document.
    for (CStringSpace* space : spaces) space->Dispose();
    spaceSelection->Dispose();
    SubRecordTest::TearDown();
  }
  // A space of the owner over the string-space table (disposed by the fixture).
  CStringSpace* Space(std::int32_t owner, CSelection* ownerSelection = nullptr) {
    auto* space = new CStringSpace;
    space->Init(spaceSelection, kSpaces, ownerSelection);
    space->SetOwner(owner);
    spaces.push_back(space);
    return space;
  }
  static std::string Get(CStringSpace* space, std::int16_t table, std::int16_t field, std::int16_t line,
                         std::int32_t capacity = 2000) {
    // The 'x' filling makes the terminator check below meaningful: a zero at text[length] must
    // have been written by GetString. At least one byte is allocated, so that text[0] exists for
    // capacity 0.
    std::vector<char> text(std::size_t(std::max(capacity, 1)), 'x');
    std::int32_t length = -1;
    space->GetString(table, field, line, text.data(), &length, capacity);
    EXPECT_EQ(text[std::size_t(length)], 0);
    return std::string(text.data(), std::size_t(length));
  }
  static void Put(CStringSpace* space, std::int16_t table, std::int16_t field, std::int16_t line,
                  const std::string& text) {
    space->PutString(table, field, line, text.data(), std::int32_t(text.size()));
  }
  // The owner's stored pieces, by piece number.
  std::vector<std::vector<unsigned char>> Pieces(std::uint32_t owner) {
    auto pieces = Linked(kSpaces, owner);
    // Records need not lie in piece order, since freed slots are reused, so they are sorted by
    // number. That number is a little-endian record field, unlike the big-endian numbers inside
    // the entries.
    std::sort(pieces.begin(), pieces.end(), [](const auto& a, const auto& b) {
      return ReadLittle16(&a[DataOffset(kSpaces, kSpacePiece)]) < ReadLittle16(&b[DataOffset(kSpaces, kSpacePiece)]);
    });
    return pieces;
  }

  ScriptedSelection* spaceSelection = nullptr;
  std::vector<CStringSpace*> spaces;
};

TEST_F(StringSpaceTest, AnOwnerWithoutPiecesHasNoTexts) {
  CStringSpace* space = Space(7);
  EXPECT_EQ(Get(space, 0, 9, 0), "");
  EXPECT_TRUE(space->loaded);
  Put(space, 0, 9, 0, "stored");
  EXPECT_EQ(Get(space, 0, 9, 0, 1), "");  // capacity 1: room for the zero byte only
  EXPECT_EQ(Get(space, 0, 9, 0, 4), "sto");
  // Table, field and line must match together: the same field under another line or another table
  // is a different entry.
  EXPECT_EQ(Get(space, 0, 9, 1), "");
  EXPECT_EQ(Get(space, 6, 9, 0), "");
}

TEST_F(StringSpaceTest, PiecesArePaddedAndReadBack) {
  const std::string text(38, 'q');
  CStringSpace* space = Space(7);
  Put(space, 0, 9, 0, text);
  ASSERT_EQ(space->WriteSubRecords(7), noErr);
  EXPECT_EQ(space->chunkCount, 2);
  const auto pieces = Pieces(7);
  ASSERT_EQ(pieces.size(), 2u);
  const unsigned char* last = &pieces[1][DataOffset(kSpaces, kSpaceBytes)];
  EXPECT_EQ(ReadLittle16(&pieces[1][DataOffset(kSpaces, kSpacePiece)]), 2);
  EXPECT_EQ(std::count(last, last + 38, 0xFF), 32);  // 44 bytes of entry: 6 in the second piece
  EXPECT_EQ(Get(Space(7), 0, 9, 0), text);

  // A text ending in 0xFF as the last entry loses that byte on the next load.
  Put(space, 0, 9, 1, "ab\xFF");
  ASSERT_EQ(space->WriteSubRecords(7), noErr);
  CStringSpace* reloaded = Space(7);
  // The two entries take 44 + 9 = 53 bytes, and 23 bytes of 0xFF fill up the second piece. Cutting
  // the trailing 0xFF bytes on load takes the text's own last byte too and leaves 52. The header
  // still says 3, so the length is cut to the 2 bytes present.
  EXPECT_EQ(Get(reloaded, 0, 9, 1), "ab");
  EXPECT_EQ(Get(reloaded, 0, 9, 0), text);
}

TEST_F(StringSpaceTest, PuttingReplacesInPlaceOrRemoves) {
  CStringSpace* space = Space(7);
  Put(space, 0, 9, 0, "first");
  Put(space, 6, 9, 1, "second");
  const std::vector<unsigned char> before(space->Data(), space->Data() + space->DataSize());
  Put(space, 0, 9, 0, "FIRST");  // same length: in place
  std::vector<unsigned char> after(space->Data(), space->Data() + space->DataSize());
  EXPECT_EQ(after.size(), before.size());
  // The first entry takes 6 + 5 = 11 bytes, so from offset 11 on lies the second entry, which must
  // not have moved or changed.
  EXPECT_TRUE(std::equal(before.begin() + 11, before.end(), after.begin() + 11));
  EXPECT_EQ(std::string(after.begin() + 6, after.begin() + 11), "FIRST");

  Put(space, 0, 9, 0, "longer first");  // moves to the end
  // Byte 0 is the table number of the first entry. The table 6 entry has moved to the front
  // because the longer text was taken out and appended.
  EXPECT_EQ(space->Data()[0], 6);
  EXPECT_EQ(Get(space, 0, 9, 0), "longer first");
  Put(space, 6, 9, 1, "");
  EXPECT_EQ(Get(space, 6, 9, 1), "");
  // Removal takes the 6 header bytes along with the text, leaving just the entry of the
  // 12-character text.
  EXPECT_EQ(space->DataSize(), 6 + 12);

  EXPECT_THROW(Put(space, 0, 255, 0, "x"), FatalExit);  // "bad StrSpc idx"
  EXPECT_EQ(space->DataSize(), 6 + 12);

  // A clone has its own entries.
  auto* clone = static_cast<CStringSpace*>(space->Clone());
  Put(clone, 0, 9, 0, "");
  EXPECT_EQ(clone->DataSize(), 0);
  EXPECT_EQ(Get(space, 0, 9, 0), "longer first");
  // The clone was not made by Space, so the fixture does not know it and the test disposes it.
  clone->Dispose();
}

TEST_F(StringSpaceTest, AShorterSpaceDeletesTheRecordsLeftOver) {
  CStringSpace* space = Space(7);
  Put(space, 0, 9, 0, std::string(180, 'a'));  // 186 bytes: 5 pieces
  ASSERT_EQ(space->WriteSubRecords(7), noErr);
  EXPECT_EQ(Pieces(7).size(), 5u);
  Put(space, 0, 9, 0, std::string(60, 'b'));  // 66 bytes: 2 pieces
  ASSERT_EQ(space->WriteSubRecords(7), noErr);
  EXPECT_EQ(Pieces(7).size(), 2u);
  // Counts the whole table, so surplus pieces that were merely detached from the owner would show
  // here.
  EXPECT_EQ(RecordCount(kSpaces), 2u);
  EXPECT_EQ(Get(Space(7), 0, 9, 0), std::string(60, 'b'));

  // Unchanged: nothing is written. Written for another owner: the space moves to it.
  const std::uint32_t last = db.Table(kSpaces)->FileHdr()->lastSequenceNumber;
  ASSERT_EQ(space->WriteSubRecords(7), noErr);
  EXPECT_EQ(db.Table(kSpaces)->FileHdr()->lastSequenceNumber, last);
  ASSERT_EQ(space->WriteSubRecords(8), noErr);
  EXPECT_EQ(Get(Space(8), 0, 9, 0), std::string(60, 'b'));
  // The move concerns the object in memory: owner 7 keeps its two stored records while owner 8
  // gets its own.
  EXPECT_EQ(Pieces(7).size(), 2u);
}

// Removing or inserting a detail line renumbers the later lines' entries (not the other
// tables'); the space, not loaded yet, is loaded first and then written.
TEST_F(StringSpaceTest, RemovingOrInsertingADetailLineRenumbersTheLaterLinesAndIsWritten) {
  const struct {
    void (CStringSpace::*change)(std::int16_t);
    std::vector<std::string> expected;
  } cases[] = {
      {&CStringSpace::RemoveDetailString, {"line 1", "line 3", "line 4", ""}},
      {&CStringSpace::InsertDetailString, {"line 1", "", "line 2", "line 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected[1]);
    {
      CStringSpace* space = Space(7);
      for (std::int16_t line = 1; line <= 4; ++line) Put(space, kDetailLinesTable, 9, line, "line " + std::to_string(line));
      // Same field and line number as a detail entry but table 0, so renumbering that ignored the
      // table would move it.
      Put(space, 0, 9, 3, "not a detail");
      ASSERT_EQ(space->WriteSubRecords(7), noErr);
    }
    CStringSpace* space = Space(7);
    (space->*c.change)(2);
    EXPECT_TRUE(space->changed);
    ASSERT_EQ(space->WriteSubRecords(7), noErr);
    CStringSpace* reloaded = Space(7);
    for (std::int16_t line = 1; line <= 4; ++line)
      EXPECT_EQ(Get(reloaded, kDetailLinesTable, 9, line), c.expected[std::size_t(line - 1)]) << line;
    EXPECT_EQ(Get(reloaded, 0, 9, 3), "not a detail");
  }
}

TEST_F(StringSpaceTest, PuttingIntoAnUnloadedSpaceKeepsTheOtherTexts) {
  CStringSpace* writer = Space(7);
  Put(writer, 0, 9, 0, "kept");
  ASSERT_EQ(writer->WriteSubRecords(7), noErr);
  CStringSpace* space = Space(7);
  // If this did not load the stored entries first, the write below would replace them with "added"
  // alone.
  Put(space, 0, 9, 1, "added");
  ASSERT_EQ(space->WriteSubRecords(7), noErr);
  CStringSpace* reloaded = Space(7);
  EXPECT_EQ(Get(reloaded, 0, 9, 0), "kept");
  EXPECT_EQ(Get(reloaded, 0, 9, 1), "added");
}

TEST_F(StringSpaceTest, ARefusedLockFailsTheWriteAndKeepsTheChange) {
  CStringSpace* space = Space(7);
  Put(space, 0, 9, 0, "text");
  spaceSelection->grantLock = false;
  EXPECT_EQ(space->WriteSubRecords(7), kRecordLockedErr);
  // The flag has to survive the refusal: a write of an unchanged space does nothing, so the retry
  // below would store nothing.
  EXPECT_TRUE(space->changed);
  EXPECT_TRUE(Pieces(7).empty());
  spaceSelection->grantLock = true;
  ASSERT_EQ(space->WriteSubRecords(7), noErr);
  EXPECT_EQ(Get(Space(7), 0, 9, 0), "text");
}

TEST_F(StringSpaceTest, AServerProxyDeliversPiecesWithTheRecord) {
  CStringSpace* writer = Space(1);
  Put(writer, 0, 9, 0, std::string(100, 'r'));
  ASSERT_EQ(writer->WriteSubRecords(1), noErr);
  struct Case {
    std::uint32_t current;  // the proxy's current record
    const char* expected;   // the read-ahead text, or the local search's (none stored for 2)
  };
  // The space's owner is 2. With the proxy on record 2 the read-ahead pieces are used; on record 5
  // they belong to another record, no request is made and the local search finds nothing.
  for (const Case& c : {Case{2, "r"}, Case{5, ""}}) {
    auto* proxy = new ReadAheadSelection(db.Table(kParents));
    StObjectDisposer disposeProxy(&proxy);
    // These pieces were stored for owner 1, and owner 2 has none, so the text of 'r's can reach
    // the space only through the proxy.
    proxy->pieces = Pieces(1);
    proxy->current = c.current;
    // Set beforehand so that the check after the load shows it being cleared, in both cases.
    proxy->noReadAheadSubRecords = true;
    const std::string text = Get(Space(2, proxy), 0, 9, 0);
    EXPECT_EQ(text, *c.expected ? std::string(100, 'r') : "");
    EXPECT_EQ(proxy->requests, c.current == 2 ? 1 : 0);
    EXPECT_FALSE(proxy->noReadAheadSubRecords);
  }
}

// Long texts of a record and of its detail lines, and its sub-records, survive a close
// and reopen of the document.
TEST_F(StringSpaceTest, LongTextsAndSubRecordsSurviveReopening) {
  std::string recordText(1000, ' ');
  // The alphabet repeats every 26 bytes while a piece holds 38, so neighbouring pieces differ and
  // a swap of them would show. With the three line texts the space has 4 × 1006 = 4024 bytes,
  // which makes 106 pieces.
  for (std::size_t i = 0; i < recordText.size(); ++i) recordText[i] = char('a' + i % 26);
  auto lineText = [](int line) { return std::string(1000, char('0' + line)); };
  const std::uint32_t owner = AddParent("OWNER");
  {
    CStringSpace* space = Space(std::int32_t(owner));
    Put(space, kParents, kParentTitle, 0, recordText);
    for (int line = 1; line <= 3; ++line) Put(space, kDetailLinesTable, kChildNote, std::int16_t(line), lineText(line));
    ASSERT_EQ(space->WriteSubRecords(std::int32_t(owner)), noErr);
    std::unique_ptr<CSelection, Disposer> children(NewSelection(kChildren));
    auto* list = new CSubFile;
    list->Init(children.get(), kChildren);
    for (int line = 1; line <= 3; ++line) {
      CSubRecord* record = list->MakeSubRecord();
      const std::string note = std::string(1, char(6)) + "line " + std::to_string(line);
      record->SetField(kChildNote, note.data(), std::int32_t(note.size()));
      list->Append(record);
    }
    ASSERT_EQ(list->WriteSubRecords(std::int32_t(owner)), noErr);
    list->Dispose();
  }
  // The spaces and their selection belong to the document about to be closed, so they go first.
  // Clearing the vector keeps TearDown from disposing the same spaces again.
  for (CStringSpace* space : spaces) space->Dispose();
  spaces.clear();
  spaceSelection->Dispose();
  Reopen();
  // Replaces the disposed selection, both for the spaces made from here on and for TearDown, which
  // disposes it.
  spaceSelection = new ScriptedSelection(db.Table(kSpaces));

  CStringSpace* space = Space(std::int32_t(owner));
  EXPECT_EQ(Get(space, kParents, kParentTitle, 0), recordText);
  for (int line = 1; line <= 3; ++line) EXPECT_EQ(Get(space, kDetailLinesTable, kChildNote, std::int16_t(line)), lineText(line));
  std::unique_ptr<CSelection, Disposer> children(NewSelection(kChildren));
  auto* list = new CSubFile;
  list->Init(children.get(), kChildren);
  ASSERT_EQ(list->ReadSubRecords(std::int32_t(owner)), noErr);
  ASSERT_EQ(list->Count(), 3);
  for (std::int32_t i = 1; i <= 3; ++i) {
    const auto& data = list->SubRecord(i)->Data();
    const std::size_t at = DataOffset(kChildren, kChildNote);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&data[at + 1]), data[at]), "line " + std::to_string(i));
    // The order numbers were never set by the test: WriteSubRecords gave them from the list
    // positions, and ReadSubRecords sorted by them.
    EXPECT_EQ(list->SubRecord(i)->GetNumber(kSubRecordOrderField), i);
  }
  list->Dispose();
}

}  // namespace
