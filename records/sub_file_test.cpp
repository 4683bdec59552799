#include "records/sub_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/failure.h"
#include "records/sub_file_test_util.h"
#include "records/sub_record.h"
#include "storage/storage_fast_paths.h"

namespace {

using namespace sub_test;

class SubFileTest : public SubRecordTest {
 protected:
  void SetUp() override {
    SubRecordTest::SetUp();
    selection = new ScriptedSelection(db.Table(kChildren));
    list = new CSubFile;
    list->Init(selection, kChildren);
  }
  void TearDown() override {
    list->Dispose();
    selection->Dispose();
    SubRecordTest::TearDown();
  }

  // Appends a record with that note (and a stale order number) to the list.
  void AppendItem(const std::string& note, std::int16_t order = 0) {
    CSubRecord* record = list->MakeSubRecord();
    record->SetNumber(kChildLine, order);
    record->SetField(kChildNote, (std::string(1, char(note.size())) + note).data(), std::int32_t(note.size() + 1));
    list->Append(record);
  }
  // Stores the notes as the parent's sub-records, the i-th with order number orders[i].
  void Store(std::uint32_t parent, const std::vector<std::string>& notes, const std::vector<std::int16_t>& orders) {
    for (std::size_t i = 0; i < notes.size(); ++i) AppendItem(notes[i]);
    ASSERT_EQ(list->WriteSubRecords(std::int32_t(parent)), noErr);
    // Give them the orders asked for, straight through the selection.
    selection->Search(kSearchNew, kChildParentSeq, kRelationEqual, parent);
    std::vector<unsigned char> data(std::size_t(selection->RecordLength() - kRecordHeaderBytes));
    for (std::size_t i = 0; i < orders.size(); ++i, selection->NextRecord()) {
      selection->LoadRecord(data.data());
      WriteLittle16(&data[DataOffset(kChildren, kChildLine)], std::uint16_t(orders[i]));
      selection->WriteRecord(data.data());
    }
    list->DisposeItems();
  }
  static std::string Note(const std::vector<unsigned char>& data) {
    const std::size_t at = DataOffset(kChildren, kChildNote);
    return std::string(reinterpret_cast<const char*>(&data[at + 1]), data[at]);
  }
  static std::int16_t Order(const std::vector<unsigned char>& data) {
    return std::int16_t(ReadLittle16(&data[DataOffset(kChildren, kChildLine)]));
  }
  std::vector<std::string> ListNotes() {
    std::vector<std::string> notes;
    for (std::int32_t i = 1; i <= list->Count(); ++i) notes.push_back(Note(list->SubRecord(i)->Data()));
    return notes;
  }

