// The record built-ins over a real name record of a new document, behind a stand-in record
// window and list: a record read into its window's array (numbers, dates, texts and the
// tags of its tagged text; SequenceNumber 0 for a new one; the tags of an earlier read
// dropped), an array written back only into the fields scripts may change, the rows of a
// list of records, and the errors in order; a headless run raises 56.
#include "script/builtins/window_record_builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "script/builtins/book_document_test_util.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/script_windows.h"

namespace {

constexpr int kErrObjectNotFound = 42;
// The two numbers differ so that a window passed where a list is expected finds nothing, and the
// reverse.
constexpr ScriptHandle kWindow = 7, kList = 9;

// One record window (reference 7) over the first name, and one list (reference 9) whose two
// rows are the first two names.
class CRecordWindows : public MScriptWindows {
 public:
  // Borrowed from the fixture, which owns it and must set it before a window or row is asked for.
  CRecord* record = nullptr;
  // Switches for the failure paths: recordWindow false makes WindowRecord answer null, and
  // writable false makes ShowWrittenRecord refuse. Either should surface as kErrPrivilege.
  bool isNew = false, recordWindow = true, writable = true;
  int shown = 0;
  ScriptValue properties;
  // The property value holds a reference to the array the built-ins made, which is released here.
  ~CRecordWindows() override { properties.Clear(); }

  CForm* FindWindowForHandle(ScriptHandle handle) override { return handle == kWindow ? Token<CForm>() : nullptr; }
  ScriptValue* WindowProperties(CForm&) override { return &properties; }
  CRecord* WindowRecord(CForm&, bool& isNewRecord) override {
    isNewRecord = isNew;
    return recordWindow ? record : nullptr;
  }
  bool ShowWrittenRecord(CForm&) override {
    // Counted even when the answer is a refusal, so shown tells how often the window was asked and
    // not how often it agreed.
    ++shown;
    return writable;
  }
  CListPane* FindListForHandle(ScriptHandle handle) override { return handle == kList ? Token<CListPane>() : nullptr; }
  std::int32_t RowCount(CListPane&) override { return 2; }
  // Loads the row into the one shared record, so after a row call the window's record is that row
  // as well. Tests can then read the row through Field().
  CRecord* ListRowRecord(CListPane&, std::int32_t row) override { return record->LoadAt(row) ? record : nullptr; }

 private:
  template <typename T>
  T* Token() { return reinterpret_cast<T*>(this); }  // never used as the object
};

class WindowRecordBuiltinsTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    book_test::AddName("ABC", "Acme Ltd", 30, true, 12.5, MakeDate(3, 2, 2024));
    book_test::AddName("CDE", "Cable Works", 45, false, 0, 0);
    mRecord = OwnedRecord(NewRecordForTable(kNameTable));
    CSelection* names = NewSelection(kNameTable);
    names->SelectAll();
    mRecord->AttachSelection(names);
    // The record now disposes of the selection, so the fixture keeps no pointer to it.
    mRecord->ownsSelection = 1;
    // Loads ABC, the record most tests expect; the tests of window calls never load a row
    // themselves.
    ASSERT_TRUE(mRecord->LoadAt(0));
    mWindows.record = mRecord.get();
    mWindowed = new CNameTable(gNameTable, "windowed");
    RegisterIntrinsics(mWindowed, false);
    // Names not found among the locals are now looked up in mWindowed first, so calls reach the
    // built-ins registered there and not those of mScriptTable.
    mLocals->mParent = mWindowed;
    SetScriptWindows(&mWindows);
    Local("w", kValueEmpty)->mValue.SetHandle(kWindow);
    Local("l", kValueEmpty)->mValue.SetHandle(kList);
    Local("closed", kValueEmpty)->mValue.SetHandle(99);
  }
  void TearDown() override {
    SetScriptWindows(nullptr);
    // The locals must stop pointing at mWindowed before the next line disposes of it.
    mLocals->mParent = mScriptTable;
    mWindowed->DisposeAll();
    // Assigning an empty owner frees the record and its selection now, before the base class takes
    // the document down; the member's own destructor would run only afterwards.
    mRecord = OwnedRecord();
    BookDocumentTest::TearDown();
  }
  // Reads the record as it is in memory, so values written but not stored show up, and after a row
  // call the fields are those of that row.
  std::string Field(std::int16_t field) {
    Str255 text;
    mRecord->GetFieldText(field, text);
    return PStrToString(text);
  }

  CRecordWindows mWindows;
  OwnedRecord mRecord;
  CNameTable* mWindowed = nullptr;
};

