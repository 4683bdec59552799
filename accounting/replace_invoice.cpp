/*
 * Takes a superseded transaction out of the books by one of two routes: an unposted one is
 * deleted, a posted one is reversed. CancelReplacedInvoice first checks type, order amounts and
 * flags, then lets ReleasePayments move a paid debtor's allocations to the name, and only then
 * calls CancelPostedTransaction. Refusals travel as strings, empty meaning done, while a failed
 * record write goes to BV_FAIL. ReplaceInvoice reads that string to decide whether the
 * replacements stay.
 */
#include "accounting/replace_invoice.h"

#include "accounting/allocation_posting.h"
#include "accounting/allocation_records.h"
#include "accounting/cancel_transaction.h"
#include "accounting/detail_lines.h"
#include "accounting/ledger_posting_records.h"
#include "accounting/order_transactions.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "foundation/dates.h"
#include "foundation/failure.h"
#include "foundation/money.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Either bit is enough to refuse, so neither a reversed invoice nor its reversal is reversed
// again.
constexpr std::uint32_t kCancelledFlags = 0x1 | 0x2;  // cancelled, and a cancellation
constexpr char kDeletedInvoice[] = "Deleted Invoice";
constexpr std::int16_t kChangeNotice = 0;

// The allocation records that pay invoice seq.
Owned<CSelection> PaymentsOf(std::int32_t seq) {
  Owned<CSelection> rows(NewSelection(kPaymentsTable));
  rows->Search(kSearchNew, PaymentsFields::InvoiceID, kRelationEqual, std::intptr_t(seq));
  return rows;
}

// Whether the transaction that settled one of the invoice's allocations is in a GST return.
bool PaidInAReturn(CSelection& payments) {
  OwnedRecord row(NewRecordForTable(kPaymentsTable));
  row->AttachSelection(&payments);
  for (std::int32_t i = 0; i < payments.Count(); ++i) {
    if (!row->LoadAt(i)) continue;
    OwnedRecord settling = FindBySequence(kTransactionTable, std::int32_t(RawField32(*row, PaymentsFields::CashTrans)));
    // One nonzero TaxCycle decides it. An allocation that can't be loaded, or whose CashTrans
    // finds no transaction, counts as not in a return.
    if (settling && RawValue<std::int16_t>(*settling, TransactionFields::TaxCycle) != 0) return true;
  }
  return false;
}

// The SequenceNumber of the name of that code; 0 when there is none.
std::int32_t NameSequence(const std::string& code) {
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  // The match must be unique: an empty code, an unknown one and one shared by two names all give
  // 0.
  if (code.empty() || posting_records::SelectText(*name, NameFields::Code, code) != 1) return 0;
  name->Selection()->GoToFirst();
  return std::int32_t(name->Selection()->CurrentSequenceNumber());
}

// A paid debtor's invoice gives its payments to its name as overpayments and owes again.
std::string ReleasePayments(CTransaction& invoice, std::int32_t seq) {
  Owned<CSelection> payments = PaymentsOf(seq);
  // Both refusals come before the first write, so a refused invoice keeps its allocations, type
  // and paid amount.
  if (PaidInAReturn(*payments)) return "Payment has been processed for GST";
  const std::int32_t name = NameSequence(TextOf(invoice, TransactionFields::NameCode));
  if (name == 0) return "Transaction does not exist";  // no name to hold the payments
  OwnedRecord row(NewRecordForTable(kPaymentsTable));
  row->AttachSelection(payments.get());
  for (std::int32_t i = 0; i < payments->Count(); ++i) {
    payments->SetCursor(i);
    row->ReadWithLock();
    // The bit marks the number as a name's; without it, name 12 would read as invoice 12. The
    // amount and CashTrans stay as they are.
    SetField32(*row, PaymentsFields::InvoiceID, std::uint32_t(name) | kNameCreditBit);
    if (row->Write() != noErr) BV_FAIL("an allocation record could not be written");
    payments->UnlockCurrentRecord();
  }
  // No allocation points here any more, so AmtPaid drops to 0 to agree: an invoice of 115 with 50
  // paid owes 115 again.
  invoice.ReadWithLock();
  SetTextField(invoice, TransactionFields::Type, "DII");
  SetMoneyField(invoice, TransactionFields::AmtPaid, 0);
  if (invoice.Write() != noErr) BV_FAIL("a replaced invoice could not be written");
  invoice.Selection()->UnlockCurrentRecord();
  return {};
}

