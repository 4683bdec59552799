// CSplit: the record object of table 22 AutoSplit, the auto-allocation rules (matched and
// applied by import/auto_allocation_rules.h). A new rule gives its first split line the
// whole amount; a rule's one-line text, which searches match, has no wildcards or quotes.
#pragma once

#include <string>

#include "records/record.h"

// A record of AutoSplit; owns what CRecord owns.
class CSplit : public CRecordOf<CSplit> {
 public:
  // CRecord's Clear, then SplitAmount1 = 100 (per cent).
  void Clear() override;
  // CRecord's text of the record with every "@" and double quote made a blank.
  std::string AsText(bool all) override;
};
