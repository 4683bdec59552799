// The account movements report: for every ledger (an account, or one department of a
// departmentalised account) of a selection or of a code range, one block per period of a
// range: the period's opening balance, movement and closing balance, then the posted
// transaction lines of that ledger in that period with their debit, credit and tax totals.
// The account enquiry prints with it. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "reports/report_document.h"

class CReport;
class CSelection;

struct AccountMovementsRequest {
  // Flags 0x10, 0x20, 0x40 (title, date, page numbers); the period range; the destination.
  ReportParams params;
  // Both one code (an account code alone takes every department ledger of it) or both empty.
  std::string fromCode, toCode;
};

// Prints and closes the report, which the caller has set up. ledgers (may be null): the
// ledgers to print; without them, every ledger whose code lies in the request's range (all
// ledgers without a range). Nothing is printed when the report cannot be opened; a cancelled
// report is closed without output.
void PrintAccountMovements(CReport& report, const AccountMovementsRequest& request, CSelection* ledgers);

// The tax of one detail line as the totals count it for a ledger of account type (two
// characters): the size of the tax with the sign of the line's net; for a line of zero net
// the tax as it is on a "CI" or "CP" transaction, negated on any other; negated again for
// the types "CL", "IN", "SA", "SF" and "TL".
double SignedLineTax(double debit, double credit, double tax, const std::string& transactionType,
                     const std::string& accountType);
