// The transaction importer's kept readings: what the check pass read of a source line, taken
// by the import pass instead of reading the line again (kept_readings.h).
#include <cstring>

#include "import/import_fast_paths.h"
#include "import/transaction_importer.h"
#include "foundation/byte_order.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/schema.h"
#include "storage/text_file.h"
#include "storage/text_scanner.h"

namespace {

std::span<const std::uint8_t> ImageOf(CRecord& record) {
  return {record.RecordData(), std::size_t(record.selection->RecordLength() - kRecordHeaderBytes)};
}

}  // namespace

bool CImportTrn::KeepsReadings() const {
  return gImportFastPaths && mMap.keyField == 0 && !mOnePass && mResult && mResult->importAfterCheck;
}

bool CImportTrn::ClearedAsReferences() {
  // A template with a string space is cleared afresh each time (ClearNameTemplate).
  if (mNameTemplate->stringSpace) return false;
  return mKept.MatchesReferences(ImageOf(Trans()), ImageOf(*mNameTemplate));
}

std::span<const std::uint8_t> CImportTrn::SplitBytes() {
  const CTextScanner& scanner = *Scanner();
  const std::size_t length = std::size_t(scanner.lineLength), starts = std::size_t(scanner.FieldCount()) * 2;
  mSplitBytes.resize(4 + length + starts);
  WriteLittle32(mSplitBytes.data(), std::uint32_t(length));
  if (length) std::memcpy(mSplitBytes.data() + 4, scanner.lineBuffer, length);
  if (starts) std::memcpy(mSplitBytes.data() + 4 + length, *scanner.fieldStarts, starts);
  return mSplitBytes;
}

bool CImportTrn::IsLongTextCell(const CMapEntry& entry) const {
  if ((entry.table == kTransactionTable && entry.field == TransactionFields::Description) ||
      (entry.table == kDetailTable && entry.field == DetailFields::Description))
    return true;
  const TableDescriptor* table = SchemaTable(entry.table);
  return table && entry.field >= 0 && entry.field < table->fieldCount && table->fields[entry.field].IsLongText();
}

void CImportTrn::ReadAndKeep() {
  if (mPass != 0 || !KeepsReadings()) return ReadLine();
  const bool cleared = ClearedAsReferences();
  const std::int32_t errors = mResult->errors, transErrors = mTransErrors;
  // The line as split, before its reading (which may change the buffer).
  SplitBytes();
  ReadLine();
  if (cleared && mResult->errors == errors && mTransErrors == transErrors && mRecurrence.empty()) KeepReading();
}

void CImportTrn::KeepReading() {
  if (mKept.LineReference().empty()) {
    mDetails.selection->BlankRecordInto(mKept.LineReference(),
                                        std::size_t(mDetails.selection->RecordLength() - kRecordHeaderBytes));
    // A line keeps about four times its own bytes (its split bytes and field starts, the runs).
    std::uint32_t length = 0;
    if (mSource && mSource->GetEOF(&length) == noErr) mKept.Reserve(std::size_t(length) * 4);
  }
  // Every line is one the reading made (LineFor), in line order.
  if (mReadLines.size() != std::size_t(LineCount()) || mLineKeys.size() != mReadLines.size() || !mKept.Begin()) return;
  CKeptReadings::SReading reading;
  reading.line = mKept.Append(mSplitBytes.data(), mSplitBytes.size());
  reading.trans = mKept.AppendRuns(mKept.TransReference(), Trans().RecordData());
  reading.name = mKept.AppendRuns(mKept.NameReference(), mNameTemplate->RecordData());
  const auto marks = [this](const CFieldMarks& marked) {
    mMarkedFields.clear();
    marked.ForEach([this](std::int16_t field) { mMarkedFields.push_back(field); });
    return mKept.Append(mMarkedFields.data(), mMarkedFields.size() * sizeof(std::int16_t));
  };
  reading.assigned = marks(mAssigned);
  reading.givenName = marks(mGivenName);
  const std::uint32_t givenAt = mKept.Size();
  for (const auto& bits : mGivenDetail) {
    const std::uint64_t word = bits.to_ullong();
    mKept.Append(&word, sizeof word);
  }
  reading.givenDetail = {givenAt, mKept.Size() - givenAt};
  const std::uint32_t linesAt = mKept.Size();
  for (std::size_t i = 0; i < mReadLines.size(); ++i) {
    std::uint8_t head[8];
    WriteLittle32(head, mLineKeys[i]);
    const CKeptReadings::SPart headPart = mKept.Append(head, sizeof head);
    const CKeptReadings::SPart runs = mKept.AppendRuns(mKept.LineReference(), mReadLines[i]->RecordData());
    mKept.Patch32(headPart.at + 4, runs.length);
  }
  reading.lines = {linesAt, mKept.Size() - linesAt};
  reading.lineValues = mLineValues;
  mKept.Finish(mLine, reading);
}

bool CImportTrn::TakeKeptReading() {
  if (mPass != 1 || !KeepsReadings()) return false;
  const CKeptReadings::SReading* reading = mKept.Find(mLine, SplitBytes());
  if (!reading || !ClearedAsReferences()) return false;
  const std::span<const std::uint8_t> trans = ImageOf(Trans()), name = ImageOf(*mNameTemplate);
  ApplyChangedRuns(mKept.Bytes(reading->trans), Trans().RecordData(), trans.size());
  ApplyChangedRuns(mKept.Bytes(reading->name), mNameTemplate->RecordData(), name.size());
  const auto marks = [this](CKeptReadings::SPart part, CFieldMarks& into) {
    const std::span<const std::uint8_t> bytes = mKept.Bytes(part);
    for (std::size_t p = 0; p + 2 <= bytes.size(); p += 2) {
      std::int16_t field;
      std::memcpy(&field, bytes.data() + p, sizeof field);
      into.Mark(field);
    }
  };
  marks(reading->assigned, mAssigned);
  marks(reading->givenName, mGivenName);
  const std::span<const std::uint8_t> given = mKept.Bytes(reading->givenDetail);
  for (std::size_t i = 0; i < mGivenDetail.size() && (i + 1) * 8 <= given.size(); ++i) {
    std::uint64_t bits;
    std::memcpy(&bits, given.data() + i * 8, sizeof bits);
    mGivenDetail[i] = std::bitset<64>(bits);
  }
  const std::span<const std::uint8_t> lines = mKept.Bytes(reading->lines);
  const std::vector<std::uint8_t>& blank = mKept.LineReference();
  for (std::size_t p = 0; p + 8 <= lines.size();) {
    const std::uint32_t key = ReadLittle32(lines.data() + p), length = ReadLittle32(lines.data() + p + 4);
    CDetail& line = LineFor(std::int16_t(key >> 16), key & 0xFFFF);
    std::memcpy(line.RecordData(), blank.data(), blank.size());
    ApplyChangedRuns(lines.subspan(p + 8, length), line.RecordData(), blank.size());
    p += 8 + length;
  }
  mLineValues = reading->lineValues;
  // A long text may reach its record's string space, which the runs do not hold: on a
  // record with one, its cells are read again.
  for (std::int32_t column : mLongTextColumns) {
    const CMapEntry& entry = mMap.entries[std::size_t(column - 1)];
    const CRecord* record = entry.table == kTransactionTable ? &Trans()
                            : entry.table == kNameTable      ? mNameTemplate.get()
                            : mReadLines.empty()             ? nullptr
                                                             : mReadLines.front();
    if (record && record->stringSelection) ReadCell(column, entry);
  }
  mFirstLine = false;
  return true;
}
