/*
 * Turns searches into fixed lists of slots and rewrites the records at those slots under write
 * locks. A caller gathers slots, queues a change for each with Add, and then calls Commit once.
 * Commit locks every queued record and keeps a copy of its bytes, then applies the changes and
 * writes inside one transaction, and finally runs the queued steps. If anything throws after the
 * locking, the copies are written back before the exception goes on to the caller. All records of
 * one table share a single record object, so each access selects its slot again.
 */
#include "accounting/record_rewrite.h"

#include "accounting/reference_numbers.h"
#include "foundation/exceptions.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_services.h"
#include "records/selection.h"
#include "storage/record_file.h"
#include "storage/schema.h"
#include "storage/session.h"
#include "storage/shared_lock_file.h"
#include "storage/transaction_kinds.h"

namespace {

// Loads each member so that keep can look at its fields; a member that does not load is left out,
// and an empty keep accepts all that load.
std::vector<std::int32_t> SlotsOf(CRecord& record, const RecordFilter& keep) {
  CSelection& selection = *record.Selection();
  std::vector<std::int32_t> slots;
  for (std::int32_t i = 0; i < selection.Count(); ++i) {
    if (!record.LoadAt(i)) continue;
    if (!keep || keep(record)) slots.push_back(std::int32_t(selection.CurrentSlot()));
  }
  return slots;
}

}  // namespace

StRecordLocks::~StRecordLocks() {
  CSharedLockFile* locks = DocumentLockFile();
  if (!locks) return;
  for (const std::string& key : mKeys) locks->Unlock(key);
}

void StRecordLocks::Lock(std::int16_t table, std::uint32_t sequence) {
  if (ReferenceServices().IsServerClient()) return;
  CSharedLockFile* locks = DocumentLockFile();
  if (!locks) return;
  const std::string key = RecordLockKey(table, sequence);
  // A key that is already held is not added to mKeys, so the destructor releases only what this
  // guard took itself.
  if (locks->Holds(key)) return;
  if (!locks->TryLock(key)) throw DieException("ReadWithLock failed to get write lock");
  mKeys.push_back(key);
}

void StRecordLocks::LockAll(CSelection& selection) {
  for (std::int32_t i = 0; i < selection.Count(); ++i) {
    selection.SetCursor(i);
    Lock(selection.TableNumber(), selection.CurrentSequenceNumber());
  }
}

std::vector<std::int32_t> SelectedSlots(CSelection& selection) {
  std::vector<std::int32_t> slots;
  for (std::int32_t i = 0; i < selection.Count(); ++i) {
    selection.SetCursor(i);
    slots.push_back(std::int32_t(selection.CurrentSlot()));
  }
  return slots;
}

void RewriteSlots(CRecord& record, const std::vector<std::int32_t>& slots, const std::function<void(CRecord&)>& change) {
  CSelection& selection = *record.Selection();
  // The record's own selection is emptied on each pass, so the slots must have been copied out of
  // it beforehand.
  for (std::int32_t slot : slots) {
    selection.Clear();
    selection.AddRecordBySlot(slot);
    record.ReadWithLock();
    change(record);
    record.Write();
    selection.UnlockCurrentRecord();
  }
}

std::int32_t SearchText(CSelection& selection, std::int16_t conjunction, std::int16_t field, const std::string& text) {
  Str255 value;
  StringToPStr(text, value);
  if (selection.Search(conjunction, field, kRelationEqual, std::intptr_t(value)) != noErr) return 0;
  return selection.Count();
}

bool IsExactCode(const std::string& code) { return !code.empty() && code.find('@') == std::string::npos; }

int RewriteCodeFields(std::span<const SCodeField> fields, const std::string& oldCode, const std::string& newCode) {
  CRecordRewrite rewrite(0);
  int count = 0;
  for (const SCodeField& holder : fields) {
    OwnedRecord record = NewRecordOnSelection(holder.table);
    CSelection& selection = *record->Selection();
    SearchText(selection, kSearchNew, holder.field, oldCode);
    const std::int16_t field = holder.field;
    for (std::int32_t slot : SelectedSlots(selection)) {
      // The change runs only in Commit, after this loop has ended, so field and newCode are
      // captured by value.
      rewrite.Add(holder.table, slot, [field, newCode](CRecord& rewritten) { SetTextField(rewritten, field, newCode); });
      ++count;
    }
  }
  rewrite.Commit();
  return count;
}

std::string FieldString(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  return PStrToString(record.ShortFieldText(field, text));
}

void PutCode(CRecord& record, std::int16_t field, const std::string& text) {
  SetTextField(record, field, CutUTF8(text, std::size_t(record.Field(field).length - 1)));
}

std::vector<std::int32_t> FindSlots(std::int16_t table, std::int16_t field, const std::string& value,
                                    const RecordFilter& keep) {
  OwnedRecord record = NewRecordOnSelection(table);
  Str255 key;
  StringToPStr(value, key);
  // A refused search gives the same empty list as a search without a match.
  if (record->Selection()->Search(kSearchNew, field, kRelationEqual, std::intptr_t(key)) != noErr) return {};
  return SlotsOf(*record, keep);
}

