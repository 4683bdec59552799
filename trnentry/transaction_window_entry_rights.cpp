// Who may enter a new (or duplicated) transaction of the window's type. Invoices, orders and
// quotes need their type's privilege; a payment or receipt needs Enter Payments or Enter
// Receipts, and a user who may only pay or receipt invoices is told where to do that; a
// journal needs Stock Journals or Enter Journal Adjustments, and a user with Stock Journals
// alone starts a new journal as a Make journal. A refusal ends with "Privilege violation"
// and the window does not open.
#include "accounting/detail_lines.h"
#include "documents/privileges.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/transaction_kinds.h"
#include "trnentry/transaction_window.h"

namespace {

constexpr std::int16_t kMakeJournal = 1;

// A cash payment or receipt: the privilege that enters it, the one that only pays or
// receipts invoices, and what a user with only the second is told.
struct CashEntry {
  std::uint16_t type;
  std::int16_t privilege, invoicesPrivilege;
  const char* hint;
};
constexpr CashEntry kCashEntries[] = {
    {kTransCP, 65, 54,
     "You do not have privileges for entering purchases. To make payments to creditors, use Batch Creditor Payments"},
    {kTransCR, 66, 61,
     "You do not have privileges for entering cash sales. To enter debtor receipts, use Batch Debtor Receipts"},
};

}  // namespace

bool CTrnForm::MayEnterType() {
  bool may = true;
  if (typeCode == kTransJN) {
    HideItem(kExTax);
    HideItem(kSplit);
    may = CheckPrivilege(kStockJournalsPrivilege, true) || CheckPrivilege(kEnterJournalAdjustmentsPrivilege, true);
    // A new journal starts as the kind last saved, as far as the user may enter it: a stock
    // kind needs Stock Journals, a general journal Enter Journal Adjustments (without it a
    // Make journal).
    CTransaction& trans = Transaction();
    const std::uint32_t flags = RawField32(trans, TransactionFields::Flags);
    if (may && mode == kNewRecord && record->isNew && JournalKindOfFlags(flags) == 0) {
      std::int16_t kind = LastJournalKind();
      if (kind != 0 && !CheckPrivilege(kStockJournalsPrivilege, true)) kind = 0;
      else if (kind == 0 && !CheckPrivilege(kEnterJournalAdjustmentsPrivilege, true)) kind = kMakeJournal;
      SetField32(trans, TransactionFields::Flags, (flags & ~kJournalKindMask) | (std::uint32_t(kind) << 8));
    }
  } else if (typeCode == kTransCP || typeCode == kTransCR) {
    const CashEntry& entry = kCashEntries[typeCode == kTransCP ? 0 : 1];
    if (typeCode == kTransCP) ShowItem(kPin);
    may = CheckPrivilege(entry.privilege, true);
    if (!may && CheckPrivilege(entry.invoicesPrivilege, true))
      DoAlert("Privileged operation", entry.hint, 0, nullptr, "OK", nullptr, nullptr, 0);
    else if (!may)
      CheckPrivilege(entry.privilege, false);
  } else if (const auto look = LookOfType(typeCode)) {
    may = CheckPrivilege(look->privilege, false);
  }
  if (!may)
    DoAlert("Privilege violation", "You do not have privileges to enter this transaction type", 0, nullptr, "OK",
            nullptr, nullptr, 0);
  return may;
}
