// CFundsXfer: the modal window "Transfer Funds" (FORM 12456 "F_BANK_XFER") that moves money
// from one bank account to another. The user chooses the two accounts (receipts holding
// accounts are not offered), the amount, reference (the source bank's next "CP" number is
// proposed and handed back when unused), date, period, analysis and description; when the
// accounts hold different currencies the window grows to ask for the amount received or the
// rate. Transfer posts one "CP" transaction through FundsTransferPayment; a transfer that
// fails leaves nothing and keeps the window open. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "banking/cheque_number_allocator.h"
#include "ui/framework/form.h"

constexpr std::int16_t kFundsTransferForm = 12456;

class CFundsXfer : public CForm {
 public:
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void Cancel() override;

  const std::vector<std::string>& Banks() const { return mBanks; }
  // The SequenceNumber of the transfer made (0 until Transfer succeeded).
  std::uint32_t Made() const { return mMade; }

 private:
  std::string SourceCode();
  std::string DestinationCode();
  std::string CurrencyOf(const std::string& code) const;
  std::int16_t ChosenPeriod();
  void BanksChanged();
  void ShowCurrencySection(bool shown);
  void ReceivedFromAmount();

  std::vector<std::string> mBanks;       // the codes of both popups, in entry order
  std::vector<std::string> mCurrencies;  // their currencies, as stored
  MChequeNumberAllocator mNumbers;
  std::uint32_t mMade = 0;
  std::uint32_t* mResult = nullptr;  // the opener's: the transfer made
};

// The rate of a transfer from currency p to currency q in a period: units of q for one of
// p (the home currency, or an empty code, at rate 1).
double TransferRate(const std::string& p, const std::string& q, std::int16_t period);

// The description of a transfer left without one: with several currencies "Transfer <P>
// <amount> to <Q> <received>" (the home code for an empty one), else "Transfer <amount>",
// the source's code before a foreign amount.
std::string TransferDescription(const std::string& p, const std::string& q, double amount, double received);

// Opens the window modally (its parameter: where the transfer's SequenceNumber goes); the transfer's SequenceNumber, 0 when none was made. A run
// without windows answers 0.
std::uint32_t RunFundsTransferWindow();
