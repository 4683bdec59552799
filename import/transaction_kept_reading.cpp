// The transaction importer's kept readings: what the check pass read of a source line, taken
// by the import pass instead of reading the line again (kept_readings.h); and, for a line
// whose finishing and checks cannot come out otherwise in the import pass, the transaction
// and lines as the check pass finished and checked them, which the import pass writes as
// they are.
#include <cstring>

#include "documents/document_hooks.h"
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
  return gFastPaths.import && mMap.keyField == 0 && !mOnePass && mResult && mResult->importAfterCheck;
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
  mErrorsBeforeReading = errors;
  // The line as read, before its reading splits it.
  mLineAsRead.assign(LineAsRead());
  ReadLine();
  if (cleared && mResult->errors == errors && mTransErrors == transErrors && mRecurrence.empty()) HoldReading();
}

void CImportTrn::HoldReading() {
  if (mKept.LineReference().empty()) {
    mDetails.selection->BlankRecordInto(mKept.LineReference(),
                                        std::size_t(mDetails.selection->RecordLength() - kRecordHeaderBytes));
  }
  // Every line is one the reading made (LineFor), in line order; a line split before its
  // reading (the first) or empty is read again.
  if (mLineAsRead.empty() || mReadLines.size() != std::size_t(LineCount()) || mLineKeys.size() != mReadLines.size())
    return;
  // Without finished transactions to keep, the reading is kept at once from the records.
  const bool copy = ReusesChecked();
  SHeldReading& held = mHeld;
  held.held = true;
  // Lean, while the finished transactions are kept, a transaction that may be kept as far
  // as its reading tells holds no copy of it: should its finished one not be kept after all,
  // the import pass reads the line again.
  held.bare = gFastPaths.importLeanKeeping && mCheckedKeptLast && MayKeepChecked();
  if (held.bare) return;
  const std::span<const std::uint8_t> trans = ImageOf(Trans());
  if (copy) held.trans.assign(trans.begin(), trans.end());
  held.transImage = copy ? held.trans.data() : trans.data();
  // A name the reading left as cleared, which ReadAndKeep found equal to the reference, has
  // no runs to look for.
  held.nameImage = nullptr;
  if (!mNameUntouched) {
    const std::span<const std::uint8_t> name = ImageOf(*mNameTemplate);
    if (copy) held.name.assign(name.begin(), name.end());
    held.nameImage = copy ? held.name.data() : name.data();
  }
  if (copy) {
    held.assigned = mAssigned;
    held.givenName = mGivenName;
    held.keys = mLineKeys;
  }
  held.assignedMarks = copy ? &held.assigned : &mAssigned;
  held.givenNameMarks = copy ? &held.givenName : &mGivenName;
  held.lineKeys = copy ? std::span<const std::uint32_t>(held.keys) : std::span<const std::uint32_t>(mLineKeys);
  held.givenDetail.clear();
  for (const auto& bits : mGivenDetail) held.givenDetail.push_back(bits.to_ullong());
  const std::size_t length = mKept.LineReference().size();
  if (copy) held.lines.resize(mReadLines.size() * length);
  held.lineImages.clear();
  for (std::size_t i = 0; i < mReadLines.size(); ++i) {
    if (copy) std::memcpy(held.lines.data() + i * length, mReadLines[i]->RecordData(), length);
    held.lineImages.push_back(copy ? held.lines.data() + i * length : mReadLines[i]->RecordData());
  }
  held.lineValues = mLineValues;
  if (copy) return;
  KeepReading();
  held.held = false;
}

void CImportTrn::KeepReading() {
  const SHeldReading& held = mHeld;
  if (!held.held || !mKept.Begin()) return;
  CKeptReadings::SReading reading;
  mKept.KeepLine(reading, {reinterpret_cast<const std::uint8_t*>(mLineAsRead.data()), mLineAsRead.size()});
  reading.trans = mKept.AppendRuns(mKept.TransReference(), held.transImage);
  if (held.nameImage) reading.name = mKept.AppendRuns(mKept.NameReference(), held.nameImage);
  // The marks, which most lines repeat, shared with the line before when the same.
  reading.assigned = mKept.AppendMarks(0, *held.assignedMarks);
  reading.givenName = mKept.AppendMarks(1, *held.givenNameMarks);
  reading.givenDetail =
      mKept.AppendShared(2, held.givenDetail.data(), held.givenDetail.size() * sizeof(std::uint64_t));
  for (std::size_t i = 0; i < held.lineKeys.size(); ++i) mKept.AddLine(held.lineKeys[i], held.lineImages[i]);
  reading.lines = mKept.AppendLines();
  reading.lineValues = held.lineValues;
  mKept.Finish(mLine, reading);
}

