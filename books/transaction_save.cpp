/*
 * Turns a gathered header and its lines into a stored transaction and reports the outcome as data.
 * SaveTransactionRecord stamps and completes the lines, refills them into the rows to be stored,
 * settles the reference and then writes the header before the rows, because the rows are stored
 * under the header's sequence number. The reference helpers depend on a settings table and the
 * document's booleans. Exceptions and error codes become an answer naming the stage, but a
 * transaction whose effects are already posted, or whose number must not change, stops the program
 * when it cannot be stored as required.
 */
#include "books/transaction_save.h"

#include <cstdlib>
#include <optional>

#include "accounting/detail_lines.h"
#include "accounting/line_mirror.h"
#include "accounting/reference_numbers.h"
#include "books/data/reference_settings_table.h"
#include "documents/global.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "storage/session.h"

using books_data::kReferenceSettingsTable;

namespace {

// Column 0 of the settings table holds a type's two letters; these two columns hold, as text, the
// number of a document boolean.
constexpr std::size_t kDuplicateColumn = 1, kFollowColumn = 2;

bool IsOrder(std::uint16_t type) { return type == kTransSO || type == kTransPO || type == kTransQU; }

// The document boolean of the type's reference setting in the column; false for none.
bool ReferenceSetting(std::uint16_t type, std::size_t column) {
  // A type packs its two letters into 16 bits, the first in the high byte: 0x4449 gives "DI".
  const char letters[3] = {char(type >> 8), char(type & 0xFF), 0};
  for (std::size_t row = 0; row < kReferenceSettingsTable.rows; ++row)
    if (std::string(letters) == kReferenceSettingsTable.Cell(row, 0))
      return gGlobal && gGlobal->Boolean(std::atoi(kReferenceSettingsTable.Cell(row, column)));
  // A type without a row has neither setting.
  return false;
}

// Builds a fresh answer, so a sequence number noted before the failure goes back to 0 and a failed
// save never reports one.
TransactionSaveAnswer Failed(SaveStage stage, std::int32_t error, std::string detail) {
  TransactionSaveAnswer answer;
  answer.stage = stage;
  answer.error = error;
  answer.detail = std::move(detail);
  return answer;
}

}  // namespace

// A journal is ruled out before the table is consulted, whatever its row might say.
bool ChecksDuplicateReference(std::uint16_t type) { return type != kTransJN && ReferenceSetting(type, kDuplicateColumn); }

bool FollowsTypedReference(std::uint16_t type) { return type != kTransJN && ReferenceSetting(type, kFollowColumn); }

std::string SequenceReference(std::uint16_t type, std::string typed, const std::string& bank, bool keepsOriginal) {
  if (typed.empty()) {
    // A bank that keeps no cheque number yet starts its sequence with this payment, so that
    // its cheque has a number.
    AllocateReferenceNumber(type, typed, bank);
    if (typed.empty() && type == kTransCP && !bank.empty()) AllocateReferenceNumber(type, typed, bank);
  } else if (typed.back() == '\\') {
    typed = StoredReference(std::move(typed));
  } else if (!keepsOriginal && FollowsTypedReference(type) && SetReferenceSequence(type, typed, bank)) {
    // SetReferenceSequence puts the sequence at the typed number and this moves it past, so after
    // INV2000 the next is INV2001. Since that call changes the sequence, it stands last in the
    // condition, behind the checks that may forbid the change.
    AdvanceReferenceSequence(type, bank);
  }
  return typed;
}

std::string StoredReference(std::string typed) {
  // One backslash is dropped, not a run of them; the empty check must come first because back()
  // needs a character.
  if (!typed.empty() && typed.back() == '\\') typed.pop_back();
  return typed;
}

std::vector<std::uint32_t> TransactionsWithReference(std::uint16_t type, const std::string& reference,
                                                     const std::string& supplier) {
  std::vector<std::uint32_t> found;
  OwnedRecord stored = NewRecordOnSelection(kTransactionTable);
  Str255 key = {0};
  StringToPStr(reference, key);
  if (stored->Selection()->Search(kSearchNew, TransactionFields::OurRef, kRelationEqual, std::intptr_t(key)) != noErr)
    return found;
  for (std::int32_t i = 0; i < stored->Selection()->Count(); ++i) {
    // The record has to be loaded before its type, supplier and sequence number can be read.
    if (!stored->LoadAt(i) || static_cast<CTransaction&>(*stored).TypeCode() != type) continue;
    // For other types the supplier is ignored, so callers may pass an empty one.
    if (type == kTransCI && TextOf(*stored, TransactionFields::NameCode) != supplier) continue;
    found.push_back(stored->Selection()->CurrentSequenceNumber());
  }
  return found;
}

