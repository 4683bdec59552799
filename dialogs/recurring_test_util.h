// Test support for recurring transactions: the sample's fixed date cleared for a scope (today
// is then the clock's, long after the sample's current period), a schedule that copies a
// stored transaction once on a due date, and a count of the transactions dated on a day.
#pragma once

#include <cstdint>

#include "accounting/recurrence_rules.h"
#include "documents/global.h"
#include "foundation/dates.h"
#include "foundation/document_settings.h"
#include "foundation/object.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace recurring_test {

// The document's marker too: the periods' opening reads the globals again.
struct StRealToday {
  StRealToday() { Mark(0); }
  ~StRealToday() { Mark(-1); }
  static void Mark(std::int32_t marker) {
    if (gGlobal) gGlobal->SetLong(kLongFixedDateMarker, marker);
    SetSampleDocumentMarker(marker);
  }
  StRealToday(const StRealToday&) = delete;
  StRealToday& operator=(const StRealToday&) = delete;
};

// The transaction of that sequence number made recurring, and a Message record that copies
// it once, on due.
inline bool AddOneOffCopy(std::uint32_t transaction, Date1904 due) {
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  trans->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(transaction));
  trans->Selection()->GoToFirst();
  if (trans->Selection()->Count() != 1 || !trans->LoadWithLock()) return false;
  SetField16(*trans, TransactionFields::Recurring, 1);
  const bool written = trans->Write() == noErr;
  trans->EndLock();
  OwnedRecord schedule = NewRecordOnSelection(kMessageTable);
  schedule->Clear();
  RecurrenceRule rule;
  rule.StartDate = rule.NextDate = due;
  rule.NDaily = 1;
  rule.Once = 1;
  WriteRecurrenceRule(rule, *schedule);
  SetField32(*schedule, MessageFields::Ref, transaction);
  return written && schedule->Write() == noErr;
}

inline std::int32_t TransactionsDated(Date1904 date) {
  Owned<CSelection> found(NewSelection(kTransactionTable));
  found->Search(kSearchNew, TransactionFields::TransDate, kRelationEqual, std::intptr_t(date));
  return found->Count();
}

}  // namespace recurring_test
