// CLogin: the record object of table 29 Login: the people who log in. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Login; owns what CRecord owns.
class CLogin : public CRecordOf<CLogin> {};
