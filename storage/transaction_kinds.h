// The kinds of database transaction (DbTransactionKind): the number 1-55 a transaction
// carries from its beginning, with the display name that the slow-transaction log line,
// the transaction-stack log, the journal dump and the session lists show.
#pragma once

#include <cstdint>

using DbTransactionKind = std::int16_t;

// The kinds the storage engine begins itself; every other kind is chosen by the
// subsystem that does the work.
constexpr DbTransactionKind kTransOpenDocument = 1;
constexpr DbTransactionKind kTransAddRecord = 3;
constexpr DbTransactionKind kTransModifyRecord = 4;
constexpr DbTransactionKind kTransDeleteRecords = 5;
constexpr DbTransactionKind kTransPostTransactions = 25;
constexpr DbTransactionKind kTransChangePreferences = 29;

constexpr DbTransactionKind kFirstTransactionKind = 1;
constexpr DbTransactionKind kLastTransactionKind = 55;

// True for 1-55.
constexpr bool IsTransactionKind(int kind) { return kind >= kFirstTransactionKind && kind <= kLastTransactionKind; }

// The display name of kind ("" for kind 13, which has none); null outside 1-55.
const char* TransactionKindName(int kind);
