// CJobEntry: the record object of table 18 JobSheet: job sheet entries. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of JobSheet; owns what CRecord owns.
class CJobEntry : public CRecordOf<CJobEntry> {};
