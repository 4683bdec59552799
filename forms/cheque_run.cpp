/*
 * Turns a selection of payments into a run by loading them one at a time into a single reused
 * record and searching the allocations that point to each. It moves the cursor of the caller's
 * selection and does not put it back.
 */
#include "forms/cheque_run.h"

#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

std::string Text(CRecord& record, std::int16_t field) {
  Str255 text;
  return PStrToString(record.ShortFieldText(field, text));
}

}  // namespace

ChequeRun ChequeRunOfPayments(CSelection& payments) {
  ChequeRun run;
  OwnedRecord payment = NewRecordOnSelection(kTransactionTable);
  OwnedRecord allocation = NewRecordOnSelection(kPaymentsTable);
  CSelection& one = *payment->Selection();
  CSelection& allocations = *allocation->Selection();
  for (std::int32_t i = 0; i < payments.Count(); ++i) {
    payments.SetCursor(i);
    // The record's own selection is refilled with just the current payment, so position 0 is that
    // payment and its sequence number can serve as the search key below.
    one.Clear();
    one.AddRecordBySlot(std::int32_t(payments.CurrentSlot()));
    if (payment->LoadAt(0) == false) continue;
    // Tests for an empty run rather than i == 0: if the first of three payments fails to load, the
    // second supplies the shared values and the run holds two entries.
    if (run.payments.empty()) {
      run.period = RawValue<std::int16_t>(*payment, TransactionFields::Period);
      run.contra = Text(*payment, TransactionFields::Contra);
      run.date = RawValue<Date1904>(*payment, TransactionFields::TransDate);
      run.analysis = Text(*payment, TransactionFields::Analysis);
      run.method = RawValue<std::int16_t>(*payment, TransactionFields::PaymentMethod);
    }
    ChequeRunPayment entry;
    entry.reference = Text(*payment, TransactionFields::OurRef);
    entry.amount = payment->GetNumber(TransactionFields::Gross);
    entry.payee = Text(*payment, TransactionFields::NameCode);
    entry.description = Text(*payment, TransactionFields::Description);
    // A payment without allocations is still added to the run, with an empty invoice list.
    allocations.Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(one.CurrentSequenceNumber()));
    for (std::int32_t a = 0; a < allocations.Count(); ++a) {
      if (!allocation->LoadAt(a)) continue;
      entry.invoices.push_back({RawValue<std::uint32_t>(*allocation, PaymentsFields::InvoiceID),
                                allocation->GetNumber(PaymentsFields::Amount)});
    }
    run.payments.push_back(std::move(entry));
  }
  return run;
}
