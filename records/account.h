// CAccount: the record object of table 0 Account: the chart of accounts. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Account; owns what CRecord owns.
class CAccount : public CRecordOf<CAccount> {};
