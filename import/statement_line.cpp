/*
 * Makes first lines from a statement's raw values, finds where a transaction's lines stop, and
 * totals what payment records already apply to an invoice. The lines are plain values in one
 * vector, and only the invoice total reads the books.
 */
#include "import/statement_line.h"

#include <cmath>

#include "accounting/allocation_records.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

CQIFLine MakeStatementLine(const std::string& reference, Date1904 date, const std::string& toFrom,
                           const std::string& description, double amount, const StatementDefaults& defaults) {
  CQIFLine line;
  line.type = amount < 0 ? "CP" : "CR";
  line.reference = CutUTF8(reference, kStatementReferenceBytes);
  line.date = date;
  line.toFrom = CutUTF8(toFrom, kStatementTextBytes);
  line.description = CutUTF8(description, kStatementTextBytes);
  line.amount = amount;
  line.account = CutUTF8(defaults.DefaultAccount(line.type), kStatementAccountBytes);
  // The sign stays in amount alone: -50 gives type "CP" and a line amount of 50, so the single
  // line balances.
  line.lineAmount = std::fabs(amount);
  return line;
}

std::size_t TransactionEnd(const StatementLines& lines, std::size_t first) {
  // Starting past first makes the result at least first + 1, so a caller stepping by it moves on.
  std::size_t end = first + 1;
  while (end < lines.size() && !lines[end].IsFirst()) ++end;
  return end;
}

double SumOtherAllocations(const StatementLines& lines, std::int32_t invoice, const SAllocationRequest* leftOut) {
  double sum = 0;
  for (const CQIFLine& line : lines) {
    // leftOut is matched by address, so an equal copy of the request is still counted.
    if (!line.payment || &*line.payment == leftOut) continue;
    for (const SAllocationEntry& entry : line.payment->entries) {
      if (entry.invoice != invoice) continue;
      if (entry.writeOff || entry.discount) {
        OwnedRecord trans = FindBySequence(kTransactionTable, invoice);
        if (trans)
          sum += trans->GetNumber(TransactionFields::Gross) - trans->GetNumber(TransactionFields::AmtPaid);
      } else {
        sum += entry.amount;
      }
    }
  }
  return sum;
}
