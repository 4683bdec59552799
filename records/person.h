// CPerson: the record object of table 12 Contacts: the contact persons of a name (CContact is table 23 Memo). For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Contacts; owns what CRecord owns.
class CPerson : public CRecordOf<CPerson> {};