  ScriptedSelection* selection = nullptr;
  CSubFile* list = nullptr;
};

TEST_F(SubFileTest, ReadsInOrderNumberOrderWithNewFlagsSet) {
  Store(5, {"c", "a", "b"}, {3, 1, 2});
  Store(6, {"other"}, {1});
  ASSERT_EQ(list->ReadSubRecords(5), noErr);
  EXPECT_EQ(ListNotes(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(list->parentSeq, 5);
  EXPECT_TRUE(selection->EndSelection());  // emptied

  // Every item comes back new: written on its own it is added as a copy.
  EXPECT_TRUE(list->SubRecord(2)->isNew);
  ASSERT_EQ(list->SubRecord(2)->Write(), noErr);
  EXPECT_EQ(Linked(kChildren, 5).size(), 4u);

  ASSERT_EQ(list->ReadSubRecords(0), noErr);
  EXPECT_EQ(list->Count(), 0);
}

TEST_F(SubFileTest, WritingReusesStoredRecordsAndDeletesTheSurplus) {
  Store(5, {"w", "x", "y", "z"}, {1, 2, 3, 4});
  Store(6, {"other"}, {1});
  std::vector<std::uint32_t> before;
  selection->Search(kSearchNew, kChildParentSeq, kRelationEqual, 5);
  for (; !selection->EndSelection(); selection->NextRecord()) before.push_back(selection->CurrentSequenceNumber());

  AppendItem("first", 9);
  AppendItem("second", 9);
  ASSERT_EQ(list->WriteSubRecords(5), noErr);
  std::vector<std::uint32_t> after;
  selection->Search(kSearchNew, kChildParentSeq, kRelationEqual, 5);
  for (; !selection->EndSelection(); selection->NextRecord()) after.push_back(selection->CurrentSequenceNumber());
  EXPECT_EQ(after, (std::vector<std::uint32_t>{before[0], before[1]}));  // the first two reused
  const auto stored = Linked(kChildren, 5);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(Note(stored[0]), "first");
  EXPECT_EQ(Order(stored[0]), 1);
  EXPECT_EQ(Order(stored[1]), 2);
  EXPECT_EQ(Linked(kChildren, 0).size(), 0u);  // detached ones deleted
  EXPECT_EQ(RecordCount(kChildren), 3u);
  EXPECT_EQ(Linked(kChildren, 6).size(), 1u);

  // Growing: a parent with none gets three new records 1, 2, 3.
  list->DisposeItems();
  for (const char* note : {"p", "q", "r"}) AppendItem(note);
  ASSERT_EQ(list->WriteSubRecords(8), noErr);
  std::vector<std::int16_t> orders;
  for (const auto& record : Linked(kChildren, 8)) orders.push_back(Order(record));
  std::sort(orders.begin(), orders.end());  // freed slots are reused: Slot order is not add order
  EXPECT_EQ(orders, (std::vector<std::int16_t>{1, 2, 3}));
  ASSERT_EQ(list->ReadSubRecords(8), noErr);
  EXPECT_EQ(ListNotes(), (std::vector<std::string>{"p", "q", "r"}));
}

// Each step writes a list of notes under a parent (after a stray record linked to it,
// written straight through another selection, when stray is set), or reopens the document.
struct SWriteStep {
  std::uint32_t parent;
  std::vector<std::string> notes;
  bool searched;  // the list searches for stored records (with the fast paths on)
  bool stray = false;
  bool reopen = false;
};

// The parents' stored notes after each step, and the selection's state after each write.
struct SWriteOutcome {
  std::vector<std::vector<std::string>> stored;
  std::vector<std::int32_t> counts;
  std::vector<std::int16_t> keys;
  bool operator==(const SWriteOutcome&) const = default;
};

class SubFileWriteTest : public SubFileTest {
 protected:
  SWriteOutcome Run(const std::vector<SWriteStep>& steps, bool fast) {
    StStorageFastPaths paths(fast);
    SWriteOutcome outcome;
    for (const SWriteStep& step : steps) {
      if (step.reopen) {
        list->DisposeItems();
        selection->Dispose();
        Reopen();
        selection = new ScriptedSelection(db.Table(kChildren));
        list->Init(selection, kChildren);
        continue;
      }
      if (step.stray) {
        std::unique_ptr<CSelection, Disposer> other(NewSelection(kChildren));
        std::vector<unsigned char> data(std::size_t(other->RecordLength() - kRecordHeaderBytes), 0);
        WriteLittle32(&data[DataOffset(kChildren, kChildParentSeq)], step.parent);
        EXPECT_EQ(other->AddNewRecord(data.data()), noErr);
      }
      for (const std::string& note : step.notes) AppendItem(note);
      const std::int32_t before = selection->searches;
      EXPECT_EQ(list->WriteSubRecords(std::int32_t(step.parent)), noErr);
      if (fast) EXPECT_EQ(selection->searches > before, step.searched) << "parent " << step.parent;
      outcome.counts.push_back(selection->Count());
      outcome.keys.push_back(selection->KeyNumber());
      list->DisposeItems();
      std::vector<std::string> notes;
      for (const auto& record : Linked(kChildren, step.parent)) notes.push_back(Note(record));
      std::sort(notes.begin(), notes.end());
      outcome.stored.push_back(notes);
    }
    EXPECT_EQ(Linked(kChildren, 0).size(), 0u);  // nothing left detached
    return outcome;
  }
};

TEST_F(SubFileWriteTest, ANewParentSkipsTheSearchAndStoresWhatTheSearchWould) {
  const std::vector<SWriteStep> steps = {
      {5, {"a", "b"}, false},                      // the table empty
      {6, {"c"}, false},                           // above every stored parent
      {5, {"d"}, true},                            // stored lines, edited in the same session
      {3, {"e"}, true},                            // below a stored parent: searched
      {9, {"f", "g"}, true, true},                 // a stray line already linked to it
      {9, {}, true},                               // emptied
      {0, {}, true, false, true},                  // reopened
      {12, {"h"}, false},                          // the bound read again from the key
      {6, {"i", "j", "k"}, true},                  // grown after the reopen
  };
  const SWriteOutcome general = Run(steps, false);
  // A new document for the fast run: every parent starts without lines again.
  TearDown();
  SetUp();
  const SWriteOutcome fast = Run(steps, true);
  EXPECT_EQ(fast, general);
  EXPECT_EQ(fast.stored[4], (std::vector<std::string>{"f", "g"}));  // the stray line reused
}

TEST_F(SubFileTest, TakingTheLastItemKeepsTheOthersInOrderAndLeavesItUndisposed) {
  for (const char* note : {"a", "b", "c"}) AppendItem(note);
  CSubRecord* last = list->SubRecord(3);
  EXPECT_EQ(list->TakeLast(), last);
  EXPECT_EQ(ListNotes(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Note(last->Data()), "c");  // still the caller's to use
  list->Append(last);
  EXPECT_EQ(ListNotes(), (std::vector<std::string>{"a", "b", "c"}));
  list->DisposeItems();
  EXPECT_EQ(list->TakeLast(), nullptr);
}

TEST_F(SubFileTest, RefusedLockFailsTheWriteAndChangesNothing) {
  Store(5, {"kept"}, {1});
  AppendItem("lost");
  selection->grantLock = false;
  EXPECT_EQ(list->WriteSubRecords(5), kRecordLockedErr);
  const auto stored = Linked(kChildren, 5);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(Note(stored[0]), "kept");
}

TEST_F(SubFileTest, ANewServerTakesTheWholeListInOneRequest) {
  struct Case {
    bool serverSelection;
    bool newServer;
    std::int32_t sent;
    std::size_t stored;
  };
  // A local selection writes record by record whatever the server: a worker thread's
  // local engine on a server document must not hand its list to a server it cannot reach.
  for (const Case& c : {Case{true, false, -1, 2}, Case{true, true, 2, 0}, Case{false, true, -1, 2}}) {
    static bool newServer;
    newServer = c.newServer;
    gServerVersionAtLeast = [](const char* version) { return newServer && std::string(version) == "8.1b12"; };
    selection->asServer = c.serverSelection;
    list->DisposeItems();
    AppendItem("a");
    AppendItem("b");
    selection->sentCount = -1;
    const std::uint32_t parent = c.sent > 0 ? 11 : c.serverSelection ? 10 : 12;
    EXPECT_EQ(list->WriteSubRecords(std::int32_t(parent)), noErr);
    EXPECT_EQ(selection->sentCount, c.sent);
    EXPECT_EQ(Linked(kChildren, parent).size(), c.stored);
  }
  gServerVersionAtLeast = nullptr;
}

TEST_F(SubFileTest, OnlySubRecordTablesMakeRecords) {
  CSubFile* things = new CSubFile;
  things->Init(selection, kThings);
  EXPECT_THROW(things->MakeSubRecord(), FatalExit);
  EXPECT_THROW(things->MakeSubRecordHolding(nullptr, 0), FatalExit);
  things->Dispose();
}

// A record made holding given bytes is the blank record with those bytes copied over it:
// of the record's whole length, shorter (the rest blank) and longer (cut), and it writes
// as a made record does.
TEST_F(SubFileTest, ARecordHoldingBytesIsTheBlankRecordWithThemCopied) {
  const std::size_t length = std::size_t(selection->RecordLength() - kRecordHeaderBytes);
  std::vector<unsigned char> bytes(length + 8);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + 1);
  bytes[DataOffset(kChildren, kChildNote)] = 3;
  for (const std::size_t n : {length, length / 2, length + 8}) {
    CSubRecord* made = list->MakeSubRecord();
    std::memcpy(made->Data().data(), bytes.data(), std::min(n, length));
    CSubRecord* holding = list->MakeSubRecordHolding(bytes.data(), n);
    EXPECT_EQ(holding->Data(), made->Data()) << n;
    EXPECT_EQ(holding->Selection(), made->Selection());
    EXPECT_TRUE(holding->isNew);
    made->Dispose();
    list->Append(holding);
  }
  ASSERT_EQ(list->WriteSubRecords(12), noErr);
  EXPECT_EQ(Linked(kChildren, 12).size(), 3u);
}

}  // namespace