TEST_F(WindowRecordBuiltinsTest, AWindowsRecordReadsIntoItsCurrentRecordArray) {
  // Two tags, so that the second read can show one dropped and the other changed.
  SetTextField(*mRecord, NameFields::TaggedText, "_colour: red; _size: big; ");
  Keep("r", "ReadCurrentRecordForWindow(w)");
  EXPECT_EQ(Shown("r[\"Code\"]"), "ABC");
  EXPECT_EQ(Number("r[\"DebtorTerms\"]"), 30);
  EXPECT_EQ(Number("r[\"Discount\"]"), 12.5);
  EXPECT_EQ(DateOf("r[\"DateOfLastSale\"]"), MakeDate(3, 2, 2024));
  EXPECT_EQ(Shown("r[\"_colour\"]"), "red") << "each tag of the tagged text is an element too";
  EXPECT_GT(Number("r[\"SequenceNumber\"]"), 0) << "a stored record keeps its number";
  EXPECT_EQ(Number("ElementExists(r, \"FREE\")"), 0) << "hidden fields are left out";
  Keep("property", "GetWindowProperty(w, \"__current_record\")");
  EXPECT_EQ(Shown("property[\"Name\"]"), "Acme Ltd");

  // A second read into the same array drops the tags of the first.
  SetTextField(*mRecord, NameFields::TaggedText, "_size: small; ");
  mWindows.isNew = true;
  Keep("again", "ReadCurrentRecordForWindow(w)");
  EXPECT_EQ(Number("ElementExists(again, \"_colour\")"), 0);
  EXPECT_EQ(Shown("again[\"_size\"]"), "small");
  EXPECT_EQ(Number("again[\"SequenceNumber\"]"), 0) << "a new record";
  EXPECT_EQ(Shown("r[\"_size\"]"), "small") << "the window's one array";
}

TEST_F(WindowRecordBuiltinsTest, AnArrayWritesOnlyTheFieldsScriptsMayChange) {
  // One array holds each case: a changeable field in another letter case, a code, a header field,
  // a name no field has, and a tag. The call must still end without an error, as the unusable
  // elements are passed over.
  Keep("r", "CreateArray(\"phone\", \"09 555 0100\", \"Code\", \"ZZZ\", \"SequenceNumber\", 0, "
            "\"NoSuchField\", 1, \"_colour\", \"blue\")");
  // Taken before the write, because the number itself depends on the document; the array offers 0
  // in its place.
  const std::string sequence = Field(NameFields::SequenceNumber);
  EXPECT_EQ(Error("WriteCurrentRecordForWindow(w, r)"), 0);
  EXPECT_EQ(mWindows.shown, 1) << "the window shows what was written";
  EXPECT_EQ(Field(NameFields::Phone), "09 555 0100") << "names match ignoring case";
  EXPECT_EQ(Field(NameFields::Code), "ABC") << "a code scripts may not change";
  EXPECT_EQ(Field(NameFields::SequenceNumber), sequence) << "header fields are never written";
  EXPECT_EQ(Field(NameFields::TaggedText), "_colour: blue; ");

  // Without an array argument the window's "__current_record" is written.
  EXPECT_EQ(Error("SetWindowProperty(w, \"__current_record\", CreateArray(\"Phone\", \"07 1\"))"), 0);
  // With one argument the array comes from the property set just above, so the phone changes from
  // "09 555 0100" to "07 1".
  EXPECT_EQ(Error("WriteCurrentRecordForWindow(w)"), 0);
  EXPECT_EQ(Field(NameFields::Phone), "07 1");
}

