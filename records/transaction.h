// CTransaction: the record object of table 5 Transaction: transactions. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Transaction; owns what CRecord owns.
class CTransaction : public CRecordOf<CTransaction> {};
