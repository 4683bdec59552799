#include "import/transaction_importer.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "accounting/detail_lines.h"
#include "accounting/order_transactions.h"
#include "accounting/posting_command.h"
#include "accounting/posting_as_written.h"
#include "accounting/progressive_posting.h"
#include "accounting/reference_numbers.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/default_date.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "import/import_fast_paths.h"
#include "import/transaction_recall.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "script/name_table.h"
#include "script/identifier.h"
#include "script/script_value.h"
#include "selection/record_field_names.h"
#include "storage/schema.h"
#include "storage/key_batch.h"
#include "storage/session.h"
#include "storage/text_file.h"
#include "storage/text_scanner.h"
#include "storage/transaction_kinds.h"

namespace {

std::string WithoutLineFeeds(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
  return text;
}

// A Detail field of whichever detail line is current while an expression is evaluated (the
// line's field as the language sees it; an empty text while none is).
class CCurrentDetailField : public CVariable {
 public:
  CCurrentDetailField(CDetail* const* line, std::int16_t field) : mLine(line), mField(field) {
    mValue.kind = kValueField;
    mValue.payload.number = field;
  }
  std::int32_t IdentifierClass() const override { return kClassField; }
  bool IsAssignable() const override { return false; }
  void GetValue(ScriptValue& value) override {
    if (*mLine)
      RecordFieldValue(*mLine, mField, value);
    else
      value.SetText("");
  }

 private:
  CDetail* const* mLine;
  std::int16_t mField;
};

// The image (a kept reading's field bytes), where one is given, over the line's fields.
void HoldImage(CDetail& line, std::span<const std::uint8_t> image) {
  if (!image.empty()) std::memcpy(line.RecordData(), image.data(), image.size());
}

}  // namespace

bool CImportTrn::KeepsCarriageReturns(std::int16_t field) {
  return field == TransactionFields::ToFrom || field == TransactionFields::MailingAddress ||
         field == TransactionFields::DeliveryAddress;
}

CImportTrn::CImportTrn() : CImport(kTransactionTable) {}

CImportTrn::~CImportTrn() {
  ClearDetails();
  mRows.DisposeItems();
  ForgetFreshLines();
  if (mDetails.selection) mDetails.selection->Dispose();
  mDetails.selection = nullptr;
}

void CImportTrn::OpenSource(CTextFile* source) {
  CImport::OpenSource(source);
  ForgetPassWork();
  mTolerance = mMap.roundingTolerance / 100.0;
  mCreateNames = (mMap.options & kMapCreateNames) != 0;
  mCreateJobs = (mMap.options & kMapCreateJobs) != 0;
  // The highest map detail line that a column, a forced entry or an expression fills.
  mHighestLine = 1;
  for (const CMapEntry& entry : mMap.entries)
    if (entry.table == kDetailTable &&
        (entry.kind == kMapFromColumn || entry.force != 0 || entry.kind == kMapCalculatedBefore ||
         entry.kind == kMapCalculatedAfter))
      mHighestLine = std::max(mHighestLine, EntryLine(entry));
  mGivenDetail.assign(std::size_t(mHighestLine) + 1, {});
  mLongTextColumns.clear();
  for (std::size_t n = 0; n < mMap.entries.size(); ++n)
    if (mMap.entries[n].kind == kMapFromColumn && IsLongTextCell(mMap.entries[n]))
      mLongTextColumns.push_back(std::int32_t(n + 1));
  SortEntriesByKind();
}

void CImportTrn::ForgetPassWork() {
  mFixedReady = false;
  mResolvedStashes.clear();
  mColumnStepsReady = false;
  for (SControlStash& kept : mControlStashes) kept = {};
  mTaxCodeFacts = {};
  mCheckedTypes = {};
  mPricingChecked = -1;
  mDatePeriods.fill({});
}

void CImportTrn::SortEntriesByKind() {
  mEntriesByKind = {};
  for (std::size_t n = 0; n < mMap.entries.size(); ++n) {
    const CMapEntry& entry = mMap.entries[n];
    if (entry.kind == kMapFromColumn)
      mEntriesByKind.columns.push_back(std::int32_t(n + 1));
    else if (entry.kind == kMapWorkItOut && EntryLine(entry) <= mHighestLine)
      mEntriesByKind.workedOut.push_back(&entry);
    else if (entry.kind == kMapCalculatedBefore)
      mEntriesByKind.before.push_back(&entry);
    else if (entry.kind == kMapCalculatedAfter)
      mEntriesByKind.after.push_back(&entry);
  }
}

