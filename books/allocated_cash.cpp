/*
 * Checks a receipt or payment against the invoices it settles, then writes it as a transaction
 * whose lines come from the allocation posting. The check and the posting build their request and
 * options through the same two helpers, so what was checked is what is posted. The debtor option
 * chooses the side throughout: CRD, kTransCR and the DI preferences when set, otherwise CPC,
 * kTransCP and the CI ones.
 */
#include "books/allocated_cash.h"

#include "accounting/allocation_posting.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/reference_numbers.h"
#include "books/payment_under_construction.h"
#include "books/transaction_save.h"
#include "documents/global.h"
#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "storage/transaction_kinds.h"

namespace {

// Limits the description; the ToFrom field is cut to TransactionTextMax::ToFrom instead.
constexpr std::int16_t kToFromMax = 255;

SAllocationOptions PostingOptions(const AllocatedCashOptions& options) {
  SAllocationOptions posting;
  posting.bankAccount = options.bank;
  posting.period = options.period;
  posting.analysis = options.analysis;
  // An account given in the options wins; an empty one falls back to the document's preferred
  // account for that side. The discount account below follows the same rule.
  posting.writeOffAccount = !options.writeOffAccount.empty()
                                ? options.writeOffAccount
                                : gGlobal->Text(options.debtor ? "preferredDI_WO" : "preferredCI_WO");
  posting.discountAccount = !options.discountAccount.empty()
                                ? options.discountAccount
                                : gGlobal->Text(options.debtor ? "preferredDI_DiscountWO" : "preferredCI_DiscountWO");
  return posting;
}

// The date from the options replaces the one in the payment's own request.
SAllocationRequest Request(const CTempChqInfo& payment, const AllocatedCashOptions& options) {
  SAllocationRequest request = payment.ToAllocationRequest();
  request.date = options.date;
  return request;
}

}  // namespace

// An empty answer means that the payment may be written; any other text is the reason it may not.
std::string CheckAllocatedCash(const CTempChqInfo& payment, const AllocatedCashOptions& options) {
  return CheckInvoicePaymentDetails(Request(payment, options), PostingOptions(options), options.debtor);
}

std::int32_t WriteAllocatedCash(const CTempChqInfo& payment, const AllocatedCashOptions& options,
                                std::int16_t transactionKind, std::string& refusal) {
  // A refusal the user can act on ends here, with its text in refusal and 0 as the answer. Later
  // failures go to BV_FAIL instead.
  refusal = CheckAllocatedCash(payment, options);
  if (!refusal.empty()) return 0;
  // FieldText is called through this non-const reference; the other uses of the payment keep it
  // const.
  CTempChqInfo& info = const_cast<CTempChqInfo&>(payment);
  // May find no name; the ToFrom text below then stays empty unless the options give one.
  Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, payment.nameCode);
  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  // The cast relies on a record of kTransactionTable being a CTransaction.
  CTransaction& trans = static_cast<CTransaction&>(*record);
  trans.Clear();
  SetTextField(trans, TransactionFields::Type, options.debtor ? "CRD" : "CPC");
  SetTextField(trans, TransactionFields::OurRef, CutUTF8(payment.reference, kReferenceMax));
  SetField32(trans, TransactionFields::TransDate, options.date);
  SetField32(trans, TransactionFields::DueDate, DateToday());
  SetField32(trans, TransactionFields::EnterDate, DateToday(true));
  SetField16(trans, TransactionFields::Period, std::uint16_t(options.period));
  SetTextField(trans, TransactionFields::Analysis, CutUTF8(options.analysis, TransactionTextMax::Analysis));
  SetTextField(trans, TransactionFields::Currency, CutUTF8(payment.currency, 3));
  SetDoubleField(trans, TransactionFields::ExchangeRate, payment.exchangeRate);
  SetTextField(trans, TransactionFields::NameCode, CutUTF8(payment.nameCode, TransactionTextMax::NameCode));
  SetTextField(trans, TransactionFields::Contra, CutUTF8(options.bank, TransactionTextMax::Contra));
  // Gross and AmtPaid both take the whole amount, so the header shows the payment as fully paid.
  trans.WGross(payment.Amount());
  SetMoneyField(trans, TransactionFields::AmtPaid, payment.Amount());
  // The options' text comes first, then the name found by code, then an empty string.
  const std::string toFrom = !options.toFrom.empty() ? options.toFrom
                             : name                  ? name->GetFieldString(NameFields::Name)
                                                     : std::string();
  trans.SetTextFromString(TransactionFields::ToFrom, toFrom, TransactionTextMax::ToFrom);
  const std::string description =
      !options.description.empty() ? options.description : info.FieldText(options.debtor ? -2 : 2);
  trans.SetTextFromString(TransactionFields::Description, description, kToFromMax);
  SetField32(trans, TransactionFields::Flags, options.flags);
  // The name is lent as a plain pointer, null when none was found; ownership stays here.
  if (options.withDetails) WritePayerDetails(trans, options.details, name.get());
  // A Pascal string: the length 1, then the letter.
  const Str255 unposted = {1, 'U'};
  trans.SetField(TransactionFields::Status, unposted);
  // Saved without lines of its own: the allocation posting writes them, and posts it, in the
  // save's database transaction.
  SDetailList noLines;
  // The save holds pointers to trans and noLines, and its callback captures locals by reference,
  // so all of them must live until SaveTransactionRecord returns.
  TransactionSave save;
  save.header = &trans;
  save.lines = &noLines.list;
  save.type = options.debtor ? kTransCR : kTransCP;
  save.sessionKind = DbTransactionKind(transactionKind);
  // The lines need the sequence number of their transaction, which is known only once the header
  // is written, so they are made in this callback.
  save.afterWrite = [&](std::uint32_t sequence, CSubFile&) {
    const SAllocationRequest request = Request(payment, options);
    const SAllocationOptions posting = PostingOptions(options);
    // Foreign currency has a posting function of its own. Both take the same arguments and answer
    // with an empty string on success.
    const std::string failed =
        IsForeignCurrency(payment.currency)
            ? CreateInvoicePaymentDetailsMultiCurrency(std::int32_t(sequence), request, posting, options.debtor)
            : CreateInvoicePaymentDetails(std::int32_t(sequence), request, posting, options.debtor);
    // Checked above: a refusal now is a broken invariant, and the transaction goes with it.
    if (!failed.empty()) BV_FAIL(("a checked receipt or payment was refused: " + failed).c_str());
  };
  const TransactionSaveAnswer saved = SaveTransactionRecord(save);
  if (!saved.Saved()) BV_FAIL(("a receipt or payment could not be written: " + saved.detail).c_str());
  // The new transaction's sequence number is the answer, and refusal is empty by now.
  return std::int32_t(saved.sequence);
}
