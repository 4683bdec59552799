/*
 * Collects receipts from debtors one at a time and then writes them together. LoadDebtor fills the
 * entry (code, currency and invoice rows), the row methods spread the money, CheckAllocation
 * judges the result, and AddReceipt copies it into the batch and clears the entry. Create checks
 * the whole batch before it writes anything. A receipt may draw on an earlier overpayment instead
 * of new money; its sourceRecord tells the two apart, and the lock on that surplus is kept apart
 * from the entry until the batch is written or destroyed.
 */
#include "banking/receipt_batch.h"

#include <cmath>
#include <cstdio>

#include "accounting/allocation_posting.h"
#include "accounting/allocation_records.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/record_rewrite.h"
#include "banking/cheque_run.h"
#include "books/allocated_cash.h"
#include "books/payment_methods.h"
#include "dialogs/banking_support.h"
#include "documents/global.h"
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

// A tenth of a cent: it absorbs the rounding noise of adding doubles, yet is smaller than any real
// difference in cents.
constexpr double kTolerance = 0.001;
constexpr std::size_t kCodeMax = 11;

}  // namespace

// The old entry is cleared before any check, and mCode is set only after the last one. After a
// refusal CheckAllocation therefore answers kNoDebtor.
bool ReceiptBatch::LoadDebtor(const std::string& code, std::string& refusal) {
  mRows.clear();
  mEarlier = EarlierOverpayment();
  mCode.clear();
  mCurrency.clear();
  refusal.clear();
  // A head office is a name of its own whose code ends in "." (its branches' codes go on
  // after the point): the receipt is the head office's.
  Owned<CRecord> name = code.empty() ? nullptr : FindRecordByText(kNameTable, NameFields::Code, code);
  if (!name || RawField16(*name, NameFields::CustomerType) != 2) {
    refusal = "There is no debtor with the code “" + code + "”.";
    return false;
  }
  if (HasReceiptFor(code)) {
    // A second receipt from one debtor would allocate the same invoices twice.
    refusal = "A cheque has already been entered for " + code +
              ". Use the Batch Debtor Receipts command again to enter a second cheque from a debtor (or enter it "
              "through Receipts)";
    return false;
  }
  mCurrency = TextOf(*name, NameFields::Currency);
  // The new debtor's currency is compared with the receipts already entered, so the first receipt
  // of a batch settles the currency for the rest.
  if (UsesSeveralCurrencies()) {
    for (const auto& receipt : mBatch) {
      if (!SameCurrency(receipt->currency, mCurrency)) {
        refusal = "All receipts in a batch must be of the same currency";
        mCurrency.clear();
        return false;
      }
    }
  }
  mCode = code.substr(0, kCodeMax);
  mHeld = 0;
  // Invoices on hold are not offered for payment.
  for (AllocationRow& row : OutstandingInvoiceRows(mCode, "CR")) {
    OwnedRecord invoice = FindBySequence(kTransactionTable, std::int32_t(row.invoiceSeq));
    // Only an invoice that is found and on hold is left out. A row whose record cannot be found
    // stays in the list.
    if (invoice && static_cast<CTransaction&>(*invoice).IsOnHold()) {
      ++mHeld;
      continue;
    }
    mRows.push_back(row);
  }
  return true;
}

// Searches by type first and then narrows to the number, so another kind of transaction with the
// same number is not taken for the invoice.
std::string ReceiptBatch::DebtorOfInvoice(const std::string& ourRef) {
  if (ourRef.empty()) return {};
  OwnedRecord invoice = NewRecordOnSelection(kTransactionTable);
  CSelection& found = *invoice->Selection();
  if (SearchText(found, kSearchNew, TransactionFields::Type, "DII") == 0 ||
      SearchText(found, kSearchNarrow, TransactionFields::OurRef, ourRef) == 0 || !invoice->LoadAt(0)) {
    return {};
  }
  // A branch's invoice is receipted by its head office.
  std::string code = TextOf(*invoice, TransactionFields::NameCode);
  ResolveHeadOfficeCode(code, kResolveCustomer);
  return code;
}

