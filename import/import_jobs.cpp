/*
 * Takes each line of a jobs import from parsed fields to a written job. ImportRecord leads: it
 * fills in a missing status, has CheckRecord count the errors, and stops there in pass 0 or on an
 * error; otherwise it updates the job found by code or writes a new one. The line's fields sit in
 * mRecord, and mKeys holds the codes met in the pass, so a code repeated within the file is
 * caught. OpenSource must run before lines are checked, since it sets mUpdateIfExists.
 */
#include "import/import_jobs.h"

#include <cmath>

#include "accounting/detail_lines.h"
#include "accounting/reference_numbers.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/encodings.h"
#include "foundation/money.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "import/import_names.h"
#include "import/transaction_fields.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// Stands in for a worked-out code outside pass 1, so that CheckRecord does not find the code
// empty.
constexpr char kPlaceholderCode[] = " valid";

void Param(const std::string& first, const std::string& second) {
  Str255 a, b;
  StringToPStr(first, a);
  StringToPStr(second, b);
  ParamText(a, b, nullptr, nullptr);
}

// A work-in-progress code as a ledger's combined code: with a dash when it has none.
std::string AsLedgerCode(const std::string& code) {
  // "1350" becomes "1350-", while "1350-A" and codes of 12 bytes or more stay as they are.
  return code.find('-') == std::string::npos && code.size() < 12 ? code + "-" : code;
}

}  // namespace

CImportJob::CImportJob() : CImport(kJobTable) {}

CImportJob::~CImportJob() = default;

void CImportJob::OpenSource(CTextFile* source) {
  CImport::OpenSource(source);
  mUpdateIfExists = (mMap.options & kMapUpdateIfExists) != 0;
}

// A later pass meets the same codes again, so those of an earlier pass must be gone.
void CImportJob::SetUpParser() {
  mKeys.clear();
  CImport::SetUpParser();
}

void CImportJob::ReportCode(std::int16_t message, const std::string& code, const std::string& second) {
  Param(code, second);
  ReportError(mLine, message);
}

void CImportJob::FitToField(StringPtr text, std::int16_t table, std::int16_t field) {
  if (table != kJobTable) {
    CImport::FitToField(text, table, field);
    return;
  }
  if (field == JobFields::Comment) return;
  if (field != JobFields::Code) {
    CImport::FitToField(text, table, field);
    // Upper case lets "alpine" in a file find the customer ALPINE.
    if (field == JobFields::Client || field == JobFields::WIPAccount) PStrToUpper(text);
    return;
  }
  FitCode(text, kJobCodeMax);
}

void CImportJob::StashSmart(std::int16_t table, std::int16_t field, std::int16_t) {
  if (table != kJobTable || field != JobFields::Code) return;
  std::string code = kPlaceholderCode;
  if (mPass == 1) AllocateReferenceNumber(RefCode("JB"), code);
  SetTextField(*mRecord, JobFields::Code, CutUTF8(code, kJobCodeMax));
  NoteAssigned(field);
}

std::int32_t CImportJob::ImportRecord() {
  // Must come before CheckRecord, which refuses a status other than OP or QU.
  if (!IsAssigned(JobFields::Status)) {
    Str255 open;
    StringToPStr("OP", open);
    mRecord->Stash(JobFields::Status, open);
  }
  const std::int32_t errors = CheckRecord();
  if (mPass == 0 || errors > 0) return errors;
  // A code with no job yet falls through to a new record.
  if (mUpdateIfExists && !WorkedOutCode())
    if (Owned<CRecord> job = FindOneByCode(kJobTable, JobFields::Code, TextOf(*mRecord, JobFields::Code)))
      return UpdateExisting(*job);
  const bool quoted = !IsZeroAmount(mRecord->GetNumber(JobFields::Quote));
  // Replaces the two low bits and keeps the rest: flags 5 with a quote give 4 | 2 = 6.
  SetField16(*mRecord, JobFields::Flags, std::uint16_t((RawField16(*mRecord, JobFields::Flags) & ~3u) | (quoted ? 2 : 1)));
  return WriteNewRecord();
}

std::int32_t CImportJob::UpdateExisting(CRecord& job) {
  if (!job.LoadWithLock()) {
    ++mLockedOut;
    ReportWarning(kMsgRecordLocked);
    return 0;
  }
  // Header fields are skipped, so the job keeps its own. With an empty map, the fields assigned on
  // the line are copied instead.
  for (const DefaultMapRow& row : DefaultImportMap(kJobTable))
    if (row.field >= kRecordHeaderFields && (mMap.entries.empty() ? IsAssigned(row.field) : MapApplies(row.field)))
      CopyImportedField(job, *mRecord, row.field);
  const OSErr error = job.Write();
  // Releases the lock whether or not the write succeeded.
  job.Selection()->UnlockCurrentRecord();
  return NoteWritten(error, *job.Selection(), false);
}

bool CImportJob::WorkedOutCode() const {
  const CMapEntry* entry = mMap.Find(kJobTable, JobFields::Code);
  return entry && entry->kind == kMapWorkItOut;
}

// Goes on after an error, so one line can report several. It also puts the default account into
// mRecord, so the writing pass needs it as well.
std::int32_t CImportJob::CheckRecord() {
  std::int32_t errors = 0;
  const std::string code = TextOf(*mRecord, JobFields::Code);
  if (code.empty()) {
    ReportCode(kMsgJobCodeMissing, "");
    ++errors;
  } else if (!mUpdateIfExists && !WorkedOutCode() &&
             (mKeys.count(code) || FindOneByCode(kJobTable, JobFields::Code, code))) {
    ReportCode(kMsgCodeInUse, code);
    ++errors;
  }
  // A second GOOD1 in the file is refused through this set, even while the table has no such job.
  mKeys.insert(code);
  const std::string client = TextOf(*mRecord, JobFields::Client);
  if (!client.empty()) {
    Owned<CRecord> name = FindOneByCode(kNameTable, NameFields::Code, client);
    if (!name || RawField16(*name, NameFields::CustomerType) != 2) {
      ReportCode(kMsgNameWrongType, client);
      ++errors;
    }
  } else if (!mUpdateIfExists) {
    ReportError(mLine, kMsgNameCodeMissing);
    ++errors;
  }
  // An account that names no ledger gives way, with a warning, to the document's default.
  const std::string own = TextOf(*mRecord, JobFields::WIPAccount);
  const std::string fallback = CutUTF8(gGlobal->Text("defaultJobWIPAcct"), JobTextMax::WIPAccount);
  const std::string account = own.empty() ? fallback : own;
  // An update that names no account at all leaves the job's.
  const bool noneForUpdate = account.empty() && mUpdateIfExists;
  // A blank account with a valid default stays blank in the record; "NOPE" is looked up as
  // "NOPE-", not found, and replaced by the default.
  if (!noneForUpdate &&
      (account.empty() || !FindOneByCode(kLedgerTable, LedgerFields::Concat, AsLedgerCode(account)))) {
    if (HeadlessFlag && Checking()) ReportCode(kMsgWorkInProgressAccount, account.empty() ? "<blank>" : AsLedgerCode(account), fallback);
    SetTextField(*mRecord, JobFields::WIPAccount, fallback);
  }
  const std::uint16_t status = RawField16(*mRecord, JobFields::Status);
  if (status != TwoCharCode('O', 'P') && status != TwoCharCode('Q', 'U')) {
    ReportError(mLine, kMsgJobStatus);
    ++errors;
  }
  return errors;
}
