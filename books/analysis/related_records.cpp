/*
 * Keeps one record per table at hand for an analysis and relates basis records to a source record.
 * A slot is built the first time its table is asked for and then remembers the last key and
 * whether it was found, so rows that repeat a code cost no new search. The free functions fill a
 * selection the caller owns, going from a name to its transactions or jobs and from each of those
 * to its lines or items.
 */
#include "books/analysis/related_records.h"

#include <strings.h>

#include "accounting/record_rewrite.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"

namespace {

constexpr std::int16_t kCodeField = 4;

}  // namespace

// Does not check the index: table must be 0 to 30, which Fetch tests before calling.
CRelatedRecords::Slot& CRelatedRecords::SlotOf(std::int16_t table) {
  Slot& slot = mSlots[table];
  if (!slot.selection) {
    slot.selection.reset(NewSelection(table));
    slot.record.reset(NewRecordForTable(table));
    slot.record->AttachSelection(slot.selection.get());
  }
  return slot;
}

// The result is the slot's own record, so the next Fetch on the same table with another code
// reloads it under any pointer still held.
CRecord* CRelatedRecords::Fetch(std::int16_t table, const std::string& code) {
  if (table < 0 || table >= 31) return nullptr;
  Slot& slot = SlotOf(table);
  // A miss is remembered as well as a hit. After "AB1", asking for "ab1" answers from the slot
  // without a search.
  if (slot.used && strcasecmp(slot.code.c_str(), code.c_str()) == 0) return slot.found ? slot.record.get() : nullptr;
  slot.used = true;
  slot.code = code;
  slot.found = false;
  if (!code.empty()) {
    SearchText(*slot.selection, kSearchNew, kCodeField, code);
    slot.found = slot.selection->Count() > 0 && slot.record->LoadAt(0);
  }
  return slot.found ? slot.record.get() : nullptr;
}

CRecord* CRelatedRecords::FetchTransaction(std::uint32_t sequence) {
  Slot& slot = SlotOf(kTransactionTable);
  // The used flag is needed because mSequence starts at 0: without it a first request for 0 would
  // look like a repeat.
  if (slot.used && mSequence == sequence) return slot.found ? slot.record.get() : nullptr;
  slot.used = true;
  mSequence = sequence;
  slot.found = slot.selection->LoadBySequenceNumber(sequence, nullptr, slot.record.get());
  return slot.found ? slot.record.get() : nullptr;
}


// For "1000" this finds "1000" and "1000-EAST" but not "10001", because the pattern includes the
// hyphen.
void SearchAccountCode(CSelection& selection, std::int16_t field, const std::string& code) {
  SearchText(selection, kSearchNew, field, code);
  Str255 pattern;
  StringToPStr(code + "-@", pattern);
  selection.Search(std::int16_t(kSearchAdd | kSearchPatternFlag), field, kRelationEqual,
                   std::intptr_t(static_cast<ConstStr255Param>(pattern)));
}

void SelectLinesOfName(CSelection& lines, const std::string& nameCode) {
  // Emptied first, since every search in the loop only adds to what is there.
  lines.Clear();
  Owned<CSelection> transactions(NewSelection(kTransactionTable));
  SearchText(*transactions, kSearchNew, TransactionFields::NameCode, nameCode);
  Owned<CRecord> transaction(NewRecordForTable(kTransactionTable));
  transaction->AttachSelection(transactions.get());
  for (std::int32_t i = 0; i < transactions->Count(); ++i) {
    if (!transaction->LoadAt(i)) continue;
    lines.Search(kSearchAdd, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(RawField32(*transaction, 1)));
  }
}

void SelectItemsOfClient(CSelection& items, const std::string& nameCode) {
  items.Clear();
  Owned<CSelection> jobs(NewSelection(kJobTable));
  SearchText(*jobs, kSearchNew, JobFields::Client, nameCode);
  Owned<CRecord> job(NewRecordForTable(kJobTable));
  job->AttachSelection(jobs.get());
  for (std::int32_t i = 0; i < jobs->Count(); ++i) {
    if (job->LoadAt(i)) SearchText(items, kSearchAdd, JobSheetFields::Job, job->GetFieldString(kCodeField));
  }
}
