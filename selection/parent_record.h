// The parent record of sub-records met in turn (a line's transaction, a memo's name, a
// build row's product): read through a selection of its own on the parent table and looked
// up again only when the link value changes, so that a walk over the lines of one
// transaction reads that transaction once.
#pragma once

#include <cstdint>

#include "foundation/object.h"
#include "records/record.h"
#include "records/selection.h"

// The searched sub-table of a parent table (Transaction: Detail, Name: Memo, Product:
// Build) and the field of it that links to the parent; false for any other table.
bool SubTableOf(std::int16_t parentTable, std::int16_t& subTable, std::int16_t& linkField);
// The parent table of such a sub-table and its link field; false for any other table.
bool ParentTableOf(std::int16_t subTable, std::int16_t& parentTable, std::int16_t& linkField);
// The value of a little-endian 32-bit field of the record as it stands.
std::uint32_t RecordLong(CRecord& record, std::int16_t field);

class ParentRecord {
 public:
  explicit ParentRecord(std::int16_t parentTable);
  // Makes the parent whose SequenceNumber is `sequence` the loaded record; false when no
  // record has it. Answers from the last lookup while the value stays the same.
  bool Follow(std::uint32_t sequence);
  CRecord* Record() const { return mRecord.get(); }
  CSelection* Selection() const { return mSelection.get(); }

 private:
  Owned<CSelection> mSelection;
  Owned<CRecord> mRecord;
  std::uint32_t mSequence = 0;
  bool mLooked = false;
  bool mLoaded = false;
};
