// CProduct: the record object of table 13 Product: products. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of Product; owns what CRecord owns.
class CProduct : public CRecordOf<CProduct> {};
