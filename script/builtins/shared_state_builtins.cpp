/*
 * Gives scripts named mutexes, keyed records they can read, write and delete, and counters kept in
 * User records. The record built-ins share one path: the table name picks a row of
 * kPersistentTables, the row says how the key texts are compared, and SearchByKeys leaves the
 * matches in the record's own selection. Reading copies fields into an array, and writing copies
 * array elements back into fields, with Skipped and LastField deciding for both which fields take
 * part. An existing record is locked before it is changed, and the lock is held until the function
 * returns.
 */
#include "script/builtins/shared_state_builtins.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <cstring>
#include <string>
#include <thread>

#include "accounting/reference_numbers.h"
#include "accounting/shared_locks.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "records/record.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "script/builtins/array_builtins.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/record_fields.h"
#include "script/global_value_source.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/value_conversions.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::size_t kNameMax = 32;
constexpr char kSingleUserMode[] = "__single_user_mode";
constexpr char kMutexPrefix[] = "_user_";

// The database transaction of IncrementUserSeq: "Atomic search".
// The first field after the record header, and the last one OffLedger keeps persistent.
constexpr std::int16_t kFirstField = 4;
constexpr std::int16_t kLastOffLedgerField = 149;
// Field flags that hide a field from persistence (unless it is a double).
constexpr std::uint16_t kSkippedFlags = 0x20 | 0x800;
// User2 keys of the program's own records.
constexpr std::int32_t kReservedUser2Keys = 255;
// The User record of a sequence: key and value lengths.
constexpr std::size_t kSequenceKeyMax = 9;
constexpr std::size_t kSequenceValueMax = 245;
// The same format is used to read numbers from text and to print them for Stash, so both
// directions must change together.
constexpr int kNumFormMax8DP = 9;
// SetPersistent waits this long once between its two lock attempts, and the calling thread sleeps
// meanwhile.
constexpr auto kLockRetryWait = std::chrono::milliseconds(200);

// How a key text is compared: not at all, as a string, as a 32-bit whole number, or as a whole
// number narrowed to 16 bits. With the short form "70000" is searched as 4464, which is 70000 -
// 65536.
enum class KeyForm { kNone, kText, kWhole, kShort };

// One persistent table: its keys, whether GetPersistent reads it, the last field kept.
struct PersistentTable {
  std::int16_t table;
  KeyForm key1;
  KeyForm key2;
  // When false, GetPersistent refuses the table as unknown, while SetPersistent still accepts it.
  bool readable;
};

// Keys go by position: key1 is field 4 and key2 is field 5 of the table. A row with a second key
// must therefore have a first one, and the key forms must suit the types of those two fields.
constexpr PersistentTable kPersistentTables[] = {
    {kContactsTable, KeyForm::kWhole, KeyForm::kShort, true},
    {kAssetLogTable, KeyForm::kNone, KeyForm::kNone, false},  // always a new record
    {kAssetTable, KeyForm::kText, KeyForm::kNone, true},
    {kAssetCatTable, KeyForm::kText, KeyForm::kNone, true},
    {kUserTable, KeyForm::kText, KeyForm::kNone, true},
    {kOffLedgerTable, KeyForm::kText, KeyForm::kText, true},
    {kListsTable, KeyForm::kText, KeyForm::kText, true},
    {kUser2Table, KeyForm::kWhole, KeyForm::kText, true},
};

bool EqualsNoCase(const std::string& a, const char* b) { return StrCaseEqual(a, b); }

// A key text read with the document's number format, rounded to the nearest whole number.
std::int32_t WholeKey(const std::string& text) {
  Str255 pascal;
  StringToPStr(text, pascal);
  return RoundedWhole(CNumFormatter::ParseNumber(kNumFormMax8DP, pascal));
}

// Null covers both a name that is no table and a table that has no row in the list, so callers
// report the two alike.
const PersistentTable* FindPersistentTable(const std::string& name) {
  Str255 pascal;
  StringToPStr(name, pascal);
  const std::int16_t table = FindTableByName(pascal);
  for (const PersistentTable& row : kPersistentTables)
    if (row.table == table) return &row;
  return nullptr;
}

