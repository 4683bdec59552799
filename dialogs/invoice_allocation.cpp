/*
 * Spreads a receipt or payment over a name's open invoices and builds the payment that records the
 * result. The row functions keep each row's pay amount, write-off and discount in step with what
 * is outstanding; CReceiveMini applies them to its request, and CheckApply builds mPayment from
 * the rows. With allocateOnly, accepting stops there; otherwise Write applies an earlier
 * overpayment, first as a check and then inside a session transaction. The statement functions at
 * the end use the same rows, either carrying over a user's allocation or paying invoices in date
 * order without asking.
 */
#include "dialogs/invoice_allocation.h"

#include <cstdio>

#include "accounting/allocation_posting.h"
#include "accounting/allocation_records.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/record_rewrite.h"
#include "dialogs/banking_support.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/dialog_utils.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// Slack for comparing sums of rounded amounts held as doubles, where a plain equality test could
// fail on binary fractions.
constexpr double kTolerance = 0.001;
constexpr int kMessageOverAllocated = 51;

// Gives an empty string both for an empty code and for a name that is not found. CheckApply relies
// on this: an empty currency is treated there as the home currency.
std::string NameOf(const std::string& code, std::int16_t field) {
  Owned<CRecord> name = code.empty() ? nullptr : FindRecordByText(kNameTable, NameFields::Code, code);
  return name ? TextOf(*name, field) : std::string();
}

}  // namespace

// ---- The grid's rules for a row ----

bool SetRowPay(AllocationRow& line, double amount, Date1904 date) {
  const double due = DistributionOutstanding(line.money, date);
  // With 100 due, 120 is beyond and 40 is not. With a credit of -50 due, the pay must lie between
  // -50 and 0, so -60 and 10 are both beyond. A written-off row may be paid more than a positive
  // due.
  const bool beyond = due >= 0 ? (amount - due >= kMoneyTolerance && (!line.writeOff || amount < 0))
                               : (due - amount >= kMoneyTolerance || amount > kMoneyTolerance);
  line.money.payAmount = beyond ? due : amount;
  // CanWriteOff measures what the new pay amount leaves, so the amount has to be stored first. If
  // 90 of 100 is paid and a rest of 10 may not be written off, the pay goes back to the full due
  // and false tells the caller that its amount was not kept.
  if (!beyond && line.writeOff && !CanWriteOff(line.money)) {
    line.money.payAmount = due;
    return false;
  }
  return !beyond;
}

void TogglePayInFull(AllocationRow& line, Date1904 date) {
  DistributionRow& money = line.money;
  const double outstanding = DistributionOutstanding(money, date);
  // A part payment is first raised to the full outstanding amount; only a row already paid in full
  // goes back to 0. With 100 outstanding, 40 becomes 100, and the next toggle gives 0.
  money.payAmount = IsZeroAmount(money.payAmount - outstanding) ? 0 : outstanding;
  money.discountTaken = false;
}

bool SetRowWriteOff(AllocationRow& line, bool on, Date1904 date) {
  if (on) {
    // Tested against the row's present pay amount. A refusal returns before anything is changed,
    // and acceptance drops the discount because a row carries one or the other.
    if (!CanWriteOff(line.money)) return false;
    line.writeOff = true;
    line.money.discountTaken = false;
    return true;
  }
  line.writeOff = false;
  const double due = DistributionOutstanding(line.money, date);
  // A written-off row may hold more than is due, so taking the mark away can leave the pay too
  // high. It is then cut back to the due amount, and false reports that cut.
  const bool beyond =
      due >= 0 ? line.money.payAmount - due >= kMoneyTolerance : due - line.money.payAmount >= kMoneyTolerance;
  if (beyond) line.money.payAmount = due;
  return !beyond;
}

