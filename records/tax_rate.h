// CTaxRate: the record object of table 8 TaxRate: tax rates. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of TaxRate; owns what CRecord owns.
class CTaxRate : public CRecordOf<CTaxRate> {};
