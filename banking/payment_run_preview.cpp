/*
 * Carries a built list of payments from reordering and the cheque-print answer to posting or
 * discarding. The payments stay in the shared run settings, so moving, trimming or clearing them
 * here changes the run itself. Confirming a cheque print closes reordering and Back. Posting
 * checks the whole list before writing it inside one session transaction, while discarding returns
 * the numbers to their sequence.
 */
#include "banking/payment_run_preview.h"

#include <algorithm>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "accounting/reference_numbers.h"
#include "books/allocated_cash.h"
#include "dialogs/banking_support.h"
#include "documents/global.h"
#include "foundation/dialog_utils.h"
#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

// How the run's payments are written.
AllocatedCashOptions PaymentOptions(const PaymentRunSettings& settings) {
  AllocatedCashOptions options;
  options.debtor = false;
  options.bank = settings.bankAccount;
  options.period = settings.period;
  options.date = settings.date;
  options.analysis = settings.analysis;
  return options;
}

}  // namespace

// ---- Print Confirmation ----

CChqPrtConfirm::CChqPrtConfirm(ChequePrintResult& record) : mRecord(record), mNumber(record.lastNumber) {}

// The trailing numbers are what is compared. With 101 to 110, typing 115 falls back to 110 and 99
// to 101, while 100 stands: it says that no cheque was printed, and ChequesPrinted then removes
// all the payments numbered from 101 up.
void CChqPrtConfirm::NumberLeft(const std::string& typed) {
  mNumber = typed;
  const std::int64_t value = TrailingNumber(typed);
  if (value > TrailingNumber(mRecord.lastNumber)) {
    SysBeep();
    mNumber = mRecord.lastNumber;
  } else if (value < TrailingNumber(mRecord.firstNumber) - 1) {
    SysBeep();
    mNumber = mRecord.firstNumber;
  }
}

bool CChqPrtConfirm::OKEnabled() const {
  if (mItem != 6) return true;
  const std::int64_t value = TrailingNumber(mNumber);
  return value >= TrailingNumber(mRecord.firstNumber) - 1 && value <= TrailingNumber(mRecord.lastNumber);
}

void CChqPrtConfirm::After() {
  mRecord.result = mItem == 3 ? 1 : mItem == 5 ? 2 : 3;
  if (mRecord.result == 3) mRecord.lastNumber = mNumber;
}

// ---- The preview ----

CChqPreview::CChqPreview(PaymentRunSettings& settings) : mSettings(settings) {
  if (!mSettings.payments.empty()) mLastNumber = mSettings.payments.back()->reference;
}

std::uint16_t CChqPreview::SequenceCode() const { return RefCode(mSettings.electronic ? "AP" : "CQ"); }

// Goes with SequenceCode: both must describe the same sequence when numbers are handed back.
// Cheque numbers go with a bank account, electronic ones do not.
std::string CChqPreview::SequenceBank() const { return mSettings.electronic ? std::string() : mSettings.bankAccount; }

// The target is the row's place in the finished list. Moving row 0 to row 2 in A 101, B 102, C
// 103, D 104 gives B, C, A, D, and renumbering rows 0 to 2 makes them 101, 102, 103; D keeps 104.
void CChqPreview::MovePayment(std::size_t from, std::size_t to) {
  if (!ReorderAllowed() || from >= PaymentCount() || to >= PaymentCount() || from == to) return;
  auto& payments = mSettings.payments;
  Owned<CTempChqInfo> moved = std::move(payments[from]);
  payments.erase(payments.begin() + std::ptrdiff_t(from));
  payments.insert(payments.begin() + std::ptrdiff_t(to), std::move(moved));
  RenumberCheques(from, to);
}

void CChqPreview::RenumberCheques(std::size_t first, std::size_t last) {
  if (first > last) std::swap(first, last);
  // This also turns away an empty list, so reading Payment(first) and back() below is valid.
  if (last >= PaymentCount()) return;
  // The lowest number of the range goes to its first row, and on in list order.
  std::string number = Payment(first).reference;
  for (std::size_t row = first + 1; row <= last; ++row) {
    if (TrailingNumber(Payment(row).reference) < TrailingNumber(number)) number = Payment(row).reference;
  }
  for (std::size_t row = first; row <= last; ++row) {
    // The number is assigned before it is stepped, so the first row gets the lowest one, and gaps
    // close: 103, 101, 105 become 101, 102, 103.
    Payment(row).reference = number;
    IncrementCodeSuffix(number, 0, true, 1);
  }
  mLastNumber = mSettings.payments.back()->reference;
}

