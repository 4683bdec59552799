/*
 * Each holder keeps a selection of the records it has claimed, and these selections are listed for
 * the whole process. LockTransaction finds the record by sequence number, looks for its slot in
 * the other holders' selections, and adds it to its own only once the record could be locked and
 * read. ReleaseAll and the destructor both end in Forget.
 */
#include "server/distributed_lock.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// The claim set of every holder that has claimed something; lives for the process.
std::vector<CSelection*>* sHolders = nullptr;

}  // namespace

MDistributedLock::MDistributedLock() {
  if (!sHolders) sHolders = new std::vector<CSelection*>;
}

MDistributedLock::~MDistributedLock() { Forget(); }

void MDistributedLock::Forget() {
  if (!mClaims) return;
  // Unlisted before it is disposed of, because other holders walk the pointers in this list when
  // they claim.
  sHolders->erase(std::remove(sHolders->begin(), sHolders->end(), mClaims), sHolders->end());
  mClaims->DeletingDestroy();
  mClaims = nullptr;
}

void MDistributedLock::ReleaseAll() {
  if (mClaims) mClaims->UnlockSelection();
  Forget();
}

bool MDistributedLock::LockTransaction(std::uint32_t sequence) {
  if (!mClaims) {
    mClaims = NewSelection(kTransactionTable);
    mClaims->LockSelection();
    sHolders->push_back(mClaims);
  }
  OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
  CSelection* found = transaction->Selection();
  if (found->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) != noErr ||
      found->Count() == 0) {
    return false;
  }
  found->SetCursor(0);
  const auto slot = static_cast<std::int32_t>(found->CurrentSlot());
  for (CSelection* other : *sHolders) {
    if (other != mClaims && other->IsSelected(slot)) return false;
  }
  if (!found->LockSelection()) return false;
  const bool read = transaction->ReadCurrent() == noErr;
  // A Pascal string: type[0] is the length, so "CPC" gives 3 with its last letter in type[3],
  // while "DI" gives 2 and passes.
  Str255 type = {0};
  if (read) transaction->ShortFieldText(TransactionFields::Type, type);
  found->UnlockSelection();
  if (!read) return false;
  // Creditor payments and receipts are never claimed.
  if (type[0] == 3 && type[3] == 'C') return false;
  mClaims->AddRecordBySlot(slot);
  return true;
}
