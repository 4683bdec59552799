// CLedger: the record object of table 1 Ledger: the balances of an account and department. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Ledger; owns what CRecord owns.
class CLedger : public CRecordOf<CLedger> {};
