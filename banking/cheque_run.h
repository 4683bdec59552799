// The Creditor Cheque Run (FORM "F_PROCESSPAY"), the second step of a payment run, without its
// window: it gathers the marked invoices, checks they can be paid together (unlocked, one
// currency), offers bank, period, date, analysis, the prompt-payment discount account and the
// first (and optionally last) cheque or payment number, and builds the run's payments: one
// CTempChqInfo per payee in payee-code order, numbered consecutively from the first number,
// each listing the invoices it pays. Invoices of a branch are paid to its head office. Nothing
// is written to the document here except the sequence's next number; the preview creates and
// posts (payment_run_preview.h). The window shows the fields below and calls the operations
// of its items. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "banking/cheque_number_allocator.h"
#include "banking/payment_run.h"
#include "dialogs/banking_support.h"
#include "foundation/object.h"

class CRecord;
class CSelection;

// Name fields ResolveHeadOfficeCode reads: SupplierType (creditors), CustomerType (debtors).
constexpr std::int16_t kResolveSupplier = 41;
constexpr std::int16_t kResolveCustomer = 22;

// A branch's code ("WEST.NTH") names its head office ("WEST.") when a name of the cut code
// exists whose type field is 2: code becomes the cut code and the answer is true. Otherwise
// the code stays whole and the answer is false. Codes shorter than 2 are left.
bool ResolveHeadOfficeCode(std::string& code, std::int16_t typeField);

class CProcessPay {
 public:
  explicit CProcessPay(PaymentRunSettings& settings);
  ~CProcessPay();
  CProcessPay(const CProcessPay&) = delete;
  CProcessPay& operator=(const CProcessPay&) = delete;

  // Why the window closes at once (an alert has been shown for each but kNothingToPay).
  enum class Opening { kOpen, kTooMany, kLocked, kMixedCurrencies, kNoBank, kNothingToPay };
  // Gathers and checks the invoices, locks them for the run and prepares the fields.
  Opening Before();

  // ---- Items ----
  // 3: the bank chosen (an index of banks): the number shown goes back unless typed over and
  // the new bank's next number is shown; then as item 8.
  void BankChosen(std::size_t index);
  // 4: the period chosen.
  void PeriodChosen(std::int16_t period) { mPeriod = period; }
  // 5 left: the date rule (a date after the current period becomes its end; outside the open
  // periods refused); the period follows. False when refused.
  bool DateLeft(Date1904 typed);
  // 6 and 7: the analysis (9 characters) and discount account (14 characters) typed.
  void AnalysisTyped(const std::string& text);
  void DiscountAccountTyped(const std::string& code);
  // 8 typed and left: a typed number other than the one offered is used instead (the offered
  // one goes back), rewritten at the width of electronic numbers; the last number follows.
  void FirstNumberLeft(const std::string& typed);
  // 16 switched: on, the last number becomes editable; off, every payee is paid again.
  void CutOffSwitched(bool on);
  // 10: a last number typed (cut-off recount): only the payees that fit the range are paid;
  // a range larger than needed is pulled back with a beep.
  void LastNumberTyped(const std::string& typed);
  // 18: Back.
  void Back() { mSettings.goBack = true; }

  // ---- What the window shows ----
  const std::vector<BankAccountEntry>& Banks() const { return mBanks; }
  std::size_t BankIndex() const { return mBankIndex; }
  std::int16_t Period() const { return mPeriod; }
  Date1904 Date() const { return mDate; }
  const std::string& Analysis() const { return mAnalysis; }
  const std::string& DiscountAccount() const { return mDiscountAccount; }
  std::string DiscountAccountName() const;
  bool DiscountAccountEnabled() const { return mSettings.discountDate != 0; }
  const std::string& FirstNumber() const { return mFirstNumber; }
  const std::string& LastNumber() const { return mLastNumber; }
  bool CutOff() const { return mCutOff; }
  // Item 11.
  const std::string& Summary() const { return mSummary; }
  // Items 20 and 21: the date is later than a discount taken allows.
  bool DiscountWarningShown() const { return mSettings.discountDate != 0 && mSettings.discountDate < mDate; }
  // Item 24: "" hides it; otherwise "%#s @ %#s", the currency and its rate.
  std::string RateButtonText() const;
  // "Next" is offered (AdjustControls): a first number is given, the last is not below it,
  // the date is set and a discount taken has a postable discount account.
  bool NextEnabled() const;

  std::int32_t InvoiceCount() const { return mInvoiceCount; }
  std::int32_t PayeeCount() const { return mPayeeCount; }
  std::int32_t MaxPayments() const { return mMaxPayments; }
  double RunTotal() const { return mRunTotal; }

  // OK ("Next"): the confirmations, the settings stored and the payments built. True when
  // the window closes with OK; false when it stays open (a question answered Cancel, or the
  // payments could not be built: a fresh first number is then offered).
  bool After();
  // Cancel: the offered number goes back unless typed over.
  void Cancel();
  // Builds the run's payments from the first number; false (nothing kept) when refused.
  bool BuildPayments();

 private:
  struct Walk {
    std::int32_t payments = 0;     // payees with a positive total
    std::int32_t payees = 0;       // every payee
    std::int32_t creditNotes = 0;
    std::int32_t invoicesDone = 0;  // invoices that are not credit notes
    double total = 0;
  };
  // Walks the invoices (sorted by NameCode) payee by payee; stops once limit payments are
  // counted (0: none). discountDate lowered when asked.
  bool WalkPayees(Walk& walk, std::int32_t limit, bool lowerDiscountDate, bool& mixedCurrencies);
  void UpdateSummary();
  void ShowLastNumber();
  void ComputeNumberWidth();
  std::string NumberAt(const std::string& first, std::int32_t offset) const;
  std::string ChosenBank() const;
  std::string SequenceCode() const { return mSettings.electronic ? "AP" : "CQ"; }
  void Discard(Opening reason);

  PaymentRunSettings& mSettings;
  MChequeNumberAllocator mAllocator;
  Owned<CSelection> mInvoices;
  std::vector<BankAccountEntry> mBanks;
  std::size_t mBankIndex = 0;
  std::int32_t mInvoiceCount = 0;
  std::int32_t mInvoicesDone = 0;
  std::int32_t mCreditNotes = 0;
  std::int32_t mPayeeCount = 0;
  std::int32_t mSupplierCount = 0;
  std::int32_t mMaxPayments = 0;
  double mRunTotal = 0;
  std::string mOfferedNumber;
  std::int32_t mNumberWidth = 0;
  std::string mAutoAnalysis;
  std::int16_t mPeriod = 0;
  Date1904 mDate = 0;
  std::string mAnalysis;
  std::string mDiscountAccount;
  std::string mFirstNumber;
  std::string mLastNumber;
  bool mCutOff = false;
  std::string mSummary;
};