RowDiscount ToggleRowDiscount(AllocationRow& line, Date1904 date) {
  DistributionRow& money = line.money;
  // No discount is on offer without a date and a positive prompt amount, or when more than that
  // amount has already been paid.
  if (money.promptDate == 0 || money.promptAmount <= 0 || money.promptAmount < money.amtPaid)
    return RowDiscount::kUnchanged;
  // The prompt date itself still earns the discount; it expires the day after.
  if (money.promptDate < date) return RowDiscount::kExpired;
  if (DistributionOutstanding(money, date) < 0) return RowDiscount::kUnchanged;
  if (money.discountTaken) {
    // Only the mark is removed. The pay amount stays at the discounted figure until it is set or
    // toggled again.
    money.discountTaken = false;
    return RowDiscount::kStopped;
  }
  // What the discount leaves unpaid is what the limit is asked about.
  DistributionRow discounted = money;
  // For a gross of 100, a prompt amount of 95 and 20 already paid, the pay becomes 75 and the rest
  // to be forgiven is 100 - 20 - 75 = 5. This is worked out on a copy so that a refusal leaves the
  // row untouched.
  discounted.payAmount = money.promptAmount - money.amtPaid;
  if (!CanWriteOff(discounted)) return RowDiscount::kUnchanged;
  money = discounted;
  money.discountTaken = true;
  line.writeOff = false;
  return RowDiscount::kTaken;
}

// Judges the rest that the current pay amount would leave, so callers set payAmount first. A rest
// equal to the limit passes, and the privilege is consulted only for a larger one.
bool CanWriteOff(const DistributionRow& money) {
  const double rest = money.gross - money.amtPaid - money.payAmount;
  return rest <= gGlobal->Double(kDoubleWriteOffLimit) || CheckPrivilege(kUnlimitedWriteOffsPrivilege, false);
}

// ---- The window ----

CReceiveMini::CReceiveMini(AllocationRequest& request) : mRequest(request) {
  mPayment.Init();
  mPayment.sourceRecord = request.overpayment;
  mPayment.nameCode = request.nameCode;
  mPayment.reference = request.reference;
  mPayment.date = request.date;
  mPayment.SetAmount(request.amount);
  // -1 means there is no earlier overpayment behind the request, so the name comes from the names
  // table. Otherwise it is read from the receipt that created the credit.
  if (request.overpayment == -1) {
    mNameText = NameOf(request.nameCode, NameFields::Name);
    return;
  }
  // Two steps are needed: the credit record gives the sequence number of its receipt, and the
  // receipt gives the text. If either is gone, the name and the entry date stay empty.
  OwnedRecord credit = FindBySequence(kPaymentsTable, request.overpayment);
  OwnedRecord receipt =
      credit ? FindBySequence(kTransactionTable, RawValue<std::int32_t>(*credit, PaymentsFields::CashTrans)) : nullptr;
  if (!receipt) return;
  mNameText = TextOf(*receipt, TransactionFields::ToFrom);
  if (!request.allocateOnly) {
    mOriginallyEntered = "This receipt was originally entered on " +
                         ShortDateText(RawField32(*receipt, TransactionFields::EnterDate));
  }
}

std::string CReceiveMini::Title() const {
  if (!mRequest.allocateOnly) return "Apply Overpayment";
  return mRequest.type == "CR" ? "Allocate Receipt to Invoices" : "Allocate Payment to Invoices";
}

std::string CReceiveMini::NameLabel() const { return mRequest.type == "CP" ? "Creditor:" : "Debtor:"; }

std::string CReceiveMini::ReferenceLabel() const { return mRequest.type == "CP" ? "Cheque #:" : "Receipt Nº:"; }

std::string CReceiveMini::NameText() const { return mNameText; }

std::string CReceiveMini::OriginallyEntered() const { return mOriginallyEntered; }

bool CReceiveMini::ApplyEnabled() const {
  // Without this permission at least one row must have a pay amount other than zero; a negative
  // one counts too.
  if (mRequest.alwaysAllowOK) return true;
  for (const AllocationRow& row : mRequest.rows) {
    if (!IsZeroAmount(row.money.payAmount)) return true;
  }
  return false;
}

AllocationTotals TotalsOfRows(const std::vector<AllocationRow>& rows, Date1904 date) {
  AllocationTotals totals;
  for (const AllocationRow& row : rows) {
    const double outstanding = DistributionOutstanding(row.money, date);
    totals.gross += row.money.gross;
    totals.outstanding += outstanding;
    totals.pay += row.money.payAmount;
    // Only marked rows add to the write-off: 100 outstanding with 90 paid adds 10, while the same
    // row unmarked adds nothing and simply stays open.
    if (row.writeOff) totals.writeOff += outstanding - row.money.payAmount;
  }
  return totals;
}

