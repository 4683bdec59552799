/*
 * Works out the cell texts of a list of detail lines whose columns mix fields of the line with
 * fields of its parent transaction. GetText sorts the columns: what the base list can show is
 * passed on, amounts and statements are worked out from the loaded line, and negative columns go
 * through Parent. Parent keeps the last transaction it found, so neighbouring lines of one
 * transaction share a single search.
 */
#include "enquiry/windows/movements_list.h"

#include "books/enquiries/movement_cells.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/window_factory.h"

namespace {

constexpr std::int32_t kMoneyFormat = 1;

// A column of the line's transaction's field (-n: Transaction field n).
bool TransactionFieldColumn(std::int16_t field) { return field < -1 && field > -126; }

std::string Money(double amount) {
  Str255 text = {0};
  StartNumFormatter().FormatNumber(kMoneyFormat, amount, text);
  return PStrToString(text);
}

}  // namespace

CMovementsList::CMovementsList() = default;

std::int16_t CMovementsList::GetPrintOptionsID() const { return WindowTypePrintOptionsID(kMovementsListType); }
CMovementsList::~CMovementsList() = default;

std::int16_t CMovementsList::ColumnField(std::int16_t column) const {
  if (column < 0 || std::size_t(column) >= columns.columns.size()) return 0;
  return columns.columns[std::size_t(column)].field;
}

// Looks the transaction up by sequence number and remembers that number in mLoaded. The record
// returned stays owned by the list and is overwritten by the next search, so callers must not keep
// it.
CRecord* CMovementsList::Parent(CRecord& line) {
  const std::uint32_t sequence = RawField32(line, DetailFields::ParentSeq);
  if (mParent && sequence == mLoaded) return mParent.get();
  // Made on the first cell that needs a transaction. The record is attached to the selection so
  // that LoadAt(0) reads what the search found.
  if (!mParents) {
    mParents.reset(NewSelection(kTransactionTable));
    mParent.reset(NewRecordForTable(kTransactionTable));
    mParent->AttachSelection(mParents.get());
  }
  // Forgotten before the search: if that fails, a later line with the old number searches again
  // instead of getting a record that no longer matches.
  mLoaded = 0;
  if (mParents->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) !=
          noErr ||
      mParents->Count() != 1 || !mParent->LoadAt(0)) {
    LogMessage("[ERROR] missing trans seq %d", int(sequence));
    return nullptr;
  }
  mLoaded = sequence;
  return mParent.get();
}

std::string CMovementsList::GetText(std::int32_t row, std::int16_t column) {
  if (column < 0 || std::size_t(column) >= columns.columns.size()) return CRecordList::GetText(row, column);
  const std::int16_t field = ColumnField(column);
  // Tested before the cached mode, because the account text is adapted in both modes.
  if (field == DetailFields::Account) return AccountCellText(CRecordList::GetText(row, column));
  // A server's row cache has worked the other cells out.
  if (CachedMode()) return CRecordList::GetText(row, column);
  const bool amount = field == DetailFields::Debit || field == DetailFields::Credit;
  if (!amount && field != DetailFields::Statement && !TransactionFieldColumn(field))
    return CRecordList::GetText(row, column);
  if (!LoadRow(row) || !Record()) return {};
  CRecord& line = *Record();
  if (amount) {
    // One cell needs both amounts: a debit of -50 with no credit shows as a credit of 50.
    const ShownAmounts shown =
        ShownDebitCredit(line.GetNumber(DetailFields::Debit), line.GetNumber(DetailFields::Credit));
    return Money(field == DetailFields::Debit ? shown.debit : shown.credit);
  }
  if (field == DetailFields::Statement)
    return StatementCellText(static_cast<std::int32_t>(line.GetNumber(DetailFields::Statement)));
  CRecord* parent = Parent(line);
  if (!parent) return {};
  Str255 text = {0};
  // The sign is turned back: column -5 reads field 5 of the transaction.
  parent->GetFieldText(std::int16_t(-field), text);
  return PStrToString(text);
}

std::string CMovementsList::GetColumnExpressions() {
  // The hidden columns go last, so the base list's own columns keep their positions.
  return CRecordList::GetColumnExpressions() + MovementHiddenColumns();
}
