// CTextRowsPane: a one-column list pane whose rows are texts the owner sets, the string
// lists of windows such as List View Options; a double click calls onDoubleClick. Main
// thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lists/list_pane.h"

class CTextRowsPane : public CListPane {
 public:
  std::vector<std::string> rows;
  std::function<void()> onDoubleClick;
  std::string GetText(std::int32_t row, std::int16_t column) override;
  void DoubleClick(std::int32_t row) override;
  void SetRows(std::vector<std::string> texts);
};
