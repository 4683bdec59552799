#include "selection/local_selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "foundation/failure.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/testing/run_tool.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "selection/search_fast_paths.h"
#include "storage/packed_record.h"
#include "storage/record_file.h"
#include "storage/storage_fast_paths.h"
#include "storage/superblock.h"

namespace {

using record_test::Owned;

std::int16_t OurRefKey() {
  return CurrentSchema().tables[kTransactionTable].fields[TransactionFields::OurRef].keyNumber;
}

// A real-schema document in a temporary folder, with helpers that add and read
// transactions by their OurRef.
class LocalSelectionTest : public record_test::RecordDatabaseTest {
 protected:
  LocalSelectionTest() : RecordDatabaseTest(&CurrentSchema()) {}

  Owned<CSelection> Open(std::int16_t table) { return Owned<CSelection>(NewSelection(table)); }
  std::vector<unsigned char> Buffer(CSelection& s) {
    return std::vector<unsigned char>(std::size_t(s.RecordLength() - kRecordHeaderBytes), 0);
  }
  // Adds a record whose fields are set from display texts; answers its SequenceNumber.
  std::uint32_t Add(std::int16_t table, std::vector<std::pair<std::int16_t, std::string>> fields) {
    Owned<CSelection> s = Open(table);
    std::vector<unsigned char> data = Buffer(*s);
    s->ClearRecordBuffer(data.data());
    for (const auto& [field, text] : fields) {
      Str255 p;
      StringToPStr(text, p);
      EXPECT_TRUE(s->FieldFromText(data.data(), field, p)) << text;
    }
    EXPECT_EQ(s->AddNewRecord(data.data()), noErr);
    return s->CurrentSequenceNumber();
  }
  std::uint32_t AddTransaction(const std::string& ref) { return Add(kTransactionTable, {{TransactionFields::OurRef, ref}}); }
  // The OurRef of the record at the cursor ("" when none can be read).
  std::string Ref(CSelection& s) {
    std::vector<unsigned char> data = Buffer(s);
    if (s.LoadRecord(data.data()) != noErr) return "";
    Str255 text;
    return PStrToString(s.GetFieldText(data.data(), TransactionFields::OurRef, text));
  }
  // Every OurRef in a walk of the selection.
  std::vector<std::string> Walk(CSelection& s) {
    std::vector<std::string> refs;
    for (s.GoToFirst(); !s.EndSelection(); s.NextRecord()) refs.push_back(Ref(s));
    return refs;
  }
  // A selection of every transaction, in slot order.
  Owned<CSelection> AllTransactions() {
    Owned<CSelection> s = Open(kTransactionTable);
    s->SelectAll();
    return s;
  }
  void AddTransactions(std::initializer_list<const char*> refs) {
    for (const char* ref : refs) AddTransaction(ref);
  }
};

using Strings = std::vector<std::string>;

TEST_F(LocalSelectionTest, ABlankRecordIsZerosWithItsCharacterCodeFieldsSpacesEveryTime) {
  for (const std::int16_t table : {kTransactionTable, kDetailTable, kAccountTable}) {
    const TableDescriptor& def = CurrentSchema().tables[table];
    std::vector<unsigned char> expected(std::size_t(def.RecordLength() - kRecordHeaderBytes), 0);
    for (std::int16_t f = 0; f < def.fieldCount; ++f) {
      const FieldDescriptor& field = def.fields[f];
      if (field.offset >= kRecordHeaderBytes && (field.type == kFourCharField || field.type == kTwoCharField))
        std::fill_n(expected.begin() + (field.offset - kRecordHeaderBytes), field.length, ' ');
    }
    Owned<CSelection> s = Open(table);
    for (int time = 0; time < 2; ++time) {  // the second from the blank the first made
      std::vector<unsigned char> data(expected.size(), 0xAB);
      s->ClearRecordBuffer(data.data());
      EXPECT_EQ(data, expected) << "table " << table << ", time " << time;
      std::vector<unsigned char> made(3, 0xAB);
      s->BlankRecordInto(made, expected.size());
      EXPECT_EQ(made, expected) << "table " << table << ", time " << time;
    }
  }
}

TEST_F(LocalSelectionTest, ABlankRecordFollowsTheSchemaLaidOutAgain) {
  // The blank made for a table is not kept past a new layout of its schema.
  FieldDescriptor& type = CurrentSchema().tables[kTransactionTable].fields[TransactionFields::Type];
  const std::int16_t wasType = type.type;
  const auto at = std::size_t(type.offset - kRecordHeaderBytes);
  Owned<CSelection> s = Open(kTransactionTable);
  std::vector<unsigned char> data;
  for (const std::int16_t made : {wasType, std::int16_t(kFourCharField), wasType}) {
    type.type = made;
    InitSchema(CurrentSchema());
    s->BlankRecordInto(data, std::size_t(s->RecordLength() - kRecordHeaderBytes));
    EXPECT_EQ(data[at], made == kFourCharField ? ' ' : 0) << made;
  }
}

TEST_F(LocalSelectionTest, CursorMovesFollowTheSortDirection) {
  AddTransactions({"A", "B", "C"});
  Owned<CSelection> s = AllTransactions();
  // Each row: direction, the move, the cursor before, the cursor after.
  struct Case {
    std::uint32_t direction;
    const char* move;
    std::int32_t before, after;
  };
  for (const Case& c : {Case{999, "next", 2, 3}, Case{999, "next", 3, 3}, Case{999, "next", -1, 0},
                        Case{999, "previous", 0, -1}, Case{999, "previous", 3, 2}, Case{999, "previous", -1, -1},
                        Case{1000, "next", 0, -1}, Case{1000, "next", -1, -1}, Case{1000, "next", 3, 2},
                        Case{1000, "previous", 2, 3}, Case{1000, "previous", 3, 3}, Case{1000, "previous", -1, 0},
                        Case{999, "cursor 7", 0, 3}, Case{999, "cursor -4", 0, -1}, Case{1000, "cursor 7", 0, -1},
                        Case{1000, "cursor -4", 0, 3}, Case{1000, "cursor 0", 0, 2}}) {
    SCOPED_TRACE(std::to_string(c.direction) + " " + c.move + " from " + std::to_string(c.before));
    s->SortByKey(0, c.direction);
    s->SetCursor(c.direction == 999 ? c.before : 2 - c.before);  // set the raw cursor
    if (std::string(c.move) == "next") s->NextRecord();
    else if (std::string(c.move) == "previous") s->PreviousRecord();
    else s->SetCursor(std::stoi(std::string(c.move).substr(7)));
    const std::int32_t raw = c.direction == 999 ? s->CursorIndex() : 2 - s->CursorIndex();
    EXPECT_EQ(raw, c.after);
  }

  // Descending: position 0 is the last record in key order, and the walk ends below 0.
  s->SortByKey(0, 1000);
  EXPECT_EQ(Walk(*s), (Strings{"C", "B", "A"}));
  s->GoToFirst();
  EXPECT_FALSE(s->EndSelection());
  EXPECT_FALSE(s->AtLastRecord());
  s->GoToLast();
  EXPECT_TRUE(s->AtLastRecord());
  EXPECT_EQ(Ref(*s), "A");

  // An empty selection ends at once in both directions and reads as blank.
  s->Clear();
  for (std::uint32_t direction : {999u, 1000u}) {
    s->SortByKey(0, direction);
    EXPECT_EQ(s->GoToFirst(), kNoCursor);
    EXPECT_TRUE(s->EndSelection());
    EXPECT_FALSE(s->AtLastRecord());
  }
  std::vector<unsigned char> data = Buffer(*s);
  std::fill(data.begin(), data.end(), 0x55);
  EXPECT_EQ(s->LoadRecord(data.data()), kNoCurrentRecordErr);
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(s->CurrentSlot(), 0u);
  EXPECT_EQ(s->CurrentModifiedTime(), 0u);
  EXPECT_EQ(s->CurrentSequenceNumber(), s->NextSequenceNumber());
  EXPECT_EQ(s->ServerId(), 0xDEADBEEFu);
}

TEST(SelectionInterfaceTest, AnInvalidDirectionIsABrokenInvariant) {
  // Sorts refuse other directions, so only a broken engine can hold one.
  struct Skewed : CPseudoSelection {
    void Skew() { sortDirection = 998; }
  } skewed;
  skewed.Skew();
  EXPECT_THROW(skewed.EndSelection(), FatalExit);
  EXPECT_NE(GetLastMessage().find("sortdir n/k"), std::string::npos);
}

TEST_F(LocalSelectionTest, ReadsByPositionInKeyAndOrderTableOrder) {
  AddTransactions({"E", "C", "A", "D", "B"});
  Owned<CSelection> s = AllTransactions();
  EXPECT_EQ(s->Count(), 5);
  EXPECT_EQ(s->TableRecordCount(), 5);
  // Key order, then a sorted order table, read at random positions in both directions.
  s->SortByKey(OurRefKey(), 999);
  EXPECT_EQ(Walk(*s), (Strings{"A", "B", "C", "D", "E"}));
  std::vector<unsigned char> data = Buffer(*s);
  for (std::int32_t p : {4, 0, 3, 1, 2}) {
    ASSERT_TRUE(s->LoadRecordAt(p, data.data()));
    EXPECT_EQ(Ref(*s), std::string(1, char('A' + p)));
    EXPECT_EQ(s->CursorIndex(), p);
  }
  EXPECT_FALSE(s->LoadRecordAt(5, data.data()));
  EXPECT_FALSE(s->LoadRecordAt(-1, data.data()));
  ASSERT_NE(s->Tabularise(), nullptr);
  s->SortByKey(0, 999);
  EXPECT_EQ(Walk(*s), (Strings{"E", "C", "A", "D", "B"}));

  // Header fields come from the stored record, as wire text and as values.
  ASSERT_TRUE(s->LoadRecordAt(2, data.data()));
  Str255 text;
  EXPECT_EQ(PStrToString(s->GetFieldText(data.data(), 0, text)), std::to_string(s->CurrentSlot()));
  unsigned char bytes[4] = {0};
  s->GetFieldValue(data.data(), 1, bytes, 4);
  EXPECT_EQ(ReadLittle32(bytes), s->CurrentSequenceNumber());
  EXPECT_EQ(s->IndexOfSlot(std::int32_t(s->CurrentSlot())), 2);
  EXPECT_EQ(s->SlotAtIndex(6), -1);
  EXPECT_EQ(s->IndexOfSlot(100000), -1);
}

// Every OurRef read by position from the first, as a loop over the records reads them;
// "-" for a position that cannot be read.
Strings ReadInTurn(CSelection& s, std::function<void(std::int32_t)> before = nullptr) {
  Strings refs;
  std::vector<unsigned char> data(std::size_t(s.RecordLength() - kRecordHeaderBytes), 0);
  for (std::int32_t p = 0; p < s.Count(); ++p) {
    if (before) before(p);
    if (!s.LoadRecordAt(p, data.data())) {
      refs.push_back("-");
      continue;
    }
    Str255 text;
    refs.push_back(PStrToString(s.GetFieldText(data.data(), TransactionFields::OurRef, text)));
  }
  return refs;
}

TEST_F(LocalSelectionTest, AWalkInOrderReadsWhatTheKeyWalkReads) {
  AddTransactions({"E", "C", "A", "D", "B", "F"});
  // The order, the key and the direction; then changes made during the walk: the list of
  // places must give way to them exactly as the key walk does.
  struct Case {
    std::int16_t key;
    std::uint32_t direction;
    int change;  // 0 none, 1 a member removed, 2 a record deleted elsewhere, 3 one added,
                 // 4 a member removed before the walk
  };
  for (const Case c : {Case{0, 999, 0}, Case{OurRefKey(), 999, 0}, Case{OurRefKey(), kDirectionDescending, 0},
                       Case{0, 999, 1}, Case{OurRefKey(), 999, 2}, Case{0, 999, 3},
                       Case{OurRefKey(), kDirectionDescending, 4}, Case{0, 999, 2}, Case{0, 999, 4}}) {
    Strings ways[2];
    for (bool fast : {false, true}) {
      StSearchFastPaths switched(fast);
      // Each way on its own copy of the books' records.
      Owned<CSelection> s = AllTransactions();
      s->SortByKey(c.key, c.direction);
      if (c.change == 4) s->RemoveRecordBySlot(s->SlotAtIndex(2));
      s->WalkInOrder();
      ways[fast] = ReadInTurn(*s, [&](std::int32_t p) {
        if (p != 2) return;
        if (c.change == 1) s->RemoveRecordBySlot(s->SlotAtIndex(4));
        if (c.change == 2) {
          Owned<CSelection> other = AllTransactions();
          other->SortByKey(OurRefKey(), 999);
          other->SetCursor(3);
          ASSERT_EQ(other->DeleteRecord(), noErr);
        }
        if (c.change == 3) AddTransaction("G");
      });
      // The books as they were for the other way.
      if (c.change == 2 || c.change == 3) {
        Owned<CSelection> all = AllTransactions();
        for (all->GoToFirst(); !all->EndSelection(); all->NextRecord()) {
          if (Ref(*all) == "G") {
            ASSERT_EQ(all->DeleteRecord(), noErr);
            break;
          }
        }
        if (c.change == 2) AddTransaction("D");
      }
    }
    EXPECT_EQ(ways[1], ways[0]) << "key " << c.key << ", change " << c.change;
    EXPECT_EQ(ways[1].size(), c.change == 1 || c.change == 2 || c.change == 4 ? 5u : 6u) << c.change;
  }
}

TEST_F(LocalSelectionTest, StoredRecordsReadInTurnAreTheRecordsOfTheGeneralWalk) {
  AddTransactions({"E", "C", "A", "D", "B", "F", "G"});
  // Each row: the key, a change made before position 3 is read (0 none, 1 a later member
  // removed, 2 a record added elsewhere, 3 the walk read out of turn).
  struct Case {
    std::int16_t key;
    int change;
  };
  for (const Case c : {Case{0, 0}, Case{0, 1}, Case{0, 2}, Case{0, 3}, Case{OurRefKey(), 0}}) {
    std::vector<std::uint32_t> ways[2];
    for (bool fast : {false, true}) {
      StSearchFastPaths switched(fast);
      Owned<CSelection> s = AllTransactions();
      s->SortByKey(c.key, 999);
      s->WalkInOrder();
      for (std::int32_t p = 0; p < s->Count(); ++p) {
        if (p == 3 && c.change == 1) s->RemoveRecordBySlot(s->SlotAtIndex(4));
        if (p == 3 && c.change == 2) AddTransaction("H");
        if (p == 3 && c.change == 3) s->StoredRecordAt(0);
        const std::span<const std::uint8_t> stored = s->StoredRecordAt(p);
        ways[fast].push_back(stored.empty() ? 0 : ReadPackedHeader(stored.data()).sequenceNumber);
      }
      // The books as they were for the other way.
      if (c.change == 2) {
        Owned<CSelection> all = AllTransactions();
        for (all->GoToFirst(); !all->EndSelection(); all->NextRecord())
          if (Ref(*all) == "H") ASSERT_EQ(all->DeleteRecord(), noErr);
      }
    }
    EXPECT_EQ(ways[1], ways[0]) << "key " << c.key << ", change " << c.change;
    EXPECT_EQ(ways[1].size(), c.change == 1 ? 6u : 7u) << c.change;
    EXPECT_EQ(std::count(ways[1].begin(), ways[1].end(), 0u), 0) << c.change;
  }
}

TEST_F(LocalSelectionTest, CatchesUpWithRecordsAddedAndDeletedElsewhere) {
  AddTransactions({"A", "B", "C"});
  Owned<CSelection> s = AllTransactions();
  Owned<CSelection> other = AllTransactions();

  // Added elsewhere: the set grows, its members stay, the new record is not selected.
  for (int i = 0; i < 40; ++i) AddTransaction("N" + std::to_string(i));
  s->GoToFirst();
  EXPECT_EQ(Walk(*s), (Strings{"A", "B", "C"}));
  EXPECT_GE(s->RecordSet()->Capacity(), 43);

  // Deleted elsewhere in key order: the member drops out of the walk.
  other->SetCursor(1);
  ASSERT_EQ(other->DeleteRecord(), noErr);
  EXPECT_EQ(Walk(*s), (Strings{"A", "C"}));
  EXPECT_EQ(s->Count(), 2);

  // Deleted elsewhere under an order table: positions keep their meaning and the deleted
  // one is reported missing, never read and never the end of the process.
  s->Tabularise();
  Owned<CSelection> third = AllTransactions();
  third->SetCursor(0);
  ASSERT_EQ(third->DeleteRecord(), noErr);
  std::vector<unsigned char> data = Buffer(*s);
  EXPECT_FALSE(s->LoadRecordAt(0, data.data()));
  EXPECT_NE(GetLastMessage().find("ResolveAddress tab seek to deleted record"), std::string::npos);
  EXPECT_TRUE(s->LoadRecordAt(1, data.data()));
  s->SetCursor(0);
  EXPECT_EQ(s->LoadRecord(data.data()), kRecordMissingErr);
  EXPECT_EQ(s->WriteRecord(data.data()), kRecordMissingErr);
  // A walk reading every record goes past the one it cannot read, and ends.
  int visited = 0, read = 0;
  for (s->GoToFirst(); !s->EndSelection() && visited <= s->Count(); s->NextRecord()) {
    ++visited;
    read += s->LoadRecord(data.data()) == noErr ? 1 : 0;
  }
  EXPECT_EQ(visited, s->Count());
  EXPECT_EQ(read, s->Count() - 1);
}

TEST_F(LocalSelectionTest, WritesRunInJournalledTransactionsAndNeedACurrentRecord) {
  for (int i = 0; i < 50; ++i) AddTransaction("T" + std::to_string(i));
  Owned<CSelection> s = AllTransactions();
  ASSERT_EQ(s->Count(), 50);
  s->SetCursor(10);
  const std::uint32_t sequence = s->CurrentSequenceNumber();
  std::vector<unsigned char> data = Buffer(*s);
  ASSERT_EQ(s->LoadRecord(data.data()), noErr);
  ASSERT_TRUE(s->FieldFromText(data.data(), TransactionFields::OurRef, PStrConstant("Changed")));
  const std::int32_t journalled = session->nextTransactionId;
  ASSERT_EQ(s->WriteRecord(data.data()), noErr);
  EXPECT_GT(session->nextTransactionId, journalled);
  EXPECT_EQ(s->CurrentSequenceNumber(), sequence);
  EXPECT_EQ(Ref(*s), "Changed");

  // Adding leaves the new record alone in the selection, the cursor on it.
  ASSERT_EQ(s->AddNewRecord(data.data()), noErr);
  EXPECT_EQ(s->Count(), 1);
  EXPECT_EQ(s->CursorIndex(), 0);
  EXPECT_EQ(s->CurrentSequenceNumber(), sequence + 40);

  // A bad write mode from a script is refused; a write past the end is a broken invariant.
  EXPECT_EQ(s->WriteRecordWithMask(data.data(), 7), kSearchRefusedErr);
  s->NextRecord();
  EXPECT_THROW(s->WriteRecord(data.data()), FatalExit);
  EXPECT_NE(GetLastMessage().find("WrRec:norec"), std::string::npos);
}

// A selection following a key other than the slot's holds each record it adds alone, the
// cursor on it, and walks from it as the general path does (the key put on the new entry
// where its insert placed it, or sought with the storage fast paths off; with the search
// fast paths on, the sole member resolved from its address). In turn, after an add: a
// record added and one deleted through another selection, an earlier record added to the
// selection, and the order turned descending, each with the shared key moved elsewhere.
TEST_F(LocalSelectionTest, AnAddedRecordIsHeldAndWalkedFromAlikeBothWays) {
  std::mt19937 random(3);
  Strings all;
  struct Way {
    const char* prefix;
    bool storage;
    bool search;
  };
  for (const Way way : {Way{"F", true, true}, Way{"G", false, true}, Way{"H", true, false}}) {
    StStorageFastPaths storagePaths(way.storage);
    StSearchFastPaths searchPaths(way.search);
    Owned<CSelection> s = Open(kTransactionTable);
    s->SortByKey(OurRefKey(), 999);
    std::vector<unsigned char> data = Buffer(*s);
    std::string earlier;
    std::int32_t earlierSlot = -1;
    for (int i = 0; i < 400; ++i) {
      const std::string ref = way.prefix + std::to_string(random() % 1000);
      s->ClearRecordBuffer(data.data());
      Str255 text;
      StringToPStr(ref, text);
      ASSERT_TRUE(s->FieldFromText(data.data(), TransactionFields::OurRef, text));
      ASSERT_EQ(s->AddNewRecord(data.data()), noErr);
      all.push_back(ref);
      ASSERT_EQ(s->Count(), 1);
      ASSERT_EQ(Ref(*s), ref) << i;
      // The set sized for every slot of the table, as the table says now.
      CLFile* file = static_cast<CFilesystemSelection&>(*s).File();
      ASSERT_EQ(std::uint32_t(s->RecordSet()->Capacity()),
                std::max(file->FileHdr()->slotCount, file->SlotAfterLastKeyed())) << i;
      const std::int32_t slot = std::int32_t(s->CurrentSlot());
      switch (i % 5) {
        case 1: {  // another record added elsewhere, its entry beside the new one's
          const std::string next = ref + "+";
          AddTransaction(next);
          all.push_back(next);
          ASSERT_EQ(Ref(*s), ref) << i;
          ASSERT_EQ(s->CurrentSlot(), std::uint32_t(slot)) << i;
          break;
        }
        case 2: {  // every other round, an earlier record deleted elsewhere
          if (earlierSlot < 0 || i / 5 % 2 == 0) break;
          Owned<CSelection> other = Open(kTransactionTable);
          other->AddRecordBySlot(earlierSlot);
          ASSERT_EQ(other->DeleteRecord(), noErr);
          all.erase(std::find(all.begin(), all.end(), earlier));
          earlierSlot = -1;
          ASSERT_EQ(Ref(*s), ref) << i;
          break;
        }
        case 3: {  // an earlier record joins the selection: both walked in key order
          if (earlierSlot < 0) break;
          AllTransactions()->SortByKey(OurRefKey(), 1000);
          s->AddRecordBySlot(earlierSlot);
          ASSERT_EQ(s->Count(), 2);
          Strings both = {earlier, ref};
          std::sort(both.begin(), both.end());
          ASSERT_EQ(Walk(*s), both) << i;
          s->SetCursor(both[0] == ref ? 0 : 1);
          ASSERT_EQ(Ref(*s), ref) << i;
          break;
        }
        case 4:  // the order turned: the one member is still first and last
          s->SortByKey(OurRefKey(), 1000);
          ASSERT_EQ(Walk(*s), Strings{ref}) << i;
          s->SortByKey(OurRefKey(), 999);
          break;
        default:
          break;
      }
      s->GoToLast();
      ASSERT_EQ(Ref(*s), i % 5 == 3 && earlierSlot >= 0 ? std::max(ref, earlier) : ref) << i;
      s->NextRecord();
      ASSERT_TRUE(s->EndSelection()) << i;
      if (i % 5 == 0) {
        earlier = ref;
        earlierSlot = slot;
      }
    }
  }
  Owned<CSelection> s = AllTransactions();
  s->SortByKey(OurRefKey(), 999);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(Walk(*s), all);
}

TEST_F(LocalSelectionTest, DeletingATransactionDeletesItsLinesAndNotesOnly) {
  const std::uint32_t kept = AddTransaction("KEPT");
  const std::uint32_t gone = AddTransaction("GONE");
  for (std::uint32_t parent : {kept, gone, gone}) Add(kDetailTable, {{DetailFields::ParentSeq, std::to_string(parent)}});
  auto note = [&](std::int16_t table, std::uint32_t owner) {
    Add(kStickiesTable, {{StickiesFields::FileNum, std::to_string(table)}, {StickiesFields::OwnerSeq, std::to_string(owner)}});
  };
  note(kTransactionTable, gone);
  note(kTransactionTable, kept);
  note(kAccountTable, gone);  // same number, another table

  Owned<CRecord> record = Attached(NewRecordForTable, kTransactionTable);
  CSelection* s = record->Selection();
  EXPECT_FALSE(s->LoadBySequenceNumber(9999, nullptr, record.get()));
  EXPECT_NE(GetLastMessage().find("missing trans seq 9999"), std::string::npos);
  ASSERT_TRUE(s->LoadBySequenceNumber(gone, nullptr, record.get()));
  ASSERT_EQ(s->Count(), 1);
  s->Tabularise();  // sorted: the deletion puts it back in key order
  const std::int32_t before = session->nextTransactionId;
  ASSERT_EQ(s->DeleteRecord(), noErr);
  EXPECT_EQ(s->Count(), 0);
  EXPECT_GT(session->nextTransactionId, before);

  Owned<CSelection> lines = Open(kDetailTable);
  EXPECT_EQ(lines->SelectAll(), 0);
  EXPECT_EQ(lines->Count(), 1);
  Owned<CSelection> notes = Open(kStickiesTable);
  notes->SelectAll();
  EXPECT_EQ(notes->Count(), 2);
  EXPECT_EQ(Walk(*AllTransactions()), (Strings{"KEPT"}));

  // A whole selection goes the same way, in one transaction.
  Owned<CSelection> all = AllTransactions();
  all->SortByKey(0, 1000);
  ASSERT_EQ(all->DeleteSelection(), noErr);
  EXPECT_EQ(all->Count(), 0);
  EXPECT_TRUE(all->EndSelection());
  lines->SelectAll();
  EXPECT_EQ(lines->Count(), 0);
  notes->SelectAll();
  EXPECT_EQ(notes->Count(), 1);  // the account's note stays
  EXPECT_THROW(all->DeleteRecord(), FatalExit);
  EXPECT_NE(GetLastMessage().find("delete:norec"), std::string::npos);
}

TEST_F(LocalSelectionTest, KeepsPositionsInOrderWithAndWithoutAnOrderTable) {
  AddTransactions({"E", "C", "A", "D", "B"});
  const std::int16_t refKey = OurRefKey();
  struct Case {
    bool orderTable;
    std::uint32_t direction;
    std::vector<std::int32_t> positions;
    Strings kept;
  };
  for (const Case& c : {Case{true, 999, {0, 2}, {"A", "C"}}, Case{false, 999, {0, 2}, {"A", "C"}},
                        Case{false, 1000, {0, 2}, {"E", "C"}}, Case{true, 999, {4}, {"E"}},
                        Case{false, 999, {}, {}}, Case{false, 999, {1, 3, 4}, {"B", "D", "E"}}}) {
    SCOPED_TRACE(std::to_string(c.positions.size()) + " positions, direction " + std::to_string(c.direction));
    Owned<CSelection> s = AllTransactions();
    s->SortByKey(refKey, c.direction);
    if (c.orderTable) s->Tabularise();
    CSet positions(5);
    for (std::int32_t p : c.positions) positions.Select(p);
    s->KeepPositions(positions);
    EXPECT_EQ(Walk(*s), c.kept);
    EXPECT_EQ(s->Count(), std::int32_t(c.kept.size()));
  }
  // A position beyond the selection is refused and changes nothing.
  Owned<CSelection> s = AllTransactions();
  CSet beyond(10);
  beyond.Select(9);
  s->KeepPositions(beyond);
  EXPECT_EQ(s->Count(), 5);
}

TEST_F(LocalSelectionTest, MembershipChangesOneRecordAtATime) {
  AddTransactions({"A", "B", "C", "D"});
  Owned<CSelection> s = AllTransactions();
  const std::int32_t slotB = s->SlotAtIndex(2);
  const std::int32_t slotD = s->SlotAtIndex(4);
  s->RemoveRecordBySlot(slotB);
  EXPECT_FALSE(s->IsSelected(slotB));
  EXPECT_EQ(Walk(*s), (Strings{"A", "C", "D"}));

  // Adding a selected slot changes nothing, not even the cursor; adding another puts the
  // cursor on it.
  s->SetCursor(0);
  s->AddRecordBySlot(slotD);
  EXPECT_EQ(s->CursorIndex(), 0);
  s->AddRecordBySlot(slotB);
  EXPECT_EQ(s->CursorIndex(), 1);
  EXPECT_EQ(Ref(*s), "B");
  s->AddRecordBySlot(9999);  // no record there: refused
  EXPECT_EQ(s->Count(), 4);

  s->SetCursor(2);
  s->RemoveCurrentRecordFromSelection();
  EXPECT_EQ(Walk(*s), (Strings{"A", "B", "D"}));
  s->SetSelected(slotB, false);
  s->SetSelected(-3, true);  // refused
  EXPECT_EQ(Walk(*s), (Strings{"A", "D"}));

  // Along another key the added record's position is its place in that key.
  Owned<CSelection> byRef = AllTransactions();
  byRef->SortByKey(OurRefKey(), 1000);
  byRef->RemoveRecordBySlot(slotB);
  byRef->AddRecordBySlot(slotB);
  EXPECT_EQ(byRef->CursorIndex(), 2);
  EXPECT_EQ(Ref(*byRef), "B");
  byRef->NextRecord();
  EXPECT_EQ(Ref(*byRef), "A");

  // A clone shares nothing with its original.
  Owned<CSelection> copy(static_cast<CSelection*>(s->Clone()));
  copy->SetSelected(slotB, true);
  EXPECT_EQ(s->Count(), 2);
  EXPECT_EQ(copy->Count(), 3);

  // Set operations with another selection of the table.
  Owned<CSelection> all = AllTransactions();
  all->Subtract(s.get());
  EXPECT_EQ(Walk(*all), (Strings{"B", "C"}));
  all->UnionWith(s.get());
  EXPECT_EQ(all->Count(), 4);
  all->IntersectWith(copy.get());
  EXPECT_EQ(Walk(*all), (Strings{"A", "B", "D"}));

  // A constricted selection never selects beyond its constriction.
  s->Constrict(true);
  s->SelectAll();
  EXPECT_EQ(Walk(*s), (Strings{"A", "D"}));
  EXPECT_EQ(s->TableRecordCount(), 2);
  s->Constrict(false);
  EXPECT_EQ(s->SelectAll(), 0);
  EXPECT_EQ(s->Count(), 4);
}

TEST_F(LocalSelectionTest, FieldAccessorsStayWithinTheFieldAndRefuseBadFields) {
  AddTransactions({"A"});
  Owned<CSelection> s = AllTransactions();
  s->GoToFirst();
  std::vector<unsigned char> data = Buffer(*s);
  ASSERT_EQ(s->LoadRecord(data.data()), noErr);
  const FieldDescriptor& ref = CurrentSchema().tables[kTransactionTable].fields[TransactionFields::OurRef];
  std::vector<unsigned char> big(400, 'x');
  big[0] = 255;
  s->SetFieldValue(data.data(), TransactionFields::OurRef, big.data(), 400);
  EXPECT_LT(data[ref.offset - kRecordHeaderBytes], ref.length);  // cut to the field
  Str255 text = {0};
  s->GetFieldText(data.data(), 900, text);
  EXPECT_EQ(text[0], 0);
  EXPECT_NE(GetLastMessage().find("has no field 900"), std::string::npos);
  EXPECT_FALSE(s->FieldFromText(data.data(), -1, PStrConstant("1")));
  unsigned char bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  s->GetFieldBytes(900, bytes, 8);
  EXPECT_EQ(bytes[0], 1);
}

TEST_F(LocalSelectionTest, NamesAreCutWithoutSplittingACharacter) {
  Owned<CSelection> s = Open(kTransactionTable);
  Str255 name;
  StringToPStr(std::string(30, 'a') + "\xC3\xA9" + "tail", name);  // é straddles byte 31
  s->SetName(name);
  EXPECT_EQ(PStrToString(s->Name()), std::string(30, 'a'));
  EXPECT_TRUE(s->LockSelection());
  EXPECT_TRUE(s->IsLocked());
  s->UnlockSelection();
  EXPECT_FALSE(s->IsLocked());
}

TEST(PseudoSelectionTest, CountsByExpressionAndWalksItsPositions) {
  CPseudoSelection pseudo;
  EXPECT_EQ(pseudo.TableNumber(), -1);
  EXPECT_TRUE(pseudo.EndSelection());
  pseudo.SetCountFromExpression("3");
  std::vector<std::uint32_t> seen;
  for (pseudo.GoToFirst(); !pseudo.EndSelection(); pseudo.NextRecord()) seen.push_back(pseudo.CurrentSequenceNumber());
  EXPECT_EQ(seen, (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(pseudo.GoToLast(), 2);
  EXPECT_TRUE(pseudo.AtLastRecord());
  EXPECT_TRUE(pseudo.IsSelected(77));
  for (const char* text : {"three", "", "-4", "1e20"}) {
    pseudo.SetCountFromExpression(text);
    EXPECT_EQ(pseudo.Count(), 0) << text;
  }
  // The expression language's evaluator, once installed, decides the number.
  CountExpressionProc previous = InstallCountExpression([](const char*, double* value) {
    *value = 5;
    return true;
  });
  pseudo.SetCountFromExpression("2+3");
  EXPECT_EQ(pseudo.Count(), 5);
  InstallCountExpression(previous);
}

// ---- Record wire text ----

// The bytes as lower-case hexadecimal by xxd, or "" without it.
std::string XxdHex(const std::string& bytes) {
  const std::optional<std::string> hex =
      RunOracle({"xxd", "-p", "-c", "1000000", WriteOracleInput("wire.bin", bytes)});
  if (!hex) return "";
  std::string out;
  for (const char c : *hex)
    if (c != '\n') out += c;
  return out;
}

TEST_F(LocalSelectionTest, RecordWireTextRoundTripsThroughThePackedForm) {
  AddTransaction("WIRE-1");
  Owned<CSelection> s = AllTransactions();
  s->GoToFirst();
  std::vector<unsigned char> data = Buffer(*s);
  ASSERT_EQ(s->LoadRecord(data.data()), noErr);
  RecordHeader header;
  header.Slot = s->CurrentSlot();
  header.SequenceNumber = s->CurrentSequenceNumber();
  header.LastModifiedTime = 0x01020304;
  header.FREE = kRecordInUse;

  // Unpacked: the header and the raw record, as xxd prints them.
  std::string raw;
  EncodeRecordText(data.data(), 8, header, raw, nullptr);
  unsigned char head[16];
  WriteRecordHeader(head, header);
  std::string expected(reinterpret_cast<const char*>(head), sizeof head);
  expected.append(reinterpret_cast<const char*>(data.data()), 8);
  const std::string xxd = XxdHex(expected);
  if (xxd.empty()) GTEST_SKIP() << "xxd is missing";
  EXPECT_EQ(raw, xxd);

  // Packed: the 0x4440 header, then the packed fields; decoding gives the record back.
  std::string text;
  EncodeRecordText(data.data(), std::int32_t(data.size()), header, text, s->Table());
  EXPECT_EQ(text.substr(32, 4), "4044");
  std::vector<unsigned char> back(data.size(), 0xEE);
  RecordHeader decoded;
  ASSERT_TRUE(DecodeRecordText(text, back.data(), std::int32_t(back.size()), decoded, s->Table()));
  EXPECT_EQ(decoded.SequenceNumber, header.SequenceNumber);
  EXPECT_EQ(decoded.LastModifiedTime, 0x01020304u);
  EXPECT_EQ(back, data);
  // Damaged texts are refused, never read past.
  for (std::string bad : {text.substr(0, 20), text.substr(0, text.size() - 2) + "zz", text.substr(0, 40),
                          text.substr(0, 32) + "ffff" + text.substr(36)}) {
    EXPECT_FALSE(DecodeRecordText(bad, back.data(), std::int32_t(back.size()), decoded, s->Table())) << bad;
  }
}

}  // namespace

// The whole table selected again after each change made between two selections of it (a
// record added, one deleted, one deleted and another added in the slot freed before,
// records made longer than their block holds): the members and the records the walk by slot reads are those of the
// general path and of key 0's live records.
TEST_F(LocalSelectionTest, SelectingAllAgainAfterEachChangeFindsTheLiveRecords) {
  for (int i = 0; i < 150; ++i) AddTransaction("R" + std::to_string(i));
  auto deleteAt = [&](std::int32_t position) {
    Owned<CSelection> s = AllTransactions();
    s->SetCursor(position);
    ASSERT_EQ(s->DeleteRecord(), noErr);
  };
  auto growAt = [&](std::int32_t position) {
    Owned<CSelection> s = AllTransactions();
    s->SetCursor(position);
    std::vector<unsigned char> data = Buffer(*s);
    ASSERT_EQ(s->LoadRecord(data.data()), noErr);
    Str255 text;
    StringToPStr(std::string(240, 'm'), text);
    ASSERT_TRUE(s->FieldFromText(data.data(), TransactionFields::Description, text));
    ASSERT_EQ(s->WriteRecord(data.data()), noErr);
  };
  const struct {
    const char* name;
    std::function<void()> change;
  } steps[] = {
      {"none", [] {}},
      {"one added", [&] { AddTransaction("N1"); }},
      {"one deleted", [&] { deleteAt(100); }},
      // The new record takes the highest free slot, the one freed before: as many records
      // as at the last selection, in other slots.
      {"one deleted and one added, the count unchanged", [&] {
         deleteAt(5);
         AddTransaction("N2");
       }},
      {"records grown out of their block", [&] { for (std::int32_t p = 0; p < 40; p += 3) growAt(p); }},
      {"the first and the last deleted", [&] { deleteAt(0); deleteAt(AllTransactions()->Count() - 1); }},
  };
  for (const auto& step : steps) {
    step.change();
    std::string members[2];
    std::vector<std::uint32_t> read[2];
    for (const bool fast : {true, false}) {
      StSearchFastPaths switched(fast);
      Owned<CSelection> s = AllTransactions();
      s->RecordSet()->ToText(members[fast]);
      s->WalkInOrder();
      for (std::int32_t p = 0; p < s->Count(); ++p) {
        const std::span<const std::uint8_t> stored = s->StoredRecordAt(p);
        read[fast].push_back(stored.empty() ? 0 : ReadPackedHeader(stored.data()).slot);
      }
    }
    EXPECT_EQ(members[true], members[false]) << step.name;
    EXPECT_EQ(read[true], read[false]) << step.name;
    std::vector<std::uint32_t> live;
    CLFile* file = static_cast<CFilesystemSelection&>(*AllTransactions()).File();
    for (const KeyEntry& entry : KeyEntries(file->Key(0))) live.push_back(entry.slot);
    EXPECT_EQ(read[true], live) << step.name;
  }
}
