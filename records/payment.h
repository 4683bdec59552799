// CPayment: the record object of table 11 Payments: payments. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Payments; owns what CRecord owns.
class CPayment : public CRecordOf<CPayment> {};
