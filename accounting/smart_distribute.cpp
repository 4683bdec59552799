/*
 * Spreads an amount over rows of invoices and credits from a start row on, leaving earlier rows as
 * they are. Rows to be filled are cleared first, then each portion goes through one writer, which
 * claims the row and returns what was really written. The running balances use that return value,
 * so money a refused row would have taken stays available to later rows.
 */
#include "accounting/smart_distribute.h"

#include <algorithm>
#include <cmath>

#include "foundation/dialog_utils.h"
#include "foundation/money.h"

namespace {

bool IsZero(double amount) { return amount > -kMoneyTolerance && amount < kMoneyTolerance; }

// Writes a portion into the row when its claim succeeds; the portion counts as 0 otherwise.
class CWriter {
 public:
  CWriter(std::vector<DistributionRow>& rows, Date1904 date, const DistributionClaim& claim)
      : mRows(rows), mDate(date), mClaim(claim) {}

  double Write(std::size_t row, double portion) {
    if (IsZero(portion)) return 0;
    // Asked only for portions that are not zero; an empty claim lets every row through.
    if (mClaim && !mClaim(row)) {
      ++refused;
      SysBeep();
      return 0;
    }
    DistributionRow& r = mRows[row];
    r.payAmount = portion;
    const bool offer = r.promptAmount > 0 && r.gross > 0 && r.promptDate != 0 && r.promptDate >= mDate;
    // Taken only when the portion clears the whole reduced balance: with gross 100 and prompt
    // amount 95, paying 95 in time sets it, paying 60 does not.
    r.discountTaken = offer && IsZero(portion - DistributionOutstanding(r, mDate));
    return portion;
  }

  int refused = 0;

 private:
  std::vector<DistributionRow>& mRows;
  Date1904 mDate;
  const DistributionClaim& mClaim;
};

}  // namespace

double DistributionOutstanding(const DistributionRow& row, Date1904 date) {
  const bool offer = row.promptAmount > 0 && row.gross > 0 && row.promptDate != 0 && row.promptDate >= date;
  return (offer ? row.promptAmount : row.gross) - row.amtPaid - row.other;
}

int SmartDistribute(int method, double amount, std::vector<DistributionRow>& rows, std::int32_t startRow,
                    Date1904 date, const DistributionClaim& claim) {
  const std::size_t s = std::size_t(std::max<std::int32_t>(startRow, 0));
  double x = amount;
  for (std::size_t row = 0; row < s && row < rows.size(); ++row) x -= rows[row].payAmount;
  for (std::size_t row = s; row < rows.size(); ++row) {
    rows[row].payAmount = 0;
    rows[row].discountTaken = false;
  }
  if (x < -kMoneyTolerance) return 0;
  CWriter writer(rows, date, claim);
  if (method == kDistributeSmart) {
    double total = 0, invoices = 0, credits = 0;
    for (std::size_t row = s; row < rows.size(); ++row) {
      const double d = DistributionOutstanding(rows[row], date);
      total += d;
      if (rows[row].gross - rows[row].amtPaid >= 0) {
        invoices += d;
      } else {
        credits -= d;
      }
    }
    // With invoices of 100 and 50 and a credit of 30, total is 120. An x of 130 uses 20 of the
    // credit; an x of 90 uses all 30 and leaves 120 for invoices, paid as 100 and 20.
    if (invoices <= x) {
      credits = 0;  // every invoice paid whole, no credit needed
    } else if (x >= total) {
      credits = invoices - x;  // credits only as far as needed
    } else {
      invoices = x + credits;  // every credit used, the invoices take the rest
    }
    for (std::size_t row = s; row < rows.size(); ++row) {
      const double d = DistributionOutstanding(rows[row], date);
      const double e = writer.Write(row, d < 0 ? std::max(d, -credits) : std::min(d, invoices));
      if (e > 0) invoices -= e;
      if (e < 0) credits += e;
    }
    return writer.refused;
  }
  for (std::size_t row = s; row < rows.size() && !IsZero(x); ++row) {
    const double d = DistributionOutstanding(rows[row], date);
    // A credit is taken whole and raises x: 50 over rows of 30, -10 and 40 writes 30, -10 and 30.
    double portion = d > 0 && x < d ? x : d;
    if (method == kDistributeIgnoreCredits && d < -kMoneyTolerance) portion = 0;
    x -= writer.Write(row, portion);
  }
  return writer.refused;
}
