// CDepartment: the record object of table 3 Department: departments. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Department; owns what CRecord owns.
class CDepartment : public CRecordOf<CDepartment> {};
