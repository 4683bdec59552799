/*
 * Decides whether an earlier transaction can be recalled, then either hands the recall to
 * ReplaceInvoice or deletes the replacements again. The check answers with a text, and the empty
 * text is the permission, so RecallTransaction branches on whether it is empty.
 */
#include "import/transaction_recall.h"

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/order_transactions.h"
#include "accounting/replace_invoice.h"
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
  // The lock is a probe and is given back at once. The answer therefore holds for this moment, and
  // the recall that follows does not meet a lock left by this check.
  trans.Selection()->UnlockCurrentRecord();
  // An unposted transaction passes here whatever its type; the type and cancelled tests below
  // concern posted ones.
  if (!trans.IsPosted()) return {};
  if (unpostedOnly) return "Transaction is posted";
  const std::uint16_t type = trans.TypeCode();
  if (type != kTransDI && type != kTransCI) return "Not an invoice";
  if (RawField32(trans, TransactionFields::Flags) & kCancelledFlags) return "Transaction already cancelled";
  return {};
}

std::string RecallTransaction(std::uint32_t sequence, bool unpostedOnly, const std::vector<std::uint32_t>& written) {
  const std::string refusal = RecallRefusal(sequence, unpostedOnly);
  if (refusal.empty()) return ReplaceInvoice(std::int32_t(sequence), written);
  // ReplaceInvoice has not been called on this path, so the replacements already written are
  // deleted here, under one session transaction.
  StSessionTransaction transaction(kTransDeleteTransactions);
  for (const std::uint32_t replacement : written) DeleteTransactionAndLines(std::int32_t(replacement));
  return refusal;
}
