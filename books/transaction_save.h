// The one save of a transaction, whichever road gathered it (the transaction window, the
// transaction import and the scripts that import through it, the statement accept, an
// order's deposit): its lines completed with the transaction's type and period and, where
// the road asks, its system lines; its reference number by the type's policy; then it and
// its lines written in one database transaction. Failures come back as data, for the
// window to show and the import to report; nothing here asks the user anything.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "accounting/system_lines.h"
#include "storage/transaction_kinds.h"

class CSelection;
class CSubFile;
class CTransaction;

// How a new transaction's reference number is settled.
enum class ReferencePolicy : std::uint8_t {
  // As the road set it (a statement line's, a deposit's proposal, the import's).
  kAsGiven,
  // The type's sequence: an empty reference takes its next number; one typed with a final
  // backslash is kept without it and leaves the sequence alone; any other typed number the
  // sequence continues from, where the document says so for the type.
  kTypeSequence,
};

// The document's settings on a type's references: a second transaction of the type with the
// same reference is questioned; the sequence continues from a reference typed in place of
// the proposed one. Journals are neither.
bool ChecksDuplicateReference(std::uint16_t type);
bool FollowsTypedReference(std::uint16_t type);

// The reference a new transaction of the type is saved with under kTypeSequence, typed
// being what the road holds (for a payment, of the bank's cheque sequence); numbers are
// taken from or moved on in the sequences. keepsOriginal: a duplicate keeping its
// original's number, which the sequence does not follow.
std::string SequenceReference(std::uint16_t type, std::string typed, const std::string& bank, bool keepsOriginal);

// The reference a typed one is stored with: a final backslash, which keeps it out of the
// sequence, dropped.
std::string StoredReference(std::string typed);

// The stored transactions of the type (its two letters, whatever the third) with the
// reference, a purchase invoice's only of the same supplier; their sequence numbers.
std::vector<std::uint32_t> TransactionsWithReference(std::uint16_t type, const std::string& reference,
                                                     const std::string& supplier);

// What a road hands over. The lines are detail records (the road's, completed in place);
// rows, when given, is a list the road keeps from one save to the next and the stored rows
// are refilled into it, else rows are made for this save alone.
struct TransactionSave {
  CTransaction* header = nullptr;
  CSubFile* lines = nullptr;
  CSubFile* rows = nullptr;
  std::uint16_t type = 0;
  bool isNew = true;
  ReferencePolicy reference = ReferencePolicy::kAsGiven;
  bool keepsOriginalReference = false;
  // The bank whose cheques number a payment; empty: its Contra. A payment written on a
  // clearing account is numbered from the bank it is paid from.
  std::string chequeBank;
  // The system lines (contra, tax, stock) made from the lines, an order's lines made ready
  // to be stored instead; not where the road balances its lines itself. statement: the bank
  // line's Statement.
  bool systemLines = true;
  std::int32_t statement = 0;
  AccountCurrencyLookup accountCurrency;
  bool systemLinesFast = false;
  CKeptDetailLines* keptLines = nullptr;
  // The kind of the database transaction opened for the save; 0: within the caller's.
  DbTransactionKind sessionKind = kTransAddTransaction;
  // A stored transaction written again must keep its number; 0 for a new one.
  std::uint32_t storedSequence = 0;
  // Just before the header is written, on the rows as they will be stored: a number other
  // than 0 says the books already carry the transaction's effects under it (posted as it
  // is written), so that it must be stored under that number or the program stops.
  std::function<std::uint32_t(CTransaction& header, CSubFile& rows)> beforeWrite;
  // After the lines are written, in the same database transaction (a payment's
  // allocations, a posting); an Exception thrown fails the save.
  std::function<void(std::uint32_t sequence, CSubFile& rows)> afterWrite;
};

// Where a save stopped.
enum class SaveStage : std::uint8_t { kSaved, kSystemLines, kHeader, kLines, kAfterWrite };

struct TransactionSaveAnswer {
  SaveStage stage = SaveStage::kSaved;
  std::uint32_t sequence = 0;  // the stored transaction's number
  std::string reference;       // the reference it was written with (past the system lines)
  std::int32_t error = 0;      // the storage error of a failed write
  std::string detail;          // what failed, in words
  bool Saved() const { return stage == SaveStage::kSaved; }
};

TransactionSaveAnswer SaveTransactionRecord(const TransactionSave& save);
