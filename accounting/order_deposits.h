// Deposits on orders: money paid ahead on a sales or purchase order, kept outstanding in
// the order's OrderDeposit. A deposit is lodged as a posted prepayment invoice on the
// deposit product, deducted from the invoices the order is billed by (a "less deposit
// paid" line) and, whatever remains when the order completes, cleared by a posted credit
// note. Main thread, document open; the order is read with a lock by the caller.
#pragma once

#include <cstdint>
#include <string>

class CDetail;
class CSubFile;
class CTransaction;
struct SOrderProcessSettings;

// Appends the one line of a deposit on the deposit product to details: StockCode, StockQty 1
// (-1 for a negative gross), Gross, Tax and TaxCode, and the net (gross - tax) as a Debit with
// CostPrice = UnitPrice = |net| (purchases) or as a Credit with UnitPrice = |net| and CostPrice
// = |net| at the currency's rate for the period (sales). The receive-deposit window writes
// its deposits with it too.
CDetail& AddDepositLine(CSubFile& details, CTransaction& trans, const std::string& account, const std::string& product,
                        double gross, double tax, const std::string& taxCode, bool purchase,
                        const std::string& currency, std::int16_t period);

// Writes and posts the invoice "Invoice for order" for the settings' deposit amount on the
// deposit product, then adds the amount to the order's OrderDeposit and writes the order.
// An invoice that does not post is deleted again, the order is left as it was and the user
// told ("The deposit could not be lodged"); false then.
bool LodgeOrderDeposit(CTransaction& order, const SOrderProcessSettings& settings);

// Takes the order's outstanding deposit, up to the new invoice's Gross, off the invoice:
// a line "less deposit paid" on the deposit product is added to records, the invoice's
// Gross and TaxAmount drop and its OrderDeposit holds what was used; the order's
// OrderDeposit drops by as much (the order is not written). The amount used (0 when none).
double DeductOrderDeposit(CTransaction& order, CTransaction& invoice, CSubFile& records,
                          const SOrderProcessSettings& settings);

// Clears what deposit remains on a completing order by the credit note "Credit from order
// deposit" (the order is not written). False, with the reason appended to issues, when the
// order's name is not a debtor (sales) or creditor (purchases) or the note did not post:
// the order must then stay open. fixedCustomerText: the sales wording of an order completed
// without a shipment.
bool ClearOrderDeposit(CTransaction& order, const SOrderProcessSettings& settings, std::string& issues,
                       bool fixedCustomerText = false);
