/*
 * Copies one stored sales invoice once per debtor code, using a single transaction record that is
 * reloaded for each copy, prepared as a duplicate, refilled from the debtor's record and written.
 * The detail lines are adjusted through a line mirror and written last, because they and the
 * recurrence schedule need the sequence number that the header's write yields. A debtor that
 * cannot be found is skipped, while a failed step ends the loop. The finished copies are announced
 * after the transaction scope has closed.
 */
#include "accounting/invoice_duplicates.h"

#include "accounting/credit_hold.h"
#include "accounting/detail_lines.h"
#include "accounting/due_dates.h"
#include "accounting/line_mirror.h"
#include "accounting/periods.h"
#include "accounting/reference_numbers.h"
#include "accounting/system_lines.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "platform/progress.h"
#include "records/change_notices.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

namespace T = TransactionFields;
constexpr std::int16_t kDuplicatingMessage = 0;  // the progress window's plain message

// The one recurrence schedule of a transaction (the Message record whose Ref is its sequence
// number), on a selection of its own; null when there is not exactly one.
Owned<CRecord> SingleSchedule(std::int32_t sequence) {
  OwnedRecord schedule = NewRecordOnSelection(kMessageTable);
  CSelection& selection = *schedule->Selection();
  if (selection.Search(kSearchNew, MessageFields::Ref, kRelationEqual, std::intptr_t(sequence)) != noErr ||
      selection.Count() != 1)
    return nullptr;
  selection.GoToFirst();
  return schedule;
}

// The invoice's period when it is open and within the last year, else the current one.
std::int16_t CopyPeriod(std::int16_t period) {
  const CPeriods* periods = CPeriods::Installed();
  if (!periods) return period;
  const std::int16_t current = periods->Current();
  // With 12 periods a year and current period 30, periods 19 to 30 count as recent; 18 and 31 both
  // give 30, as does a locked period in between.
  const bool recent = period > current - periods->PeriodsPerYear() && period <= current;
  return recent && !periods->IsLockedPeriod(period) ? period : current;
}

}  // namespace

std::vector<std::int32_t> DuplicateInvoiceForDebtors(std::int32_t invoiceSequence,
                                                     const std::vector<std::string>& debtorCodes,
                                                     const SCreditHoldRule& hold) {
  std::vector<std::int32_t> made;
  if (debtorCodes.empty()) return made;
  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  CSelection& selection = *record->Selection();
  auto& trans = static_cast<CTransaction&>(*record);
  {  // every copy in one database transaction
    StSessionTransaction transaction(kTransAddRecord);
    StartProgress(kDuplicatingMessage, std::int32_t(debtorCodes.size()), 0);
    for (const std::string& code : debtorCodes) {
      StepProgress();
      Owned<CRecord> debtor = FindRecordByText(kNameTable, NameFields::Code, code);
      // An unknown code, or one that two names share, costs just its own copy; StepProgress has
      // already counted it, so the progress still adds up to the number of codes.
      if (!debtor || debtor->Selection()->Count() != 1) continue;
      // Each copy starts from the invoice as stored.
      selection.Search(kSearchNew, T::SequenceNumber, kRelationEqual, std::intptr_t(invoiceSequence));
      if (selection.Count() != 1 || !trans.LoadAt(0) || trans.TypeCode() != kTransDI) break;
      SDetailList details;
      details.list.ReadSubRecords(invoiceSequence);
      // Gross and the period are read before PrepareDuplicate and put back after it, so the copy
      // does not depend on what that call leaves in them.
      const double gross = trans.GetNumber(T::Gross);
      // The schedule of a recurring invoice moves to the copy, which then recurs in its place.
      Owned<CRecord> schedule = RawField16(trans, T::Recurring) != 0 ? SingleSchedule(invoiceSequence) : nullptr;
      const std::int16_t period = CopyPeriod(std::int16_t(RawField16(trans, T::Period)));
      trans.PrepareDuplicate();
      trans.WGross(gross);
      SetTextField(trans, T::Type, "DII");
      SetTextField(trans, T::NameCode, TextOf(*debtor, NameFields::Code).substr(0, TransactionTextMax::NameCode));
      SetTextField(trans, T::Contra, TextOf(*debtor, NameFields::RecAccount).substr(0, TransactionTextMax::Contra));
      trans.SetTextFromString(T::ToFrom, debtor->GetFieldString(NameFields::Name), 255);
      std::string next;
      SetTextField(trans, T::OurRef, AllocateReferenceNumber(kTransDI, next).substr(0, TransactionTextMax::OurRef));
      SetField16(trans, T::Period, std::uint16_t(period));
      SetField32(trans, T::DueDate,
                 DueDateForTerms(RawField32(trans, T::TransDate), std::int16_t(RawField16(*debtor, NameFields::DebtorTerms))));
      // The debtor's own hold goes in first; set after ApplyCreditHold, it would overwrite a hold
      // that the rule had placed.
      SetField16(trans, T::Hold, RawField16(*debtor, NameFields::Hold));
      // The first copy takes the schedule's Ref with it, so for later debtors the search by the
      // invoice's number finds nothing: of three copies, the first is recurring and the other two
      // get 0.
      SetField16(trans, T::Recurring, schedule ? 1 : 0);
      ApplyCreditHold(trans, hold);
      try {
        CLineMirror mirror(details.list.selection);
        // The old system lines go before the new ones are added, or the copy would carry both
        // sets.
        mirror.OnDetailRecords(details.list, [&](CSubFile& lines) {
          ResetDetailsForCopy(lines);
          RemoveSystemLines(trans, lines);
          for (std::int32_t i = 1; i <= lines.Count(); ++i)
            SetField16(DetailAt(lines, i), DetailFields::Period, std::uint16_t(period));
          TransAddSystemLines(trans, lines, nullptr, 0);
        });
      } catch (const Exception& refused) {
        LogMessage("[ERROR] duplicating invoice %d: %s", int(invoiceSequence), refused.what());
        break;
      }
      if (trans.Write() != noErr) break;
      const auto sequence = std::int32_t(selection.CurrentSequenceNumber());
      if (schedule) {
        if (!schedule->LoadWithLock()) break;
        SetField32(*schedule, MessageFields::Ref, std::uint32_t(sequence));
        const OSErr moved = schedule->Write();
        // The lock is released before the result is looked at, so a failed write does not leave
        // the schedule locked.
        schedule->Selection()->UnlockCurrentRecord();
        if (moved != noErr) break;
      }
      if (details.list.WriteSubRecords(sequence) != noErr) break;
      made.push_back(sequence);
    }
    EndProgress();
  }
  if (!made.empty()) NotifyTablesChanged({kTransactionTable});
  return made;
}
