// Record objects of every table of the current schema through the real storage engine:
// the factory's classes, blank defaults, insert, read, field changes by text and by bytes,
// the maintained-field lock, delete; then the chunked long texts, the write's own
// transaction and change counters, the code cache, cloning and the broken invariants.
#include "records/record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <tuple>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/path_switches.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "records/account.h"
#include "records/build_record.h"
#include "records/contact.h"
#include "records/department.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/general.h"
#include "records/generic_record.h"
#include "records/job.h"
#include "records/job_entry.h"
#include "records/ledger.h"
#include "records/list_record.h"
#include "records/log_record.h"
#include "records/login.h"
#include "records/message.h"
#include "records/name.h"
#include "records/off_ledger.h"
#include "records/payment.h"
#include "records/person.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/split.h"
#include "records/tax_rate.h"
#include "records/transaction.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/storage_fast_paths.h"

namespace {

using namespace record_test;

constexpr std::uint32_t kJan2024 = 3786912000u;  // 2024-01-01 in seconds since 1904

std::string& LogLines() {
  static std::string lines;
  return lines;
}

// The stored bytes of sample value 1 or 2 of a field (not a long text).
std::vector<unsigned char> Sample(const FieldDescriptor& field, int which, bool colour) {
  std::vector<unsigned char> bytes(std::size_t(std::max<int>(field.length, 1)), 0);
  unsigned char* p = bytes.data();
  const bool one = which == 1;
  switch (field.type) {
    case kLongField: WriteLittle32(p, one ? 123456u : std::uint32_t(-42)); break;
    case kDateField: WriteLittle32(p, kJan2024 + (one ? 0u : 40u * 86400u)); break;
    case kDateTimeField: WriteLittle32(p, kJan2024 + (one ? 3661u : 7322u)); break;
    case kFourCharField: WriteLittle32(p, one ? 0x41422020u : 0x57585931u); break;  // "AB  ", "WXY1"
    case kShortField: WriteLittle16(p, colour ? (one ? 2 : 5) : (one ? 321 : std::uint16_t(-7))); break;
    case kTwoCharField: WriteLittle16(p, one ? 0x5859 : 0x5120); break;  // "XY", "Q "
    case kMoneyField: {
      Money48 money;
      CentsToMoney(one ? 1234 : -50, money);
      StoreMoneyValue(p, money);
      break;
    }
    case kDoubleField: {
      const double value = one ? 2.5 : 1234.75;
      std::memcpy(p, &value, 8);
      break;
    }
    case kBooleanField: WriteLittle16(p, one ? 1 : 0); break;
    case kFloatField: {
      const float value = one ? 0.75f : 3.5f;
      std::memcpy(p, &value, 4);
      break;
    }
    case kByteField: p[0] = one ? 7 : 9; break;
    case kTextField: {
      const std::string text = one ? "Duvi Ltd" : "Ravo";
      p[0] = static_cast<unsigned char>(std::min<std::size_t>(text.size(), std::size_t(field.length - 1)));
      std::memcpy(p + 1, text.data(), p[0]);
      break;
    }
    default: ADD_FAILURE() << "no sample of type " << field.type;
  }
  return bytes;
}

std::string LongSample(int which) { return which == 1 ? std::string(600, 'n') + "end" : "Second notes"; }

// A field's value as a comparable text: a long text whole, a short text its characters, any
// other field its stored bytes.
std::string Value(CRecord& record, std::int16_t field) {
  const FieldDescriptor& def = record.Field(field);
  if (CRecord::IsLongTextField(def)) return record.GetFieldString(field);
  unsigned char raw[256] = {0};
  record.GetRawField(field, raw);
  if (def.type == kTextField) return PStrToString(raw);
  return std::string(reinterpret_cast<const char*>(raw), std::size_t(def.length));
}
std::string Expected(CRecord& record, std::int16_t field, int which) {
  const FieldDescriptor& def = record.Field(field);
  if (CRecord::IsLongTextField(def)) return LongSample(which);
  const std::vector<unsigned char> bytes = Sample(def, which, field == TableColourField(record.TableNumber()));
  if (def.type == kTextField) return PStrToString(bytes.data());
  return std::string(bytes.begin(), bytes.end());
}

// Sets every field from 4 on (maintained ones only, or all but them, or all) to a sample.
enum class Fields { kAll, kMaintained, kOrdinary };
bool Selected(const FieldDescriptor& def, Fields which) {
  const bool maintained = (def.flags & kFieldMaintained) != 0;
  return which == Fields::kAll || maintained == (which == Fields::kMaintained);
}
void SetSamples(CRecord& record, int which, Fields fields) {
  const TableDescriptor* table = record.Table();
  for (std::int16_t f = kRecordHeaderFields; f < table->fieldCount; ++f) {
    const FieldDescriptor& def = table->fields[f];
    if (!Selected(def, fields)) continue;
    if (CRecord::IsLongTextField(def)) {
      record.SetTextFromString(f, LongSample(which), std::int16_t(def.length - 1));
    } else {
      record.SetField(f, Sample(def, which, f == TableColourField(record.TableNumber())).data());
    }
  }
}
// A filler field ("#"), which the packed records do not store.
bool IsFiller(const FieldDescriptor& def) { return def.name[0] == 1 && def.name[1] == '#'; }

// Every stored field from 4 on holds sample 1 or 2 as the selector says.
void ExpectSamples(CRecord& record, int maintained, int ordinary, const char* step) {
  const TableDescriptor* table = record.Table();
  for (std::int16_t f = kRecordHeaderFields; f < table->fieldCount; ++f) {
    if (IsFiller(table->fields[f])) continue;
    const int which = (table->fields[f].flags & kFieldMaintained) ? maintained : ordinary;
    EXPECT_EQ(Value(record, f), Expected(record, f, which))
        << step << ": table " << record.TableNumber() << " field " << PStrToString(table->fields[f].name);
  }
}

// The base record of any table: what CRecord alone does, without a table class's rules.
CRecord* NewBaseRecord(std::int16_t) { return new CGenericRecord; }

// Tables whose classes reshape fields when they attach or write (an account's profit-and-loss
// link, a detail line's account code, an item's hash): their life cycle here is the base
// record's, their own rules have tests of their own.
bool ReshapesFields(std::int16_t table) {
  return table == kAccountTable || table == kDetailTable || table == kProductTable;
}
CRecord* NewLifeCycleRecord(std::int16_t table) {
  return ReshapesFields(table) ? NewBaseRecord(table) : NewRecordForTable(table);
}

class CurrentSchemaRecordTest : public RecordDatabaseTest {
 protected:
  CurrentSchemaRecordTest() : RecordDatabaseTest(&CurrentSchema()) {}

