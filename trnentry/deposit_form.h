// Receive Deposit (FORM "F_DEPOSIT") without its window: money taken when a sales invoice, sales
// order or purchase order is saved in the transaction window. For a sales invoice (DI) it makes
// a receipt "CRD" allocated to the invoice; for a sales order (SO) a deposit received "CR", for
// a purchase order (PO) a deposit paid "CP", each with one line on the deposits product's
// account, the amount added to the order's OrderDeposit. An order's deposit is written and
// posted inside a database transaction (kind 30) that the form leaves open for its opener,
// which writes the order back and then calls FinishOrderDeposit. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "books/payment_methods.h"
#include "dialogs/banking_support.h"
#include "foundation/dates.h"

class CTransaction;

// The database transaction an order deposit left open for the opener (0: none) and the
// SequenceNumber of the posted order deposit (0: none). Both are 0 when the form is set up.
extern std::int32_t DepositDbTransaction;
extern std::int32_t DepositSequenceNumber;

// The opener's end of an order deposit: the deposit linked to the order (OriginatingOrderSeq)
// and the database transaction the form left open ended. Nothing when none is open.
void FinishOrderDeposit(std::int32_t orderSequence);

class CDepositForm {
 public:
  // source: the invoice or order being deposited against (saved; not owned).
  explicit CDepositForm(CTransaction& source);
  ~CDepositForm();

  // Fills the form; false ("No bank accounts available") when there is no bank to offer.
  bool Setup();

  // ---- What the form shows ----
  std::string Title() const { return mKind == "PO" ? "Pay Deposit" : "Receive Deposit"; }
  std::string ReferenceLabel() const { return mKind == "PO" ? "Payment Ref:" : "Receipt Number:"; }
  bool IsOrder() const { return mKind == "SO" || mKind == "PO"; }
  bool DetailsShown() const { return mKind == "SO" || mKind == "DI" || mKind == "CR"; }
  double Outstanding() const { return mOutstanding; }
  double MinimumAmount() const { return mMinimum; }
  double Amount() const { return mAmount; }
  const std::string& Reference() const { return mReference; }
  const std::vector<BankAccountEntry>& Banks() const { return mBanks; }
  std::size_t BankIndex() const { return mBankIndex; }
  std::int16_t MethodItem() const { return mMethodItem; }
  // T_BANK: "bank, branch, account" of the payer.
  std::string BankDetailsText() const;
  const PaymentDetails& Details() const { return mDetails; }
  const std::string& Product() const { return mProduct; }
  Date1904 Date() const { return mDate; }
  std::int16_t Period() const { return mPeriod; }
  bool OKEnabled() const;

  // ---- Items ----
  void AmountTyped(double amount) { mAmount = amount; }
  void ReferenceTyped(const std::string& text);
  void AnalysisTyped(const std::string& text);
  void BankChosen(std::size_t index) { mBankIndex = index < mBanks.size() ? index : mBankIndex; }
  // M_PAYMETH: the payer's details follow the method.
  void MethodChosen(std::int16_t item);
  // The Receipt Details window accepted over the details.
  void DetailsEdited(const PaymentDetails& details) { mDetails = details; }
  void ProductTyped(const std::string& code);
  bool DateLeft(Date1904 typed);
  void PeriodChosen(std::int16_t period) { mPeriod = period; }

  // OK: the deposit made; false keeps the form open (a "*"-rated deposits account in a document
  // with tax codes: alert 134) or reports the failure (an order deposit that did not post is
  // deleted and "Deposit could not be lodged" shown; the order is unchanged).
  bool After();
  // "No Deposit": the offered reference goes back to its sequence.
  void Cancel();

 private:
  void ShowNameBankDetails();
  bool AfterInvoice();
  bool AfterOrder();

  CTransaction& mSource;
  std::string mKind;  // "DI", "SO", "PO" or another type
  std::vector<BankAccountEntry> mBanks;
  std::size_t mBankIndex = 0;
  double mOutstanding = 0;
  double mMinimum = 0;
  double mAmount = 0;
  std::string mReference;
  std::string mAnalysis;
  std::int16_t mMethodItem = 1;
  PaymentDetails mDetails;
  std::string mProduct;
  Date1904 mDate = 0;
  std::int16_t mPeriod = 0;
  bool mReferenceUsed = false;
  bool mReferenceFromName = false;  // no receipt number proposed: the name's code
};
