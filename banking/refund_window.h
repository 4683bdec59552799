// The two refund windows without their windows: Return Cheque (FORM "F_RETCHQ", a payment
// "CPD" that pays a debtor in credit back) and Reimbursement (FORM "F_RECCHQ", a receipt "CRC"
// from a creditor who owes on a credit note). The Send Refund to Debtor and Receive Refund from
// Creditor commands gather the name's credits and open one of them; the user highlights the
// credits to refund, chooses bank, period, date, analysis and description, and OK makes the
// refund through the accounting engine's refunds (accounting/refunds.h), written and posted in
// one database transaction. A debtor's refund takes its number from the manual cheque
// sequence "CP" of the chosen bank account (cheque numbers belong to their bank) and hands it
// back on Cancel or when another bank is chosen. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "accounting/refunds.h"
#include "banking/cheque_number_allocator.h"
#include "dialogs/banking_support.h"
#include "foundation/money.h"
#include "foundation/object.h"

class CSelection;

class CRefundWindow {
 public:
  // debtor: Return Cheque; else Reimbursement. names: a Name selection whose current record
  // is the customer or supplier (the window reads it; it stays the caller's).
  CRefundWindow(bool debtor, CSelection& names);
  ~CRefundWindow();
  CRefundWindow(const CRefundWindow&) = delete;
  CRefundWindow& operator=(const CRefundWindow&) = delete;

  // Fills the window; false (the alert shown) when it closes at once: no bank account in the
  // name's currency ("No bank accounts available").
  bool Setup();

  // ---- What the window shows ----
  std::string Heading() const;  // "Refund Debtor “^0”…" / "Receive Refund from Creditor “^0”…"
  const std::vector<CCreditRec>& Rows() const { return mRows; }
  // Column texts of a row: 0 "Credit Note"/"Overpayment", 2 the date, 3 the amount, 4 the
  // reference.
  std::string RowText(std::size_t row, std::int16_t column) const;
  const std::vector<BankAccountEntry>& Banks() const { return mBanks; }
  // The bank selected: the document's bank account for payments (receipts) when listed.
  std::size_t BankIndex() const { return mBankIndex; }
  double Total() const { return mTotal; }
  double Balance() const { return mBalance; }  // the customer's DBalance (debtors)
  const std::string& ChequeNumber() const { return mChequeNumber; }
  const std::string& Description() const { return mDescription; }
  Date1904 Date() const { return mDate; }
  std::int16_t Period() const { return mPeriod; }
  bool OKEnabled() const { return !IsZeroAmount(mTotal) && mDate != 0; }

  // ---- Items ----
  // The rows highlighted in the list: the total follows.
  void Highlight(const std::vector<std::size_t>& rows);
  // The bank chosen: a debtor's offered cheque number goes back, the new bank's is offered.
  void BankChosen(std::size_t index);
  void PeriodChosen(std::int16_t period) { mPeriod = period; }
  // The date rule of entry windows; false when refused.
  bool DateLeft(Date1904 typed);
  void ChequeNumberTyped(const std::string& text);
  void AnalysisTyped(const std::string& text);
  void DescriptionTyped(const std::string& text);

  // OK: the refund made (its SequenceNumber in the result) or the refusal shown.
  SRefundResult After();
  // Cancel: the offered cheque number goes back to its sequence.
  void Cancel();

 private:
  bool mDebtor;
  CSelection& mNames;
  std::string mCode;
  std::string mName;
  std::string mCurrency;
  std::vector<CCreditRec> mRows;
  std::vector<std::size_t> mHighlighted;
  std::vector<BankAccountEntry> mBanks;
  std::size_t mBankIndex = 0;
  double mTotal = 0;
  double mBalance = 0;
  std::string mChequeNumber;
  std::string mAnalysis;
  std::string mDescription;
  Date1904 mDate = 0;
  std::int16_t mPeriod = 0;
  MChequeNumberAllocator mAllocator;
};