CReceiveMini::Totals CReceiveMini::RecomputeTotals() const { return TotalsOfRows(mRequest.rows, mRequest.date); }

// The distribution works on bare money rows, so they are copied out and then copied back by index;
// their order must match that of rows throughout. With a holder, the claim turns a row's index
// into its invoice number and locks that invoice; without one the claim stays empty. The count of
// refused rows is passed on to the caller.
int DistributeOverRows(std::vector<AllocationRow>& rows, int method, double amount, Date1904 date,
                       std::int32_t startRow, MDistributedLock* holder) {
  std::vector<DistributionRow> money;
  for (const AllocationRow& row : rows) money.push_back(row.money);
  DistributionClaim claim;
  if (holder) claim = [&](std::size_t row) { return holder->LockTransaction(rows[row].invoiceSeq); };
  const int refused = SmartDistribute(method, amount, money, startRow, date, claim);
  for (std::size_t i = 0; i < money.size(); ++i) rows[i].money = money[i];
  return refused;
}

int CReceiveMini::Distribute(int method, std::int32_t startRow, MDistributedLock* holder) {
  return DistributeOverRows(mRequest.rows, method, mRequest.amount, mRequest.date, startRow, holder);
}

bool CReceiveMini::SetPay(std::size_t row, double amount) {
  // A row past the end changes nothing and returns true, the answer for an amount that needed no
  // correction.
  return row >= mRequest.rows.size() || SetRowPay(mRequest.rows[row], amount, mRequest.date);
}

bool CReceiveMini::SetWriteOff(std::size_t row, bool on) {
  return row >= mRequest.rows.size() || SetRowWriteOff(mRequest.rows[row], on, mRequest.date);
}

RowDiscount CReceiveMini::ToggleDiscount(std::size_t row) {
  return row >= mRequest.rows.size() ? RowDiscount::kUnchanged : ToggleRowDiscount(mRequest.rows[row], mRequest.date);
}

bool CReceiveMini::CheckApply() {
  mPayment.currency = NameOf(mRequest.nameCode, NameFields::Currency);
  // The check can run again after the user has gone back to the rows, so entries from an earlier
  // attempt must not pile up.
  mPayment.invoices.clear();
  double sum = 0;
  for (const AllocationRow& row : mRequest.rows) {
    // Each pay is rounded before it is added, so the sum compared below is the sum of the amounts
    // actually put into the payment.
    const double pay = RoundMoney(row.money.payAmount);
    mPayment.AddInvoice(row.invoiceSeq, pay, row.writeOff, row.money.discountTaken);
    sum += pay;
  }
  const double amount = RoundMoney(mRequest.amount);
  mPayment.SetAmount(amount);
  if (amount <= kTolerance) {
    SysBeep();
    return false;
  }
  // With an amount of 100, rows adding up to 120 give -20 and are refused. Rows adding up to 100
  // pass at the next test, and rows adding up to 80 go on with 20 left over.
  if (amount - sum < -kTolerance) {
    ErrorAlert(2, kMessageOverAllocated);
    return false;
  }
  if (amount - sum <= kTolerance) return true;
  // From here on there is a remainder. When allocating a payment to a creditor it cannot be kept
  // as an overpayment, so the user is sent back.
  if (mRequest.allocateOnly && mRequest.type == "CP") {
    TellAlert("The amount allocated to invoices is less than the payment amount",
              "You may need a debit note (and a credit note if desired) for this supplier");
    return false;
  }
  // A remainder is allowed only in the home currency; a name with no currency counts as home.
  if (!mPayment.currency.empty() && !SameCaseless(mPayment.currency, Currencies().homeCode)) {
    TellAlert("Overpayments in foreign currencies are not allowed",
              "You must issue a debit note (and a credit note if desired) for this customer");
    return false;
  }
  char detail[256];
  std::snprintf(detail, sizeof detail,
                "%s has not been allocated to an invoice. The overpaid amount will be credited to the debtor's "
                "account.",
                MoneyText(amount - sum).c_str());
  return AskAlert("Continue with partial allocation?", detail, "Continue", "Cancel") == 1;
}

// The order matters: CheckApply fills mPayment, which Write then uses, and a refused check must
// stop before anything is written.
bool CReceiveMini::After() { return CheckApply() && (mRequest.allocateOnly || Write()); }

