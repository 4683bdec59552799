// The exchange-rate change of a currency for one period: a journal that revalues every
// account kept in the currency at the new rate, the differences booked as realised (bank
// accounts) or unrealised gains and losses, a reversal in the next period when the change
// is back-dated, and only then the new rate stored. The Set Exchange Rate window and the
// script built-in SetExchangeRate call it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"
#include "records/data/tables/privilege_numbers.h"

// Why a rate change was refused before anything was written.
enum class ERateChange {
  kDone,
  kNotAllowed,   // the user lacks the Edit Currencies privilege (alert shown)
  kNoOldRate,    // the currency's rate for the period could not be read (logged)
  kBadNewRate,   // the new rate is not a positive number
};

// Writes and posts the revaluation journal of currency for period (and its reversal when
// period is not the current one), then stores newRate as the period's rate, all in one
// database transaction of kind 50. A missing or duplicated currency record is fatal
// ("conversion rate missing"), and so is a journal that does not post ("rate change
// failed"); a refused lock throws DieException.
ERateChange ExchangeRateJournal(const std::string& currency, Date1904 date, std::int16_t period, double newRate);