// header and lines must be set, as both are dereferenced at once; rows and the callbacks are
// optional.
TransactionSaveAnswer SaveTransactionRecord(const TransactionSave& save) {
  CTransaction& header = *save.header;
  CSubFile& lines = *save.lines;
  // Every line takes the transaction's type and period.
  const std::uint16_t period = RawField16(header, TransactionFields::Period);
  for (std::int32_t i = 1; i <= lines.Count(); ++i) {
    // Items are counted from 1, unlike the records of a selection.
    auto& line = *static_cast<CDetail*>(lines.ItemAt(i));
    SetField16(line, DetailFields::TransactionType, save.type);
    SetField16(line, DetailFields::Period, period);
  }
  // This comes before the reference is settled and before the database transaction opens, so a
  // failure here uses up no number and writes no header or rows.
  if (save.systemLines && lines.Count() > 0) {
    try {
      // An order gets no system lines: its lines are made ready to be stored as they are.
      if (IsOrder(save.type))
        PrepareOrderDetails(header, lines);
      else
        TransAddSystemLines(header, lines, nullptr, save.statement, save.accountCurrency, save.systemLinesFast,
                            save.keptLines);
    } catch (const Exception& failure) {
      return Failed(SaveStage::kSystemLines, failure.Code(), failure.what());
    }
  }
  // Holds the rows when the caller gives no list of its own.
  std::optional<CSubFile> made;
  CSubFile& rows = save.rows ? *save.rows : made.emplace();
  // The rows must use the same selection as the lines, so a list set up for another one is emptied
  // and set up again before it is refilled.
  if (rows.selection != lines.selection) {
    rows.DisposeItems();
    rows.Init(lines.selection, kDetailTable);
  }
  CLineMirror(rows.selection).RefillRows(rows, lines);
  // A receipt or payment is paid by its own money (whatever road set its Gross).
  header.WGross(header.GetNumber(TransactionFields::Gross));
  TransactionSaveAnswer answer;
  try {
    std::optional<StSessionTransaction> transaction;
    // Kind 0 opens nothing, leaving the writes within the caller's transaction. One opened here
    // ends with the try block, before the outer handler runs.
    if (save.sessionKind != 0) transaction.emplace(save.sessionKind);
    if (save.isNew && save.reference == ReferencePolicy::kTypeSequence) {
      std::string bank;
      // Only a payment is numbered by bank; for other types bank stays empty.
      if (save.type == kTransCP)
        bank = save.chequeBank.empty() ? TextOf(header, TransactionFields::Contra) : save.chequeBank;
      SetTextField(header, TransactionFields::OurRef,
                   SequenceReference(save.type, TextOf(header, TransactionFields::OurRef), bank,
                                     save.keepsOriginalReference));
    }
    // Called once the reference is settled, so that the callback sees the header and rows as they
    // will be stored.
    const std::uint32_t taken = save.beforeWrite ? save.beforeWrite(header, rows) : 0;
    // Written under another number than its effects or its stored lines carry, the
    // transaction would lose them: the program stops instead.
    const std::uint32_t expected = taken != 0 ? taken : save.storedSequence;
    if (const OSErr failed = header.Write(); failed != noErr) {
      if (taken != 0) BV_FAIL("a posted transaction could not be written under its SequenceNumber");
      answer = Failed(SaveStage::kHeader, failed, "the transaction could not be written");
    } else {
      // The number is read back after the write and compared with the expected one before any row
      // is stored under it.
      answer.sequence = header.Selection()->CurrentSequenceNumber();
      if (expected != 0 && answer.sequence != expected)
        BV_FAIL("a transaction was not written under its SequenceNumber");
      if (const OSErr failed = rows.WriteSubRecords(std::int32_t(answer.sequence)); failed != noErr) {
        if (taken != 0) BV_FAIL("a posted transaction's lines could not be written");
        answer = Failed(SaveStage::kLines, failed, "the lines could not be written");
      } else if (save.afterWrite) {
        // This inner handler keeps a refusal by the callback apart from other exceptions, which
        // the outer one reports as kHeader.
        try {
          save.afterWrite(answer.sequence, rows);
        } catch (const Exception& failure) {
          answer = Failed(SaveStage::kAfterWrite, failure.Code(), failure.what());
        }
      }
    }
    // Set after a failed write too, so that the caller learns which reference was settled on.
    answer.reference = TextOf(header, TransactionFields::OurRef);
  } catch (const Exception& failure) {
    // Catches exceptions from numbering, beforeWrite and the writes alike; the reference in the
    // answer then stays empty.
    answer = Failed(SaveStage::kHeader, failure.Code(), failure.what());
  }
  // Reached after a failure as well. Only rows made here are disposed of; a caller's list keeps
  // its items for the next save.
  if (made) made->DisposeItems();
  return answer;
}