void CImportTrn::SetUpParser() {
  CImport::SetUpParser();
  if (!mDetails.selection) mDetails.Init(NewSelection(kDetailTable), kDetailTable);
  ClearDetails();
  mNameTemplate = NewRecordOnSelection(kNameTable);
  mNameTemplate->Clear();
  // Calculated values read the name made with the transaction as "Name." fields (its own
  // names are the transaction's too), and the current detail line's fields by their names.
  AddRecordFields(mNames, mNameTemplate.get(), false, "Name.");
  const TableDescriptor* details = SchemaTable(kDetailTable);
  for (std::int16_t field = kRecordHeaderFields; details && field < details->fieldCount; ++field) {
    if (!details->fields[field].name || details->fields[field].name[0] == 0) continue;
    auto* current = new CCurrentDetailField(&mCurrentLine, field);
    current->SetName(details->fields[field].name);
    mNames->Insert(current);
  }
  mNameCopy = 0;
  mClearedName.Forget();
  mClearedTrans.Forget();
  ForgetFreshLines();
  mSeenRefs.clear();
  mLookups.Clear();
  ForgetPassWork();
  mTolerance = 0.02;
}

bool CImportTrn::Run(ImportResult& result) {
  mWritten.clear();
  mPostFailures = 0;
  mPending = false;
  mPosting.reset();
  mPostingRun = {};
  mKept.Clear();
  mReplacementRefusal.clear();
  DecideCheckedReuse();
  // Posting as written waits when what is written may be deleted again.
  const bool settles = mReplaceSequence != 0 || mDiscardAfterImport;
  if (mPostAfterImport && gFastPaths.import && !settles) mPosting = std::make_unique<CPostingAsWritten>(*mSelection);
  // References handed out while checking are handed out again by the import pass.
  const ReferenceGlobals counters = ReferenceServices().Globals();
  mCountersBeforeCheck = &counters;
  bool ran = false;
  {
    // The write pass's keys are merged into the indexes in sorted runs, not one by one, and
    // its references handed out from one copy of the sequences, written back once.
    StKeyBatch batch;
    StReferenceBatch references;
    ran = CImport::Run(result);
  }
  mCountersBeforeCheck = nullptr;
  mKept.Clear();
  if (!mWritten.empty()) {
    result.nextSequence = mWritten.back();
    if (settles && ran) SettleReplacement();
    if (mPosting)
      FinishPosting();
    else if (mPostAfterImport && !mDiscardAfterImport && mReplacementRefusal.empty() && !mWritten.empty())
      PostWritten();
  }
  mPosting.reset();
  return ran && mReplacementRefusal.empty();
}

void CImportTrn::SettleReplacement() {
  if (mReplaceSequence != 0) {
    mReplacementRefusal = RecallTransaction(mReplaceSequence, mReplaceUnpostedOnly, mWritten);
    if (!mReplacementRefusal.empty()) {
      LogMessage("[ERROR] the transaction %u was not replaced: %s", unsigned(mReplaceSequence), mReplacementRefusal.c_str());
      mWritten.clear();  // the recall deleted them again
    }
  }
  if (mDiscardAfterImport && mReplaceSequence == 0) DeleteWritten();
}

void CImportTrn::DeleteWritten() {
  StSessionTransaction transaction(kTransDeleteTransactions);
  for (const std::uint32_t sequence : mWritten) DeleteTransactionAndLines(std::int32_t(sequence));
  mWritten.clear();
}

std::int32_t CImportTrn::FinishPass(bool read) {
  std::int32_t errors = 0;
  if (mPending && read) {
    const std::uint32_t line = mLine;
    mLine = mPendingLine;
    mFinishedSpan = {mPendingStart, mPendingEnd};
    errors = FinishTransaction();
    mLine = line;
  }
  // The last slice's ledgers are written inside the pass's database transaction, with the
  // transactions posted into them.
  if (mPosting && mPass == 1) mPostingRun = mPosting->Finish();
  mPending = false;
  mLookups.Clear();
  ForgetPassWork();
  mClearedName.Forget();
  mClearedTrans.Forget();
  ForgetFreshLines();
  if (mPass == 0 && mCountersBeforeCheck) ReferenceServices().Globals() = *mCountersBeforeCheck;
  mSeenRefs.clear();
  return errors;
}