TEST_F(WindowRecordBuiltinsTest, ARowsRecordReadsAndTakesAnArray) {
  // Row 1 is the second name, as rows count from 0. The shared record now stands on CDE, and the
  // write to row 0 below has to load ABC again.
  Keep("row", "GetRecordForListRow(l, 1)");
  EXPECT_EQ(Shown("row[\"Code\"]"), "CDE");
  Keep("r", "CreateArray(\"Phone\", \"04 000 1111\")");
  EXPECT_EQ(Error("PutRecordForListRow(l, 0, r)"), 0);
  EXPECT_EQ(Field(NameFields::Code), "ABC");
  EXPECT_EQ(Field(NameFields::Phone), "04 000 1111") << "written into the row's record, not stored";
}

TEST_F(WindowRecordBuiltinsTest, ErrorsComeInOrder) {
  Keep("r", "CreateArray(\"Phone\", \"1\")");
  // Each call is wrong in one way. The reference w holds 7, which names no list, so
  // GetRecordForListRow(w, 0) fails on the list before its row is looked at; rows -1 and 2 lie
  // just outside the two rows.
  ExpectErrors({
      {"ReadCurrentRecordForWindow()", kErrWrongArgumentCount},
      {"ReadCurrentRecordForWindow(w, 1)", kErrWrongArgumentCount},
      {"WriteCurrentRecordForWindow()", kErrWrongArgumentCount},
      {"WriteCurrentRecordForWindow(w, 5)", kErrTypeConversion},
      {"GetRecordForListRow(l)", kErrWrongArgumentCount},
      {"GetRecordForListRow(w, 0)", kErrObjectNotFound},
      {"GetRecordForListRow(l, -1)", kErrNumberRange},
      {"GetRecordForListRow(l, 2)", kErrNumberRange},
      {"PutRecordForListRow(l, 0, 5)", kErrTypeConversion},
      {"PutRecordForListRow(l, 0)", kErrWrongArgumentCount},
      {"DisplayStickyNote(w, \"Name\")", kErrWrongArgumentCount},
      {"DisplayStickyNote(closed, \"Name\", 1)", kErrObjectNotFound},
  });
  EXPECT_EQ(Error("ReadCurrentRecordForWindow(closed)"), 0) << "a window that is not open: nothing";
  EXPECT_EQ(Error("WriteCurrentRecordForWindow(closed, r)"), 0);
  // Comes before recordWindow is cleared: without a record the write would end earlier with the
  // same error, and the refusal by ShowWrittenRecord would go untested.
  mWindows.writable = false;
  EXPECT_EQ(Error("WriteCurrentRecordForWindow(w, r)"), kErrPrivilege);
  mWindows.recordWindow = false;
  EXPECT_EQ(Error("ReadCurrentRecordForWindow(w)"), kErrPrivilege) << "not a record window";
  EXPECT_EQ(Error("WriteCurrentRecordForWindow(w, r)"), kErrPrivilege);
}

TEST_F(WindowRecordBuiltinsTest, HeadlessRunsHaveNoRecordWindows) {
  // Takes the windowed table out of the lookup, so the same names now find the built-ins of
  // mScriptTable.
  mLocals->mParent = mScriptTable;
  // The arguments do not matter here: the 1 given to PutRecordForListRow is no array, yet the
  // expected error is kErrNotInCommandLine and not a conversion error.
  for (const char* call : {"ReadCurrentRecordForWindow(w)", "WriteCurrentRecordForWindow(w)", "GetRecordForListRow(l, 0)",
                           "PutRecordForListRow(l, 0, 1)", "DisplayStickyNote(w, \"Name\", 1)"})
    EXPECT_EQ(Error(call), kErrNotInCommandLine) << call;
}

}  // namespace
