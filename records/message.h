// CMessage: the record object of table 9 Message: reminder messages. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Message; owns what CRecord owns.
class CMessage : public CRecordOf<CMessage> {};