Owned<CSelection> CImportTrn::SelectWritten() {
  Owned<CSelection> written(NewSelection(kTransactionTable));
  written->Clear();
  for (std::uint32_t sequence : mWritten)
    written->Search(kSearchAdd, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence));
  return written;
}

void CImportTrn::FinishPosting() {
  SPostingCounts run = std::move(mPostingRun);
  mPosting.reset();
  Owned<CSelection> written;
  if (run.posted > 0 && PostedReportWanted()) written = SelectWritten();
  EndPostingRun(run, written.get());
  mPostFailures = std::int32_t(mWritten.size()) - run.posted;
}

void CImportTrn::PostWritten() {
  // Only what this run wrote: other users' transactions written meanwhile stay as they are.
  Owned<CSelection> written = SelectWritten();
  if (written->Count() == 0) return;
  PostSelectedTransactions(*written, kPostSilently, -1);
  // What the posting refused stays unposted, and what could not be found was not posted:
  // count both for the caller, reading the written transactions through their selection.
  mPostFailures = std::int32_t(mWritten.size()) - written->Count();
  Owned<CRecord> check(NewRecordForTable(kTransactionTable));
  check->AttachSelection(written.get());
  for (std::int32_t i = 0; i < written->Count(); ++i)
    if (!check->LoadAt(i) || !static_cast<CTransaction&>(*check).IsPosted()) ++mPostFailures;
}

// ---- Assembly ----

std::int32_t CImportTrn::ImportLine() {
  if (mMap.keyField == 0) {
    mFinishedSpan = {mLineStart, mLineEnd};
    std::int32_t errors = 0;
    if (WriteChecked(errors)) return errors;
    BeginTransaction();
    if (!TakeKeptReading()) ReadAndKeep();
    return FinishTransaction();
  }
  const std::string key = KeyOfLine();
  if (mPending && SameCaseless(key, mPendingKey)) {
    mSubLineBase += mLineValues;
    ReadLine();
    EvaluateExpressions(kMapCalculatedBefore);
    mPendingLine = mLine;
    mPendingEnd = mLineEnd;
    return 0;
  }
  std::int32_t errors = 0;
  if (mPending) {
    const std::uint32_t line = mLine;
    mLine = mPendingLine;
    mFinishedSpan = {mPendingStart, mPendingEnd};
    errors = FinishTransaction();
    mLine = line;
  }
  BeginTransaction();
  ReadLine();
  EvaluateExpressions(kMapCalculatedBefore);
  mPending = true;
  mPendingKey = key;
  mPendingLine = mLine;
  mPendingStart = mLineStart;
  mPendingEnd = mLineEnd;
  return errors;
}

std::string CImportTrn::KeyOfLine() {
  const std::int32_t column = std::abs(std::int32_t(mMap.keyField));
  Str255 text;
  const CMapEntry* entry =
      column >= 1 && std::size_t(column) <= mMap.entries.size() ? &mMap.entries[std::size_t(column - 1)] : nullptr;
  const bool keepCR = entry && entry->table == kTransactionTable &&
                      (entry->field == TransactionFields::Description || entry->field == TransactionFields::ToFrom);
  Scanner()->GetField(column, text, keepCR);
  return PStrToString(text);
}

void CImportTrn::BeginTransaction() {
  // The fixed values are worked out before the first clearing, whose images take those folded.
  if (gFastPaths.import && !mFixedReady) PrepareFixedValues();
  mLookups.EndTransaction();
  ClearDetails();
  ClearTransaction();
  for (auto& given : mGivenDetail) given.reset();
  // The name's marks say where the last transaction changed the template.
  ClearNameTemplate();
  mGivenName.Clear();
  mGrossWorkedOut = false;
  mJournalRefDone = false;
  mUnrepeatable = false;
  mHeld.held = false;
  mSubLineBase = 0;
  mTransErrors = 0;
  mRecurrence.clear();
  mSmartDepth = 0;
  mFirstLine = true;
}

