/*
 * Turns the quotes of a selection into jobs in one pass. For each quote AcceptQuotesAsJobs settles
 * the job code, stores it in the quote, has WriteJob make or extend the job, and then writes the
 * quote. Quote and job are both locked while they change, and the run stops at the first one that
 * cannot be locked or written, with the counts so far in the result.
 */
#include "accounting/quote_jobs.h"

#include "accounting/detail_lines.h"
#include "accounting/reference_numbers.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "records/change_notices.h"
#include "records/field_numbers.h"
#include "records/job.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

namespace T = TransactionFields;
namespace J = JobFields;
// Clearing the first bit and setting the second makes the job one that is billed by quote.
constexpr std::uint16_t kCostPlusBit = 0x1, kQuoteBit = 0x2;

// The job of that code on a selection of its own, loaded with its lock; null when none.
Owned<CRecord> LockedJob(const std::string& code) {
  OwnedRecord job = NewRecordOnSelection(kJobTable);
  Str255 key = {0};
  CToPStr(code.c_str(), key);
  CSelection& found = *job->Selection();
  // Null also when several jobs share the code, since there is no telling which one is meant.
  if (found.Search(kSearchNew, J::Code, kRelationEqual, std::intptr_t(key)) != noErr || found.Count() != 1) return nullptr;
  found.GoToFirst();
  // Null here means the job exists but could not be locked; WriteJob tells this from a missing job
  // by asking JobExists.
  if (!job->LoadWithLock()) return nullptr;
  return job;
}

bool JobExists(const std::string& code) {
  if (code.empty()) return false;
  // Reads without a lock, so it also finds a job that another user holds.
  Owned<CRecord> job = FindRecordByText(kJobTable, J::Code, code);
  return job != nullptr;
}

// When several quotes go to one job, the first text to arrive stays and later quotes do not
// replace it.
void TakeIfEmpty(CRecord& job, std::int16_t field, const std::string& text) {
  if (TextOf(job, field).empty() && !text.empty()) SetTextField(job, field, text);
}

// Makes the job of that code, or adds the quote to it; false when the job is held elsewhere
// or cannot be written.
bool WriteJob(const std::string& code, CTransaction& quote) {
  Owned<CRecord> job = LockedJob(code);
  if (!job && JobExists(code)) return false;  // another user holds it
  if (!job) {
    job = NewRecordOnSelection(kJobTable);
    job->Clear();
    SetTextField(*job, J::Code, code);
  }
  auto& record = static_cast<CJob&>(*job);
  TakeIfEmpty(record, J::Client, TextOf(quote, T::NameCode));
  TakeIfEmpty(record, J::Description, TextOf(quote, T::Description));
  // Adds the net amount: a job at 1000 and a quote of 115 gross with 15 tax give 1100.
  SetMoneyField(record, J::Quote, record.GetNumber(J::Quote) + quote.GetNumber(T::Gross) - quote.GetNumber(T::TaxAmount));
  SetField16(record, J::Flags, std::uint16_t((RawField16(record, J::Flags) & ~kCostPlusBit) | kQuoteBit));
  // From here to EndDate the values are replaced, not just filled in, so the last quote added to a
  // job decides them.
  SetField16(record, J::Colour, RawField16(quote, T::Colour));
  SetField32(record, J::StartDate, std::uint32_t(DateToday()));
  SetField32(record, J::TargetDate, RawField32(quote, T::DueDate));
  SetField32(record, J::EndDate, 0);
  // Categories 1-3 from the quote's user fields, 4 from its Analysis (the job code).
  const std::int16_t userFields[] = {T::User1, T::User2, T::User3, T::Analysis};
  for (std::int16_t n = 1; n <= 4; ++n) {
    Str255 category = {0};
    record.GetCategory(category, n);
    // The first byte of a Pascal string is its length; a category already filled is kept.
    if (category[0] != 0) continue;
    Str255 text = {0};
    CToPStr(TextOf(quote, userFields[n - 1]).c_str(), text);
    record.SetCategory(text, n);
  }
  TakeIfEmpty(record, J::OrderNum, TextOf(quote, T::TheirRef));
  const OSErr written = record.Write();
  // The lock is released whether or not the write succeeded.
  record.Selection()->UnlockCurrentRecord();
  return written == noErr;
}

}  // namespace

SQuoteJobsRun AcceptQuotesAsJobs(CSelection& quotes, const std::string& existingJob, bool orderNumbers) {
  SQuoteJobsRun run;
  // Decided once, before jobs are made. An unknown code does not become a new job; it gives a job
  // per quote instead.
  const bool toOneJob = JobExists(existingJob);
  OwnedRecord record(NewRecordForTable(kTransactionTable));
  // Works on a clone, so moving the cursor leaves the caller's selection where it was.
  record->AttachSelection(static_cast<CSelection*>(quotes.Clone()));
  record->ownsSelection = 1;
  auto& quote = static_cast<CTransaction&>(*record);
  CSelection& walk = *record->Selection();
  {
    StSessionTransaction transaction(kTransProcessOrders);
    for (std::int32_t k = 0; k < walk.Count(); ++k) {
      walk.SetCursor(k);
      if (!quote.LoadWithLock()) {
        ++run.busy;
        break;
      }
      // Declared once the lock is held, so every continue, break and normal end of the loop body
      // releases it.
      struct Unlock {
        CSelection& selection;
        ~Unlock() { selection.UnlockCurrentRecord(); }
      } unlock{walk};
      if (quote.TypeCode() != RefCode("QU")) continue;
      if (quote.IsOnHold()) {
        ++run.held;
        continue;
      }
      std::string code = existingJob;
      if (!toOneJob) {
        std::string next;
        // A quote without a number of its own gets the next job number even when order numbers are
        // wanted.
        code = orderNumbers && !TextOf(quote, T::OurRef).empty() ? TextOf(quote, T::OurRef)
                                                                 : AllocateReferenceNumber(RefCode("JB"), next);
      }
      code = code.substr(0, JobTextMax::Code);
      // Set before WriteJob, which reads Analysis as the job's fourth category. Code and Analysis
      // have separate length limits, hence the second cut.
      SetTextField(quote, T::Analysis, code.substr(0, TransactionTextMax::Analysis));
      // The quote is written only after its job was, so a held job leaves the stored quote
      // unchanged.
      if (!WriteJob(code, quote) || quote.Write() != noErr) {
        ++run.busy;
        break;
      }
      ++run.accepted;
      run.jobs.push_back(code);
    }
  }
  // Sent after the transaction's scope has closed, also when the run stopped early.
  NotifyTablesChanged({kJobTable, kJobSheetTable, kTransactionTable, kProductTable, kNameTable});
  return run;
}

std::string HeldOrdersText(std::int32_t held, std::int32_t given) {
  if (held <= 0) return {};
  if (given == 1) return "The order was on hold so it was not processed.";
  // Agrees with held, not given: 2 held of 5 reads "2 of the selected orders were on hold and were
  // not processed."
  const char* verb = held == 1 ? "was" : "were";
  return std::to_string(held) + " of the selected orders " + verb + " on hold and " + verb + " not processed.";
}
