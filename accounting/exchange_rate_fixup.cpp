#include "accounting/exchange_rate_fixup.h"

// Placeholder until the exchange-rate fix-up lands: no fix-up journals are made.
void ExchangeRateFixup(const std::string&, Date1904, std::int16_t, const std::string&, const std::string&, double,
                       double) {}

void FixUpBackPostedTransaction(CTransaction&, CSubFile&, std::int16_t) {}