void CImportTrn::ClearTransaction() {
  // Type and Contra hold placeholders until the columns fill them. The cleared bytes depend
  // on the document's settings and on today's date (EnterDate, DueDate, and TransDate's
  // default): the dates are the image's stamps.
  CTransaction& trans = Trans();
  mTransCopy = 0;
  std::uint32_t stamps[3] = {};
  if (gFastPaths.import) {
    stamps[0] = DefaultDate();
    stamps[1] = DateToday(true);
    stamps[2] = DateToday(false);
    mTransCopy = mClearedTrans.CopyInto(trans, stamps);
  }
  if (mTransCopy != 0) {
    mAssigned.Clear();
    return;
  }
  ClearRecord();
  StashText(trans, TransactionFields::Type, "--");
  StashText(trans, TransactionFields::Contra, "");
  if (gFastPaths.import) mClearedTrans.Keep(trans, stamps);
}

void CImportTrn::ClearNameTemplate() {
  CRecord& name = *mNameTemplate;
  // Since its copy the template changed only in the fields it was given, but those whose
  // value is the image's, and in the currency the reading stashes: only those are copied back
  // (their spans worked out again when the marks differ from the last transaction's).
  if (gFastPaths.import && mNameCopy != 0) {
    if (!mNameSpansReady || !(mGivenName == mNameSpansFor)) WorkOutNameSpans();
    if (mNameSpansReady && mClearedName.RestoreSpans(name, mNameCopy, mNameSpans)) return;
  }
  mNameCopy = gFastPaths.import ? mClearedName.CopyInto(name) : 0;
  if (mNameCopy != 0) return;
  name.Clear();
  if (!gFastPaths.import) return;
  ApplyFolded(name, kNameTable, 0);
  mClearedName.Keep(name);
}

void CImportTrn::WorkOutNameSpans() {
  std::int16_t fields[kRestoredNameFields];
  const int count = mGivenName.FieldsNotIn(mNameAsCleared, std::span(fields, kRestoredNameFields - 1));
  fields[std::max(count, 0)] = NameFields::Currency;
  std::sort(fields, fields + count + 1);
  mNameSpansFor = mGivenName;
  mNameSpansReady = count >= 0 && CClearedImage::SpansOfFields(*mNameTemplate, std::span(fields, std::size_t(count) + 1), mNameSpans);
}

void CImportTrn::ReadLine() {
  mLineValues = 0;
  if (gFastPaths.import)
    ReadColumns();
  else
    for (std::int32_t column : mEntriesByKind.columns) ReadCell(column, mMap.entries[std::size_t(column - 1)]);
  mNameUntouched = StashNameCurrency();
  mFirstLine = false;
}

void CImportTrn::ReadCell(std::int32_t column, const CMapEntry& entry) {
  // Most cells of a wide file are empty: an empty cell that only marks its field (below) is
  // seen so without its text's copy.
  if (entry.table == kTransactionTable && mFirstLine && gFastPaths.import && Scanner()->EmptyField(column) &&
      EmptyCellKeepsCleared(entry)) {
    NoteAssigned(entry.field);
    return;
  }
  if (entry.table == kTransactionTable) {
    if (entry.field < kRecordHeaderFields || entry.field >= Trans().Table()->fieldCount) return;
    if (entry.field == TransactionFields::Description) {
      char bytes[kLongFieldMax + 1];
      std::int32_t length = 0;
      Scanner()->GetLongField(column, bytes, &length);
      Trans().SetTextFromString(entry.field, WithoutLineFeeds(std::string(bytes, std::size_t(length))), kLongFieldMax);
      NoteAssigned(entry.field);
      return;
    }
    Str255 text;
    Scanner()->GetField(column, text, KeepsCarriageReturns(entry.field));
    if (text[0] == 0 && mFirstLine && EmptyCellKeepsCleared(entry)) {
      NoteAssigned(entry.field);
      return;
    }
    FitToField(text, entry.table, entry.field);
    StashValue(entry, text);
  } else if (entry.table == kDetailTable) {
    ReadDetailCell(column, entry);
  } else if (entry.table == kNameTable) {
    if (entry.field < kRecordHeaderFields || entry.field >= mNameTemplate->Table()->fieldCount) return;
    Str255 text;
    Scanner()->GetField(column, text, false);
    FitToField(text, entry.table, entry.field);
    mNameTemplate->Stash(entry.field, text);
    mGivenName.Mark(entry.field);
  }
}