  // A fresh record object of the table loaded with the stored record of that Slot.
  Owned<CRecord> Reload(std::int16_t table, std::uint32_t slot) {
    Owned<CRecord> record = Attached(NewLifeCycleRecord, table);
    EXPECT_TRUE(SelectSlot(*record, slot));
    EXPECT_TRUE(record->LoadAt(0));
    return record;
  }
};

TEST_F(CurrentSchemaRecordTest, EveryTableLivesThroughItsRecordClassFromBlankToDeleted) {
  const std::map<std::int16_t, std::type_index> classes = {
      {kAccountTable, typeid(CAccount)},       {kLedgerTable, typeid(CLedger)},
      {kGeneralTable, typeid(CGeneral)},       {kDepartmentTable, typeid(CDepartment)},
      {kTransactionTable, typeid(CTransaction)}, {kDetailTable, typeid(CDetail)},
      {kLogTable, typeid(CLogRec)},            {kTaxRateTable, typeid(CTaxRate)},
      {kMessageTable, typeid(CMessage)},       {kNameTable, typeid(CName)},
      {kPaymentsTable, typeid(CPayment)},      {kProductTable, typeid(CProduct)},
      {kJobTable, typeid(CJob)},               {kJobSheetTable, typeid(CJobEntry)},
      {kAutoSplitTable, typeid(CSplit)},       {kMemoTable, typeid(CContact)},
      {kOffLedgerTable, typeid(COffLedger)},   {kListsTable, typeid(CListRec)},
      {kLoginTable, typeid(CLogin)},
  };
  ASSERT_EQ(CurrentSchema().tableCount, 31);
  for (std::int16_t t = 0; t < CurrentSchema().tableCount; ++t) {
    SCOPED_TRACE("table " + std::to_string(t));
    Owned<CRecord> made(NewRecordForTable(t));
    const auto known = classes.find(t);
    const std::type_index expected = known == classes.end() ? std::type_index(typeid(CGenericRecord)) : known->second;
    EXPECT_EQ(std::type_index(typeid(*made)), expected);
    EXPECT_EQ(made->IsGeneric(), known == classes.end());
    Owned<CRecord> record = Attached(NewLifeCycleRecord, t);

    // Blank: zeros, blanks in code fields.
    EXPECT_EQ(record->isNew, 1);
    const TableDescriptor* table = record->Table();
    for (std::int16_t f = kRecordHeaderFields; f < table->fieldCount; ++f) {
      const FieldDescriptor& def = table->fields[f];
      const unsigned char* at = record->RecordData() + def.offset - kRecordHeaderBytes;
      const unsigned char blank = (def.type == kFourCharField || def.type == kTwoCharField) ? ' ' : 0;
      for (int i = 0; i < def.length; ++i) ASSERT_EQ(at[i], blank) << "field " << f;
    }

    // Insert, read back.
    SetSamples(*record, 1, Fields::kAll);
    ASSERT_EQ(record->Write(), noErr);
    EXPECT_EQ(record->isNew, 0);
    EXPECT_EQ(GetFileChangeCount(t), 1u);
    const std::uint32_t slot = record->Selection()->CurrentSlot();
    Owned<CRecord> stored = Reload(t, slot);
    ExpectSamples(*stored, 1, 1, "inserted");
    Str255 text;
    stored->GetFieldText(1, text);
    EXPECT_EQ(PStrToString(text), std::to_string(stored->Selection()->CurrentSequenceNumber()));

    // Change field by field through text: each field's display text stashed into a
    // record holding the other sample sets the field and shows as changed.
    Owned<CRecord> second = Attached(NewLifeCycleRecord, t);
    SetSamples(*second, 2, Fields::kAll);
    // A general code shows without its list's prefix letter, which the object stashes back
    // in front: the object must be set to the code's list.
    if (t == kGeneralTable) {
      unsigned char code[256] = {0};
      second->GetRawField(GeneralFields::Code, code);
      static_cast<CGeneral&>(*stored).SetPrefix(code[1]);
    }
    for (std::int16_t f = kRecordHeaderFields; f < table->fieldCount; ++f) {
      EXPECT_FALSE(stored->FieldChanged(f)) << "field " << f;
      if (CRecord::IsLongTextField(table->fields[f])) {
        stored->SetTextFromString(f, second->GetFieldString(f), 1023);
      } else {
        second->GetFieldText(f, text);
        stored->Stash(f, text);
      }
      EXPECT_EQ(Value(*stored, f), Value(*second, f)) << "field " << f << " text " << PStrToString(text);
      EXPECT_TRUE(stored->FieldChanged(f)) << "field " << f;
    }
    ASSERT_EQ(stored->Write(), noErr);
    EXPECT_EQ(GetFileChangeCount(t), 2u);
    // An ordinary write keeps the stored maintained fields.
    ExpectSamples(*Reload(t, slot), 1, 2, "modified");

    // The maintained-field lock: kind 39 around the read and the masked write.
    Owned<CRecord> locked = Reload(t, slot);
    ASSERT_TRUE(locked->LoadWithLock());
    locked->ReadLocked();
    ASSERT_EQ(gSession->depth, 1);
    EXPECT_EQ(gSession->transactionKinds[0], 39);
    SetSamples(*locked, 2, Fields::kMaintained);
    SetSamples(*locked, 1, Fields::kOrdinary);
    locked->Unlock();
    EXPECT_EQ(gSession->depth, 0);
    ExpectSamples(*Reload(t, slot), 2, 2, "unlocked");
    locked->ReadLocked();
    SetSamples(*locked, 1, Fields::kAll);
    locked->WriteUnlockAndEnd();
    EXPECT_EQ(gSession->depth, 0);
    ExpectSamples(*Reload(t, slot), 1, 1, "written and unlocked");

    // Delete.
    Owned<CRecord> doomed = Reload(t, slot);
    ASSERT_EQ(doomed->Selection()->DeleteRecord(), noErr);
    EXPECT_EQ(doomed->Selection()->Count(), 0);
    EXPECT_FALSE(SelectSlot(*doomed, slot));
    EXPECT_EQ(db.Table(t)->FileHdr()->recordCount, 0u);
  }
}


TEST_F(CurrentSchemaRecordTest, ABoundRecordTakesItsTablesBlankAtItsFirstUseAsTheBindWouldHave) {
  for (std::int16_t t = 0; t < CurrentSchema().tableCount; ++t) {
    SCOPED_TRACE("table " + std::to_string(t));
    std::vector<unsigned char> bound;  // the general path's buffer, blanked at the bind
    {
      StPathSwitch<&SFastPaths::blankRecordsAtFirstUse> general(false);
      Owned<CRecord> record = Attached(NewBaseRecord, t);
      EXPECT_FALSE(record->Buffer().WaitsBlank());
      bound.assign(record->RecordData(), record->RecordData() + record->Buffer().size());
    }
    StPathSwitch<&SFastPaths::blankRecordsAtFirstUse> fast(true);
    Owned<CRecord> record = Attached(NewBaseRecord, t);
    EXPECT_TRUE(record->Buffer().WaitsBlank());
    EXPECT_EQ(record->Buffer().size(), bound.size());
    // A copy of a waiting record waits too and takes a buffer of its own.
    Owned<CRecord> copy(static_cast<CRecord*>(record->Clone()));
    EXPECT_EQ(std::vector<unsigned char>(copy->RecordData(), copy->RecordData() + copy->Buffer().size()), bound);
    copy->RecordData()[0] ^= 0xFF;
    EXPECT_TRUE(record->Buffer().WaitsBlank());
    EXPECT_EQ(std::vector<unsigned char>(record->RecordData(), record->RecordData() + record->Buffer().size()), bound);
    EXPECT_FALSE(record->Buffer().WaitsBlank());
  }
}

TEST_F(CurrentSchemaRecordTest, AWaitingRecordTakesTheBlankOfTheLayoutAtItsFirstUse) {
  // The schema laid out again between the bind and the first use: the blank of the new
  // layout, which the blanks made before it no longer are.
  StPathSwitch<&SFastPaths::blankRecordsAtFirstUse> fast(true);
  FieldDescriptor& type = CurrentSchema().tables[kTransactionTable].fields[TransactionFields::Type];
  const std::int16_t wasType = type.type;
  const auto at = std::size_t(type.offset - kRecordHeaderBytes);
  Owned<CRecord> before = Attached(NewBaseRecord, kTransactionTable);
  EXPECT_EQ(before->RecordData()[at], 0);  // the old layout's blank made and kept
  Owned<CRecord> record = Attached(NewBaseRecord, kTransactionTable);
  type.type = kFourCharField;
  InitSchema(CurrentSchema());
  const unsigned char byte = record->RecordData()[at];
  type.type = wasType;
  InitSchema(CurrentSchema());
  EXPECT_EQ(byte, ' ');
}

// Account fields used below.
constexpr std::int16_t kAccountCode = AccountFields::Code;                // text 8, primary key
constexpr std::int16_t kAccountDescription = AccountFields::Description;  // text 64
constexpr std::int16_t kAccountColour = AccountFields::Colour;            // the Colour field
constexpr std::int16_t kAccountComments = AccountFields::Comments;        // long text 1024

Str255* P(const std::string& text, Str255& out) {
  CToPStr(text.c_str(), out);
  return &out;
}

TEST_F(CurrentSchemaRecordTest, ChunkedLongTextsHoldFourChunksOfAtMost255Bytes) {
  Owned<CRecord> account = Attached(NewBaseRecord, kAccountTable);
  std::string text;
  for (int i = 0; text.size() < 1500; ++i) text += char('a' + i % 26);
  account->SetLongText(kAccountComments, text.data(), std::int16_t(text.size()));
  const unsigned char* chunks = account->RecordData() + account->Field(kAccountComments).offset - kRecordHeaderBytes;
  for (int chunk = 0; chunk < 4; ++chunk) EXPECT_EQ(chunks[chunk * 256], 255) << chunk;
  EXPECT_EQ(account->GetFieldString(kAccountComments), text.substr(0, 1020));
  EXPECT_EQ(FieldText(*account, kAccountComments), text.substr(0, 255));  // the first chunk only
  char bounded[kBoundedTextSize];
  std::int16_t length = 0;
  EXPECT_EQ(std::string(account->GetFieldTextBounded(kAccountComments, bounded, &length)), text.substr(0, 1020));
  EXPECT_EQ(length, 1020);
  EXPECT_EQ(FieldText(*account, -1), "");

  ASSERT_EQ(account->Write(), noErr);
  Owned<CRecord> stored = Reload(kAccountTable, account->Selection()->CurrentSlot());
  EXPECT_EQ(stored->GetFieldString(kAccountComments), text.substr(0, 1020));

  // Text is never cut inside a UTF-8 sequence: "é" is two bytes, so a chunk takes 254.
  std::string accents;
  for (int i = 0; i < 600; ++i) accents += "\xC3\xA9";
  stored->SetTextFromString(kAccountComments, accents, 1023);
  EXPECT_EQ(chunks[0], 255);  // the first record's buffer is untouched
  const std::string whole = stored->GetFieldString(kAccountComments);
  EXPECT_EQ(whole, accents.substr(0, 4 * 254));

  // Each text set over a longer one empties the chunks past its own.
  const struct {
    std::size_t length;
    int chunkLengths[4];
  } shorter[] = {{1020, {255, 255, 255, 255}}, {300, {255, 45, 0, 0}}, {255, {255, 0, 0, 0}}, {0, {0, 0, 0, 0}}};
  const unsigned char* storedChunks =
      stored->RecordData() + stored->Field(kAccountComments).offset - kRecordHeaderBytes;
  for (const auto& c : shorter) {
    stored->SetTextFromString(kAccountComments, text.substr(0, c.length), 1023);
    EXPECT_EQ(stored->GetFieldString(kAccountComments), text.substr(0, c.length));
    for (int chunk = 0; chunk < 4; ++chunk) EXPECT_EQ(storedChunks[chunk * 256], c.chunkLengths[chunk]) << c.length;
  }

  // Stash puts the whole text into the first chunk and empties the others; a change past
  // the first chunk counts as a change.
  StashText(*stored, kAccountComments, "Short");
  EXPECT_EQ(stored->GetFieldString(kAccountComments), "Short");
  ASSERT_EQ(stored->Write(), noErr);
  StashText(*stored, kAccountComments, "SHORT");
  EXPECT_FALSE(stored->FieldChanged(kAccountComments));
  unsigned char* mine = stored->RecordData() + stored->Field(kAccountComments).offset - kRecordHeaderBytes;
  mine[256] = 4;
  std::memcpy(mine + 257, "tail", 4);
  EXPECT_TRUE(stored->FieldChanged(kAccountComments));
}

TEST_F(CurrentSchemaRecordTest, TextsCompareCaselesslyAndCutWithoutSplittingUTF8) {
  Owned<CRecord> account = Attached(NewBaseRecord, kAccountTable);
  StashText(*account, kAccountDescription, "Bank Account");
  ASSERT_EQ(account->Write(), noErr);
  StashText(*account, kAccountDescription, "BANK account");
  EXPECT_FALSE(account->FieldChanged(kAccountDescription));
  StashText(*account, kAccountDescription, "Bank Accounts");
  EXPECT_TRUE(account->FieldChanged(kAccountDescription));

  // "ééé" is six bytes: a cut to three keeps one whole "é".
  Str255 text;
  account->SetFieldTextCut(kAccountDescription, *P("\xC3\xA9\xC3\xA9\xC3\xA9", text), 4);
  EXPECT_EQ(FieldText(*account, kAccountDescription), "\xC3\xA9");
  account->SetFieldTextCut(kAccountDescription, *P("abc", text), 4);
  EXPECT_EQ(FieldText(*account, kAccountDescription), "abc");
  StashText(*account, kAccountDescription, "\xC3\xA9\xC3\xA9");
  account->GetFieldTextMax(kAccountDescription, text, 4);
  EXPECT_EQ(PStrToString(text), "\xC3\xA9?");  // the split sequence repaired
}

TEST_F(CurrentSchemaRecordTest, ColourFieldsReadAndTakeLabels) {
  Owned<CRecord> account = Attached(NewBaseRecord, kAccountTable);
  EXPECT_EQ(account->GetColour(), 0);
  for (const auto& [text, colour, label] : {std::tuple{"Red", 2, "Red"}, {"green", 6, "Green"}, {"5", 5, "Blue"},
                                            {"Plaid", 0, "None"}}) {
    StashText(*account, kAccountColour, text);
    EXPECT_EQ(account->GetColour(), colour) << text;
    EXPECT_EQ(FieldText(*account, kAccountColour), label) << text;
  }
  Owned<CRecord> memo = Attached(NewRecordForTable, kMemoTable);
  EXPECT_EQ(memo->GetColour(), 0);  // a table without a Colour field
}

TEST_F(CurrentSchemaRecordTest, NumbersAndFieldIndicesOutsideTheRecordAreBrokenInvariants) {
  std::string log;
  MessageCallback = [](bool, const char* text) { LogLines().append(text).append("\n"); };
  LogLines().clear();
  Owned<CRecord> account = Attached(NewBaseRecord, kAccountTable);
  const std::int16_t count = account->Table()->fieldCount;
  const unsigned char bytes[8] = {0};
  Str255 text;
  for (std::int16_t field : {std::int16_t(3), std::int16_t(-1), count}) {
    EXPECT_THROW(account->Stash(field, *P("1", text)), FatalExit) << field;
    EXPECT_THROW(account->SetField(field, bytes), FatalExit) << field;
  }
  EXPECT_THROW(account->GetNumber(kAccountCode), FatalExit);
  MessageCallback = nullptr;
  EXPECT_NE(LogLines().find("(CRecord::Stash, "), std::string::npos) << LogLines();
  EXPECT_NE(LogLines().find("(CRecord::SetField, "), std::string::npos);
  EXPECT_NE(LogLines().find("(CRecord::GetNumber, "), std::string::npos);

  // Money in units, doubles as stored, floats widened.
  const TableDescriptor* table = account->Table();
  for (std::int16_t f = kRecordHeaderFields; f < table->fieldCount; ++f) {
    const std::int16_t type = table->fields[f].type;
    if (type != kMoneyField && type != kDoubleField && type != kFloatField) continue;
    account->SetField(f, Sample(table->fields[f], 1, false).data());
    EXPECT_EQ(account->GetNumber(f), type == kMoneyField ? 12.34 : type == kDoubleField ? 2.5 : 0.75) << f;
  }
}

TEST_F(CurrentSchemaRecordTest, FieldsReadInPlaceAreTheBytesTheSelectionReads) {
  // Every field of every table, the header's and (raw) one past the last among them, over
  // data of random bytes (texts whose length byte runs past their field, long texts) and of
  // three-byte characters (a text cut inside one): the same raw bytes, short texts and their
  // strings both ways, and the bytes past them left as they were.
  std::mt19937 random(20251220);
  MessageCallback = [](bool, const char*) {};  // a field past the last is logged both ways
  for (std::int16_t t = 0; t < CurrentSchema().tableCount; ++t) {
    Owned<CRecord> record = Attached(NewBaseRecord, t);
    const TableDescriptor* table = record->Table();
    for (int round = 0; round < 4; ++round) {
      const std::size_t length = std::size_t(record->Selection()->RecordLength() - kRecordHeaderBytes);
      for (std::size_t i = 0; i < length; ++i)
        record->RecordData()[i] = round == 3 ? "\xE2\x82\xAC"[i % 3] : std::uint8_t(round == 2 ? 0xFF : random());
      for (std::int16_t f = 0; f <= table->fieldCount; ++f) {
        std::array<unsigned char, 300> read[2];
        for (const bool fast : {false, true}) {
          StStorageFastPaths paths(fast);
          read[fast].fill(0xA5);
          record->GetRawField(f, read[fast].data());
        }
        ASSERT_EQ(read[true], read[false]) << "table " << t << ", field " << f << ", round " << round;
        if (f == table->fieldCount) continue;
        for (const bool fast : {false, true}) {
          StStorageFastPaths paths(fast);
          read[fast].fill(0xA5);
          record->GetShortFieldText(f, read[fast].data(), 255);
        }
        ASSERT_EQ(read[true], read[false]) << "text of table " << t << ", field " << f << ", round " << round;
        std::string strings[2];
        for (const bool fast : {false, true}) {
          StStorageFastPaths paths(fast);
          strings[fast] = record->ShortFieldString(f);
        }
        ASSERT_EQ(strings[true], strings[false]) << "string of table " << t << ", field " << f << ", round " << round;
        ASSERT_EQ(strings[true], record->ShortFieldTextString(f));
        std::uint32_t numbers[2][3];
        for (const bool fast : {false, true}) {
          StStorageFastPaths paths(fast);
          numbers[fast][0] = RawField8(*record, f);
          numbers[fast][1] = RawField16(*record, f);
          numbers[fast][2] = RawField32(*record, f);
        }
        ASSERT_TRUE(std::equal(numbers[true], numbers[true] + 3, numbers[false]))
            << "number of table " << t << ", field " << f << ", round " << round;
      }
    }
  }
  MessageCallback = nullptr;
}

TEST_F(CurrentSchemaRecordTest, FieldsSetInPlaceAreTheBytesTheSelectionSets) {
  // Every settable field of every table, set from random bytes over a record of random
  // bytes: the same record both ways (numbers of each width, texts, long texts of which only
  // the first 256 bytes are set, and every byte beside the field left as it was).
  std::mt19937 random(20251221);
  for (std::int16_t t = 0; t < CurrentSchema().tableCount; ++t) {
    Owned<CRecord> record = Attached(NewBaseRecord, t);
    const TableDescriptor* table = record->Table();
    const std::size_t length = std::size_t(record->Selection()->RecordLength() - kRecordHeaderBytes);
    for (std::int16_t f = kRecordHeaderFields; f < table->fieldCount; ++f) {
      std::vector<unsigned char> before(length);
      for (unsigned char& byte : before) byte = std::uint8_t(random());
      std::array<unsigned char, 1100> bytes;
      for (unsigned char& byte : bytes) byte = std::uint8_t(random());
      std::vector<unsigned char> set[2];
      for (const bool fast : {false, true}) {
        StStorageFastPaths paths(fast);
        std::copy(before.begin(), before.end(), record->RecordData());
        record->SetField(f, bytes.data());
        set[fast].assign(record->RecordData(), record->RecordData() + length);
      }
      ASSERT_EQ(set[true], set[false]) << "table " << t << ", field " << f;
    }
  }
}

TEST_F(CurrentSchemaRecordTest, AFieldThatStashesAsScannedTakesTheCodecsScanAlone) {
  // Every field of every table's class that says so, over random bytes, with texts of every
  // kind (codes with and without a hyphen, numbers, dates, the price code, empty, long): the
  // record's Stash leaves the same bytes as the codec's scan into the field's place. It fails
  // when a class whose Stash has rules of its own (an account code, a price code) says so.
  std::mt19937 random(20251221);
  const std::vector<std::string> texts = {"", "A", "4000", "4000-SA", "pA", "1 234.50", "-7", "15/02/2024",
                                          "St\xC3\xBC", std::string(255, 'Z')};
  std::int32_t scanned = 0;
  for (std::int16_t t = 0; t < CurrentSchema().tableCount; ++t) {
    Owned<CRecord> record = Attached(NewRecordForTable, t);
    const TableDescriptor* table = record->Table();
    const std::size_t length = std::size_t(record->Selection()->RecordLength() - kRecordHeaderBytes);
    for (std::int16_t f = 0; f < table->fieldCount; ++f) {
      if (!record->StashesAsScanned(f)) continue;
      ++scanned;
      const FieldDescriptor& def = table->fields[f];
      for (const std::string& text : texts) {
        for (std::size_t i = 0; i < length; ++i) record->RecordData()[i] = std::uint8_t(random());
        std::vector<unsigned char> expected(record->RecordData(), record->RecordData() + length);
        Str255 p;
        StringToPStr(text, p);
        schm_scan(def, p, expected.data() + (def.offset - kRecordHeaderBytes));
        record->Stash(f, p);
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), record->RecordData()))
            << "table " << t << ", field " << f << ", text '" << text << "'";
      }
    }
  }
  EXPECT_GT(scanned, 500);
  // The local engine scans; the fields with their own rules and the long texts do not say so.
  Owned<CRecord> line = Attached(NewRecordForTable, kDetailTable);
  Owned<CRecord> trans = Attached(NewRecordForTable, kTransactionTable);
  EXPECT_TRUE(line->Selection()->ScansFieldText());
  EXPECT_FALSE(line->StashesAsScanned(DetailFields::Account));
  EXPECT_FALSE(line->StashesAsScanned(DetailFields::Description));
  EXPECT_FALSE(trans->StashesAsScanned(TransactionFields::ProdPriceCode));
  EXPECT_TRUE(trans->StashesAsScanned(TransactionFields::TheirRef));
}