void CChqPreview::ChequesPrinted(const ChequePrintResult& answer) {
  if (mSettings.printOnly || answer.result == 2) return;
  mChequesConfirmed = true;
  if (answer.result != 3) return;
  const std::int64_t last = TrailingNumber(answer.lastNumber);
  // Trimming from the end stops at the first number not above the limit, so it relies on ascending
  // numbers. With 101 to 105 and a limit of 103, payments 105 and 104 go.
  while (!mSettings.payments.empty() && TrailingNumber(mSettings.payments.back()->reference) > last) {
    mSettings.payments.pop_back();
  }
  mLastNumber = answer.lastNumber;
}

bool CChqPreview::Finish() {
  const bool electronicUnprinted = mSettings.electronic && !mPrinted;
  const int answer =
      electronicUnprinted
          ? AskAlert("Are you sure you want to create and post the payment records and proceed to Electronic Payments "
                     "now? You have not printed anything.",
                     "", "Post", "Cancel")
          : AskAlert("Create and post payments?",
                     "Are you sure you are ready to create and post these payment transactions?", "Create and Post",
                     "Cancel");
  if (answer != 1) return false;
  // After returns an empty list both for a refusal and for nothing to create. A refusal leaves the
  // payments in place and yields false; a list emptied by ChequesPrinted counts as finished.
  return !After().empty() || mSettings.payments.empty();
}

std::vector<std::int32_t> CChqPreview::After() {
  std::vector<std::int32_t> created;
  if (mSettings.printOnly || mSettings.payments.empty()) return created;
  const AllocatedCashOptions options = PaymentOptions(mSettings);
  // Every payment is checked before the first is written, so none is refused half-way.
  for (const Owned<CTempChqInfo>& payment : mSettings.payments) {
    payment->date = mSettings.date;
    const std::string refusal = CheckAllocatedCash(*payment, options);
    if (!refusal.empty()) {
      TellAlert("The payments could not be created", payment->reference + ": " + refusal);
      return created;
    }
  }
  Owned<CSelection> payments(NewSelection(kTransactionTable));
  payments->Clear();
  {
    StSessionTransaction transaction(kTransProcessCreditorPayments);
    for (const Owned<CTempChqInfo>& payment : mSettings.payments) {
      std::string refusal;
      const std::int32_t sequence = WriteAllocatedCash(*payment, options, kTransProcessCreditorPayments, refusal);
      // Checked above: a refusal now is a broken invariant, and the run's transaction goes.
      if (sequence == 0) BV_FAIL(("a checked payment was refused: " + refusal).c_str());
      Owned<CSelection> one = TransactionSelectionOf(sequence);
      if (one->Count() == 1) {
        one->GoToFirst();
        payments->AddRecordBySlot(std::int32_t(one->CurrentSlot()));
      }
      created.push_back(sequence);
    }
  }
  // Moved after the transaction's block has ended; for other runs the selection is dropped on
  // return.
  if (mSettings.electronic) mSettings.createdPayments = std::move(payments);
  return created;
}

bool CChqPreview::CancelAndClose() {
  if (!mSettings.printOnly && !mSettings.goBack &&
      AskAlert("Discard payments?", "Are you sure you want to discard these payments?", "Discard", "Go Back") != 1) {
    return false;
  }
  if (mSettings.printOnly || mSettings.payments.empty()) return true;
  // Read before the loop empties the list. For 101 to 103 the numbers go back as 103, 102, 101,
  // and then, unless this is a server client, the sequence is set to 101.
  const std::string first = mSettings.payments.front()->reference;
  while (!mSettings.payments.empty()) {
    ReleaseReferenceNumber(SequenceCode(), mSettings.payments.back()->reference, SequenceBank());
    mSettings.payments.pop_back();
  }
  if (!ReferenceServices().IsServerClient()) SetReferenceSequence(SequenceCode(), first, SequenceBank());
  return true;
}

void CChqPreview::Back() {
  // Set first, because CancelAndClose skips its question when it sees goBack.
  mSettings.goBack = true;
  CancelAndClose();
}
