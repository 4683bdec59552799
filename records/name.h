// CName: the record object of table 10 Name: customers and suppliers. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Name; owns what CRecord owns.
class CName : public CRecordOf<CName> {};