std::vector<EarlierOverpayment> ReceiptBatch::OfferedOverpayments() const {
  std::vector<EarlierOverpayment> offered;
  for (const EarlierOverpayment& overpayment : NameOverpayments(mCode)) {
    bool used = false;
    // A surplus counts as used once a receipt in the batch names its sequence number as the
    // source.
    for (const auto& receipt : mBatch) used = used || receipt->sourceRecord == overpayment.sequence;
    if (!used) offered.push_back(overpayment);
  }
  return offered;
}

ReceiptBatch::~ReceiptBatch() { ReleaseClaims(); }

void ReceiptBatch::ReleaseClaims() {
  for (Claim& claim : mClaimed) claim.lock->UnlockSelection();
  mClaimed.clear();
}

// An entry in the list is not enough: its lock must still be held.
bool ReceiptBatch::Claims(std::int32_t overpayment) const {
  for (const Claim& claim : mClaimed) {
    if (claim.overpayment == overpayment && claim.lock->IsLocked()) return true;
  }
  return false;
}

// Clearing the entry or loading another debtor forgets mEarlier but leaves the claim in mClaimed,
// so the surplus stays locked even if its receipt is never added.
void ReceiptBatch::UseOverpayment(const EarlierOverpayment& overpayment, Owned<CSelection> lock) {
  mEarlier = overpayment;
  if (lock) mClaimed.push_back({overpayment.sequence, std::move(lock)});
}

int ReceiptBatch::Distribute(int method, double amount, Date1904 date, std::int32_t startRow,
                             MDistributedLock* holder) {
  return DistributeOverRows(mRows, method, amount, date, startRow, holder);
}

void ReceiptBatch::TogglePayInFull(std::size_t row, Date1904 date) {
  // The leading :: calls the free function. Without it the name would find this member, which does
  // not take these arguments.
  if (row < mRows.size()) ::TogglePayInFull(mRows[row], date);
}

// A row past the end changes nothing and counts as accepted, here and in SetWriteOff.
bool ReceiptBatch::SetPay(std::size_t row, double amount, Date1904 date) {
  return row >= mRows.size() || SetRowPay(mRows[row], amount, date);
}

bool ReceiptBatch::SetWriteOff(std::size_t row, bool on, Date1904 date) {
  return row >= mRows.size() || SetRowWriteOff(mRows[row], on, date);
}

RowDiscount ReceiptBatch::ToggleDiscount(std::size_t row, Date1904 date) {
  return row >= mRows.size() ? RowDiscount::kUnchanged : ToggleRowDiscount(mRows[row], date);
}

ReceiptBatch::Totals ReceiptBatch::RecomputeTotals(Date1904 date) const {
  Totals totals;
  for (const AllocationRow& row : mRows) {
    totals.gross += row.money.gross;
    totals.outstanding += DistributionOutstanding(row.money, date);
    totals.pay += row.money.payAmount;
    // What is written off is what remains after earlier payments and this one: gross 100.00, paid
    // 30.00 and paying 50.00 gives 20.00.
    if (row.writeOff) totals.writeOff += row.money.gross - row.money.amtPaid - row.money.payAmount;
  }
  return totals;
}

