// CSalesMovementsList: the detail-line list of the item enquiry's Movements and Orders tabs,
// and the base of the account enquiry's. Beside the record list's own cells it shows the
// account without the "-" of a line without department, a column -n as the field n of the
// line's transaction (its reference, its name), in the amount column the line's net as its
// transaction's type reckons it, after the transaction's currency code when it has one; and
// on the Orders tab, in the quantity column, what an open order line still brings
// (movement_cells.h). A server's row cache is also asked for the hidden columns these
// cells need. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/object.h"
#include "lists/record_list.h"

class CRecord;
class CSelection;

class CSalesMovementsList : public CRecordList {
 public:
  bool ordersMode = false;  // the Orders tab is in front

  CSalesMovementsList();
  ~CSalesMovementsList() override;
  std::string GetText(std::int32_t row, std::int16_t column) override;
  std::string GetColumnExpressions() override;

 private:
  // The line's transaction, read when the line belongs to another than the last one read;
  // null when it is missing.
  CRecord* Parent(CRecord& line);

  Owned<CSelection> mParents;
  Owned<CRecord> mParent;
  std::uint32_t mLoaded = 0;
};
