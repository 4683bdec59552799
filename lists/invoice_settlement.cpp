/*
 * Decides which settlement command fits a posted invoice and makes the unposted receipt or payment
 * for it. SettleInvoice loads the invoice by sequence number, goes through the refusals in turn,
 * takes what PendingOn finds off the amount owed, then writes the cash transaction and after it
 * the allocation that ties it to the invoice. That allocation is what PendingOn counts on a later
 * call, so a second settlement made before posting is reduced by the first. Each refusal leaves
 * the sequence at 0.
 */
#include "lists/invoice_settlement.h"

#include "accounting/allocation_records.h"
#include "accounting/contra_invoices.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/order_transactions.h"
#include "accounting/reference_numbers.h"
#include "foundation/dates.h"
#include "lists/transaction_list_pane.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/detail.h"
#include "records/owned_record.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// What the unposted receipts and payments already set against the invoice will apply to it
// when they post (their pending allocations).
double PendingOn(std::int32_t invoiceSequence) {
  double pending = 0;
  OwnedRecord rows = NewRecordOnSelection(kPaymentsTable);
  CSelection* found = rows->Selection();
  if (found->Search(kSearchNew, PaymentsFields::InvoiceID, kRelationEqual, std::intptr_t(invoiceSequence)) != noErr)
    return 0;
  for (std::int32_t i = 0; i < found->Count(); ++i) {
    if (!rows->LoadAt(i)) continue;
    const auto cash = static_cast<std::int32_t>(RawField32(*rows, PaymentsFields::CashTrans));
    OwnedRecord settlement = FindBySequence(kTransactionTable, cash);
    // A posted settlement is passed over: posting has already applied its amount to the invoice,
    // and counting it here would take it off twice. A row whose cash transaction is not found adds
    // nothing either.
    if (settlement && settlement->GetFieldString(TransactionFields::Status).rfind('P', 0) != 0)
      pending += rows->GetNumber(PaymentsFields::Amount);
  }
  return pending;
}

}  // namespace

std::int32_t SettlementCommandFor(CRecord& record) {
  auto& invoice = static_cast<CTransaction&>(record);
  const std::string type = invoice.GetFieldString(TransactionFields::Type);
  const std::string status = invoice.GetFieldString(TransactionFields::Status);
  // Only the first letter of the status is tested, so an empty status counts as not posted.
  if (status.rfind('P', 0) != 0 || (type.size() == 3 && type[2] == 'C')) return 0;
  if (invoice.TypeCode() == kTransDI) return kReceiptThisInvoiceCommand;
  if (invoice.TypeCode() == kTransCI) return kPayThisInvoiceCommand;
  return 0;
}

InvoiceSettlement SettleInvoice(std::int32_t invoiceSequence, std::int32_t command) {
  InvoiceSettlement made;
  OwnedRecord found = FindBySequence(kTransactionTable, invoiceSequence);
  // The menu's test is repeated on the freshly loaded record, so a receipt command for a purchase
  // invoice, or for one paid in the meantime, is refused.
  if (!found || SettlementCommandFor(*found) != command) {
    made.refusal = "The transaction is not an invoice that this command settles";
    return made;
  }
  auto& invoice = static_cast<CTransaction&>(*found);
  if (invoice.IsOnHold()) {
    made.refusal = "Invoice is on hold";
    return made;
  }
  // The default bank account keeps the home currency; a foreign invoice is settled where its
  // currency's bank account is chosen (the batch receipts and payments).
  const std::string currency = invoice.GetFieldString(TransactionFields::Currency);
  // An empty currency counts as the home currency, and without multi-currency the code is not
  // looked at.
  if (!currency.empty() && Currencies().multiCurrency && !SameCaseless(currency, Currencies().homeCode)) {
    made.refusal = "The invoice is in a foreign currency";
    return made;
  }
  const double pending = PendingOn(invoiceSequence);
  // With 120.00 owed and 50.00 pending the new settlement is for 70.00; with 120.00 pending it
  // comes to 0 and is refused below.
  const double amount = RoundToCents(TransactionOutstanding(invoice, true) - pending);
  // After rounding to cents, anything under half a cent is zero or negative, the latter when more
  // is pending than is owed.
  if (amount < 0.005) {
    made.refusal = pending > 0 ? "Unposted receipts or payments already settle what the invoice owes"
                               : "The invoice owes nothing";
    return made;
  }
  const bool receipt = command == kReceiptThisInvoiceCommand;
  const std::string bank = DefaultBankAccountFor(receipt ? kTransCR : kTransCP);
  if (bank.empty()) {
    made.refusal = "There is no bank account to settle the invoice from";
    return made;
  }
  // Begun only after the checks above, so their refusals return without a database transaction; it
  // covers the reference number, the record and the allocation.
  StSessionTransaction transaction(kTransAddRecord);
  Owned<CRecord> record = NewTransactionRecord();
  auto& settlement = static_cast<CTransaction&>(*record);
  std::string reference;
  AllocateReferenceNumber(RefCode(receipt ? "CR" : "CP"), reference, receipt ? std::string() : bank);
  SetTextField(settlement, TransactionFields::Type, receipt ? "CRD" : "CPC");
  SetTextField(settlement, TransactionFields::OurRef, reference.substr(0, kReferenceMax));
  SetTextField(settlement, TransactionFields::NameCode, invoice.GetFieldString(TransactionFields::NameCode));
  SetTextField(settlement, TransactionFields::Contra, bank);
  SetTextField(settlement, TransactionFields::Currency, currency);
  SetTextField(settlement, TransactionFields::Description,
               (receipt ? "Receipt for " : "Payment of ") + invoice.GetFieldString(TransactionFields::OurRef));
  settlement.WGross(amount);
  if (settlement.Write() != noErr) {
    made.refusal = "The transaction could not be written";
    return made;
  }
  // Read only after a successful write, and before the allocation, which needs the new sequence
  // number.
  made.sequence = static_cast<std::int32_t>(settlement.Selection()->CurrentSequenceNumber());
  made.slot = static_cast<std::int32_t>(settlement.Selection()->CurrentSlot());
  // The invoice as the pending allocation that the posting applies.
  WriteAllocation(static_cast<std::uint32_t>(invoiceSequence), made.sequence,
                  static_cast<Date1904>(RawField32(settlement, TransactionFields::TransDate)), 0, amount);
  return made;
}
