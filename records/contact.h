// CContact: the record object of table 23 Memo: the memos of a name (CPerson is table 12 Contacts). For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Memo; owns what CRecord owns.
class CContact : public CRecordOf<CContact> {};