// Returns a bit set: 1 when an entry is written off, 2 when one takes a discount, 3 when different
// entries do each. An entry marked as both counts only as a write-off.
std::uint32_t CReceiveMini::ConfirmationAsks() const {
  std::uint32_t asks = 0;
  for (const InvoiceAllocation& entry : mPayment.invoices) {
    if (entry.writeOffRest != 0) asks |= 1;
    if (entry.discountRest != 0 && entry.writeOffRest == 0) asks |= 2;
  }
  return asks;
}

bool CReceiveMini::Write() {
  SAllocationOptions options;
  options.writeOffAccount = gGlobal->Text("preferredDI_WO");
  options.discountAccount = gGlobal->Text("preferredDI_DiscountWO");
  options.period = CurrentPeriod();
  options.exchangeRate = 0;
  mPayment.sourceRecord = mRequest.overpayment;
  // A trial run with nothing written, so most refusals are found before a transaction is opened.
  // An empty string means accepted.
  std::string refusal = ApplyEarlierOverpayment(mPayment, options, false);
  if (refusal.empty()) {
    // The transaction lasts only for this block, so it has ended before an alert waits for the
    // user or the table change is announced.
    StSessionTransaction transaction(kTransProcessDebtorReceipts);
    refusal = ApplyEarlierOverpayment(mPayment, options, true);
  }
  if (!refusal.empty()) {
    TellAlert("The overpayment could not be applied", refusal);
    return false;
  }
  AnnounceTableChanged(kTransactionTable);
  return true;
}

// ---- Overpayments and invoices of a name ----

std::string ApplyEarlierOverpayment(const CTempChqInfo& payment, const SAllocationOptions& options, bool write) {
  SAllocationRequest request = payment.ToAllocationRequest();
  request.existingCredit = payment.sourceRecord;
  if (!write) return CheckInvoicePaymentDetails(request, options, true);
  OwnedRecord credit = FindBySequence(kPaymentsTable, payment.sourceRecord);
  // The posting call needs the receipt that first brought in the money, which the credit record
  // points to; 0 is passed when the credit is not found.
  const std::int32_t receipt = credit ? RawValue<std::int32_t>(*credit, PaymentsFields::CashTrans) : 0;
  return IsForeignCurrency(request.currency) ? CreateInvoicePaymentDetailsMultiCurrency(receipt, request, options, true)
                                             : CreateInvoicePaymentDetails(receipt, request, options, true);
}

std::vector<EarlierOverpayment> NameOverpayments(const std::string& nameCode) {
  std::vector<EarlierOverpayment> list;
  Owned<CRecord> name = nameCode.empty() ? nullptr : FindRecordByText(kNameTable, NameFields::Code, nameCode);
  if (!name) return list;
  // An overpayment belongs to a name rather than an invoice, so its InvoiceID holds the name's
  // sequence number with kNameCreditBit set. The search has to use the same combined value.
  const std::uint32_t id = name->Selection()->CurrentSequenceNumber() | kNameCreditBit;
  OwnedRecord payments = NewRecordOnSelection(kPaymentsTable);
  CSelection* held = payments->Selection();
  if (held->Search(kSearchNew, PaymentsFields::InvoiceID, kRelationEqual, std::intptr_t(id)) != noErr) return list;
  for (std::int32_t i = 0; i < held->Count(); ++i) {
    if (!payments->LoadAt(i)) continue;
    EarlierOverpayment entry;
    // Must follow LoadAt, which makes row i the current one; before it, the number would belong to
    // another record.
    entry.sequence = std::int32_t(held->CurrentSequenceNumber());
    entry.receipt = RawValue<std::int32_t>(*payments, PaymentsFields::CashTrans);
    entry.amount = payments->GetNumber(PaymentsFields::Amount);
    if (OwnedRecord receipt = FindBySequence(kTransactionTable, entry.receipt)) {
      entry.reference = TextOf(*receipt, TransactionFields::OurRef);
      entry.date = RawField32(*receipt, TransactionFields::TransDate);
    } else {
      // The receipt may have been purged while its credit remains. The credit is still listed,
      // with a fixed reference and its own date.
      entry.reference = kPurgedReceiptReference;
      entry.date = RawField32(*payments, PaymentsFields::Date);
    }
    list.push_back(entry);
  }
  return list;
}

