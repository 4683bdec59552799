#include "import/transaction_recall.h"

#include "accounting/allocation_records.h"
#include "accounting/cancel_transaction.h"
#include "accounting/detail_lines.h"
#include "accounting/order_transactions.h"
#include "foundation/object.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr std::uint32_t kCancelledFlags = 0x1 | 0x2;  // cancelled, and a cancellation

}  // namespace

bool ImportMayReplaceType(std::uint16_t typeCode) {
  return typeCode == kTransDI || typeCode == kTransCI || typeCode == kTransPO || typeCode == kTransSO ||
         typeCode == kTransQU;
}

std::string RecallRefusal(std::uint32_t sequence, bool unpostedOnly) {
  OwnedRecord record = FindBySequence(kTransactionTable, std::int32_t(sequence));
  if (!record) return "Transaction not found";
  auto& trans = static_cast<CTransaction&>(*record);
  // A transaction open in a record window is held there.
  if (!trans.LoadWithLock()) return "Record was locked by another user";
  trans.Selection()->UnlockCurrentRecord();
  if (!trans.IsPosted()) return {};
  if (unpostedOnly) return "Transaction is posted";
  const std::uint16_t type = trans.TypeCode();
  if (type != kTransDI && type != kTransCI) return "Not an invoice";
  if (RawField32(trans, TransactionFields::Flags) & kCancelledFlags) return "Transaction already cancelled";
  return {};
}

std::string RecallTransaction(std::uint32_t sequence, bool unpostedOnly) {
  const std::string refusal = RecallRefusal(sequence, unpostedOnly);
  if (!refusal.empty()) return refusal;
  OwnedRecord record = FindBySequence(kTransactionTable, std::int32_t(sequence));
  if (static_cast<CTransaction&>(*record).IsPosted()) {
    Owned<CSelection> one = TransactionSelectionOf(std::int32_t(sequence));
    one->GoToFirst();
    return CancelPostedTransaction(*one, nullptr).refusal;
  }
  StSessionTransaction transaction(kTransDeleteTransactions);
  Owned<CSelection> schedules(NewSelection(kMessageTable));
  if (schedules->Search(kSearchNew, MessageFields::Ref, kRelationEqual, std::intptr_t(sequence)) == noErr &&
      schedules->Count() > 0)
    schedules->DeleteSelection();
  DeleteTransactionAndLines(std::int32_t(sequence));
  return {};
}
