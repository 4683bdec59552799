// The recognition of statement lines that repeat transactions the books already hold, so
// that a statement brought in twice, or lines the user entered by hand before, are not
// created again. A repeat is an existing transaction with the line's reference and amount:
// the one transaction of that reference (in the QIF form it must also have exactly one line
// on the statement's bank account); or else - for references that many transactions share
// and for lines without a reference - a transaction of the same date, reference, amount and
// texts (payee and memo in either order) with one line on the bank account. Each
// transaction of the books is the repeat of one line of a statement at most.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "import/statement_line.h"

// One statement's repeats. Reads the books; writes nothing.
class CStatementRepeats {
 public:
  CStatementRepeats(std::string bankAccount, bool autoReconcile)
      : mBank(std::move(bankAccount)), mAutoReconcile(autoReconcile) {}

  // A first line that repeats a transaction is skipped, keeps its whole amount and no
  // payment record; in the QIF form (byBankLine) with auto-reconcile, the transaction's open
  // bank line is remembered to be marked for reconciliation. Any other line is flagged for
  // reconciliation with auto-reconcile (in the QIF form unless a rule skipped it).
  void Check(CQIFLine& line, bool byBankLine);

 private:
  std::string mBank;
  bool mAutoReconcile;
  std::vector<std::int32_t> mTaken;
};