// The result is inclusive. An OffLedger schema of 200 fields would stop at 149, and one of 100
// fields at 99.
std::int16_t LastField(std::int16_t table) {
  const std::int16_t count = SchemaTable(table)->fieldCount;
  return table == kOffLedgerTable ? std::min<std::int16_t>(count - 1, kLastOffLedgerField) : std::int16_t(count - 1);
}

bool Skipped(const FieldDescriptor& field) {
  // Doubles are let through before the flags are looked at, so the order of these two tests
  // matters. Types outside the list below are skipped even without a flag.
  if (field.type == kDoubleField) return false;
  if (field.flags & kSkippedFlags) return true;
  switch (field.type) {
    case kLongField: case kShortField: case kMoneyField: case kFloatField:
    case kDateField: case kDateTimeField: case kTextField:
      return false;
    default:
      return true;
  }
}

// One key field searched for equality (narrowing when not the first).
OSErr SearchKey(CSelection& selection, std::int16_t conjunction, std::int16_t field, KeyForm form,
                const std::string& text) {
  if (form == KeyForm::kWhole) return selection.Search(conjunction, field, kRelationEqual, std::intptr_t(WholeKey(text)));
  if (form == KeyForm::kShort)
    return selection.Search(conjunction, field, kRelationEqual, std::intptr_t(std::int16_t(WholeKey(text))));
  // The search takes a text key as a pointer in the same argument that carries a number by value,
  // so the buffer has to live until the call returns.
  Str255 pascal;
  StringToPStr(text, pascal);
  return selection.Search(conjunction, field, kRelationEqual, reinterpret_cast<std::intptr_t>(pascal));
}

// The records of the table that the keys find (AssetLog: none).
void SearchByKeys(CSelection& selection, const PersistentTable& row, const std::string& key1,
                  const std::string& key2) {
  // A table without keys never matches an existing record, so a write adds a new one and a delete
  // finds nothing to do.
  if (row.key1 == KeyForm::kNone) {
    selection.Clear();
    return;
  }
  // A failed search is turned into an empty selection, so callers need to look only at the count.
  if (SearchKey(selection, kSearchNew, kFirstField, row.key1, key1) != noErr) selection.Clear();
  // The second key narrows what the first one found, so the order of the two searches cannot be
  // swapped.
  if (row.key2 != KeyForm::kNone && SearchKey(selection, kSearchNarrow, kFirstField + 1, row.key2, key2) != noErr)
    selection.Clear();
}

// The table, key1 and key2 arguments as texts cut to 32 bytes.
bool KeyArguments(CParser* parser, ParameterArray* parameters, std::string (&texts)[3]) {
  for (std::int32_t i = 0; i < 3; ++i) {
    if (!TextArgument(parser, parameters, i, texts[i])) return false;
    texts[i] = CutUTF8(texts[i], kNameMax);
  }
  return true;
}

// The value remains the caller's, which clears it after the call.
void AddElement(CAssociativeArray* array, ConstStr255Param name, const ScriptValue& value) {
  ScriptValue key;
  key.SetText(PStrToString(name));
  StoreArrayElement(array, key, value);
  key.Clear();  // the element keeps a copy
}

// The element of the field's name in the array or its parents; null when none.
CVariable* FindElement(CAssociativeArray* array, ConstStr255Param name) {
  CIdentifier* found = CNameTable::Lookup(array, name, kWholeChain);
  return found ? found->AsVariable() : nullptr;
}