// An unposted transaction goes with its lines and its recurrence schedule.
void DeleteUnposted(std::int32_t seq) {
  Owned<CSelection> schedules(NewSelection(kMessageTable));
  if (schedules->Search(kSearchNew, MessageFields::Ref, kRelationEqual, std::intptr_t(seq)) == noErr &&
      schedules->Count() > 0)
    schedules->DeleteSelection();
  DeleteTransactionAndLines(seq);
}

}  // namespace

std::string CancelReplacedInvoice(std::int32_t seq) {
  StSessionTransaction transaction(kTransCancel);
  OwnedRecord record = FindBySequence(kTransactionTable, seq);
  if (!record) return "Transaction does not exist";
  auto& trans = static_cast<CTransaction&>(*record);
  const std::uint16_t type = trans.TypeCode();
  if (type == kTransSO || type == kTransPO || type == kTransQU) {
    // These checks come before the posted test, so an unposted order with a deposit is refused
    // rather than deleted.
    if (!IsZeroAmount(trans.GetNumber(TransactionFields::OrderDeposit))) return "Order has deposit";
    if (!IsZeroAmount(trans.GetNumber(TransactionFields::OrderShipped))) return "Order is partially shipped";
  } else if (type != kTransDI && type != kTransCI) {
    return "Not an invoice";
  }
  if (!trans.IsPosted()) {
    DeleteUnposted(seq);
    return {};
  }
  if (RawField32(trans, TransactionFields::Flags) & kCancelledFlags) return "Transaction already cancelled";
  if (!IsZeroAmount(trans.GetNumber(TransactionFields::AmtPaid))) {
    if (type == kTransCI) return "Creditor invoice has been paid";
    if (std::string refusal = ReleasePayments(trans, seq); !refusal.empty()) return refusal;
  }
  CancelDetails details;
  const std::int16_t period = RawValue<std::int16_t>(trans, TransactionFields::Period);
  CPeriods* periods = CPeriods::Installed();
  // With no periods installed, nothing counts as locked. Period and date move together: an invoice
  // of 2412, locked while 2503 is current, is reversed in 2503 under today's date.
  const bool locked = periods && periods->IsLockedPeriod(period);
  details.period = locked ? periods->Current() : period;
  details.date = locked ? DateToday() : RawField32(trans, TransactionFields::TransDate);
  details.analysis = TextOf(trans, TransactionFields::Analysis);
  details.description = kDeletedInvoice;
  Owned<CSelection> one = TransactionSelectionOf(seq);
  one->GoToFirst();
  return CancelPostedTransaction(*one, &details).refusal;
}

std::string ReplaceInvoice(std::int32_t oldSeq, const std::vector<std::uint32_t>& newSeqs) {
  const std::string refusal = CancelReplacedInvoice(oldSeq);
  // The cancellation's session transaction ended when CancelReplacedInvoice returned, so these
  // deletions run in one of their own. On success newSeqs is left alone.
  if (!refusal.empty()) {
    StSessionTransaction transaction(kTransDeleteTransactions);
    for (const std::uint32_t seq : newSeqs) DeleteTransactionAndLines(std::int32_t(seq));
  }
  // Sent after a refusal too, since deleting the replacements also changes the table.
  PostingServices().NotifyTablesChanged(kTransactionTable, kChangeNotice);
  return refusal;
}
