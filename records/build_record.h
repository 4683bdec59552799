// CBuildRec: the record object of table 17 Build: the components of a built product. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Build; owns what CRecord owns.
class CBuildRec : public CRecordOf<CBuildRec> {};
