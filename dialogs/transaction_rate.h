// The exchange rate of one transaction (FORM "F_TRANSRATE", "Currrency Rate") without its
// window: the user fixes the rate of one foreign-currency transaction, or leaves it to the
// system rate of its period at posting time (rate 0). The transaction window stores the answer
// in the transaction's ExchangeRate and recalculates. Main thread.
#pragma once

#include <cstdint>
#include <string>

// The record the window works on: the transaction's currency and rate, and the period whose
// system rate is shown.
struct TransactionRateRecord {
  std::string currency;
  double rate = 0;  // in: ExchangeRate; out: the chosen rate, 0 for the system rate
  std::int16_t period = 0;
};

class CSetTransRate {
 public:
  explicit CSetTransRate(TransactionRateRecord& record);

  // T_OLDRATE and T_OLD ("1 %#s = %#s %#s": home code, rate, currency).
  double SystemRate() const { return mSystemRate; }
  std::string SystemRateText() const;
  bool UseSystemRate() const { return mUseSystem; }
  bool RateEnabled() const { return !mUseSystem; }
  const std::string& RateText() const { return mRateText; }
  // T_NEW: "1 %#s = %#s %#s" with the typed rate, for a foreign currency; "" otherwise.
  std::string NewRateText() const;

  void RateTyped(const std::string& text) { mRateText = text; }
  void UseSystemSwitched(bool on) { mUseSystem = on; }
  // OK is offered while the typed rate is above 0.0000001.
  bool OKEnabled() const;
  // OK: the record's rate becomes the typed rate, or 0 with the system rate chosen.
  void After();

 private:
  std::string Line(const std::string& rate) const;

  TransactionRateRecord& mRecord;
  double mSystemRate = 0;
  bool mUseSystem = false;
  std::string mRateText;
};

// A rate as the window shows it (up to eight decimals, trailing zeros dropped).
std::string FormatRate(double rate);
