// CDebuggerCListPane: the lists of the script debugger (its variables and call stack, and
// the table viewer's rows), made by the window factory as window type 48. The rows are the
// debugger's, given through callbacks; a double click goes back to it, and the record
// lists' commands stay out of its context menu. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/list_pane.h"
#include "ui/framework/window_factory.h"

constexpr std::int16_t kDebuggerListPaneType = 48;

class CDebuggerCListPane : public CListPane {
 public:
  std::function<std::string(std::int32_t, std::int16_t)> text;
  std::function<std::int16_t(std::int32_t)> colour;
  std::function<void(std::int32_t)> onDoubleClick;

  std::string GetText(std::int32_t row, std::int16_t column) override { return text ? text(row, column) : ""; }
  std::int16_t RowColour(std::int32_t row) override { return colour ? colour(row) : 0; }
  void DoubleClick(std::int32_t row) override {
    if (onDoubleClick) onDoubleClick(row);
  }
  void AddContextCommands(CContextMenu&) override {}
  // Its prints keep their options as a column list's.
  std::int16_t GetPrintOptionsID() const override { return WindowTypePrintOptionsID(kDebuggerListPaneType); }
};

// A new list of the debugger from the window factory; null when the program holds none.
CDebuggerCListPane* NewDebuggerListPane();
