// Long texts in the string-space layout: a record with a stringSelection keeps the first
// 255 bytes of a long text in its field and the rest in its string space, which Write
// stores (inside its own transaction) and a fresh load reads back; duplicates and clones
// carry their own copies. Over a small schema of a notes table and its string space.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/pstring.h"
#include "records/generic_record.h"
#include "records/record.h"
#include "records/record_test_util.h"
#include "records/string_space.h"
#include "records/sub_file.h"
#include "storage/test_schema.h"

namespace {

using namespace record_test;
using test_schema::AddHeaderFields;
using test_schema::InternName;
using test_schema::MakeField;

constexpr std::int16_t kNotes = 0;
constexpr std::int16_t kSpaces = 1;
constexpr std::int16_t kNoteCode = 4;  // text 16, indexed
constexpr std::int16_t kNoteBody = 5;  // text 256, long text
constexpr std::int16_t kSpaceFieldCount = 6 + 19;

SchemaDescriptor& NotesSchema() {
  static SchemaDescriptor* schema = [] {
    static FieldDescriptor notes[6];
    static FieldDescriptor spaces[kSpaceFieldCount];
    static TableDescriptor tables[2];
    static SchemaDescriptor made;
    AddHeaderFields(notes);
    notes[kNoteCode] = MakeField("Code", kTextField, 16, kFieldIndexed);
    notes[kNoteBody] = MakeField("Body", kTextField, 256, kFieldLongText);
    AddHeaderFields(spaces);
    spaces[4] = MakeField("Owner", kLongField, 4, kFieldIndexed | kFieldParentLink);
    spaces[5] = MakeField("Piece", kShortField, 2);
    // The packed encoding keeps unsigned shorts byte for byte: 19 of them hold 38 bytes.
    for (std::int16_t f = 6; f < kSpaceFieldCount; ++f) {
      spaces[f] = MakeField(("Bytes" + std::to_string(f)).c_str(), kShortField, 2, kFieldUnsigned);
    }
    tables[kNotes] = {6, 0, notes, -1, 0, InternName("Notes"), 0};
    tables[kSpaces] = {kSpaceFieldCount, 0, spaces, kNotes, 0, InternName("NoteStrings"), 0};
    made.tableCount = 2;
    made.tables = tables;
    InitSchema(made);
    return &made;
  }();
  return *schema;
}

class StringSpaceRecordTest : public RecordDatabaseTest {
 protected:
  StringSpaceRecordTest() : RecordDatabaseTest(&NotesSchema()) {}

  // A notes record with its string-space selection; the owner selection may be given.
  Owned<CRecord> Note(CSelection* selection = nullptr) {
    Owned<CRecord> record(new CGenericRecord);
    record->AttachSelection(selection ? selection : NewSelection(kNotes));
    record->ownsSelection = 1;
    record->stringSelection = NewSelection(kSpaces);
    return record;
  }
  // A fresh record loaded with the stored note of that code.
  Owned<CRecord> Load(const std::string& code) {
    Owned<CRecord> record = Note();
    Str255 value;
    CToPStr(code.c_str(), value);
    EXPECT_EQ(record->Selection()->Search(kSearchNew, kNoteCode, kRelationEqual, std::intptr_t(value)), noErr);
    EXPECT_TRUE(record->LoadAt(0)) << code;
    return record;
  }
  void SetCode(CRecord& record, const std::string& code) {
    Str255 value;
    CToPStr(code.c_str(), value);
    record.Stash(kNoteCode, value);
  }
};

std::string Text(std::size_t length, char first) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) text += char(first + i % 23);
  return text;
}