// Records what the record model asks of the services above it.
class FakeServices : public MRecordServices {
 public:
  void MakeCodeSummary(CRecord& record, StringPtr summary) override {
    CToPStr(("#" + FieldText(record, 4)).c_str(), summary);
  }
  bool IsCodeCacheLoaded(std::int16_t) override { return loaded; }
  void AppendToCodeCache(std::int16_t table, ConstStr255Param summary) override {
    calls.push_back("append " + std::to_string(table) + " " + PStrToString(summary));
  }
  void RemoveFromCodeCache(ConstStr255Param summary, std::int16_t table) override {
    calls.push_back("remove " + std::to_string(table) + " " + PStrToString(summary));
  }
  void EmptyCodeCache(std::int16_t table) override { calls.push_back("empty " + std::to_string(table)); }
  void NoteCodeCacheChange(std::int16_t table, ConstStr255Param old, ConstStr255Param now) override {
    calls.push_back("note " + std::to_string(table) + " '" + PStrToString(old) + "' '" + PStrToString(now) + "'");
  }
  std::int32_t ServerTransactionDepth() override { return depth; }

  bool loaded = true;
  std::int32_t depth = 0;
  std::vector<std::string> calls;
};

TEST_F(CurrentSchemaRecordTest, WritesKeepTheCodeCacheInStepForRecordsLoadedWithALock) {
  FakeServices services;
  SetRecordServices(&services);
  Owned<CRecord> name = Attached(NewRecordForTable, kNameTable);
  StashText(*name, 4, "N1");
  ASSERT_EQ(name->Write(), noErr);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"append 10 #N1"}));

  services.calls.clear();
  name->ReadCurrent();
  StashText(*name, 4, "N0");
  ASSERT_EQ(name->Write(), noErr);  // not loaded with a lock: no summary to compare
  EXPECT_TRUE(services.calls.empty());

  ASSERT_TRUE(name->LoadWithLock());
  EXPECT_EQ(PStrToString(name->codeSummary), "#N0");
  StashText(*name, 4, "N2");
  ASSERT_EQ(name->Write(), noErr);
  EXPECT_EQ(services.calls, (std::vector<std::string>{"remove 10 #N0", "append 10 #N2", "note 10 '#N0' '#N2'"}));

  // An account empties the Ledger cache even when its own summary did not change.
  for (std::int16_t table : {kAccountTable, kDepartmentTable}) {
    Owned<CRecord> record = Attached(NewRecordForTable, table);
    StashText(*record, 4, "C1");
    ASSERT_EQ(record->Write(), noErr);
    ASSERT_TRUE(record->LoadWithLock());
    services.calls.clear();
    ASSERT_EQ(record->Write(), noErr);
    const std::string own = "note " + std::to_string(table) + " '' ''";
    EXPECT_EQ(services.calls, (std::vector<std::string>{"empty 1", "note 1 '' ''", own})) << table;
  }
}

