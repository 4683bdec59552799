/*
 * Keeps one replaceable function pointer and forwards each run to it, answering false while it is
 * null.
 */
#include "trnentry/order_process_dialog.h"

namespace {

OrderProcessDialog gDialog = nullptr;

}  // namespace

void SetOrderProcessDialog(OrderProcessDialog dialog) { gDialog = dialog; }

bool RunOrderProcessDialog(CSelection& orders, SOrderProcessSettings& settings, OrderProcessOptions& options) {
  return gDialog && gDialog(orders, settings, options);
}