std::vector<std::int32_t> FilterSlots(std::int16_t table, const RecordFilter& keep) {
  OwnedRecord record = NewRecordOnSelection(table);
  record->Selection()->SelectAll();
  return SlotsOf(*record, keep);
}

// mIndex holds positions in mOrder, not pointers, because the vector may move its elements as it
// grows. A repeated slot joins its first entry, and whole stays set once any call asks for it:
// adding slot 5 plainly and then with whole true leaves one entry with two changes, written whole.
void CRecordRewrite::Add(std::int16_t table, std::int32_t slot, Change change, bool whole) {
  const Key key{table, slot};
  auto found = mIndex.find(key);
  if (found == mIndex.end()) {
    found = mIndex.emplace(key, mOrder.size()).first;
    mOrder.push_back(SPending{table, slot, false, {}, {}});
  }
  SPending& pending = mOrder[found->second];
  pending.whole = pending.whole || whole;
  pending.changes.push_back(std::move(change));
}

void CRecordRewrite::AddFinal(std::function<void()> step) { mFinal.push_back(std::move(step)); }

// The returned record is shared by the table: the next call for the same table selects another
// slot on it, so finish with one record before asking for the next.
CRecord& CRecordRewrite::At(std::int16_t table, std::int32_t slot) {
  OwnedRecord& record = mRecords[table];
  if (!record) record = NewRecordOnSelection(table);
  CSelection& selection = *record->Selection();
  selection.Clear();
  selection.AddRecordBySlot(slot);
  return *record;
}

void CRecordRewrite::UnlockAll(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) At(mOrder[i].table, mOrder[i].slot).Selection()->UnlockCurrentRecord();
}

// When entry i is refused, only entries 0 to i-1 hold an editing lock, so exactly those are
// unlocked. The lock file keys stay with mLocks until this object is destroyed.
void CRecordRewrite::LockAll() {
  for (std::size_t i = 0; i < mOrder.size(); ++i) {
    SPending& pending = mOrder[i];
    CRecord& record = At(pending.table, pending.slot);
    try {
      record.Selection()->SetCursor(0);
      mLocks.Lock(pending.table, record.Selection()->CurrentSequenceNumber());
    } catch (...) {
      UnlockAll(i);
      throw;
    }
    if (!record.LoadWithLock()) {
      UnlockAll(i);
      throw DieException("ReadWithLock failed to get write lock");
    }
    const unsigned char* loaded = record.RecordData();
    // RecordLength counts the record header but RecordData starts after it, so the header's bytes
    // are subtracted from the copy's size.
    pending.original.assign(loaded, loaded + (record.Selection()->RecordLength() - kRecordHeaderBytes));
  }
}

// Goes backwards over the first written entries (3 gives 2, 1, 0; 0 does nothing). The write is
// always whole, so fields that an ordinary write would leave alone return to their loaded values
// too.
void CRecordRewrite::PutBack(std::size_t written) {
  for (std::size_t i = written; i-- > 0;) {
    SPending& pending = mOrder[i];
    CRecord& record = At(pending.table, pending.slot);
    record.Selection()->WriteRecordWithMask(pending.original.data(), kWriteWhole);
    NoteFileChange(pending.table);
  }
}

void CRecordRewrite::Commit() {
  LockAll();
  if (mProgressMessage) StartProgress(mProgressMessage, std::int32_t(mOrder.size()), 0);
  std::size_t reached = 0;  // records that may have been written
  try {
    StSessionTransaction transaction(kTransSpecialOperation);
    try {
      for (SPending& pending : mOrder) {
        CRecord& record = At(pending.table, pending.slot);
        // The shared record object may still hold another slot's data from LockAll or the previous
        // pass, so the record is read again before it is changed.
        if (const auto failed = record.ReadCurrent(); failed != noErr)
          throw Exception(failed, "a record to rewrite could not be read");
        for (const Change& change : pending.changes) change(record);
        // Counted before the write, so a record whose write fails is put back as well. If a change
        // throws on the third record, reached is still 2 and only the first two are restored.
        ++reached;
        OSErr error = noErr;
        if (pending.whole) {
          error = record.Selection()->WriteRecordWithMask(record.RecordData(), kWriteWhole);
          if (error == noErr) NoteFileChange(pending.table);
        } else {
          error = record.Write();
        }
        if (error != noErr) throw Exception(error, "a record could not be rewritten; nothing was changed");
        if (mProgressMessage) StepProgress();
      }
      // Still inside the inner try: a step that throws causes every record to be put back.
      for (const auto& step : mFinal) step();
    } catch (...) {
      // Inside the transaction, so that the journal holds the put-back with the writes.
      PutBack(reached);
      throw;
    }
  } catch (...) {
    // The transaction object has already gone out of scope here, so the editing locks outlast it
    // on failure as on success.
    UnlockAll(mOrder.size());
    if (mProgressMessage) EndProgress();
    throw;
  }
  UnlockAll(mOrder.size());
  if (mProgressMessage) EndProgress();
}
