// Distribution of a receipt (or payment) over the outstanding invoices and credit notes of an
// entry grid: SmartDistribute writes an amount to pay into each row, by one of three methods -
// 0 "Smart" (credits used only as far as the amount needs them), 1 "Strict top-down" (each row
// in order takes its outstanding; a credit is taken whole and raises what follows), 2 "Ignore
// credits" (as 1, credits take nothing). Rows above the grid's current row keep their amounts.
// A row whose claim is refused (another window holds the invoice) gets nothing. The rows'
// amounts become the allocation that allocation_posting.h posts. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/dates.h"

// The money of one row: copies of the invoice's fields and what the grid writes.
struct DistributionRow {
  double gross = 0;
  double amtPaid = 0;
  double promptAmount = 0;  // PromptPaymentAmt
  Date1904 promptDate = 0;  // PromptPaymentDate
  double other = 0;         // what other entries of the same window already apply to the invoice
  double payAmount = 0;     // written by SmartDistribute
  bool discountTaken = false;  // Flags 0x8000: paid at the prompt-payment amount
};

// The method popup's methods.
constexpr int kDistributeSmart = 0;
constexpr int kDistributeTopDown = 1;
constexpr int kDistributeIgnoreCredits = 2;

// What the row still owes on the date: the prompt-payment amount while its offer holds (amount
// and Gross above 0, a date set and not before the day), else Gross; less AmtPaid and other. A
// negative result is a credit.
double DistributionOutstanding(const DistributionRow& row, Date1904 date);

// Claims the invoice of a row before an amount is written into it; false when refused.
using DistributionClaim = std::function<bool(std::size_t row)>;

// Spreads amount over rows from startRow (negative: 0) by method on date. claim may be empty
// (every claim succeeds). Returns the number of refused claims (each also beeps).
int SmartDistribute(int method, double amount, std::vector<DistributionRow>& rows, std::int32_t startRow,
                    Date1904 date, const DistributionClaim& claim = {});