ReceiptBatch::Check ReceiptBatch::CheckAllocation(double amount, Date1904 date, double& remainder) const {
  (void)date;
  remainder = 0;
  if (mCode.empty()) return Check::kNoDebtor;
  if (HasReceiptFor(mCode)) return Check::kSecondReceipt;
  double sum = 0;
  // Each row is rounded as AddReceipt rounds it, so the sum checked is the sum of the amounts
  // stored.
  for (const AllocationRow& row : mRows) sum += RoundMoney(row.money.payAmount);
  // With 500.00 received and rows paying 300.00 and 150.00, 50.00 remains: kUnallocated in the
  // home currency, kForeignOverpayment in another. With 400.00 received the remainder is -50.00
  // and the answer is kOverAllocated.
  remainder = RoundMoney(amount) - sum;
  if (remainder < -kTolerance) return Check::kOverAllocated;
  if (remainder <= kTolerance) return Check::kReady;
  if (IsForeignCurrency(mCurrency)) return Check::kForeignOverpayment;
  return Check::kUnallocated;
}

// Does not repeat CheckAllocation's tests, so the caller must have run them. The rows, code and
// source are copied before ClearEntry, which empties them.
void ReceiptBatch::AddReceipt(const std::string& reference, double amount, Date1904 date, std::int16_t methodItem) {
  auto receipt = std::make_unique<CTempChqInfo>();
  receipt->Init();
  receipt->nameCode = mCode;
  receipt->reference = reference;
  receipt->date = date;
  receipt->methodItem = methodItem;
  receipt->currency = mCurrency;
  receipt->SetAmount(RoundMoney(amount));
  if (mEarlier.sequence > 0) receipt->sourceRecord = mEarlier.sequence;
  // The payer's details are the debtor's own for the method (the receipt keeps them, so that
  // they are written only where they differ).
  receipt->detailsKind = receipt->PaymentMethod();
  if (Owned<CRecord> name = FindRecordByText(kNameTable, NameFields::Code, mCode)) {
    const PaymentDetails details = NameDefaultDetails(*name, receipt->detailsKind);
    receipt->bank = details.bank;
    receipt->branch = details.branch;
    receipt->accountName = details.accountName;
  }
  // Rows that are paid nothing are passed on as well.
  for (const AllocationRow& row : mRows) {
    receipt->AddInvoice(row.invoiceSeq, RoundMoney(row.money.payAmount), row.writeOff, row.money.discountTaken);
  }
  mBatch.push_back(std::move(receipt));
  ClearEntry();
}

void ReceiptBatch::ClearEntry() {
  mRows.clear();
  mEarlier = EarlierOverpayment();
  mCode.clear();
  mCurrency.clear();
}

bool ReceiptBatch::HasReceiptFor(const std::string& code) const {
  for (auto at = mBatch.rbegin(); at != mBatch.rend(); ++at) {
    if (SameCaseless((*at)->nameCode, code)) return true;
  }
  return false;
}

// Counts receipts from earlier surpluses too, whereas the total in PostingInfo covers new money
// only.
double ReceiptBatch::BatchTotal() const {
  double total = 0;
  for (const auto& receipt : mBatch) total += receipt->Amount();
  return total;
}

bool ReceiptBatch::HasEarlierOverpayment() const {
  for (const auto& receipt : mBatch) {
    if (receipt->sourceRecord != kNewMoney) return true;
  }
  return false;
}

// Currency and date are overwritten on each turn, so they end as those of the last receipt, even
// when it draws on a surplus.
PaymentPostingInfo ReceiptBatch::PostingInfo() const {
  PaymentPostingInfo info;
  for (const auto& receipt : mBatch) {
    if (receipt->sourceRecord == kNewMoney) {
      ++info.newReceipts;
      info.total += receipt->Amount();
    }
    info.currency = receipt->currency;
    info.date = receipt->date;
    for (const InvoiceAllocation& entry : receipt->invoices) {
      info.hasWriteOffs = info.hasWriteOffs || entry.writeOffRest != 0;
      // An entry with both a write-off and a discount counts as a write-off here and does not by
      // itself call for a discount account.
      info.hasDiscounts = info.hasDiscounts || (entry.discountRest != 0 && entry.writeOffRest == 0);
    }
  }
  char cents[24];
  // The cast cuts off the fraction, so half a cent is added first: 6,400.90 becomes 640090.5 and
  // then 640090.
  std::snprintf(cents, sizeof cents, "%lld", static_cast<long long>(info.total * 100 + 0.5));
  info.analysis = cents;
  // Keeps the last nine digits: 12,345,678.90 gives 1234567890, which is cut to 234567890.
  if (info.analysis.size() > 9) info.analysis = info.analysis.substr(info.analysis.size() - 9);
  return info;
}

