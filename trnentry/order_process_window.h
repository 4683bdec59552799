// The order processing windows: the Process Order window (FORM 19002 "F_PROCESS_SO") over
// the sales orders about to be shipped, and the Order Processing window (FORM 14244
// "F_PROCESS_PO") over one purchase order about to be received or billed. They collect what
// the engine's ProcessOrders runs with (accounting/order_settings.h): the date and period,
// invoice or cash sale with its bank account and payer, the deposits product, the backorder
// and freight choices, the supplier's invoice number, the prepayment amount, the unbilled
// inventory account and whether to post and print. They create nothing themselves. The
// transaction window runs them when an order is saved to be processed. Main thread, a
// document open.
#pragma once

#include <cstdint>

class CSelection;
struct SOrderProcessSettings;

// What the caller tells the window and what it hands back besides the engine's settings.
struct OrderProcessOptions {
  std::int16_t processMode = 0;       // purchase orders: the mode of the order's process popup
  bool hasJobLines = false;           // purchase orders: a line is tagged to a job
  bool canPrint = false;              // the caller prints what processing makes
  bool printAfterProcessing = false;  // in: the caller's print choice; out: the window's
};

constexpr std::int16_t kSalesOrderProcessForm = 19002;
constexpr std::int16_t kPurchaseOrderProcessForm = 14244;

// Runs the window of settings.orderType ("SO" or "PO") modally on the orders; true when
// accepted, with settings and options filled. The choices the windows remember (invoice or
// cash sale, bank accounts, backorder and freight choices, not posting, deposits products
// and the unbilled account) start the next run.
bool RunOrderProcessWindow(CSelection& orders, SOrderProcessSettings& settings, OrderProcessOptions& options);
