/*
 * Imports the key-and-data records of scripts, matching each line against the stored records by
 * its key. ReadColumns fills mRecord and cleans the key, then ImportRecord looks the key up with
 * FindStored on a separate lookup record. Exactly one match goes to ReplaceStored; none or several
 * go to WriteNewRecord. CImportUser2 reuses these helpers and adds the developer key to the match.
 * Nothing is looked up or written in pass 0.
 */
#include "import/import_user_records.h"

#include <cstring>

#include "accounting/detail_lines.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/schema.h"

namespace {

// The User2 fields whose values all empty or zero mean "delete the stored record".
constexpr std::int16_t kUser2DataFields[] = {User2Fields::Text,  User2Fields::Text1,  User2Fields::Text2,
                                             User2Fields::Int1,  User2Fields::Int2,   User2Fields::Date1,
                                             User2Fields::Date2, User2Fields::Float1, User2Fields::Float2};

// Whether a field's stored bytes are all zero (numbers and dates 0, texts empty).
bool IsEmptyField(CRecord& record, std::int16_t field) {
  // Descriptor offsets count the record header, which RecordData leaves out, hence the
  // subtraction.
  const FieldDescriptor& descriptor = record.Field(field);
  const unsigned char* bytes = record.RecordData() + (descriptor.offset - kRecordHeaderBytes);
  // A text is empty when its length byte is 0, whatever bytes follow it.
  if (descriptor.type == kTextField) return bytes[0] == 0;
  for (std::int16_t i = 0; i < descriptor.length; ++i)
    if (bytes[i] != 0) return false;
  return true;
}

}  // namespace

CImportUser::CImportUser() : CFixedLayoutImport(kUserTable) {}

FixedColumns CImportUser::Columns() const { return {{UserFields::Key, UserFields::Data}}; }

// The key is cleaned after reading and before ImportRecord, so the lookup and the written record
// use the same form.
std::int32_t CImportUser::ReadColumns() {
  const std::int32_t errors = ReadColumn(UserFields::Key) + ReadColumn(UserFields::Data);
  CleanKey(UserFields::Key);
  return errors;
}

// "A@B" becomes "A_B". The comparison is unsigned so that the bytes of UTF-8 characters, 128 and
// above, are not taken for control characters.
void CImportUser::CleanKey(std::int16_t field) {
  std::string key = TextOf(*mRecord, field);
  for (char& c : key)
    if (c == '@' || static_cast<unsigned char>(c) < 32) c = '_';
  SetTextField(*mRecord, field, key);
}

// Searches by key, narrows by developer key unless devKeyField is negative, then compares the text
// exactly. With "ABC" and "abc" stored, a line keyed "abc" gives two search hits but a count of 1.
std::int32_t CImportUser::FindStored(CRecord& lookup, std::int16_t keyField, std::int16_t devKeyField) {
  const std::string key = TextOf(*mRecord, keyField);
  Str255 text;
  StringToPStr(key, text);
  CSelection* selection = lookup.Selection();
  selection->Search(kSearchNew, keyField, kRelationEqual, std::intptr_t(text));
  if (devKeyField >= 0)
    selection->Search(kSearchNarrow, devKeyField, kRelationEqual, std::intptr_t(std::int32_t(RawField32(*mRecord, devKeyField))));
  // Text searches ignore case; a key is what it says.
  std::int32_t count = 0;
  std::int32_t first = -1;
  for (std::int32_t i = 0; i < selection->Count(); ++i)
    if (lookup.LoadAt(i) && TextOf(lookup, keyField) == key) {
      if (first < 0) first = i;
      ++count;
    }
  // The loop leaves lookup on the last record it loaded, so the first match is loaded again for
  // ReplaceStored.
  if (first >= 0) lookup.LoadAt(first);
  return count;
}

std::int32_t CImportUser::ReplaceStored(CRecord& lookup, std::int16_t from, bool remove) {
  if (remove) {
    const OSErr error = lookup.Selection()->DeleteRecord();
    if (error != noErr) {
      ReportError(mLine, 0, "The record could not be deleted (error " + std::to_string(error) + ").");
      return 1;
    }
    ++mResult->updated;
    return 0;
  }
  // A record that cannot be locked is counted in mLockedOut and is not an error of the line, so
  // the import goes on.
  if (!lookup.LoadWithLock()) {
    LogMessage("[ERROR] failed to update user record");
    ++mLockedOut;
    return 0;
  }
  // The line's values replace the stored record's body from the first imported field on.
  const std::size_t start = std::size_t(mRecord->Field(from).offset - kRecordHeaderBytes);
  // The copy runs to the end of the record, so it covers every stored field from `from` on. It
  // relies on both records belonging to the same table and sharing one layout.
  const std::size_t end = std::size_t(mSelection->RecordLength() - kRecordHeaderBytes);
  std::memcpy(lookup.RecordData() + start, mRecord->RecordData() + start, end - start);
  const OSErr error = lookup.Write();
  // The lock is released whether or not the write succeeded, before the outcome is noted.
  lookup.Selection()->UnlockCurrentRecord();
  return NoteWritten(error, *lookup.Selection(), false);
}

std::int32_t CImportUser::ImportRecord() {
  if (mPass == 0) return 0;
  OwnedRecord lookup = NewRecordOnSelection(kUserTable);
  if (FindStored(*lookup, UserFields::Key, -1) != 1) return WriteNewRecord();
  // Copying starts at Data, which leaves the stored key as it is.
  return ReplaceStored(*lookup, UserFields::Data, TextOf(*mRecord, UserFields::Data).empty());
}

CImportUser2::CImportUser2() : CImportUser(kUser2Table) {}

FixedColumns CImportUser2::Columns() const {
  using namespace User2Fields;
  return {{DevKey, Key, Int1, Int2, Float1, Float2, Date1, Date2, Text1, Text2, Text, Int3, Int4, Float3, Float4,
           Date3, Date4, Text3, Text4, TaggedText}};
}

std::int32_t CImportUser2::ReadColumns() {
  std::int32_t errors = 0;
  for (std::int16_t field : Columns().fields) errors += ReadColumn(field);
  CleanKey(User2Fields::Key);
  return errors;
}

std::int32_t CImportUser2::ImportRecord() {
  // This comes before the pass test, so a zero developer key is already found by the check.
  if (RawField32(*mRecord, User2Fields::DevKey) == 0) {
    ReportError(mLine, 0, "devkey must be nonzero");
    return 1;
  }
  if (mPass == 0) return 0;
  OwnedRecord lookup = NewRecordOnSelection(kUser2Table);
  bool empty = true;
  // The other User2 columns have no say in whether the line deletes.
  for (std::int16_t field : kUser2DataFields) empty = empty && IsEmptyField(*mRecord, field);
  if (FindStored(*lookup, User2Fields::Key, User2Fields::DevKey) != 1) return WriteNewRecord();
  return ReplaceStored(*lookup, User2Fields::DevKey, empty);
}