// Stores an array element into a field by the field's type.
void StoreElement(CRecord& record, std::int16_t field, const FieldDescriptor& descriptor, CVariable& element) {
  ScriptValue value;
  element.GetValue(value);
  Str255 text;
  switch (descriptor.type) {
    case kLongField:
    case kShortField:
      // The table's colour field is stored from the value's text as it stands, because converting
      // it to a number first would lose a colour given as text.
      if (TableColourField(record.TableNumber()) == field) {
        StringToPStr(ValueToStdString({}, value), text);
      } else {
        ValueToNumber(value);
        // Whole-number fields are rounded, and a value that does not convert to a number is stored
        // as 0.
        StringToPStr(std::to_string(value.kind == kValueNumber ? RoundedWhole(value.payload.number) : 0), text);
      }
      record.Stash(field, text);
      break;
    case kDateField:
    case kDateTimeField: {
      // Only a date or a text sets a date. Any other kind, a plain number included, stores 0.
      Date1904 date = 0;
      if (value.kind == kValueDate) {
        date = value.payload.date;
      } else if (value.IsText()) {
        StringToPStr(value.Text(), text);
        date = StartNumFormatter().ParseDate(text);
      }
      record.SetField(field, &date);
      break;
    }
    case kMoneyField:
    case kDoubleField:
    case kFloatField: {
      // A number is taken as it is and a text is parsed. Other kinds store 0.
      double number = 0;
      if (value.kind == kValueNumber) {
        number = value.payload.number;
      } else if (value.IsText()) {
        StringToPStr(value.Text(), text);
        number = CNumFormatter::ParseNumber(kNumFormMax8DP, text);
      }
      // Stash takes text, so the number is printed into the buffer first.
      record.Stash(field, StartNumFormatter().FormatNumber(kNumFormMax8DP, number, text));
      break;
    }
    case kTextField:
      record.SetTextFromString(field, ValueToStdString({}, value),
                               descriptor.IsLongText() ? std::int16_t(kLongTextMax) : std::int16_t(255));
      break;
    default:
      break;
  }
  value.Clear();
}

// Sets the key fields of a new record from the key texts.
void StashKeys(CRecord& record, const PersistentTable& row, const std::string& key1, const std::string& key2) {
  // Used only for a new record. The field loop in SetPersistent starts after the keys, so this is
  // the one place that fills them.
  Str255 text;
  if (row.key1 != KeyForm::kNone) {
    StringToPStr(key1, text);
    record.Stash(kFirstField, text);
  }
  if (row.key2 != KeyForm::kNone) {
    StringToPStr(key2, text);
    record.Stash(kFirstField + 1, text);
  }
}

}  // namespace

void IntrinsicGetMutex(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!CheckExactCount(parser, parameters, 1)) return;
  result->SetNumber(0);
  std::string name;
  if (!TextArgument(parser, parameters, 0, name)) return;
  // Acquiring and releasing must cut and prefix the name alike, or a release would miss the mutex
  // that was taken. "Stock" becomes "_user_Stock", which keeps script names apart from mutexes
  // without the prefix. The single-user name is matched without regard to case and goes to a
  // separate mechanism.
  name = CutUTF8(name, kNameMax);
  const bool held = EqualsNoCase(name, kSingleUserMode) ? BeginSingleUserOperation(true, true)
                                                         : AcquireNamedMutex(kMutexPrefix + name);
  result->SetNumber(held ? 1 : 0);
}

void IntrinsicReleaseMutex(CParser* parser, ParameterArray* parameters, ScriptValue*) {
  if (!CheckExactCount(parser, parameters, 1)) return;
  std::string name;
  if (!TextArgument(parser, parameters, 0, name)) return;
  name = CutUTF8(name, kNameMax);
  if (EqualsNoCase(name, kSingleUserMode)) {
    EndSingleUserOperation();
  } else {
    ReleaseNamedMutex(kMutexPrefix + name);
  }
}

