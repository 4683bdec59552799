// The display names of the 55 transaction kinds, by number: the rows of their table in order.
#include "storage/transaction_kinds.h"

#include "storage/data/transaction_kinds_table.h"

using storage_data::kTransactionKindsTable;

const char* TransactionKindName(int kind) {
  if (!IsTransactionKind(kind)) return nullptr;
  return kTransactionKindsTable.Cell(kind - 1, kTransactionKindsTable.Column("name"));
}
