/*
 * Gives job and job sheet records their behaviour on top of raw record fields: starting values,
 * checks on typed text, deletion rules and status changes. Answers that depend on the open
 * document come through one shared services pointer, read at each call. Status codes are handled
 * as 16-bit values packed from two characters, so they compare whole. Lookups in other tables
 * first turn the text into its stored form, then search a temporary selection or go through a key.
 */
#include "records/job.h"

#include <cstring>

#include "foundation/byte_order.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/colour_labels.h"
#include "records/field_numbers.h"
#include "records/job_entry.h"
#include "records/name.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction_services.h"
#include "storage/field_codec.h"
#include "storage/schema.h"

namespace {

// Answers while no services are installed, so JobServices() has an object to return at any time.
MJobServices sDefaultJobServices;
MJobServices* sJobServices = nullptr;
// A process state reset drops the installed pointer, after which the defaults answer again.
const ProcessStateReset kResetJobServices([] { sJobServices = nullptr; });

constexpr std::uint16_t kQuote = TwoCharCode('Q', 'U');
constexpr std::uint16_t kOpen = TwoCharCode('O', 'P');
constexpr std::uint16_t kComplete = TwoCharCode('C', 'O');
constexpr std::uint16_t kPending = TwoCharCode('P', 'E');
constexpr std::uint16_t kProcessed = TwoCharCode('P', 'R');
constexpr int kCategoryBytes = 15;
constexpr int kInitialsBytes = 3;


// The two-character code of a text: its first two characters, a single one blank-padded.
std::uint16_t CodeOfText(ConstStr255Param text) {
  // Byte 0 of a Pascal string is its length. An empty text gives 0, which matches none of the
  // codes above; "Q" gives the code of 'Q' and a blank.
  if (text[0] == 0) return 0;
  return TwoCharCode(char(text[1]), text[0] > 1 ? char(text[2]) : ' ');
}

// The initials a new entry records: the user's where privileges are in force.
std::string EntryInitials() {
  if (!TransactionServices().HasUserLogIns()) return {};
  Str255 initials = {0};
  TransactionServices().CurrentUserInitials(initials);
  // Longer initials are cut, so "ABCD" is recorded as "ABC".
  return PStrToString(initials).substr(0, kInitialsBytes);
}

// The records of the table whose text field equals text, selected in selection.
bool SearchText(CSelection* selection, std::int16_t table, std::int16_t field, const std::string& text,
                std::int16_t conjunction = kSearchNew) {
  // The search receives the address of value's bytes, so value has to stay alive until the call
  // returns. True means only that the search reported no error; callers still check the count or
  // the load.
  const auto value = StoredTextValue(table, field, text);
  return selection->Search(conjunction, field, kRelationEqual, std::intptr_t(value.data())) == noErr;
}

std::int16_t KeyOf(std::int16_t table, std::int16_t field) {
  return std::int16_t(SchemaTable(table)->fields[field].keyNumber);
}

}  // namespace

MJobServices& JobServices() { return sJobServices ? *sJobServices : sDefaultJobServices; }
// Only the pointer is kept and nothing here deletes it, so the object must outlive its use or be
// replaced with null first.
void SetJobServices(MJobServices* services) { sJobServices = services; }

// ---- CJob ----

std::uint16_t CJob::GetColour() { return RawField16(*this, JobFields::Colour); }

// The base clear runs first so that the defaults are written over whatever it leaves in the
// fields.
void CJob::Clear() {
  CRecord::Clear();
  SetTextField(*this, JobFields::WIPAccount, JobServices().DefaultWIPAccount());
  SetDoubleField(*this, JobFields::Markup, JobServices().DefaultMarkup());
  SetField16(*this, JobFields::Status, kQuote);
  // Bit 0 is OR-ed into the current value, which keeps the other flag bits.
  if (JobServices().NewJobsFlagged()) SetField16(*this, JobFields::Flags, RawField16(*this, JobFields::Flags) | 1);
  SetField32(*this, JobFields::StartDate, DateToday());
}

void CJob::PrepareDuplicate() {
  CRecord::PrepareDuplicate();
  SetMoneyField(*this, JobFields::Billed, 0);
  SetField16(*this, JobFields::Status, kQuote);
}

bool CJob::AcceptsFieldText(std::int16_t field, ConstStr255Param text) {
  switch (field) {
    case JobFields::Status: {
      // One character is refused here, before CodeOfText would pad it with a blank.
      if (text[0] < 2) return false;
      const std::uint16_t code = CodeOfText(text);
      return code == kQuote || code == kOpen || code == kComplete;
    }
    case JobFields::Colour:
      return IsValidCategoryLabel(text, kJobTable);
    default:
      return SupportDebugMode();
  }
}

