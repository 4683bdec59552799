// The kinds of database transaction (DbTransactionKind): the number 1-55 a transaction
// carries from its beginning, with the display name that the slow-transaction log line,
// the transaction-stack log, the journal dump and the session lists show. Both are the
// table data/transaction_kinds.tsv; each kind's constant (kTransAddRecord) is generated
// from it, so a subsystem begins its work by the one name of its kind.
#pragma once

#include <cstdint>

#include "storage/data/transaction_kind_numbers.h"

using DbTransactionKind = std::int16_t;

constexpr DbTransactionKind kFirstTransactionKind = 1;
constexpr DbTransactionKind kLastTransactionKind = 55;

// True for 1-55.
constexpr bool IsTransactionKind(int kind) { return kind >= kFirstTransactionKind && kind <= kLastTransactionKind; }

// The display name of kind ("" for kind 13, which has none); null outside 1-55.
const char* TransactionKindName(int kind);