// Goes through the batch twice, first to check and then to write, so a refusal at the last receipt
// still leaves nothing written and the batch intact for another try.
std::vector<std::int32_t> ReceiptBatch::Create(const PaymentPostingInfo& info, std::string& refusal) {
  std::vector<std::int32_t> made;
  refusal.clear();
  // Each receipt is written at its own date; the date in info is not used for this.
  const auto optionsOf = [&info](const CTempChqInfo& receipt) {
    AllocatedCashOptions options;
    options.debtor = true;
    options.bank = info.bankAccount;
    options.period = info.period;
    options.date = receipt.date;
    options.analysis = info.analysis;
    options.writeOffAccount = info.writeOffAccount;
    options.discountAccount = info.discountAccount;
    options.withDetails = true;
    options.details = {receipt.PaymentMethod(), receipt.bank, receipt.branch, receipt.accountName,
                       receipt.chequeNumber};
    return options;
  };
  const auto applied = [&info] {
    SAllocationOptions options;
    options.period = info.period;
    options.analysis = info.analysis;
    options.writeOffAccount = info.writeOffAccount;
    options.discountAccount = info.discountAccount;
    return options;
  };
  const auto earlier = [](const CTempChqInfo& receipt) { return receipt.sourceRecord != kNewMoney; };
  // A batch made up of earlier surpluses needs no bank account, but it does need a period.
  if ((info.bankAccount.empty() && info.newReceipts > 0) || info.period == 0) {
    refusal = "Choose the bank account and period of the receipts.";
    return made;
  }
  // Stays empty when there is no new money. The currency comparison below is reached only by new
  // receipts, for which the account has been found.
  BankAccountEntry bank;
  if (info.newReceipts > 0 && !FindBankAccount(info.bankAccount, bank)) {
    refusal = "There is no bank account " + info.bankAccount + ".";
    return made;
  }
  for (const auto& receipt : mBatch) {
    if (earlier(*receipt)) {
      // The last argument separates the two passes: false here only checks, true in the second
      // pass writes.
      refusal = ApplyEarlierOverpayment(*receipt, applied(), false);
      if (!refusal.empty()) {
        refusal = receipt->nameCode + ": " + refusal;
        return made;
      }
      continue;
    }
    if (!SameCurrency(bank.currency, receipt->currency)) {
      refusal = "The bank account " + info.bankAccount + " holds another currency than the receipts.";
      return made;
    }
    // The rate is put on the receipt before the check, so that checking and writing work from the
    // same figures.
    receipt->exchangeRate = info.exchangeRate;
    refusal = CheckAllocatedCash(*receipt, optionsOf(*receipt));
    if (!refusal.empty()) {
      refusal = receipt->nameCode + ": " + refusal;
      return made;
    }
  }
  {
    // The inner block ends the database transaction before the batch is emptied, the locks are
    // released and the change is announced.
    StSessionTransaction transaction(kTransProcessDebtorReceipts);
    for (const auto& receipt : mBatch) {
      std::string refused;
      // A surplus adds nothing to made, so the list returned can be shorter than the batch.
      if (earlier(*receipt)) {
        ApplyEarlierOverpayment(*receipt, applied(), true);
        continue;
      }
      made.push_back(WriteAllocatedCash(*receipt, optionsOf(*receipt), kTransProcessDebtorReceipts, refused));
    }
  }
  mBatch.clear();
  ReleaseClaims();  // the surpluses' allocations are written
  AnnounceTableChanged(kTransactionTable);
  return made;
}
