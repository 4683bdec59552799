/*
 * Totals the allocation entries once, then returns the first refusal that applies.
 */
#include "trnentry/invoice_payment.h"

#include <cmath>

#include "foundation/money.h"

std::string InvoicePaymentRefusal(double amount, const std::vector<SAllocationEntry>& entries, bool receipt) {
  double sum = 0, absolute = 0;
  bool paysPositive = false;
  for (const SAllocationEntry& entry : entries) {
    sum += entry.amount;
    absolute += std::fabs(entry.amount);
    paysPositive = paysPositive || entry.amount > 0;
  }
  if (amount <= -0.001) {
    if (!receipt) return "Cannot make negative payments on invoices";
    if (paysPositive) return "Cannot use a negative receipt to make positive payments on invoices";
  }
  // Tests the absolute sum, so entries of 50 and -50, which cancel out, still pass with an amount
  // of 0; no entries at all need an amount above zero.
  if (absolute < kMoneyTolerance && amount <= 0) return "Enter the amount paid";
  if (amount - sum < -0.001) return "The amount allocated to invoices is more than the cheque amount.";
  return "";
}
