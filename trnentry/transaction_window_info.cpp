// Get Info (Select menu, Ctrl+Shift+I) in the transaction window: Transaction Info over the
// stored transaction shown. Its one setting, "Don't Show on Statement" (Flags 0x800), goes
// into the transaction when the window is accepted and is written by the next save.
#include "dialogs/transaction_info_window.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "trnentry/transaction_window.h"

void CTrnForm::ShowTransactionInfo() {
  if (mode != kBrowse || !record) return;
  CTransaction& trans = Transaction();
  const std::uint32_t flags = RawField32(trans, TransactionFields::Flags);
  TransactionInfoRequest request;
  request.sequence = RawField32(trans, TransactionFields::SequenceNumber);
  request.noStatement = (flags & kTransNotOnStatement) != 0;
  if (!RunHeldTransactionInfo(request)) return;
  infoEdited = true;
  SetField32(trans, TransactionFields::Flags,
             request.noStatement ? flags | kTransNotOnStatement : flags & ~kTransNotOnStatement);
  modified = true;
}