void IntrinsicGetPersistent(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!RequireDocumentAccess(parser) || !CheckExactCount(parser, parameters, 3)) return;
  std::string texts[3];
  if (!KeyArguments(parser, parameters, texts)) return;
  const PersistentTable* row = FindPersistentTable(texts[0]);
  if (!row || !row->readable) return ReportError(parser, kErrUnknownFile);
  // The result takes the array before the search runs, so a script gets an empty array, not an
  // error, when no record is found.
  auto* array = new CAssociativeArray;
  result->SetArray(array);
  OwnedRecord record = NewRecordOnSelection(row->table);
  CSelection& selection = *record->Selection();
  SearchByKeys(selection, *row, texts[1], texts[2]);
  // The keys must find exactly one record. With none or several the array stays empty.
  if (selection.Count() != 1 || !record->LoadAt(0)) return;
  const TableDescriptor& table = *SchemaTable(row->table);
  ScriptValue value;
  // The sequence number and modification time come from the selection, not from the record's
  // fields, and are filed under the names of schema fields 1 and 2.
  value.SetNumber(selection.CurrentSequenceNumber());
  AddElement(array, table.fields[1].name, value);
  value.SetDate(selection.CurrentModifiedTime());
  AddElement(array, table.fields[2].name, value);
  value.Clear();
  // Starts at the first key field, so the keys are part of the array as well.
  for (std::int16_t field = kFirstField; field <= LastField(row->table); ++field) {
    const FieldDescriptor& descriptor = table.fields[field];
    if (Skipped(descriptor)) continue;
    ReadRecordField(record.get(), field, value);
    AddElement(array, descriptor.name, value);
    value.Clear();
  }
}

void IntrinsicSetPersistent(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!RequireDocumentAccess(parser) || !CheckArgumentCount(parser, parameters, 3)) return;
  std::string texts[3];
  if (!KeyArguments(parser, parameters, texts)) return;
  const PersistentTable* row = FindPersistentTable(texts[0]);
  if (!row) return ReportError(parser, kErrUnknownFile);
  // All refusals come before the search, so a script that is refused has changed nothing.
  if (GlobalValueSource().IsReadOnly()) return ReportError(parser, kErrPrivilege);
  if (row->table == kUser2Table) {
    // The range test uses the rounded key, the same value the search uses: "255.4" counts as 255
    // and is refused, while "256" and negative keys pass.
    const std::int32_t key = WholeKey(texts[1]);
    if (key >= 0 && key <= kReservedUser2Keys) return ReportError(parser, kErrNumberRange);
  }
  // Three arguments delete the record, and a fourth, which must be an array, writes it.
  const bool writing = parameters->Count() >= 4;
  CAssociativeArray* array = nullptr;
  if (writing) {
    const ScriptValue& fourth = *(*parameters)[3];
    if (fourth.kind != kValueArray || !fourth.payload.array) return ReportError(parser, kErrExpectedArray);
    array = fourth.payload.array;
  }
  // Only the user's own off-ledger kind may be written by scripts.
  if (row->table == kOffLedgerTable && !EqualsNoCase(texts[1], "USR")) return ReportError(parser, kErrPrivilege);

  // From here on a failure is logged and answered with 0 instead of raising a script error.
  result->SetNumber(0);
  OwnedRecord record = NewRecordOnSelection(row->table);
  CSelection& selection = *record->Selection();
  SearchByKeys(selection, *row, texts[1], texts[2]);
  if (!writing) {
    // Nothing left to delete counts as success, so deleting a missing record answers 1.
    if (selection.TryDeleteSelection() || selection.Count() == 0) {
      result->SetNumber(1);
    } else {
      LogMessage("[ERROR] SetPersistent: the record was locked or busy and could not be deleted");
    }
    return;
  }
  const bool existing = selection.Count() == 1;
  std::unique_ptr<StSharedRecordLock> lock;
  // The lock is declared outside this block so that it outlives it and covers the field changes
  // and the write below.
  if (existing) {
    selection.GoToFirst();
    lock = std::make_unique<StSharedRecordLock>(*record);
    if (!lock->Held()) {
      std::this_thread::sleep_for(kLockRetryWait);
      lock = std::make_unique<StSharedRecordLock>(*record);
    }
    if (!lock->Held()) {
      LogMessage("[ERROR] SetPersistent: the record was locked by another user");
      return;
    }
  } else {
    // A new record starts cleared, so fields the array does not name keep their cleared values.
    record->Clear();
    StashKeys(*record, *row, texts[1], texts[2]);
  }
  std::string previous;
  // Read before the loop, which may overwrite this field with the new value.
  if (row->table == kUserTable) previous = record->GetFieldString(kFirstField + 1);
  const TableDescriptor& table = *SchemaTable(row->table);
  // The first field after the keys: 6 for Contacts with two keys, 5 for Asset with one, 4 for
  // AssetLog with none. Elements named after key fields are thus ignored, and an array from
  // GetPersistent can be written back under other keys.
  const std::int16_t first = std::int16_t(kFirstField + (row->key2 != KeyForm::kNone ? 2 : row->key1 != KeyForm::kNone ? 1 : 0));
  for (std::int16_t field = first; field <= LastField(row->table); ++field) {
    const FieldDescriptor& descriptor = table.fields[field];
    if (Skipped(descriptor)) continue;
    // A field without an element in the array or its parents is left alone, so a script can update
    // a few fields of an existing record.
    if (CVariable* element = FindElement(array, descriptor.name)) StoreElement(*record, field, descriptor, *element);
  }
  if (record->Write() != noErr) {
    LogMessage("[ERROR] SetPersistent: the record could not be written");
    return;
  }
  // For the User table the answer is the text the record held before, so a script can swap a value
  // and see the old one in a single call.
  if (row->table == kUserTable) {
    result->SetText(previous);
  } else {
    result->SetNumber(1);
  }
}

