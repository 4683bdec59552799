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
  // A template with a string space is cleared afresh each time (ClearNameTemplate). Asked
  // just after the clearing: a record that is the copy of one cleared image holds its bytes.
  if (mNameTemplate->stringSpace) return false;
  return mKept.MatchesReferences(ImageOf(Trans()), ImageOf(*mNameTemplate), mNameCopy, mTransCopy);
}

std::string_view CImportTrn::LineAsRead() {
  // A line whose fields are the same as another's holds the same bytes: the split is a
  // function of them in the tab modes, the only ones whose lines are left unsplit. Once
  // the first line is read, every later one comes unsplit.
  CTextScanner& scanner = *Scanner();
  scanner.SplitOnDemand(true);
  return scanner.LineAsRead();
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
  // The line as read, before its reading splits it.
  mLineAsRead.assign(LineAsRead());
  ReadLine();
  if (cleared && mResult->errors == errors && mTransErrors == transErrors && mRecurrence.empty()) KeepReading();
}

void CImportTrn::KeepReading() {
  if (mKept.LineReference().empty()) {
    mDetails.selection->BlankRecordInto(mKept.LineReference(),
                                        std::size_t(mDetails.selection->RecordLength() - kRecordHeaderBytes));
  }
  // Every line is one the reading made (LineFor), in line order; a line split before its
  // reading (the first) or empty is read again.
  if (mLineAsRead.empty() || mReadLines.size() != std::size_t(LineCount()) || mLineKeys.size() != mReadLines.size() ||
      !mKept.Begin())
    return;
  CKeptReadings::SReading reading;
  reading.line = mKept.Append(mLineAsRead.data(), mLineAsRead.size());
  reading.trans = mKept.AppendRuns(mKept.TransReference(), Trans().RecordData());
  // A name the reading left as cleared, which ReadAndKeep found equal to the reference, has
  // no runs to look for.
  if (!mNameUntouched) reading.name = mKept.AppendRuns(mKept.NameReference(), mNameTemplate->RecordData());
  // The marks, which most lines repeat, shared with the line before when the same.
  reading.assigned = mKept.AppendMarks(0, mAssigned);
  reading.givenName = mKept.AppendMarks(1, mGivenName);
  mGivenWords.clear();
  for (const auto& bits : mGivenDetail) mGivenWords.push_back(bits.to_ullong());
  reading.givenDetail = mKept.AppendShared(2, mGivenWords.data(), mGivenWords.size() * sizeof(std::uint64_t));
  for (std::size_t i = 0; i < mReadLines.size(); ++i) mKept.AddLine(mLineKeys[i], mReadLines[i]->RecordData());
  reading.lines = mKept.AppendLines();
  reading.lineValues = mLineValues;
  mKept.Finish(mLine, reading);
}

bool CImportTrn::TakeKeptReading() {
  if (mPass != 1 || !KeepsReadings()) return false;
  const std::string_view line = LineAsRead();
  if (line.empty()) return false;
  const CKeptReadings::SReading* reading =
      mKept.Find(mLine, {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
  if (!reading || !ClearedAsReferences()) return false;
  const std::span<const std::uint8_t> trans = ImageOf(Trans()), name = ImageOf(*mNameTemplate);
  ApplyChangedRuns(mKept.Bytes(reading->trans), Trans().RecordData(), trans.size());
  ApplyChangedRuns(mKept.Bytes(reading->name), mNameTemplate->RecordData(), name.size());
  mAssigned.MarkAll(mKept.MarksOf(0, reading->assigned));
  mGivenName.MarkAll(mKept.MarksOf(1, reading->givenName));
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
    CDetail& line = LineFor(std::int16_t(key >> 16), key & 0xFFFF, blank);
    ApplyChangedRuns(lines.subspan(p + 8, length), line.RecordData(), blank.size());
    p += 8 + length;
  }
  mLineValues = reading->lineValues;
  // The lines come in order: the readings before this one are done with.
  mKept.Passed(*reading);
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
