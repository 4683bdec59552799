// CSplit: the record object of table 22 AutoSplit: the automatic allocation rules. For now the
// table's field buffer and CRecord's behaviour; the table's own rules are added to it.
#pragma once

#include "records/record.h"

// A record of AutoSplit; owns what CRecord owns.
class CSplit : public CRecordOf<CSplit> {};