// The server side of a server document's transactions: the kinds begun, the ends.
class FakeServerTransactions : public MServerTransactions {
 public:
  std::int32_t BeginTransaction(DbTransactionKind kind) override {
    begun.push_back(kind);
    return 70 + kind;
  }
  void EndTransaction(std::int32_t reference) override { ended.push_back(reference); }
  void WriteGlobalArea(std::int16_t) override {}
  std::vector<int> begun;
  std::vector<std::int32_t> ended;
};

TEST_F(CurrentSchemaRecordTest, WriteOpensItsOwnTransactionOnlyWhereItMust) {
  // A local document, no string space: none of its own.
  auto* watching = new WatchingSelection(db.Table(kNameTable));
  Owned<CRecord> name(NewRecordForTable(kNameTable));
  name->AttachSelection(watching);
  name->ownsSelection = 1;
  ASSERT_EQ(name->Write(), noErr);
  ASSERT_EQ(name->Write(), noErr);
  EXPECT_EQ(watching->open, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(GetFileChangeCount(kNameTable), 2u);

  // A server document: kind 3 or 4 unless a server transaction is open.
  FakeServices services;
  FakeServerTransactions server;
  SetRecordServices(&services);
  SetServerTransactions(&server);
  EnterServerClientMode(nullptr);
  gSession = nullptr;
  name->Clear();
  StashText(*name, 4, "N2");  // Code is a primary key
  ASSERT_EQ(name->Write(), noErr);
  ASSERT_EQ(name->Write(), noErr);
  services.depth = 1;
  ASSERT_EQ(name->Write(), noErr);
  LeaveServerClientMode();
  SetServerTransactions(nullptr);
  gSession = session;
  EXPECT_EQ(server.begun, (std::vector<int>{3, 4}));
  EXPECT_EQ(server.ended, (std::vector<std::int32_t>{73, 74}));
  EXPECT_EQ(GetFileChangeCount(kNameTable), 5u);
  EXPECT_EQ(GetFileChangeCount(kAccountTable), 0u);
}

// A local selection whose editing lock another user holds.
class RefusingSelection : public CFilesystemSelection {
 public:
  using CFilesystemSelection::CFilesystemSelection;
  bool LoadRecordWithLock(void*) override { return false; }
};

TEST_F(CurrentSchemaRecordTest, ARefusedLockChangesNothingAndReadWithLockDies) {
  Owned<CRecord> stored = Attached(NewBaseRecord, kAccountTable);
  StashText(*stored, kAccountDescription, "Stored");
  ASSERT_EQ(stored->Write(), noErr);

  Owned<CRecord> account(NewRecordForTable(kAccountTable));
  account->AttachSelection(new RefusingSelection(db.Table(kAccountTable)));
  account->ownsSelection = 1;
  ASSERT_TRUE(SelectSlot(*account, stored->Selection()->CurrentSlot()));
  StashText(*account, kAccountDescription, "Mine");
  EXPECT_FALSE(account->LoadWithLock());
  try {
    account->ReadWithLock();
    ADD_FAILURE() << "no DieException";
  } catch (const DieException& e) {
    EXPECT_STREQ(e.what(), "ReadWithLock failed to get write lock");
  }
  EXPECT_EQ(FieldText(*account, kAccountDescription), "Mine");
  EXPECT_EQ(account->isNew, 1);
  EXPECT_EQ(PStrToString(account->codeSummary), "");
}

TEST_F(CurrentSchemaRecordTest, ALockGuardEndsTheLockTransactionOnAnException) {
  Owned<CRecord> account = Attached(NewBaseRecord, kAccountTable);
  ASSERT_EQ(account->Write(), noErr);
  try {
    StLockedRecord lock(*account);
    EXPECT_EQ(gSession->depth, 1);
    throw std::runtime_error("handler failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(gSession->depth, 0);
}

TEST_F(CurrentSchemaRecordTest, ClonesOwnTheirBuffersAndACloneOfAnOwnedSelection) {
  LogLines().clear();
  MessageCallback = [](bool isError, const char* text) {
    LogLines().append(isError ? "[ERROR] " : "").append(text).append("\n");
  };
  for (std::int16_t table : {kAccountTable, kLinkTable}) {
    Owned<CRecord> source = Attached(NewRecordForTable, table);
    source->SetTextFromString(4, "Src", 100);
    ASSERT_EQ(source->Write(), noErr);
    const std::uint32_t slot = source->Selection()->CurrentSlot();
    Owned<CRecord> copy(static_cast<CRecord*>(source->Clone()));
    EXPECT_EQ(std::type_index(typeid(*copy)), std::type_index(typeid(*source)));
    EXPECT_EQ(copy->IsGeneric(), table == kLinkTable);
    EXPECT_EQ(copy->ownsSelection, 1);
    EXPECT_NE(copy->Selection(), source->Selection());
    EXPECT_NE(copy->RecordData(), source->RecordData());
    copy->SetTextFromString(4, "Cpy", 100);
    EXPECT_EQ(source->GetFieldString(4), "Src");
    // The source goes first: the copy's selection is its own and still finds the record
    // (ASan would see a use after free otherwise).
    source.reset();
    EXPECT_EQ(copy->GetFieldString(4), "Cpy");
    ASSERT_TRUE(SelectSlot(*copy, slot));
    ASSERT_TRUE(copy->LoadAt(0));
    EXPECT_EQ(copy->GetFieldString(4), "Src");
  }
  MessageCallback = nullptr;
  EXPECT_NE(LogLines().find("[ERROR] Copied CRecord with owned selection"), std::string::npos);

  // A record that does not own its selection shares it with its copy, which owns nothing.
  Owned<CSelection> shared(NewSelection(kAccountTable));
  Owned<CRecord> borrower(NewRecordForTable(kAccountTable));
  borrower->AttachSelection(shared.get());
  Owned<CRecord> copy(static_cast<CRecord*>(borrower->Clone()));
  EXPECT_EQ(copy->Selection(), shared.get());
  EXPECT_EQ(copy->ownsSelection, 0);
}

// A local selection standing in for the server proxy.
class RemoteSelection : public CFilesystemSelection {
 public:
  using CFilesystemSelection::CFilesystemSelection;
  bool IsRemote() const override { return true; }
};

TEST_F(CurrentSchemaRecordTest, AsTextIsTheStoredFullTextLocallyAndTheFieldsOtherwise) {
  Owned<CRecord> account = Attached(NewBaseRecord, kAccountTable);
  StashText(*account, kAccountDescription, "Bank Account");
  StashText(*account, kAccountColour, "Red");
  ASSERT_EQ(account->Write(), noErr);
  StashText(*account, kAccountDescription, "Not yet written");
  const std::string local = account->AsText(false);
  EXPECT_NE(local.find("Bank Account"), std::string::npos) << local;
  EXPECT_NE(local.find("Red"), std::string::npos) << local;
  EXPECT_EQ(local.find("Not yet written"), std::string::npos) << local;

  Owned<CRecord> item(NewRecordForTable(kListsTable));
  item->AttachSelection(new RemoteSelection(db.Table(kListsTable)));
  item->ownsSelection = 1;
  EXPECT_EQ(item->AsText(false), " ");
  StashText(*item, ListsFields::ListID, "Stock Locations");
  StashText(*item, ListsFields::Item, "Shelf\t1");
  StashText(*item, ListsFields::UserNum, "2.5");  // a double: only with all
  EXPECT_EQ(item->AsText(false), " Stock Locations Shelf 1 ");
  const std::string all = item->AsText(true);
  EXPECT_EQ(all.rfind(" Stock Locations Shelf 1 2.5", 0), 0u) << all;
}

TEST_F(CurrentSchemaRecordTest, AStockLocationIsDeletableOnlyWhenProvedUnused) {
  Owned<CRecord> item = Attached(NewRecordForTable, kListsTable);
  StashText(*item, ListsFields::ListID, "Colours");
  StashText(*item, ListsFields::Item, "Shelf 1");
  EXPECT_TRUE(item->CanDelete());
  // A stock location stays on its list while an inventory record names it.
  StashText(*item, ListsFields::ListID, "Stock Locations");
  EXPECT_TRUE(item->CanDelete());
  Owned<CRecord> stock = Attached(NewRecordForTable, kInventoryTable);
  StashText(*stock, InventoryFields::Location, "Shelf 2");
  ASSERT_EQ(stock->Write(), noErr);
  EXPECT_TRUE(item->CanDelete());
  StashText(*stock, InventoryFields::Location, "Shelf 1");
  ASSERT_EQ(stock->Write(), noErr);
  EXPECT_FALSE(item->CanDelete());
}

TEST(RecordFactory, SubRecordTablesHaveTheirClasses) {
  for (const auto& [table, type] : {std::pair{kDetailTable, std::type_index(typeid(CDetail))},
                                    {kContactsTable, std::type_index(typeid(CPerson))},
                                    {kBuildTable, std::type_index(typeid(CBuildRec))},
                                    {kMemoTable, std::type_index(typeid(CContact))}}) {
    Owned<CRecord> record(NewSubRecordForTable(table));
    EXPECT_EQ(std::type_index(typeid(*record)), type) << table;
  }
  EXPECT_THROW(NewSubRecordForTable(kTransactionTable), FatalExit);
}

TEST(RecordTextChecks, ControlsAndLineControls) {
  const struct {
    const char* text;
    bool noControls, onlyLineControls;
  } cases[] = {{"", true, true}, {"plain", true, true}, {"a\nb\rc\vd", false, true}, {"tab\there", false, false}};
  for (const auto& c : cases) {
    Str255 text;
    CToPStr(c.text, text);
    EXPECT_EQ(CRecord::PStrHasNoControls(text), c.noControls) << c.text;
    EXPECT_EQ(CRecord::PStrHasOnlyLineControls(text), c.onlyLineControls) << c.text;
  }
}

}  // namespace
