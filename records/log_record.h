// CLogRec: the record object of table 7 Log: log entries. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Log; owns what CRecord owns.
class CLogRec : public CRecordOf<CLogRec> {};
