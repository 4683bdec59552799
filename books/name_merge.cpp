/*
 * Finds the names another name can be merged into and carries out the merge. NameOf reads each
 * name into its own record, so source and target can be open together. MergeNameInto adds the
 * balances under a lock and writes them, then moves the sticky notes, converts the codes, logs the
 * merge and announces the changed tables. A missing name or two equal codes stop it before the
 * first write.
 */
#include "books/name_merge.h"

#include <algorithm>

#include "accounting/allocation_posting.h"
#include "accounting/convert_trans_names.h"
#include "accounting/ledger_posting_records.h"
#include "foundation/pstring.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

// The name of the code, read into a record of its own; null when none.
OwnedRecord NameOf(const std::string& code) {
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  // Any result but 1 from SelectText, or a failed load, gives an empty record, so callers test the
  // result before reading fields.
  if (code.empty() || SelectText(*name, NameFields::Code, code) != 1 || !name->LoadAt(0)) return OwnedRecord();
  return name;
}

// The sticky notes of one record of the table move to another owner.
void MoveStickyNotes(std::int16_t table, std::uint32_t from, std::uint32_t to) {
  OwnedRecord note = NewRecordOnSelection(kStickiesTable);
  CSelection* notes = note->Selection();
  if (notes->Search(kSearchNew, StickiesFields::OwnerSeq, kRelationEqual, std::intptr_t(from)) != noErr) return;
  // Matching on OwnerSeq is not enough, as the sequence is paired with a table in FileNum; without
  // that test another table's notes could move along. Slots are gathered before the first write,
  // so the list to work through is fixed while owners change.
  const std::vector<std::int32_t> slots = [&] {
    std::vector<std::int32_t> found;
    for (std::int32_t i = 0; i < notes->Count(); ++i)
      if (note->LoadAt(i) && RawField16(*note, StickiesFields::FileNum) == std::uint16_t(table))
        found.push_back(std::int32_t(notes->CurrentSlot()));
    return found;
  }();
  for (std::int32_t slot : slots) {
    // The row is looked up again for each slot instead of being kept from the search; a slot with
    // no row any more is skipped.
    const std::int32_t row = notes->IndexOfSlot(slot);
    if (row < 0 || !note->LoadAt(row)) continue;
    // Read under lock first, then change, then write, so the new owner goes into the note as it is
    // now.
    note->ReadWithLock();
    SetField32(*note, StickiesFields::OwnerSeq, to);
    note->Write();
  }
}

}  // namespace

std::vector<std::string> EligibleMergeNames(const std::string& deleted) {
  OwnedRecord source = NameOf(deleted);
  // An unknown code gives an empty list, the same as a name with no match.
  if (!source) return {};
  const std::uint16_t customer = RawField16(*source, NameFields::CustomerType);
  const std::uint16_t supplier = RawField16(*source, NameFields::SupplierType);
  const std::string currency = ShortText(*source, NameFields::Currency);
  std::vector<std::string> codes;
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  CSelection* all = name->Selection();
  all->SelectAll();
  for (std::int32_t i = 0; i < all->Count(); ++i) {
    if (!name->LoadAt(i)) continue;
    const std::string code = ShortText(*name, NameFields::Code);
    // Types compare as numbers, so a target may have more than the source but not less: a source
    // with customer 1 and supplier 0 accepts 1 and 0 or 1 and 1, but not 0 and 1.
    if (code != deleted && RawField16(*name, NameFields::Kind) == 1 &&
        RawField16(*name, NameFields::CustomerType) >= customer && RawField16(*name, NameFields::SupplierType) >= supplier &&
        ShortText(*name, NameFields::Currency) == currency)
      codes.push_back(code);
  }
  std::sort(codes.begin(), codes.end());
  return codes;
}

bool HasOutstandingOverpayment(const std::string& code) {
  OwnedRecord name = NameOf(code);
  // An unknown code counts as having no overpayment; the test on name also guards the field read.
  return name && NameHasOverpayment(RawField32(*name, NameFields::SequenceNumber));
}

bool NameHasOverpayment(std::uint32_t nameSequence) {
  // An overpayment is filed in InvoiceID under the name's sequence number with kNameCreditBit set,
  // so the search needs the combined key.
  const std::uint32_t key = nameSequence | kNameCreditBit;
  OwnedRecord payment = NewRecordOnSelection(kPaymentsTable);
  CSelection* held = payment->Selection();
  return held->Search(kSearchNew, PaymentsFields::InvoiceID, kRelationEqual, std::intptr_t(key)) == noErr &&
         held->Count() > 0;
}

bool MergeNameInto(const std::string& deleted, const std::string& target) {
  if (deleted == target) return false;
  OwnedRecord source = NameOf(deleted);
  OwnedRecord into = NameOf(target);
  // The cast gives null for a missing target as well, so one test on name covers both cases.
  auto* name = dynamic_cast<CName*>(into.get());
  if (!source || !name) return false;
  // The lock is taken before the sums, so they build on the target's amounts as read under it. The
  // source is just read here.
  name->ReadLocked();  // "Priority Update"
  name->SetD90Plus(name->GetNumber(NameFields::D90Plus) + source->GetNumber(NameFields::D90Plus));
  name->SetD60Plus(name->GetNumber(NameFields::D60Plus) + source->GetNumber(NameFields::D60Plus));
  name->SetD30Plus(name->GetNumber(NameFields::D30Plus) + source->GetNumber(NameFields::D30Plus));
  name->SetDCurrent(name->GetNumber(NameFields::DCurrent) + source->GetNumber(NameFields::DCurrent));
  SetMoneyField(*name, NameFields::CCurrent, name->GetNumber(NameFields::CCurrent) + source->GetNumber(NameFields::CCurrent));
  name->WriteUnlockAndEnd();
  MoveStickyNotes(kNameTable, RawField32(*source, NameFields::SequenceNumber), RawField32(*name, NameFields::SequenceNumber));
  const bool converted = ConvertTransNames(deleted, target);
  Str255 one, two;
  StringToPStr(deleted, one);
  StringToPStr(target, two);
  CLog log;
  // The first byte of a Str255 is its length: codes of up to 15 characters go into the log entry,
  // longer ones are passed as null.
  log.AddEntry(MakeFourCharCode("MERN"), one[0] < 16 ? one : nullptr, two[0] < 16 ? two : nullptr);
  NotifyTablesChanged({kNameTable, kTransactionTable});
  return converted;
}
