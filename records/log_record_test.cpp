// The document's log over the real storage engine: entries written by CLog::AddEntry, their
// description texts, their full-text line, and the time of the last aging.
#include "records/log_record.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/pstring_test_util.h"
#include "foundation/spelling.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

using namespace record_test;
namespace F = LogFields;

// The globals double: log byte, privileges and initials as the test sets them.
class FakeLogDocument : public MLogDocument {
 public:
  bool WritesLogEntries() override { return writes; }
  bool UsesPrivileges() override { return privileges; }
  std::string UserInitials() override { return initials; }
  bool writes = true, privileges = false;
  std::string initials;
};

// Gives each test one CLog over the current schema, with the fake document installed as its
// globals reader.
class LogTest : public RecordDatabaseTest {
 protected:
  LogTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    // Made after the base set-up because the writer's constructor creates a selection on the Log
    // table; the tear-down releases it before the base class for the same reason.
    log = Owned<CLog>(new CLog);
    SetLogDocument(&document);
  }
  void TearDown() override {
    log.reset();
    // The fake is a member of this fixture, so the global pointer must let go of it before the
    // fixture is destroyed.
    SetLogDocument(nullptr);
    // The spelling test changes this global; putting it back keeps later tests on the default
    // spelling.
    CountryType = 0;
    RecordDatabaseTest::TearDown();
  }

  // Writes an entry (an absent text as null) and returns a fresh record loaded with it.
  Owned<CRecord> Add(const char* kind, const char* info1 = nullptr, const char* info2 = nullptr,
                     const char* info3 = nullptr) {
    // Holds the Pascal strings until AddEntry returns, because it is given pointers into them. A
    // slot left empty becomes a null argument.
    std::unique_ptr<P> texts[3];
    const char* given[3] = {info1, info2, info3};
    for (int i = 0; i < 3; ++i)
      if (given[i]) texts[i] = std::make_unique<P>(given[i]);
    auto at = [&](int i) -> ConstStr255Param { return texts[i] ? static_cast<ConstStr255Param>(*texts[i]) : nullptr; };
    // The first character goes into the high byte, the order KindText unpacks. The unsigned casts
    // keep a character above 127 from spreading its sign into the other bytes.
    const FourCharCode code = FourCharCode(std::uint8_t(kind[0])) << 24 | FourCharCode(std::uint8_t(kind[1])) << 16 |
                              FourCharCode(std::uint8_t(kind[2])) << 8 | std::uint8_t(kind[3]);
    EXPECT_EQ(log->AddEntry(code, at(0), at(1), at(2)), noErr);
    // After the write the writer's selection stands on the new entry, and its slot is used to load
    // a second record. The checks then see what was stored, not what the writer's buffer still
    // holds.
    return Stored(log->Record()->Selection()->CurrentSlot());
  }
  // Narrows the selection of a new record to one slot, so index 0 is the entry asked for.
  Owned<CRecord> Stored(std::uint32_t slot) {
    Owned<CRecord> record = Attached(NewRecordForTable, kLogTable);
    EXPECT_TRUE(SelectSlot(*record, slot));
    EXPECT_TRUE(record->LoadAt(0));
    return record;
  }
  // The call is virtual, so field -1 reaches the description built by CLogRec although the
  // parameter is a CRecord.
  static std::string FieldText(CRecord& record, std::int16_t field) {
    Str255 text;
    record.GetFieldText(field, text);
    return Text(text);
  }

  FakeLogDocument document;
  Owned<CLog> log;
};

TEST_F(LogTest, AnEntryReadsAsItsKindsSentence) {
  struct Case {
    const char* kind;
    const char *info1, *info2, *info3;
    std::string description;
  };
  // CSET chooses its row by Info1: "OLD" gives the changed sentence, while an empty and a null
  // text both give the created one. The gstf case shows reordering, with Info3 filled in before
  // Info1 and Info2 left out, and the sess case shows a text no place asks for being dropped.
  const Case cases[] = {
      {"NACC", "1-1000", nullptr, nullptr, "Added account 1-1000"},
      {"CATY", "1-1000", "CA", "CL", "Changed Account type of 1-1000 from CA to CL"},
      {"CSET", "OLD", "NEW", nullptr, "Changed department group code from OLD to NEW"},
      {"CSET", "", "GRP", nullptr, "Created department group GRP"},
      {"CSET", nullptr, "GRP", nullptr, "Created department group GRP"},
      {"DFST", "D1", "G", "D2", "Removed dept D1 from group G (transferred balances to dept D2)"},
      {"aged", "7", nullptr, "20260131", "• Aged debtors, cycle 7    20260131"},
      {"gstf", "3", "unused", "31/03/26", "• Finalised GST for period ending 31/03/26 (cycle 3)"},
      {"xpay", "12-3456", "-00", "981", "• Exported payment previously exported with bank account number 12-3456-00. Trans. seq# 981"},
      {"sess", "ignored", nullptr, nullptr, "• Crash recovery from session file"},
      {"Memo", "a", "b", "c", "Memo: a b c"},
      {"cust", "a", "b", "c", "Memo: abc"},
      {"PURG", "101", nullptr, nullptr, "Purged period 101"},
      {"zzzz", "1", "2", "3", "?"},
      {"nacc", "1", nullptr, nullptr, "?"},  // kinds are case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.description);
    Owned<CRecord> entry = Add(c.kind, c.info1, c.info2, c.info3);
    EXPECT_EQ(FieldText(*entry, -1), c.description);
    // The stored kind stays readable as a field of its own, even where the description is "?".
    EXPECT_EQ(FieldText(*entry, F::Description), c.kind);
  }
}