// The tests run from cheap to costly: the privilege, then the job's own status, and the job sheet
// search only for a completed job under job costing.
bool CJob::CanDelete() {
  if (!JobServices().MayDeleteJobs()) return false;
  const std::uint16_t status = RawField16(*this, JobFields::Status);
  if (status == kQuote || !JobServices().JobCostingInUse()) return true;
  if (status != kComplete) return false;
  Str255 code = {0};
  ShortFieldText(JobFields::Code, code);
  Owned<CSelection> entries(NewSelection(kJobSheetTable));
  // A search that fails refuses the deletion, since pending entries can't then be ruled out.
  if (!SearchText(entries.get(), kJobSheetTable, JobSheetFields::Job, PStrToString(code))) return false;
  // Narrows the job's entries found just above, so it must come second. The status code is passed
  // by value, whereas a text is passed by address.
  if (entries->Search(kSearchNarrow, JobSheetFields::Status, kRelationEqual, std::intptr_t(kPending)) != noErr)
    return false;
  return entries->Count() == 0;
}

bool CJob::IsOpenInWindow() {
  Str255 code = {0};
  ShortFieldText(JobFields::Code, code);
  return AnyRecordWindowOpen(kJobTable, code, nullptr);
}

std::string CJob::GetComment() { return GetFieldString(JobFields::Comment); }

void CJob::GetCategory(StringPtr out, std::int16_t n) {
  if (n < 1 || n > 4) return;
  // Relies on the four categories having consecutive field numbers: n = 3 reads Category1 + 2.
  ShortFieldText(std::int16_t(JobFields::Category1 + n - 1), out);
}

void CJob::SetCategory(ConstStr255Param text, std::int16_t n) {
  if (n < 1 || n > 4) return;
  Str255 cut = {0};
  // The limit counts the length byte as well, hence 15 + 1.
  PStrCopyMax(text, cut, kCategoryBytes + 1);
  SetField(std::int16_t(JobFields::Category1 + n - 1), cut);
}

void SetJobStatus(ConstStr255Param code, const char status[3], bool keepCompleted) {
  Owned<CJob> job(static_cast<CJob*>(NewRecordForTable(kJobTable)));
  job->AttachSelection(NewSelection(kJobTable));
  // The record takes charge of its selection, so the early returns below need no cleanup of their
  // own.
  job->ownsSelection = 1;
  if (!SearchText(job->selection, kJobTable, JobFields::Code, PStrToString(code)) || job->selection->Count() != 1)
    return;
  job->selection->SetCursor(0);
  if (!job->LoadWithLock()) return;
  const std::uint16_t wanted = TwoCharCode(status[0], status[1]);
  if (RawField16(*job, JobFields::Status) == kComplete && wanted == kOpen) {
    if (keepCompleted) {
      // This path leaves after the lock was taken but without a Write, so it has to give the lock
      // back itself.
      job->selection->UnlockCurrentRecord();
      return;
    }
  } else if (wanted == kComplete && RawField32(*job, JobFields::EndDate) == 0) {
    // Only an empty EndDate is filled: 0 becomes today, while a job completed with 100 keeps 100.
    // Reopening leaves the date as it is.
    SetField32(*job, JobFields::EndDate, DateToday());
  }
  // The code is stored as given, without passing through AcceptsFieldText, so callers must pass
  // one of the known codes.
  SetField16(*job, JobFields::Status, wanted);
  job->Write();
}

char CurrentJobClientPriceCode(CJob& job) {
  Str255 client = {0};
  job.ShortFieldText(JobFields::Client, client);
  const auto key = StoredTextValue(kNameTable, NameFields::Code, PStrToString(client));
  Owned<CSelection> names(NewSelection(kNameTable));
  // Receives the stored field as a Pascal text: byte 0 is the length and byte 1 the price code. A
  // stored "C" gives 'C', and length 0 falls back to 'A'.
  unsigned char pricing[4] = {0};
  if (!names->FetchFieldByKey(KeyOf(kNameTable, NameFields::Code), key.data(), NameFields::ProductPricing, pricing,
                              sizeof pricing) ||
      pricing[0] == 0) {
    return 'A';
  }
  return char(pricing[1]);
}

// ---- CJobEntry ----

std::uint16_t CJobEntry::GetColour() { return RawField16(*this, JobSheetFields::Colour); }

bool CJobEntry::IsProcessed() { return RawField16(*this, JobSheetFields::Status) == kProcessed; }

void CJobEntry::Clear() {
  CRecord::Clear();
  SetField32(*this, JobSheetFields::DateEntered, DateToday());
  SetField16(*this, JobSheetFields::Status, kPending);
  SetField32(*this, JobSheetFields::Date, DateToday());
  SetDoubleField(*this, JobSheetFields::Qty, 1.0);
  SetTextField(*this, JobSheetFields::EnteredBy, EntryInitials());
}

void CJobEntry::PrepareDuplicate() {
  CRecord::PrepareDuplicate();
  SetField32(*this, JobSheetFields::DestTransSeq, 0);
  SetField32(*this, JobSheetFields::SourceTransSeq, 0);
  // Only PR is turned back into PE; a copy of an entry with another status keeps it.
  if (IsProcessed()) SetField16(*this, JobSheetFields::Status, kPending);
  SetField32(*this, JobSheetFields::DateEntered, DateToday());
  SetTextField(*this, JobSheetFields::EnteredBy, EntryInitials());
  SetField32(*this, JobSheetFields::Batch, 0);
  SetTextField(*this, JobSheetFields::SerialNumber, "");
}

