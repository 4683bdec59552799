// CListRec: the record object of table 28 Lists, the named lists of the document (stock
// locations among them). It adds only the deletion check of a stock location.
#pragma once

#include "records/record.h"

// A record of Lists; owns what CRecord owns.
class CListRec : public CRecordOf<CListRec> {
 public:
  // True unless the record is an item of the "Stock Locations" list that an Inventory
  // record still names as its Location (or that cannot be checked).
  bool CanDelete() override;
};
