// CBankingForm: the modal window "Banking" (FORM 18260 "F_BANKING") over CBanking
// (receipts_banking.h): the posted receipts still held in the chosen holding account, every
// row highlighted at first; the totals of the highlighted ones, the cash transfer and the
// fee transfer; Print... prints the deposit slip and Deposit... asks for the journal in the
// confirmation "Banking Journal" (FORM 17955 "F_BANKINGCONF", CBankingConfForm) and banks
// the receipts. The window closes after the confirmation whatever the outcome. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "banking/receipts_banking.h"
#include "banking/report_destination.h"
#include "ui/framework/form.h"

class CListPane;
class CRecList;
class CRecord;

constexpr std::int16_t kBankingForm = 18260;
constexpr std::int16_t kBankingConfForm = 17955;

class CBankingForm : public CForm {
 public:
  explicit CBankingForm(CBanking& banking);
  ~CBankingForm() override;

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void Dispose() override;

  CBanking& Banking() const { return mBanking; }
  CListPane* ListPane() const;
  // The journal Deposit... made (0 until one was).
  std::int32_t Banked() const { return mBanked; }
  // Where Print... sends the slip (the preview unless a test says otherwise).
  ReportDestination slipDestination{kReportPreview, "", nullptr};

 private:
  std::vector<std::int32_t> HighlightedRows() const;
  void LoadReceipts();
  void HighlightChanged();
  void ShowNet();
  void CashSwitched();
  void FeesSwitched();
  void ShowFeeAccountName();

  CBanking& mBanking;
  CRecord* mRecord = nullptr;  // bound to the receipts, read by the list
  CRecList* mList = nullptr;
  std::int32_t mBanked = 0;
  std::int32_t* mResult = nullptr;  // the opener's: the journal banked
  bool mBuilt = false;
};

// The confirmation of Deposit...: the journal's period, date, description and analysis over
// the amounts of the deposit (a zero cash transfer or fee hides its line).
class CBankingConfForm : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;

 private:
  BankingJournalParams* mParams = nullptr;
};

// Opens the window modally when the document has a holding account and a bank account
// (else the alert says which is missing); the journal banked, 0 when none was. A run
// without windows answers 0.
std::int32_t RunBankingWindow();