// Accepted texts by field:
//   Date                  not processed, a date
//   CostCentre            not processed, valid for the resource
//   Units, ActivityCode   always; blanks and "@" become "_", upper-cased in place
//   CostPrice, SellPrice  not processed, the same sign as the other price (or either 0)
//   Colour                a colour label
//   Status                pending and the text PR
//   Analysis              always
bool CJobEntry::AcceptsFieldText(std::int16_t field, ConstStr255Param text) {
  auto* changed = const_cast<StringPtr>(text);  // the caller's text is changed in place
  switch (field) {
    case JobSheetFields::Date:
      // ParseDate gives 0 for a text it can't read as a date, so 0 is the refusal.
      return !IsProcessed() && StartNumFormatter().ParseDate(text) != 0;
    case JobSheetFields::CostCentre: {
      Str255 resource = {0};
      // The check uses the resource now in the record, so a resource must be set before its cost
      // centre is tested.
      ShortFieldText(JobSheetFields::Resource, resource);
      return !IsProcessed() && IsValidCostCentreForResource(resource, text);
    }
    case JobSheetFields::Units:
    case JobSheetFields::ActivityCode:
      // Characters sit at 1 up to and including the length. "a b@c" becomes "a_b_c" here and
      // "A_B_C" after the upper-casing.
      for (int i = 1; i <= changed[0]; ++i)
        if (changed[i] == ' ' || changed[i] == '@') changed[i] = '_';
      PStrToUpper(changed);
      return true;
    case JobSheetFields::CostPrice:
    case JobSheetFields::SellPrice: {
      if (IsProcessed()) return false;
      const double value = CNumFormatter::ParseNumber(9, text);
      const double other =
          GetNumber(field == JobSheetFields::CostPrice ? JobSheetFields::SellPrice : JobSheetFields::CostPrice);
      // Zero goes with either sign. A cost of -5 is refused beside a sell price of 12 but accepted
      // beside 0.
      return value == 0 || other == 0 || ((value < 0) == (other < 0));
    }
    case JobSheetFields::Colour:
      return IsValidCategoryLabel(text, kJobSheetTable);
    case JobSheetFields::Status:
      return RawField16(*this, JobSheetFields::Status) == kPending && text[0] == 2 &&
             CompareBytesCaseless(text + 1, 2, "PR", 2) == 0;
    case JobSheetFields::Analysis:
      return true;
    default:
      return SupportDebugMode();
  }
}

bool CJobEntry::CanDelete() { return !IsProcessed(); }

StringPtr CJobEntry::GetMemo(StringPtr out) { return GetLongText(RecordData(), JobSheetFields::Memo, 255, out); }

StringPtr CJobEntry::GetComments(StringPtr out) {
  return GetLongText(RecordData(), JobSheetFields::Comments, 255, out);
}

void CJobEntry::SetMemoText(ConstStr255Param text) { PutFieldText(RecordData(), JobSheetFields::Memo, text, 255); }

void CJobEntry::SetComments(ConstStr255Param text) {
  PutFieldText(RecordData(), JobSheetFields::Comments, text, 255);
}

void CJobEntry::SetMemo(const std::string& text) {
  // The size is limited before it is narrowed to 16 bits; 70000 narrowed directly would wrap to
  // 4464.
  SetLongText(JobSheetFields::Memo, text.data(), std::int16_t(std::min<std::size_t>(text.size(), kLongTextMax)));
}

bool IsValidCostCentreForResource(ConstStr255Param resource, ConstStr255Param costCentre) {
  Owned<CProduct> product(static_cast<CProduct*>(NewRecordForTable(kProductTable)));
  product->AttachSelection(NewSelection(kProductTable));
  product->ownsSelection = 1;
  if (!SearchText(product->selection, kProductTable, ProductFields::Code, PStrToString(resource)) ||
      !product->LoadAt(0)) {
    return true;  // not an item: any cost centre
  }
  // Both bits must be set for the ledger check to apply. Flags of 0x08 alone mask to 0x08, not
  // 0x28, and any cost centre passes.
  if ((RawField32(*product, ProductFields::Flags) & 0x28) != 0x28) return true;
  Str255 account = {0};
  product->ShortFieldText(ProductFields::COGAcct, account);
  // Has the form CLedger::BuildAccountDeptCode stores: account "5000" and cost centre "NY" give
  // "5000-NY". The cut at 255 is the longest Pascal text.
  const std::string concat = (PStrToString(account) + "-" + PStrToString(costCentre)).substr(0, 255);
  const auto key = StoredTextValue(kLedgerTable, LedgerFields::Concat, concat);
  Owned<CSelection> ledgers(NewSelection(kLedgerTable));
  return ledgers->CountKeyMatches(KeyOf(kLedgerTable, LedgerFields::Concat), key.data()) != 0;
}
