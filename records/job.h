// CJob: the record object of table 15 Job: jobs. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Job; owns what CRecord owns.
class CJob : public CRecordOf<CJob> {};
