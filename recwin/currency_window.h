// CCurrencyForm: the Currency window (FORM 32270 "F_CUR_ENT", window kind 35) over the
// OffLedger records of kind "CUR". A new currency is chosen from the ISO 4217 list or the
// 50 pseudo currencies (never the base currency), gets its first exchange rate in every
// period and its gain and loss accounts, and may have its bank, receivable and payable
// control accounts made with it. An existing currency shows its name and accounts, and
// only those change. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/record_window.h"

constexpr std::int16_t kCurrencyForm = 32270;

class CCurrencyForm : public CRForm {
 public:
  enum Item : std::int16_t {
    kCurrency = 1, kLossGainLabel, kDesc, kUnrealised, kRealised, kRateLabel, kRate, kRateSentence, kOK, kCancel,
    kUnrealisedLabel, kUnrealisedName, kRealisedName, kNameLabel, kBankPrompt, kReceivable, kReceivableLabel,
    kReceivableCode, kPayable, kPayableLabel, kPayableCode, kBankLabel, kBankCode
  };

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kCurrencyForm; }
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

  // The chosen currency's code ("" while the prompt item is chosen).
  std::string ChosenCode();
};

// The window's reasons to keep OK disabled, as text ("" when it may be accepted).
struct CurrencyEntry {
  bool isNew = true;
  std::string code, base, unrealised, realised, bank, receivable, payable;
  bool makeReceivable = false, makePayable = false;
  double rate = 1.0;
};
bool CurrencyEntryAcceptable(const CurrencyEntry& entry);
