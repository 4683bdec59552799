// Banking of receipts (FORM "F_BANKING", "Banking") without its window: receipts entered into a
// receipts holding account are banked later, several at once, as a deposit is taken to the
// bank. The window lists the posted receipts still held in the chosen holding account, the user
// highlights those deposited, may transfer part of the cash to another account and deduct
// bank fees, prints a deposit slip, and Deposit... makes one posted journal (Flags 0x1000) that
// moves the money from the holding account to the bank, in one database transaction (kind 35);
// each banked receipt is re-pointed at the bank account and linked to the journal (BankJNSeq),
// so it leaves the list. The confirmation (FORM "F_BANKINGCONF", "Banking Journal") asks for
// the journal's period, date, description and analysis. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "banking/report_destination.h"
#include "dialogs/banking_support.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/object.h"

class CSelection;

// Transaction Flags bit of a banking journal.
constexpr std::uint32_t kTransBankingJournal = 0x1000;

// What the window passes to the confirmation and gets back.
struct BankingJournalParams {
  double gross = 0;
  double cashTransfer = 0;
  double fees = 0;
  Date1904 date = 0;
  std::int16_t period = 0;
  std::string analysis;     // at most 9 bytes
  std::string description;  // at most 255 bytes
};

// The Banking Journal confirmation without its window.
class CBankingConf {
 public:
  explicit CBankingConf(BankingJournalParams& params);
  // What Before shows: the default date (today within the current period) and its period, the
  // amounts; a zero cash transfer or fee hides its line.
  Date1904 Date() const { return mDate; }
  std::int16_t Period() const { return mPeriod; }
  bool CashLineShown() const { return !IsZeroAmount(mParams.cashTransfer); }
  bool FeeLineShown() const { return !IsZeroAmount(mParams.fees); }
  double Net() const { return mParams.gross - mParams.cashTransfer - mParams.fees; }
  // The date left: the date rule of entry windows; false when refused (a zero date too).
  bool DateLeft(Date1904 typed);
  void PeriodChosen(std::int16_t period) { mPeriod = period; }
  // The date as the window's field holds it once checked.
  void DateChosen(Date1904 date) { mDate = date; }
  // OK: the chosen period, date, analysis (9 bytes) and description (255 bytes) into the params.
  void After(const std::string& analysis, const std::string& description);

 private:
  BankingJournalParams& mParams;
  Date1904 mDate = 0;
  std::int16_t mPeriod = 0;
};

class CBanking {
 public:
  CBanking();
  ~CBanking();
  CBanking(const CBanking&) = delete;
  CBanking& operator=(const CBanking&) = delete;

  // Fills the popups (holding accounts; other bank accounts; both in the home currency) with
  // the remembered choices and loads the receipts of the holding account. False when there is
  // no holding account (error message 152) or no bank account ("No bank accounts available").
  bool Setup();

  // ---- Items ----
  // 15: the holding account chosen: its posted receipts listed, every row highlighted.
  void HoldingChosen(std::size_t index);
  void DepositChosen(std::size_t index) { mDepositIndex = index < mBanks.size() ? index : mDepositIndex; }
  void CashAccountChosen(std::size_t index) { mCashIndex = index < mBanks.size() ? index : mCashIndex; }
  // 6: the rows highlighted.
  void Highlight(const std::vector<std::int32_t>& rows);
  void HighlightAll();
  // 8 and 10: cash transfer on or off, and its amount.
  void CashTransferSwitched(bool on);
  void CashTyped(double amount) { mCash = mCashOn ? amount : 0; }
  // 17, 19, 20: fee transfer on or off, its amount and its account.
  void FeeTransferSwitched(bool on);
  void FeeTyped(double amount) { mFee = mFeeOn ? amount : 0; }
  void FeeAccountTyped(const std::string& code);

  // ---- What the window shows ----
  const std::vector<BankAccountEntry>& HoldingAccounts() const { return mHolding; }
  const std::vector<BankAccountEntry>& BankAccounts() const { return mBanks; }
  // The popups' entries chosen (0-based) and the transfer options, as remembered or chosen.
  std::size_t HoldingIndex() const { return mHoldingIndex; }
  std::size_t DepositIndex() const { return mDepositIndex; }
  std::size_t CashIndex() const { return mCashIndex; }
  bool CashTransferOn() const { return mCashOn; }
  bool FeeTransferOn() const { return mFeeOn; }
  const std::string& FeeAccount() const { return mFeeAccount; }
  std::size_t HighlightedCount() const { return mHighlighted.size(); }
  CSelection& Receipts() { return *mReceipts; }
  double Total() const { return mTotal; }
  double CashTotal() const { return mCashTotal; }
  std::string CashText() const;  // "(%#s%0.2f in cash)" or ""
  double Net() const { return mTotal - mCash - mFee; }
  bool CashTransferAllowed() const { return !IsZeroAmount(mCashTotal); }
  bool FeeTransferAllowed() const { return !IsZeroAmount(mTotal); }
  std::string FeeAccountName() const;
  // Deposit... is offered: a valid fee account when fees are on, a receipt highlighted, cash
  // to transfer within the cash received, the document writable.
  bool DepositEnabled() const;

  // Deposit...: the journal's params for the confirmation (description "Banking: Net amount
  // banked = ..." when a transfer is on, else "Banking"), with the alert parameters set.
  BankingJournalParams PrepareJournal();
  // After the confirmation answered OK: locks and checks the receipts (asking to try again
  // while another user holds them), writes and posts the journal and re-points the receipts.
  // The journal's SequenceNumber; 0 when nothing was banked.
  std::int32_t Deposit(const BankingJournalParams& confirmed);

  // The deposit slip of the highlighted receipts: the custom report "~Banking.crep" of the
  // reports folders when there is one (over the highlighted receipts, with the constant
  // Banking_Account the deposit account's code), else the built-in slip (cheques listed, cash
  // totalled). False when nothing printed.
  bool PrintDepositSlip(const ReportDestination& destination);

  // Splits "drawer/bank/branch/account" into its parts (bank at most 7 characters); fewer than
  // three "/" leave everything as it is.
  static void DepositSlipSplitDrawer(std::string& text, std::string& bank, std::string& branch,
                                     std::string& accountName);

 private:
  void RecomputeTotals();
  // A selection of the highlighted receipts, in list order.
  Owned<CSelection> HighlightedReceipts();
  // The custom slip: false when the reports folders hold none.
  bool RunCustomDepositSlip(const ReportDestination& destination, bool& printed);
  std::string HoldingCode() const { return mHolding.empty() ? std::string() : mHolding[mHoldingIndex].code; }
  std::string DepositCode() const { return mBanks.empty() ? std::string() : mBanks[mDepositIndex].code; }

  std::vector<BankAccountEntry> mHolding;
  std::vector<BankAccountEntry> mBanks;
  std::size_t mHoldingIndex = 0;
  std::size_t mDepositIndex = 0;
  std::size_t mCashIndex = 0;
  Owned<CSelection> mReceipts;
  std::vector<std::int32_t> mHighlighted;
  double mTotal = 0;
  double mCashTotal = 0;
  bool mCashOn = false;
  double mCash = 0;
  bool mFeeOn = false;
  double mFee = 0;
  std::string mFeeAccount;
  bool mSlipPrinted = false;
};