void CImportTrn::ReadDetailCell(std::int32_t column, const CMapEntry& entry) {
  const std::int16_t mapLine = EntryLine(entry);
  if (mapLine > mHighestLine || entry.field < kRecordHeaderFields || entry.field > DetailFields::OriginalUnitCost) return;
  // An empty cell (but a description's) is its one value, stashed as the loop below would.
  const bool empty = gFastPaths.import && entry.field != DetailFields::Description && Scanner()->EmptyField(column);
  const std::int16_t parts = empty ? 1 : Scanner()->CountSubFields(column);
  const std::uint32_t count = parts < 1 ? 1u : std::uint32_t(parts);
  if (count + mSubLineBase >= std::uint32_t(kSubLineLimit)) {
    ReportAndCount(kMsgTrnTooManyLines);
    return;
  }
  if (empty) {
    CDetail& line = LineFor(mapLine, mSubLineBase + 1);
    const Str255 text = {0};
    if (!StashResolved(entry, text, line)) line.Stash(entry.field, text);
    NoteDetailGiven(mapLine, entry.field);
    mLineValues = std::max(mLineValues, count);
    return;
  }
  // The cell's parts are taken in order, each found once (the general path seeks part k from the start).
  std::string_view rest = gFastPaths.import ? Scanner()->SplitField(column) : std::string_view();
  const auto part = [&](std::uint32_t k, Str255 text, bool keepCR) {
    if (gFastPaths.import) return Scanner()->TakeSubField(rest, text, keepCR);
    return Scanner()->GetSubField(column, std::int32_t(k), text, keepCR);
  };
  for (std::uint32_t k = 1; k <= count; ++k) {
    CDetail& line = LineFor(mapLine, mSubLineBase + k);
    Str255 text;
    if (entry.field == DetailFields::Description && count == 1) {
      // A single description is read whole, up to the long-text limit.
      char bytes[kLongFieldMax + 1];
      std::int32_t length = 0;
      Scanner()->GetLongField(column, bytes, &length);
      line.SetTextFromString(entry.field, WithoutLineFeeds(std::string(bytes, std::size_t(length))), kLongFieldMax);
    } else if (entry.field == DetailFields::Description) {
      part(k, text, true);
      line.SetTextFromString(entry.field, WithoutLineFeeds(PStrToString(text)), kLongFieldMax);
    } else {
      part(k, text, false);
      FitToField(text, entry.table, entry.field);
      if (!StashResolved(entry, text, line)) line.Stash(entry.field, text);
    }
  }
  NoteDetailGiven(mapLine, entry.field);
  mLineValues = std::max(mLineValues, count);
}

CDetail& CImportTrn::LineFor(std::int16_t mapLine, std::uint32_t subLine, std::span<const std::uint8_t> image) {
  // A transaction has few lines: its keys are searched in line order.
  const std::uint32_t key = (std::uint32_t(std::uint16_t(mapLine)) << 16) | (subLine & 0xFFFF);
  const auto found = std::find(mLineKeys.begin(), mLineKeys.end(), key);
  if (found != mLineKeys.end()) {
    const std::size_t index = std::size_t(found - mLineKeys.begin());
    CDetail& line = gFastPaths.import && index < mReadLines.size() ? *mReadLines[index] : Line(std::int32_t(index) + 1);
    HoldImage(line, image);
    return line;
  }
  CDetail& line = NewReadLine(mapLine, image);
  mLineKeys.push_back(key);
  if (mReadLines.size() + 1 == mLineKeys.size()) mReadLines.push_back(&line);
  return line;
}

CDetail& CImportTrn::NewReadLine(std::int16_t mapLine, std::span<const std::uint8_t> image) {
  const std::uint16_t period = RawField16(Trans(), TransactionFields::Period), type = Trans().TypeCode();
  if (gFastPaths.import)
    for (const SFreshLine& fresh : mFreshLines)
      if (fresh.line && fresh.line->selection == mDetails.selection && fresh.period == period && fresh.type == type &&
          fresh.mapLine == mapLine) {
        CDetail* copy = SpareCopyOf(*fresh.line, image);
        if (!copy) {
          copy = static_cast<CDetail*>(fresh.line->Clone());
          HoldImage(*copy, image);
        }
        mDetails.Append(copy);
        return *copy;
      }
  CDetail& line = AppendDetailLine(mDetails, Trans(), "", 0);
  StashText(line, DetailFields::Account, "");
  if (gFastPaths.import) ApplyFolded(line, kDetailTable, mapLine);
  // A line with a string space is made afresh each time: a copy would share its texts.
  if (gFastPaths.import && !line.stringSpace && !line.stringSelection) {
    SFreshLine& fresh = mFreshLines[mNextFreshLine];
    mNextFreshLine = (mNextFreshLine + 1) % kFreshLines;
    fresh.line.reset(static_cast<CDetail*>(line.Clone()));
    fresh.period = period;
    fresh.type = type;
    fresh.mapLine = mapLine;
  }
  HoldImage(line, image);
  return line;
}