TEST_F(StringSpaceRecordTest, TheOverflowIsWrittenInItsOwnTransactionAndReadBackWhole) {
  auto* watching = new WatchingSelection(db.Table(kNotes));
  Owned<CRecord> note = Note(watching);
  SetCode(*note, "N1");
  const std::string long1 = Text(700, 'a');
  note->SetLongText(kNoteBody, long1.data(), std::int16_t(long1.size()));
  const unsigned char* inline_ = note->RecordData() + NotesSchema().tables[kNotes].fields[kNoteBody].offset - 16;
  EXPECT_EQ(inline_[0], 255);
  EXPECT_EQ(note->GetFieldString(kNoteBody), long1);
  Str255 text;
  note->GetFieldText(kNoteBody, text);
  EXPECT_EQ(PStrToString(text), long1.substr(0, 255));
  char bounded[kBoundedTextSize];
  std::int16_t length = 0;
  EXPECT_EQ(std::string(note->GetFieldTextBounded(kNoteBody, bounded, &length)), long1);
  EXPECT_EQ(length, 700);

  ASSERT_EQ(note->Write(), noErr);
  EXPECT_GT(db.Table(kSpaces)->FileHdr()->recordCount, 0u);
  EXPECT_EQ(Load("N1")->GetFieldString(kNoteBody), long1);

  // A change of a stored note: the rest shrinks to what is past the inline part.
  const std::string long2 = Text(300, 'A');
  note->SetTextFromString(kNoteBody, long2, 1023);
  ASSERT_EQ(note->Write(), noErr);
  EXPECT_EQ(watching->open, (std::vector<std::string>{"3", "4"}));
  Owned<CRecord> stored = Load("N1");
  EXPECT_EQ(stored->GetFieldString(kNoteBody), long2);

  // A text that fits inline removes the overflow; Clear unbinds the space.
  stored->SetTextFromString(kNoteBody, "short", 1023);
  ASSERT_EQ(stored->Write(), noErr);
  EXPECT_EQ(Load("N1")->GetFieldString(kNoteBody), "short");
  stored->Clear();
  EXPECT_EQ(stored->GetFieldString(kNoteBody), "");
}

TEST_F(StringSpaceRecordTest, DuplicatesAndClonesCarryTheirOwnLongTexts) {
  const std::string body = Text(600, 'k');
  {
    Owned<CRecord> note = Note();
    SetCode(*note, "N1");
    note->SetLongText(kNoteBody, body.data(), std::int16_t(body.size()));
    ASSERT_EQ(note->Write(), noErr);
  }
  Owned<CRecord> original = Load("N1");
  original->PrepareDuplicate();
  EXPECT_EQ(original->isNew, 1);
  SetCode(*original, "N2");
  ASSERT_EQ(original->Write(), noErr);
  EXPECT_EQ(Load("N2")->GetFieldString(kNoteBody), body);
  EXPECT_EQ(Load("N1")->GetFieldString(kNoteBody), body);

  Owned<CRecord> loaded = Load("N1");
  EXPECT_EQ(loaded->GetFieldString(kNoteBody), body);  // the space loaded
  Owned<CRecord> copy(static_cast<CRecord*>(loaded->Clone()));
  ASSERT_NE(copy->stringSpace, nullptr);
  EXPECT_NE(copy->stringSpace, loaded->stringSpace);
  EXPECT_NE(copy->stringSelection, loaded->stringSelection);
  // The copy's space loads through the copy's own record selection, which outlives the
  // original's.
  EXPECT_EQ(copy->stringSpace->recordSelection, copy->Selection());
  const std::string other = Text(400, 'Q');
  copy->SetTextFromString(kNoteBody, other, 1023);
  EXPECT_EQ(copy->GetFieldString(kNoteBody), other);
  EXPECT_EQ(loaded->GetFieldString(kNoteBody), body);
}

// A string space that was never given its selection (a record's texts cannot be stored)
// refuses the write before the record itself is stored.
TEST_F(StringSpaceRecordTest, ASpaceWithoutItsSelectionRefusesTheWriteBeforeAnythingIsStored) {
  Owned<CRecord> note(new CGenericRecord);
  note->AttachSelection(NewSelection(kNotes));
  note->ownsSelection = 1;
  note->stringSpace = new CStringSpace;
  SetCode(*note, "N1");
  const std::string body = Text(400, 'b');
  note->stringSpace->PutString(kNotes, kNoteBody, 0, body.data() + 255, std::int32_t(body.size() - 255));
  EXPECT_EQ(note->Write(), kNoSubSelectionErr);
  EXPECT_EQ(db.Table(kNotes)->FileHdr()->recordCount, 0u);
  EXPECT_EQ(db.Table(kSpaces)->FileHdr()->recordCount, 0u);
  CSubFile lines;
  lines.Init(nullptr, kSpaces);
  EXPECT_EQ(lines.ReadSubRecords(1), kNoSubSelectionErr);
  EXPECT_EQ(lines.WriteSubRecords(1), kNoSubSelectionErr);
  lines.DisposeItems();
}

}  // namespace
