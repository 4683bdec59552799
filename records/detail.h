// CDetail: the record object of table 6 Detail: the detail lines of a transaction. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Detail; owns what CRecord owns.
class CDetail : public CRecordOf<CDetail> {};