// Fills only what the invoice stores. The pay amount, write-off and discount are the user's
// choices and keep their defaults.
AllocationRow InvoiceRow(CRecord& invoice, std::uint32_t sequence) {
  AllocationRow row;
  row.invoiceSeq = sequence;
  row.ourRef = TextOf(invoice, TransactionFields::OurRef);
  row.theirRef = TextOf(invoice, TransactionFields::TheirRef);
  row.nameCode = TextOf(invoice, TransactionFields::NameCode);
  row.description = TextOf(invoice, TransactionFields::Description);
  row.transDate = RawField32(invoice, TransactionFields::TransDate);
  row.money.gross = invoice.GetNumber(TransactionFields::Gross);
  row.money.amtPaid = invoice.GetNumber(TransactionFields::AmtPaid);
  row.money.promptAmount = invoice.GetNumber(TransactionFields::PromptPaymentAmt);
  row.money.promptDate = RawField32(invoice, TransactionFields::PromptPaymentDate);
  return row;
}

std::vector<AllocationRow> OutstandingInvoiceRows(const std::string& nameCode, const std::string& type) {
  std::vector<AllocationRow> rows;
  std::string code = nameCode;
  if (!code.empty() && code.back() == '.') code += "@";
  if (code.empty()) return rows;
  OwnedRecord invoice = NewRecordOnSelection(kTransactionTable);
  CSelection& invoices = *invoice->Selection();
  // The first search starts the selection and the next two narrow it, so their order cannot be
  // changed freely. A search that finds nothing ends the chain at once. Receipts look for DII
  // invoices and other types for CII, in both cases with status P.
  if (SearchText(invoices, kSearchNew, TransactionFields::Type, type == "CR" ? "DII" : "CII") == 0 ||
      SearchText(invoices, kSearchNarrow, TransactionFields::Status, "P") == 0 ||
      SearchText(invoices, kSearchNarrow, TransactionFields::NameCode, code) == 0) {
    return rows;
  }
  const std::int16_t field = TransactionFields::TransDate;
  const std::uint32_t direction = kDirectionAscending;
  // Earliest date first. AutoAllocateStatementLine pays rows in this order, so changing the sort
  // would change which invoices get settled.
  invoices.VSortByField(1, &field, &direction);
  for (std::int32_t i = 0; i < invoices.Count(); ++i) {
    if (invoice->LoadAt(i)) rows.push_back(InvoiceRow(*invoice, invoices.CurrentSequenceNumber()));
  }
  return rows;
}

// ---- The bank-statement import ----

namespace {

// A new payment under construction for a statement line: the line's amount, reference, name
// and date, the given entries; the name's currency in a document of several currencies.
Owned<CTempChqInfo> LinePayment(const std::string& nameCode, const std::string& reference, Date1904 date,
                                double amount, std::vector<InvoiceAllocation> entries) {
  Owned<CTempChqInfo> payment(new CTempChqInfo);
  payment->Init();
  payment->SetAmount(amount);
  payment->reference = reference;
  payment->sourceRecord = 0;
  payment->invoices = std::move(entries);
  payment->nameCode = nameCode;
  payment->date = date;
  payment->methodItem = 0;
  payment->detailsKind = 0;
  // Left empty in a document with a single currency, which saves the name lookup.
  if (UsesSeveralCurrencies()) payment->currency = NameOf(nameCode, NameFields::Currency);
  return payment;
}

}  // namespace

AllocationRequest StatementLineRequest(const std::string& nameCode, const std::string& reference, Date1904 date,
                                       double amount, const std::string& type, const CTempChqInfo* previous) {
  AllocationRequest request;
  request.date = date;
  request.amount = amount;
  request.reference = reference;
  request.nameCode = nameCode;
  request.type = type;
  request.allocateOnly = true;
  // A statement line may be accepted with nothing allocated, so OK must not wait for a pay amount.
  request.alwaysAllowOK = true;
  request.rows = OutstandingInvoiceRows(nameCode, type);
  // Earlier choices are restored only for the same name. They are matched to the invoices
  // outstanding now, so an entry whose invoice has since been settled is dropped.
  if (previous && previous->nameCode == nameCode) {
    for (AllocationRow& row : request.rows) {
      for (const InvoiceAllocation& entry : previous->invoices) {
        if (entry.invoiceSeq != row.invoiceSeq) continue;
        row.money.payAmount = MoneyToDouble(entry.amount);
        row.writeOff = entry.writeOffRest != 0;
        row.money.discountTaken = entry.discountRest != 0;
      }
    }
  }
  return request;
}

