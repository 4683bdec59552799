/*
 * Holds the state behind both refund windows and turns it into a refund, with mDebtor choosing
 * between the two kinds throughout. Setup must succeed first: it reads the name, gathers its
 * credits and picks bank, date and, for a debtor, the first cheque number. The item methods then
 * replace single values, and After packs them into an SRefundChoice for the accounting call. The
 * cheque number allocator is told when a debtor's bank changes and how the window ends, by Commit
 * or by Cancel.
 */
#include "banking/refund_window.h"

#include "accounting/correction_alerts.h"
#include "accounting/default_bank_account.h"
#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/reference_numbers.h"
#include "books/payment_methods.h"
#include "dialogs/overpayment_dialogs.h"
#include "foundation/default_date.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

constexpr std::size_t kDescriptionMax = 255;
constexpr std::int16_t kReturnOverpaymentWord = 7;
constexpr std::int16_t kReimbursementWord = 8;

}  // namespace

CRefundWindow::CRefundWindow(bool debtor, CSelection& names) : mDebtor(debtor), mNames(names) {}

CRefundWindow::~CRefundWindow() = default;

// An empty selection returns false with no alert; a missing bank account shows one. A name without
// credits still succeeds, with no rows and OK disabled.
bool CRefundWindow::Setup() {
  OwnedRecord name(NewRecordForTable(kNameTable));
  name->AttachSelection(&mNames);
  if (mNames.Count() < 1) return false;
  // A cursor already on a name is kept, so the caller's current record decides who is refunded.
  if (mNames.CursorIndex() < 0) mNames.GoToFirst();
  name->ReadCurrent();
  mCode = TextOf(*name, NameFields::Code);
  mName = TextOf(*name, NameFields::Name);
  mCurrency = TextOf(*name, NameFields::Currency);
  mBalance = name->GetNumber(NameFields::DBalance);
  mRows.clear();
  if (mDebtor) {
    GatherDebtorCredits(mCode, std::int32_t(mNames.CurrentSequenceNumber()), mRows);
  } else {
    GatherCreditorCredits(mCode, mRows);
  }
  SetAlertParams({mCode, mName});
  mBanks = BankAccountList(mDebtor ? BankFilter::kRealBank : BankFilter::kAll, &mCurrency);
  if (mBanks.empty()) {
    TellAlert("No bank accounts available", "");
    return false;
  }
  // The popup selects the document's bank account when it lists it, else its first.
  const std::string preferred = DefaultBankAccountIn(mDebtor, mCurrency, mDebtor);
  mBankIndex = 0;
  for (std::size_t i = 0; i < mBanks.size(); ++i)
    if (mBanks[i].code == preferred) mBankIndex = i;
  mDate = mDebtor ? DefaultDate() : DateToday();
  if (const CPeriods* periods = CPeriods::Installed()) mPeriod = periods->DateToPeriod(mDate, false);
  if (mDebtor) {
    mAllocator.Bind("CP");
    mAllocator.BankChanged(mBanks[mBankIndex].code, mChequeNumber);
  }
  mDescription = CorrectionWord(mDebtor ? kReturnOverpaymentWord : kReimbursementWord);
  Highlight({});
  return true;
}

std::string CRefundWindow::Heading() const {
  return mDebtor ? "Refund Debtor “" + mCode + "”…" : "Receive Refund from Creditor “" + mCode + "”…";
}

std::string CRefundWindow::RowText(std::size_t row, std::int16_t column) const {
  return row < mRows.size() ? CreditRecText(mRows[row], column) : std::string();
}

// Recomputes the total from zero on each call, so it replaces the earlier choice instead of adding
// to it. Row numbers past the end are dropped, which keeps mHighlighted valid as indexes into
// mRows.
void CRefundWindow::Highlight(const std::vector<std::size_t>& rows) {
  mHighlighted.clear();
  mTotal = 0;
  for (std::size_t row : rows) {
    if (row >= mRows.size()) continue;
    mHighlighted.push_back(row);
    mTotal += mRows[row].amount;
  }
}

bool CRefundWindow::DateLeft(Date1904 typed) { return AcceptEntryDate(typed, mDate, mPeriod); }

void CRefundWindow::BankChosen(std::size_t index) {
  if (index >= mBanks.size()) return;
  mBankIndex = index;
  // mChequeNumber goes in as the number now held and is also the place for the new bank's number.
  if (mDebtor) mAllocator.BankSwitched(mChequeNumber, mBanks[index].code, mChequeNumber);
}

void CRefundWindow::ChequeNumberTyped(const std::string& text) {
  mChequeNumber = CutCharacters(text, kReferenceMax);
  mAllocator.FieldLeft(mChequeNumber);
}

void CRefundWindow::AnalysisTyped(const std::string& text) { mAnalysis = CutCharacters(text, TransactionTextMax::Analysis); }

void CRefundWindow::DescriptionTyped(const std::string& text) { mDescription = CutCharacters(text, kDescriptionMax); }

// Needs a successful Setup, as mBanks[mBankIndex] is read before the test for empty rows.
SRefundResult CRefundWindow::After() {
  SRefundChoice choice;
  choice.rows = mHighlighted;
  choice.bankAccount = mBanks[mBankIndex].code;
  choice.period = mPeriod;
  choice.date = mDate;
  // A creditor's refund has no cheque number; its reference is the creditor's own code.
  choice.reference = mDebtor ? mChequeNumber : mCode;
  choice.description = mDescription;
  choice.analysis = mAnalysis;
  if (choice.rows.empty()) {
    SRefundResult nothing;
    nothing.refusal = AlertRefusal("Nothing to refund", "Highlight the credits to refund.");
    return nothing;
  }
  SRefundResult result = mDebtor ? RefundToDebtor(mNames, &choice) : RefundFromCreditor(mNames, &choice);
  // Committed only after success: a refused refund leaves the number held, so the user can try
  // again or cancel.
  if (result) mAllocator.Commit(mChequeNumber);
  return result;
}

void CRefundWindow::Cancel() { mAllocator.HandBackIfUnchanged(mChequeNumber); }
