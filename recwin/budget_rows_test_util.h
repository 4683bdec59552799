// Test support for the budget grids over a document: the stored ledger record of a grid's
// row, found by the row's code (the grid's rows are sorted, the document's are not).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/pstring.h"
#include "dialogs/list_test_books.h"
#include "records/ledger.h"
#include "records/schema_tables.h"
#include "recwin/budget_grid.h"

namespace budget_rows_test {

// The ledger of the code (account code, "-" and department, no trailing "-"), loaded in a
// record on every ledger (a test failure when there is none).
inline OwnedRecord StoredLedgerOfCode(const std::string& code) {
  OwnedRecord ledgers = list_test::SampleListTest::AllOf(kLedgerTable);
  for (std::int32_t at = 0; ledgers->LoadAt(at); ++at) {
    Str255 concat;
    static_cast<CLedger*>(ledgers.get())->GetConcatTrimmed(concat);
    if (PStrToString(concat) == code) return ledgers;
  }
  ADD_FAILURE() << "no ledger " << code;
  return ledgers;
}

// The ledger the grid's row shows.
inline OwnedRecord StoredLedgerOfRow(CArrayPane& grid, std::int32_t row) { return StoredLedgerOfCode(grid.RowName(row)); }

}  // namespace budget_rows_test
