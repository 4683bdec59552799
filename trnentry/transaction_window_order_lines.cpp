/*
 * Adapts CTrnForm to MOrderLineWindows, so code holding only a CForm can test its kind, then split
 * or merge its lines.
 */
#include "trnentry/transaction_window_order_lines.h"

#include "script/builtins/accounting_action_builtins.h"
#include "trnentry/transaction_window.h"

namespace {

class CTrnFormOrderLines final : public MOrderLineWindows {
 public:
  bool IsTransactionWindow(CForm& window) override { return dynamic_cast<CTrnForm*>(&window) != nullptr; }
  int SplitOrderLine(CForm& window, std::int32_t line, double quantity) override {
    // The cast is unchecked, so the window must already have passed IsTransactionWindow.
    return static_cast<CTrnForm&>(window).SplitLine(line, quantity);
  }
  int MergeOrderLines(CForm& window, std::int32_t line) override {
    return static_cast<CTrnForm&>(window).MergeLines(line);
  }
};

}  // namespace

void InstallTransactionWindowOrderLines() {
  // Static, because the pointer registered below must outlive this call.
  static CTrnFormOrderLines sOrderLines;
  SetOrderLineWindows(&sOrderLines);
}
