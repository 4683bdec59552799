// The order processing windows as the transaction window reaches them: the Process Order
// window (sales orders) and the Order Processing window (purchase orders) live in the banking
// layer, which installs its runner at start-up. They fill the settings the engine's
// ProcessOrders runs with (accounting/order_settings.h) and the window-side options below.
// Main thread.
#pragma once

#include <cstdint>
#include <string>

class CSelection;
struct SOrderProcessSettings;

// What the caller tells the window and what it hands back besides the engine's settings.
struct OrderProcessOptions {
  std::int16_t processMode = 0;       // purchase orders: the mode of the order's process popup
  bool hasJobLines = false;           // purchase orders: a line is tagged to a job
  bool canPrint = false;              // the caller prints what processing makes
  bool printAfterProcessing = false;  // in: the caller's print choice; out: the window's
};

// Runs the window of settings.orderType modally on the orders; true when it was accepted,
// with settings and options filled. Nothing is processed here.
using OrderProcessDialog = bool (*)(CSelection& orders, SOrderProcessSettings& settings,
                                    OrderProcessOptions& options);
void SetOrderProcessDialog(OrderProcessDialog dialog);
// Runs the installed window (false, nothing accepted, when none is installed).
bool RunOrderProcessDialog(CSelection& orders, SOrderProcessSettings& settings, OrderProcessOptions& options);
