// CSetExchangeRate: the Set Exchange Rate window (FORM 31500 "F_CUR_CHANGE", Tools >
// Change Currency Rate...). It changes the rate of one foreign currency for one open
// period: OK has the revaluation journal written and posted (ExchangeRateJournal), with its
// realised and unrealised gain and loss lines, and the new rate stored. Rates are units of
// the currency for one unit of the home currency, shown as "1 NZD = 0.7000 USD". OK is
// offered only for a positive rate that differs from the old one; a date outside the open
// periods is questioned and, refused, keeps the focus. Modal. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kExchangeRateForm = 31500;
constexpr std::int32_t kChangeCurrencyRateCommand = 2067;

// A rate as the window shows it: four decimals, or as many as it needs to read back the same.
std::string ExchangeRateText(double rate);
// "1 <home> = <rate> <currency>".
std::string ExchangeRateSentence(const std::string& home, const std::string& rateText, const std::string& currency);
// Whether a new rate may be accepted: above 1e-7 and not the old rate.
bool ExchangeRateAcceptable(double newRate, double oldRate);

// The currency the next window starts on (the Currencies list sets it for its one
// highlighted currency); the window reads and clears it.
void PresetExchangeRateCurrency(const std::string& code);

class CSetExchangeRate : public CForm {
 public:
  enum Item : std::int16_t {
    kCurrency = 1, kPeriod, kHint, kDateLabel, kDate, kNewRateLabel, kNewRate, kOldRate, kOldRateLabel, kNewText,
    kOldText, kOK, kCancel
  };

  double oldRate = 0;
  std::int32_t refreshes = 0;

  std::string ChosenCurrency();
  std::int16_t ChosenPeriod();
  void Setup(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;

 private:
  void RefreshRates(bool currencyChanged);
  std::string mShownCurrency;
};

// Tools > Change Currency Rate...: the window, modal; true when a rate was changed.
bool RunSetExchangeRate();