void IntrinsicIncrementUserSeq(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  if (!CheckExactCount(parser, parameters, 1)) return;
  // The answer stays an empty text on each path that stops early, which tells a failure apart from
  // the first number, "0".
  result->SetText("");
  if (!GlobalValueSource().IsDocumentOpen()) {
    LogMessage("[ERROR] no doc open");
    return;
  }
  // Opened before the search and held to the end of the function, so finding the record, counting
  // up and writing fall within one session transaction.
  StSessionTransaction transaction(kTransAtomicSearch);
  std::string key;
  if (!TextArgument(parser, parameters, 0, key)) return;
  key = CutUTF8(key, kNameMax);
  OwnedRecord record = NewRecordOnSelection(kUserTable);
  CSelection& selection = *record->Selection();
  // The record keeps the first 9 bytes of the key, so those are what is searched.
  key = CutUTF8(key, kSequenceKeyMax);
  // Keys that agree in their first 9 bytes share a counter: "INVOICE-2024" and "INVOICE-2025" both
  // become "INVOICE-2".
  Str255 pascal;
  StringToPStr(key, pascal);
  if (selection.Search(kSearchNew, kFirstField, kRelationEqual, reinterpret_cast<std::intptr_t>(pascal)) != noErr)
    selection.Clear();
  if (selection.Count() > 1) {
    LogMessage("[ERROR] non-unique sequence key");
    return;
  }
  // The first call for a key stores and answers "0". Only a record that already exists is counted
  // up.
  std::string value = "0";
  std::unique_ptr<StSharedRecordLock> lock;
  if (selection.Count() == 0) {
    record->Clear();
    record->SetTextFromString(kFirstField, key, 255);
  } else {
    selection.GoToFirst();
    lock = std::make_unique<StSharedRecordLock>(*record);
    // Unlike SetPersistent this tries the lock once and raises an error. The old value is read
    // only after the lock is held, so that no other holder of the lock changes it between the read
    // and the write.
    if (!lock->Held()) return ReportError(parser, kErrPrivilege);
    value = record->GetFieldString(kFirstField + 1);
    IncrementCodeSuffix(value, 0, true, 1);
  }
  // Cut before both the store and the answer, so the script sees the text that was written.
  value = CutUTF8(value, kSequenceValueMax);
  record->SetTextFromString(kFirstField + 1, value, 255);
  if (record->Write() != noErr) {
    LogMessage("[ERROR] IncrementUserSeq: the record could not be written");
    return;
  }
  // Answered only after the write succeeded, so a script does not receive a number that was not
  // stored.
  result->SetText(value);
}