void CImportTrn::KeepCheckedOrRead() {
  if (!mHeld.held) return;
  mCheckedKeptLast = KeepChecked();
  if (!mCheckedKeptLast && !mHeld.bare) KeepReading();
  mHeld.held = false;
}

CKeptReadings::SPart CImportTrn::KeepLines() {
  for (std::size_t i = 0; i < mReadLines.size(); ++i) mKept.AddLine(mLineKeys[i], mReadLines[i]->RecordData());
  return mKept.AppendLines();
}

void CImportTrn::RestoreLines(std::span<const std::uint8_t> lines) {
  const std::vector<std::uint8_t>& blank = mKept.LineReference();
  for (std::size_t p = 0; p + 8 <= lines.size();) {
    const std::uint32_t key = ReadLittle32(lines.data() + p), length = ReadLittle32(lines.data() + p + 4);
    CDetail& line = LineFor(std::int16_t(key >> 16), key & 0xFFFF, blank);
    ApplyChangedRuns(lines.subspan(p + 8, length), line.RecordData(), blank.size());
    p += 8 + length;
  }
}

bool CImportTrn::TakeKeptReading() {
  if (mPass != 1 || !KeepsReadings()) return false;
  const std::string_view line = LineAsRead();
  if (line.empty()) return false;
  const CKeptReadings::SReading* reading =
      mKept.Find(mLine, {reinterpret_cast<const std::uint8_t*>(line.data()), line.size()});
  // A finished reading holds only what the write needs.
  if (!reading || reading->finished || !ClearedAsReferences()) return false;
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
  RestoreLines(mKept.Bytes(reading->lines));
  mLineValues = reading->lineValues;
  // The lines come in order: the readings before this one are done with.
  mKept.Passed(mLine, *reading);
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

bool CImportTrn::ReusesChecked() const { return mReusesChecked && KeepsReadings(); }

void CImportTrn::DecideCheckedReuse() {
  // Other users may change the books of a server between the passes, which the import
  // pass's checks would see.
  mReusesChecked = gFastPaths.importCheckedReuse && !mCreateNames && !mCreateJobs && mEntriesByKind.before.empty() &&
                   mEntriesByKind.after.empty() && !DocumentHooks().IsServerClient();
  mCheckedKeptLast = false;
}

bool CImportTrn::MayKeepChecked() {
  // Only a line the check pass read and finished without a word: a warning is said again
  // by the import pass's reading.
  if (mUnrepeatable || !mRecurrence.empty() || mResult->errors != mErrorsBeforeReading || !ReusesChecked())
    return false;
  const CTransaction& trans = Trans();
  const std::size_t count = std::size_t(LineCount());
  if (trans.stringSpace || trans.stringSelection || count == 0 || mReadLines.size() != count ||
      mLineKeys.size() != count)
    return false;
  for (const CDetail* line : mReadLines)
    if (line->stringSpace || line->stringSelection) return false;
  return true;
}

bool CImportTrn::KeepChecked() {
  if (!MayKeepChecked()) return false;
  CTransaction& trans = Trans();
  if (!mKept.Begin()) return true;  // nothing more is kept
  CKeptReadings::SReading reading;
  mKept.KeepLine(reading, {reinterpret_cast<const std::uint8_t*>(mLineAsRead.data()), mLineAsRead.size()});
  reading.trans = mKept.AppendRuns(mKept.TransReference(), trans.RecordData());
  reading.lines = KeepLines();
  reading.finished = true;
  mKept.Finish(mLine, reading);
  return true;
}

bool CImportTrn::WriteChecked(std::int32_t& errors) {
  if (mPass != 1 || !ReusesChecked()) return false;
  const std::string_view text = LineAsRead();
  if (text.empty()) return false;
  const CKeptReadings::SReading* reading =
      mKept.Find(mLine, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  if (!reading || !reading->finished) return false;
  // BeginTransaction's clearing of the transaction and its lines. The name template, which
  // the write does not read, stays as the last transaction left it, with its marks, for the
  // next clearing to restore.
  if (!mFixedReady) PrepareFixedValues();
  mLookups.EndTransaction();
  ClearDetails();
  ClearTransaction();
  if (!mKept.MatchesTransReference(ImageOf(Trans()), mTransCopy)) return false;
  // The lines first: made while the transaction is cleared, they are copies of one kept line
  // (NewReadLine), whatever the transaction's period and type.
  RestoreLines(mKept.Bytes(reading->lines));
  ApplyChangedRuns(mKept.Bytes(reading->trans), Trans().RecordData(), ImageOf(Trans()).size());
  mKept.Passed(mLine, *reading);
  mTransErrors = 0;
  mRecurrence.clear();
  mFirstLine = false;
  WriteTransaction(false);
  errors = mTransErrors;
  ClearDetails();
  return true;
}
