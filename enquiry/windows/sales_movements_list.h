// CSalesMovementsList: the detail-line list of the item enquiry's Movements and Orders tabs,
// a movements list (movements_list.h) that also shows in the amount column the line's net
// as its transaction's type reckons it, after the transaction's currency code when it has
// one; and on the Orders tab, in the quantity column, what an open order line still brings
// (movement_cells.h). A server's row cache is also asked for the hidden columns these cells
// need. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "enquiry/windows/movements_list.h"

class CSalesMovementsList : public CMovementsList {
 public:
  bool ordersMode = false;  // the Orders tab is in front

  std::string GetText(std::int32_t row, std::int16_t column) override;
  std::string GetColumnExpressions() override;
};
