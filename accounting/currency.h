// Currency services of the multi-currency books: the rate of a currency for a period (from
// the off-ledger "CUR" records), conversions, rounding computed amounts to cents, comparing
// rates, and the currency settings of the document (home code, multi-currency on or off).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"

// Rate r: 1 unit of home currency = r units of the currency; a foreign amount f is worth
// f / r at home.

// What the document says about currencies, with the one-entry rate cache of server
// documents. Tests reset it with ResetCurrencyContext.
struct CurrencyContext {
  std::string homeCode;         // the home currency's code (rate 1)
  bool multiCurrency = true;    // the document preference
  bool serverDocument = false;  // cache rates (each uncached lookup is a request there)
  std::string cachedCode;
  std::int16_t cachedPeriod = 0;  // 0: nothing cached
  double cachedRate = 1;
};
CurrencyContext& Currencies();
void ResetCurrencyContext();

// The rate of the currency for the period (0: the current period). An empty code, the home
// code or a code without a currency record gives 1. A code held by several currency
// records, or a record whose rate counts as zero, is refused: an error is logged and 0 is
// returned, and callers must not convert with it.
double GetCurrencyRateForPeriod(ConstStr255Param code, std::int16_t period);

// The amount rounded to cents by the document's rounding mode: first to 1/100,000, then to
// 1/100 with halves to even (mode 0) or toward plus infinity (mode 1).
double RoundMoney(double amount);
// RoundMoney of the amount's magnitude with its sign put back: halves round away from zero
// alike for debits and credits.
double RoundMoneySigned(double amount);

// True when the rates are the same within a relative 10^-5 in decimal logarithm; a zero
// rate equals only a rate within 10^-5 of zero.
bool RatesEqual(double a, double b);

// True when the code is not empty and exactly one currency record has it.
bool CurrencyExists(ConstStr255Param code);
// The number of currency records.
std::int32_t CountCurrencies();
// The document uses several currencies: multi-currency is on and a currency exists.
bool UsesSeveralCurrencies();
// A code that names a currency other than the home currency (letter case ignored).
bool IsForeignCurrency(const std::string& code);

// The amount converted at today's rate of the code (its period clamped to the window).
// False, result untouched, when the rate lookup was refused.
bool ToHomeCurrency(double amount, ConstStr255Param code, double& result);
bool FromHomeCurrency(double amount, ConstStr255Param code, double& result);

// The currency record's linked unrealised (realised) gain-and-loss account into out
// (empty when the currency has no single record).
void CurrencyUnrealisedAccount(ConstStr255Param code, StringPtr out);
void CurrencyRealisedAccount(ConstStr255Param code, StringPtr out);

// The Currency of the account named by the part of code before its first "-" (a
// department); empty when multi-currency is off or the account has none.
void AccountCurrency(ConstStr255Param accountCode, StringPtr out);

// "code amount" with the amount formatted by the number-format type, or the amount alone
// when the code is empty.
void FormatCurrencyAmount(double amount, ConstStr255Param code, StringPtr out, std::int32_t formatType);
// The amount formatted as money, preceded by the code and a space unless the code is empty
// or the home code.
std::string FormatAmountInCurrency(double amount, ConstStr255Param code);

// The currency codes, ";"-separated, in the order of the currency records' key.
std::string CurrencyCodeList();

// The items of a currency popup as CPopup::AppendItems takes them (";"-separated, "(-" a
// separator): with the home item, the home code and a separator first, then every code.
// Empty when multi-currency is off (the popup is then hidden).
std::string CurrencyPopupItems(bool withHomeItem);
// The 1-based item of a currency popup filled from items that shows the code; an empty
// code, the home code or a code not listed gives item 1.
int CurrencyPopupItemForCode(const std::string& items, const std::string& code);
// The code shown by the 1-based item; item 1 (the home currency) and items out of range
// give the empty code.
std::string CurrencyPopupCodeOfItem(const std::string& items, int item);
