// COffLedger: the record object of table 25 OffLedger: off-ledger balances. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of OffLedger; owns what CRecord owns.
class COffLedger : public CRecordOf<COffLedger> {};
