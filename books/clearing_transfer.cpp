/*
 * Reads a stored payment, makes the funds transfer that matches it and writes the transfer's
 * number back into the payment, all inside one session transaction. Each failure is reported by an
 * exception, so a returned number is never 0.
 */
#include "books/clearing_transfer.h"

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/funds_transfer.h"
#include "foundation/exceptions.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

std::uint32_t TransferPaymentThroughClearing(CTransaction& payment, std::uint32_t sequence,
                                             const ClearingTransfer& clearing) {
  StSessionTransaction transaction(kTransFundsTransfer);
  // The payment's own record object when it still stands on the payment, else one of its own.
  OwnedRecord found;
  // The caller's object may have moved to another record since the save. Its selection must stand
  // on this sequence number, or the payment is looked up afresh.
  CRecord* stored = &payment;
  if (!payment.Selection() || payment.Selection()->CurrentSequenceNumber() != sequence) {
    found = FindBySequence(kTransactionTable, std::int32_t(sequence));
    if (!found) throw Exception(0, "the payment is no longer stored");
    stored = found.get();
  }
  const double gross = stored->GetNumber(TransactionFields::Gross);
  FundsTransfer transfer;
  transfer.from = clearing.receipt ? clearing.clearingAccount : clearing.bank;
  transfer.to = clearing.receipt ? clearing.bank : clearing.clearingAccount;
  // The gross is always the clearing account's side. With a gross of 50 and a bank amount of 40, a
  // receipt takes 50 from clearing and brings 40 to the bank; a payment takes 40 from the bank and
  // brings 50 to clearing.
  transfer.amount = clearing.receipt ? gross : clearing.bankAmount;
  transfer.received = clearing.receipt ? clearing.bankAmount : gross;
  transfer.date = RawField32(*stored, TransactionFields::TransDate);
  transfer.period = std::int16_t(RawField16(*stored, TransactionFields::Period));
  transfer.reference = TextOf(*stored, TransactionFields::OurRef);
  transfer.analysis = TextOf(*stored, TransactionFields::Analysis);
  transfer.description = "Cleared invoice payment";
  const std::uint32_t made = FundsTransferPayment(transfer);
  if (made == 0) throw Exception(0, "the transfer through the clearing account failed");
  // The link is set after this read, which would otherwise overwrite it with the stored value.
  stored->ReadWithLock();
  SetField32(*stored, TransactionFields::CurrencyTransferSeq, made);
  const OSErr written = stored->Write();
  // Unlocked before the result is tested, so a failed write does not leave the record locked.
  if (CSelection* selection = stored->Selection()) selection->UnlockCurrentRecord();
  if (written != noErr) throw Exception(written, "the payment could not be written");
  return made;
}
