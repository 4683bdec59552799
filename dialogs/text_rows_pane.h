// CTextRowsPane: the string list of windows such as List View Options, the report chain
// and the Form Groups: a one-column list pane whose rows are texts the owner sets. Typing
// the first letters of a row selects it (type_ahead.h), left and right arrows step to the
// alphabetically previous or next row, a row "(-" is drawn as a rule, and a double click
// calls onDoubleClick. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dialogs/list_pane.h"
#include "dialogs/type_ahead.h"

// The text of a string list row drawn as a horizontal rule.
constexpr char kSeparatorRow[] = "(-";

class CTextRowsPane : public CListPane {
 public:
  std::vector<std::string> rows;
  std::function<void()> onDoubleClick;
  std::string GetText(std::int32_t row, std::int16_t column) override;
  void DoubleClick(std::int32_t row) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;
  void SetRows(std::vector<std::string> texts);

 private:
  // Selects the row alone, shows it and tells the supervisor.
  void ChooseRow(std::int32_t row, bool centre);
  CTypeAhead mTyping;
};