Owned<CTempChqInfo> StatementLineAllocation(const AllocationRequest& request) {
  std::vector<InvoiceAllocation> entries;
  for (const AllocationRow& row : request.rows) {
    InvoiceAllocation entry;
    entry.invoiceSeq = row.invoiceSeq;
    DoubleToMoney(row.money.payAmount, entry.amount);
    // These are plain 1 or 0 marks, not the amounts left over. StatementLineRequest reads them
    // back as yes or no when the line is opened again.
    entry.writeOffRest = row.writeOff ? 1 : 0;
    entry.discountRest = row.money.discountTaken ? 1 : 0;
    entries.push_back(entry);
  }
  return LinePayment(request.nameCode, request.reference, request.date, request.amount, std::move(entries));
}

// Other lines of the statement are not yet part of an invoice's paid amount, so their claims are
// added up here. Lines of 30 and 20 on one invoice give 50. If a line writes off the rest or takes
// the discount, the answer is everything still unpaid: 60 for a gross of 100 with 40 paid.
double StatementOtherAllocations(std::uint32_t invoiceSeq, const std::vector<const CTempChqInfo*>& otherLines) {
  double allocated = 0;
  for (const CTempChqInfo* line : otherLines) {
    if (!line) continue;
    for (const InvoiceAllocation& entry : line->invoices) {
      if (entry.invoiceSeq != invoiceSeq) continue;
      if (entry.writeOffRest || entry.discountRest) {
        // The other line settles the invoice whole.
        OwnedRecord invoice = FindBySequence(kTransactionTable, std::int32_t(invoiceSeq));
        if (!invoice) return 0;
        return invoice->GetNumber(TransactionFields::Gross) - invoice->GetNumber(TransactionFields::AmtPaid);
      }
      allocated += MoneyToDouble(entry.amount);
    }
  }
  return allocated;
}

Owned<CTempChqInfo> AutoAllocateStatementLine(const std::string& nameCode, const std::string& reference,
                                              Date1904 date, double amount, const std::string& type,
                                              std::uint32_t invoiceSeq,
                                              const std::vector<const CTempChqInfo*>& otherLines) {
  std::vector<AllocationRow> candidates = OutstandingInvoiceRows(nameCode, type);
  // 0 leaves every outstanding invoice as a candidate. Any other number keeps just that invoice,
  // and the list becomes empty if it is not outstanding for this name.
  if (invoiceSeq != 0) {
    std::vector<AllocationRow> one;
    for (const AllocationRow& row : candidates) {
      if (row.invoiceSeq == invoiceSeq) one.push_back(row);
    }
    candidates = one;
  }
  double remaining = amount;
  std::vector<InvoiceAllocation> entries;
  for (const AllocationRow& row : candidates) {
    if (IsZeroAmount(remaining)) break;
    const double due = row.money.gross - row.money.amtPaid - StatementOtherAllocations(row.invoiceSeq, otherLines);
    // A line of 150 against invoices with 100 and 80 due pays 100, then 50, and stops before a
    // third. An invoice already covered by other lines has nothing due; the lower bound of 0 keeps
    // it from adding to the remainder, though it still gets an entry of 0.
    const double applied = std::min(std::max(due, 0.0), remaining);
    remaining -= applied;
    InvoiceAllocation entry;
    entry.invoiceSeq = row.invoiceSeq;
    DoubleToMoney(applied, entry.amount);
    entries.push_back(entry);
  }
  // Reached with no candidate or with money left over. A null result means the line was not
  // allocated and has to be settled by hand.
  if (entries.empty() || !IsZeroAmount(remaining)) {
    if (type != "CR") return nullptr;
    Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, nameCode);
    // A debtor's remainder becomes an overpayment; anyone else's leaves the line to the user.
    if (!name || RawField16(*name, NameFields::CustomerType) != 2) return nullptr;
  }
  // The payment keeps the line's full amount, so a debtor's overpayment is the difference between
  // it and its entries: 150 with 100 applied leaves 50.
  return LinePayment(nameCode, reference, date, amount, std::move(entries));
}
