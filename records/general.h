// CGeneral: the record object of table 2 General: the document's general records. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of General; owns what CRecord owns.
class CGeneral : public CRecordOf<CGeneral> {};
