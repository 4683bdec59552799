// The transaction importer's column steps: what the reading of a line does with each
// column's empty cell, decided once a pass from the column's entry (transaction_importer.h).
// A wide file leaves most of its columns empty on every line; their steps are a mark or a
// copy of bytes instead of ReadCell's decisions and conversions, in the same column order.
#include <algorithm>

#include "import/import_fast_paths.h"
#include "import/transaction_importer.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/transaction.h"
#include "storage/schema.h"
#include "storage/text_scanner.h"

void CImportTrn::PrepareColumnSteps() {
  using EEmpty = SColumnStep::EEmpty;
  mColumnSteps.clear();
  bool nameColumns = false;
  for (std::int32_t column : mEntriesByKind.columns) {
    const CMapEntry& entry = mMap.entries[std::size_t(column - 1)];
    SColumnStep step;
    step.column = column;
    step.entry = &entry;
    step.mapLine = EntryLine(entry);
    if (entry.table == kTransactionTable) {
      const bool inRange = entry.field >= kRecordHeaderFields && entry.field < Trans().Table()->fieldCount;
      step.empty = EmptyCellKeepsCleared(entry) ? EEmpty::kMark : inRange ? EEmpty::kRead : EEmpty::kNone;
    } else if (entry.table == kDetailTable) {
      // ReadDetailCell's own limits; a description is read whole even when empty.
      const bool inRange = step.mapLine <= mHighestLine && entry.field >= kRecordHeaderFields &&
                           entry.field <= DetailFields::OriginalUnitCost;
      if (!inRange) {
        step.empty = EEmpty::kNone;
      } else if (entry.field != DetailFields::Description && EmptyTextBytes(entry).Resolved()) {
        step.empty = EEmpty::kLineBytes;
        step.bytes = &EmptyTextBytes(entry);
      }
    } else if (entry.table == kNameTable) {
      const bool inRange = entry.field >= kRecordHeaderFields && entry.field < mNameTemplate->Table()->fieldCount;
      step.empty = inRange ? EEmpty::kRead : EEmpty::kNone;
      nameColumns = nameColumns || inRange;
    } else {
      step.empty = EEmpty::kNone;
    }
    mColumnSteps.push_back(step);
  }
  const Str255 empty = {0};
  CStashedBytes currency;
  mNameKeepsCleared = !nameColumns && currency.Resolve(kNameTable, NameFields::Currency, empty) && currency.KeepsCleared();
  mColumnStepsReady = true;
}

const CStashedBytes& CImportTrn::EmptyTextBytes(const CMapEntry& entry) {
  const Str255 empty = {0};
  return ResolvedBytes(ResolvedStashOf(entry), entry, empty);
}

void CImportTrn::ReadColumns() {
  using EEmpty = SColumnStep::EEmpty;
  if (!mColumnStepsReady) PrepareColumnSteps();
  const CTextScanner& scanner = *Scanner();
  // The line of the empty cells' first value, found once for the run of them.
  std::uint32_t lineKey = 0;
  CDetail* line = nullptr;
  for (const SColumnStep& step : mColumnSteps) {
    if (step.empty == EEmpty::kNone) continue;
    if (step.empty == EEmpty::kMark && mFirstLine && scanner.EmptyField(step.column)) {
      NoteAssigned(step.entry->field);
      continue;
    }
    if (step.empty == EEmpty::kLineBytes && mSubLineBase + 1 < std::uint32_t(kSubLineLimit) &&
        scanner.EmptyField(step.column)) {
      const std::uint32_t key = (std::uint32_t(std::uint16_t(step.mapLine)) << 16) | ((mSubLineBase + 1) & 0xFFFF);
      if (!line || key != lineKey) {
        line = &LineFor(step.mapLine, mSubLineBase + 1);
        lineKey = key;
      }
      step.bytes->Apply(*line);
      NoteDetailGiven(step.mapLine, step.entry->field);
      mLineValues = std::max(mLineValues, 1u);
      continue;
    }
    ReadCell(step.column, *step.entry);
  }
}

bool CImportTrn::StashNameCurrency() {
  // An empty currency on a transaction's first line, which changes nothing in a template no
  // column filled, is not stashed; a later line's is, over what an earlier line stashed.
  CTransaction& trans = Trans();
  if (gImportFastPaths && mColumnStepsReady && mNameKeepsCleared && mFirstLine &&
      !trans.Field(TransactionFields::Currency).IsLongText()) {
    Str255 text = {0};
    if (trans.ShortFieldText(TransactionFields::Currency, text)[0] == 0) return true;
  }
  StashText(*mNameTemplate, NameFields::Currency, Text(trans, TransactionFields::Currency));
  return false;
}
