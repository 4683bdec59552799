/*
 * Maps a table to its linked partner through one table of pairs read in either direction, and
 * keeps one parent record loaded for a walk over sub-records. A caller gets the link field from
 * the lookups, reads its value with RecordLong and hands that to Follow, which searches only when
 * the value differs from the last one.
 */
#include "selection/parent_record.h"

#include <cstdlib>

#include "foundation/byte_order.h"
#include "platform/tsv_table.h"
#include "records/record_factory.h"
#include "selection/data/sub_tables_table.h"

using selection_data::kSubTablesTable;

namespace {

constexpr std::int16_t kSequenceNumberField = 1;

// keyColumn is 0 or 1, so 1 - keyColumn is the opposite column of the pair. The first matching row
// wins; without a match both outputs keep the caller's values.
bool FindSubTableRow(std::size_t keyColumn, std::int16_t table, std::int16_t& other, std::int16_t& linkField) {
  const TsvTable& rows = kSubTablesTable;
  for (std::size_t row = 0; row < rows.rows; ++row) {
    if (std::atoi(rows.Cell(row, keyColumn)) != table) continue;
    other = std::int16_t(std::atoi(rows.Cell(row, 1 - keyColumn)));
    linkField = std::int16_t(std::atoi(rows.Cell(row, 2)));
    return true;
  }
  return false;
}

}  // namespace

bool SubTableOf(std::int16_t parentTable, std::int16_t& subTable, std::int16_t& linkField) {
  return FindSubTableRow(0, parentTable, subTable, linkField);
}

bool ParentTableOf(std::int16_t subTable, std::int16_t& parentTable, std::int16_t& linkField) {
  return FindSubTableRow(1, subTable, parentTable, linkField);
}

std::uint32_t RecordLong(CRecord& record, std::int16_t field) {
  // No size is passed on, so the field must fit these four bytes.
  unsigned char bytes[4] = {};
  record.GetRawField(field, bytes);
  return ReadLittle32(bytes);
}

ParentRecord::ParentRecord(std::int16_t parentTable)
    : mSelection(NewSelection(parentTable)), mRecord(NewRecordForTable(parentTable)) {
  // mSelection is declared before mRecord, so the record is destroyed first and never outlives the
  // selection it is attached to.
  mRecord->AttachSelection(mSelection.get());
}

bool ParentRecord::Follow(std::uint32_t sequence) {
  // mLooked tells a first call with sequence 0 from a repeated one. Misses are kept too: a parent
  // added later under the same number is not seen until another value has been followed.
  if (mLooked && sequence == mSequence) return mLoaded;
  mLooked = true;
  mSequence = sequence;
  mSelection->Search(kSearchNew, kSequenceNumberField, kRelationEqual, std::intptr_t(sequence));
  mLoaded = mSelection->Count() > 0 && mRecord->LoadAt(0);
  return mLoaded;
}