void CImportTrn::ForgetFreshLines() {
  for (SFreshLine& fresh : mFreshLines) fresh.line.reset();
  mNextFreshLine = 0;
  for (CDetail* spare : mSpareLines) spare->Dispose();
  mSpareLines.clear();
}

CDetail* CImportTrn::SpareCopyOf(const CDetail& line, std::span<const std::uint8_t> image) {
  if (mSpareLines.empty() || !line.HoldsOnlyItsFields(mDetails.selection)) return nullptr;
  CDetail* spare = mSpareLines.back();
  if (typeid(*spare) != typeid(line)) return nullptr;
  mSpareLines.pop_back();
  // Both bound to the lines' selection: an image of its length is all the copy's fields.
  if (image.size() != std::size_t(mDetails.selection->RecordLength() - kRecordHeaderBytes)) spare->TakeFieldsOf(line);
  HoldImage(*spare, image);
  return spare;
}

void CImportTrn::RemoveLine(std::int32_t position) {
  DisposeDetailLine(mDetails, Line(position));
  mLineKeys.erase(mLineKeys.begin() + (position - 1));
  if (std::size_t(position) <= mReadLines.size()) mReadLines.erase(mReadLines.begin() + (position - 1));
}

void CImportTrn::ClearDetails() {
  // The lines that hold nothing but their fields are kept to be copied over (SpareCopyOf).
  while (gFastPaths.import && mDetails.Count() > 0 && mSpareLines.size() < kSpareLines) {
    CObject* item = mDetails.ItemAt(mDetails.Count());
    // Most lines are of the class itself: its type answers at once, a cast searches.
    auto* line = item && typeid(*item) == typeid(CDetail) ? static_cast<CDetail*>(item) : dynamic_cast<CDetail*>(item);
    if (!line || !line->HoldsOnlyItsFields(mDetails.selection)) break;
    mDetails.TakeLast();
    mSpareLines.push_back(line);
  }
  mDetails.DisposeItems();
  mLineKeys.clear();
  mReadLines.clear();
}

void CImportTrn::EvaluateExpressions(std::int16_t kind) {
  for (const CMapEntry* entry : kind == kMapCalculatedBefore ? mEntriesByKind.before : mEntriesByKind.after)
    if (!EvaluateEntry(*entry)) ++mTransErrors;
}

std::int32_t CImportTrn::FinishTransaction() {
  // 1. Every transaction has a line.
  if (LineCount() == 0) LineFor(1, 0);
  // 2. Fixed values.
  StashFixedValues();
  // 3. With a key column the calculated values before were evaluated line by line.
  if (mMap.keyField == 0) EvaluateExpressions(kMapCalculatedBefore);
  // 4. Lines on the contra account (the bank side of a receipt or payment) are blanked.
  std::string contraSpill, codeSpill, stockSpill;
  const std::string_view contra = TextView(Trans(), TransactionFields::Contra, contraSpill);
  if (!contra.empty()) {
    for (std::int32_t i = 1; i <= LineCount(); ++i) {
      CDetail& line = ReadLineAt(i);
      const std::string_view code = LineAccountCode(line, codeSpill);
      if (code.size() != contra.size() ||
          CompareBytesCaseless(code.data(), std::int32_t(code.size()), contra.data(), std::int32_t(contra.size())) != 0)
        continue;
      StashText(line, DetailFields::Account, "");
      StashText(line, DetailFields::StockCode, "");
      for (std::int16_t field : {DetailFields::Gross, DetailFields::Debit, DetailFields::Credit, DetailFields::Tax})
        SetMoneyField(line, field, 0);
    }
  }
  // 5. Worked-out values, in map order.
  for (const CMapEntry* entry : mEntriesByKind.workedOut) {
    mSmartDepth = 0;
    mDependencyError = false;
    StashSmart(entry->table, entry->field, EntryLine(*entry));
    if (mDependencyError || mSmartDepth > 0) ReportAndCount(kMsgDependencyTooComplex);
  }
  // 6. A journal always gets the next journal reference.
  if (TypeCode() == kTransJN && !mJournalRefDone) {
    const CMapEntry* ourRef = mMap.Find(kTransactionTable, TransactionFields::OurRef);
    if (!ourRef || ourRef->kind != kMapWorkItOut) {
      mSmartDepth = 0;
      StashSmart(kTransactionTable, TransactionFields::OurRef, 0);
    }
  }
  // 7. Calculated values after.
  EvaluateExpressions(kMapCalculatedAfter);
  // 8. Empty lines go.
  for (std::int32_t i = LineCount(); i >= 1; --i) {
    CDetail& line = ReadLineAt(i);
    if (LineAccountCode(line, codeSpill).empty() && TextView(line, DetailFields::StockCode, stockSpill).empty() &&
        IsZeroAmount(line.GetNumber(DetailFields::Gross)))
      RemoveLine(i);
  }
  // 9. Checked and, in the import pass, written.
  std::int32_t errors = mTransErrors;
  if (errors == 0) errors = ImportRecord();
  // A line with errors ends the run after its check pass: nothing of it is kept.
  if (mPass == 0 && errors == 0) KeepCheckedOrRead();
  ClearDetails();
  return errors;
}

