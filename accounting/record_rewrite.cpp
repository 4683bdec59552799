#include "accounting/record_rewrite.h"

#include "accounting/reference_numbers.h"
#include "foundation/exceptions.h"
#include "foundation/pstring.h"
#include "records/record.h"
#include "records/selection.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "storage/session.h"
#include "storage/shared_lock_file.h"

namespace {
constexpr DbTransactionKind kSpecialOperationKind = 46;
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
  std::vector<OwnedRecord> records;
  std::vector<std::vector<std::int32_t>> slots;
  StRecordLocks locks;
  for (const SCodeField& holder : fields) {
    records.push_back(NewRecordOnSelection(holder.table));
    CSelection& selection = *records.back()->Selection();
    SearchText(selection, kSearchNew, holder.field, oldCode);
    locks.LockAll(selection);
    slots.push_back(SelectedSlots(selection));
  }
  StSessionTransaction transaction(kSpecialOperationKind);
  int count = 0;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const std::int16_t field = fields[i].field;
    RewriteSlots(*records[i], slots[i], [&](CRecord& record) { SetTextField(record, field, newCode); });
    count += int(slots[i].size());
  }
  return count;
}