// Uses the gstf kind of the table above, where the default country gives "Finalised"; here the
// spelling step must change the word and leave the date and cycle alone.
TEST_F(LogTest, FinalisedTaxIsWordedInTheCountrysSpelling) {
  CountryType = 3;  // United States
  Owned<CRecord> entry = Add("gstf", "3", nullptr, "31/03/26");
  EXPECT_EQ(FieldText(*entry, -1), "• Finalized GST for period ending 31/03/26 (cycle 3)");
}

TEST_F(LogTest, AddEntryStoresTheTextsCuttingLongOnesOnACharacterBoundary) {
  const std::string fifteen = "ABCDEFGHIJKLMNO";
  const std::string accented = "ABCDEFGHIJKLMN\xC3\xA9";  // 16 bytes, the last character two of them
  // The first text is 16 plain bytes and loses its last letter. The second is also 16 bytes, but a
  // cut at 15 would split the two-byte character, so 14 bytes remain. The third is exactly 15 and
  // is kept whole.
  Owned<CRecord> entry = Add("CACC", (fifteen + "P").c_str(), accented.c_str(), fifteen.c_str());
  EXPECT_EQ(FieldText(*entry, F::Info1), fifteen);
  EXPECT_EQ(FieldText(*entry, F::Info2), "ABCDEFGHIJKLMN");
  EXPECT_EQ(FieldText(*entry, F::Info3), fifteen);
  EXPECT_EQ(FieldText(*entry, F::Who), "");

  // Goes through the same writer, so the long texts of the entry above would show up here if the
  // record were not cleared first.
  Owned<CRecord> sparse = Add("CACC", nullptr, "B");
  EXPECT_EQ(FieldText(*sparse, F::Info1), "");
  EXPECT_EQ(FieldText(*sparse, F::Info2), "B");
  EXPECT_EQ(FieldText(*sparse, F::Info3), "") << "a cleared record, nothing left from the entry before";
}

TEST_F(LogTest, WhoIsTheUsersInitialsOnlyWhenTheDocumentUsesPrivileges) {
  document.initials = "JQP";
  // Initials are set but privileges are off, so they must not be stored.
  EXPECT_EQ(FieldText(*Add("NACC", "1"), F::Who), "");
  document.privileges = true;
  EXPECT_EQ(FieldText(*Add("NACC", "1"), F::Who), "JQP");
  document.initials = "ABCDEF";
  // Six letters come back as three, because the writer's limit of 4 includes the length byte.
  EXPECT_EQ(FieldText(*Add("NACC", "1"), F::Who), "ABC");
}

TEST_F(LogTest, NothingIsWrittenWhileTheDocumentWritesNoLog) {
  document.writes = false;
  const std::uint32_t before = GetFileChangeCount(kLogTable);
  // Success is expected although nothing is stored: a document without a log is not an error.
  EXPECT_EQ(log->AddEntry(CLog::kAged, P("1")), noErr);
  EXPECT_EQ(GetFileChangeCount(kLogTable), before);
  // Slot 0 shows that the writer's selection was not moved to any record.
  EXPECT_EQ(log->Record()->Selection()->CurrentSlot(), 0u);
}

TEST_F(LogTest, AsTextIsTheDescriptionTimeAndKind) {
  Owned<CRecord> entry = Add("DACC", "1-2000");
  // The time is read back from the entry, since the test cannot know it beforehand.
  const std::string time = FieldText(*entry, F::LastModifiedTime);
  // AsText leaves out an empty part together with its blank, so the line expected below holds only
  // when there is a time.
  ASSERT_FALSE(time.empty());
  EXPECT_EQ(entry->AsText(false), " Deleted account 1-2000 " + time + " DACC ");
}

TEST_F(LogTest, LastAgedTimeIsTheTimeOfTheNewestAgedEntry) {
  EXPECT_EQ(log->LastAgedTime(), 0u) << "an empty log";
  Add("NACC", "1");
  EXPECT_EQ(log->LastAgedTime(), 0u) << "no aged entry";
  {
    // LastAgedTime answers 0 for a refused search as well, so the two checks above pass either
    // way. This probe asks the engine directly and skips the rest when it cannot search by kind.
    Owned<CSelection> probe(NewSelection(kLogTable));
    if (probe->Search(kSearchNew, F::Description, kRelationEqual, std::intptr_t(CLog::kAged)) == kSearchRefusedErr) {
      GTEST_SKIP() << "the selection engine does not search fields without a key yet";
    }
  }
  Add("aged", "1");
  Owned<CRecord> newest = Add("aged", "2");
  // A later entry of another kind must not be taken for the newest aged one.
  Add("NACC", "2");
  unsigned char stored[256];
  newest->GetRawField(F::LastModifiedTime, stored);
  // Puts the little-endian bytes together by hand, so the expected value does not depend on the
  // helper that LastAgedTime uses.
  const std::uint32_t time = std::uint32_t(stored[0]) | std::uint32_t(stored[1]) << 8 |
                             std::uint32_t(stored[2]) << 16 | std::uint32_t(stored[3]) << 24;
  // A time of 0 would look the same as the answer for no entry.
  ASSERT_NE(time, 0u);
  EXPECT_EQ(log->LastAgedTime(), time);
}

}  // namespace
