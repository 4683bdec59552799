// Exchange-rate fix-up of back-posted transactions: a foreign-currency transaction posted
// into an earlier period missed the rate-change journals of the later period boundaries;
// these make them up.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"

class CSubFile;
class CTransaction;

// Writes and posts the journal of realised and unrealised gains or losses for the boundary
// after period, when the currency's rate changed there. secondCode may be empty (the first
// code is used).
void ExchangeRateFixup(const std::string& currency, Date1904 transDate, std::int16_t period,
                       const std::string& firstCode, const std::string& secondCode, double realised,
                       double unrealised);

// Posting's call for a foreign-currency transaction just posted: the fix-up journals for
// every period boundary from its Period to currentPeriod, by its type. Only with the
// multi-currency option on and the transaction's Currency set; otherwise nothing.
void FixUpBackPostedTransaction(CTransaction& trans, CSubFile& details, std::int16_t currentPeriod);

// Whether FixUpBackPostedTransaction knows the transaction type (DI, CI, CRD, CPC, CR, CP,
// CRC, CPD, letter case ignored). Posting refuses a foreign-currency transaction of any
// other type before it has any effect.
bool IsExchangeRateFixupType(const std::string& type);