// ---- Given fields ----

bool CImportTrn::DetailGiven(std::int16_t mapLine, std::int16_t field) const {
  if (mapLine < 1 || std::size_t(mapLine) >= mGivenDetail.size() || field < 0 || field >= 64) return false;
  return mGivenDetail[std::size_t(mapLine)].test(std::size_t(field));
}

void CImportTrn::NoteDetailGiven(std::int16_t mapLine, std::int16_t field) {
  if (mapLine < 1 || std::size_t(mapLine) >= mGivenDetail.size() || field < 0 || field >= 64) return;
  mGivenDetail[std::size_t(mapLine)].set(std::size_t(field));
}

std::vector<std::int32_t> CImportTrn::LinesOf(std::int16_t mapLine) const {
  std::vector<std::int32_t> positions;
  ForEachLineOf(mapLine, [&positions](std::int32_t position) { positions.push_back(position); });
  return positions;
}

// ---- Values ----

void CImportTrn::StashText(CRecord& record, std::int16_t field, const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  record.Stash(field, p);
}

std::string CImportTrn::Text(CRecord& record, std::int16_t field) {
  if (record.Field(field).IsLongText()) return record.GetFieldString(field);
  return TextOf(record, field);
}

CTransaction& CImportTrn::Trans() const { return static_cast<CTransaction&>(*mRecord); }

CDetail& CImportTrn::Line(std::int32_t position) const {
  return DetailAt(const_cast<CSubFile&>(mDetails), position);
}

CDetail& CImportTrn::ReadLineAt(std::int32_t position) const {
  if (gFastPaths.import && mReadLines.size() == std::size_t(LineCount()) && position >= 1 &&
      std::size_t(position) <= mReadLines.size())
    return *mReadLines[std::size_t(position - 1)];
  return Line(position);
}

std::uint16_t CImportTrn::TypeCode() {
  // Asked many times a transaction: its two letters read from the field's stored text in
  // place, as the transaction reads its own type.
  if (gFastPaths.import && !Trans().Field(TransactionFields::Type).IsLongText()) return Trans().TypeCode();
  const std::string type = Text(Trans(), TransactionFields::Type);
  if (type.empty()) return 0;
  return TwoCharCode(type[0], type.size() > 1 ? type[1] : ' ');
}

std::uint32_t CImportTrn::TransFlags() { return RawField32(Trans(), TransactionFields::Flags); }

void CImportTrn::SetTransFlags(std::uint32_t flags) { SetField32(Trans(), TransactionFields::Flags, flags); }

std::int32_t CImportTrn::ReportAndCount(std::int16_t message, std::string_view param, const std::string& suffix) {
  Str255 p;
  StringToPStr(std::string(param), p);
  ParamText(p, nullptr, nullptr, nullptr);
  ReportError(mLine, message, suffix);
  ++mTransErrors;
  return 1;
}

void CImportTrn::Warn(std::int16_t message) {
  if (HeadlessFlag) ReportError(mLine, message);
}
