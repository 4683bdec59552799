/*
 * Narrows a selection of transactions to the posted ones in a period range, optionally to those
 * touching one bank account, and writes them out. RunAccountantExport selects first, then either
 * lets the built-in package writer fill the file or runs a custom report and writes its text. The
 * bank filter gets its account through gBankLine, because the search predicate takes nothing but
 * the record.
 */
#include "export/accountant_export.h"

#include <algorithm>
#include <vector>

#include "export/accountant_package.h"
#include "export/custom_export_report.h"
#include "reports/run/report_run.h"
#include "storage/text_file.h"
#include "foundation/process_state.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"

namespace {

// A custom export that failed or wrote nothing.
constexpr std::int32_t kAccountantReportFailed = 1;

// The bank line the predicate looks for ("CODE-", the account without a department).
std::string gBankLine;
const ProcessStateReset kResetBankLine([] { gBankLine.clear(); });

// The cast is unchecked, so the predicate may only be run over transaction records.
bool IsPosted(CRecord& record) { return static_cast<CTransaction&>(record).IsPosted(); }

// Looks for a detail line of the current transaction on the account in gBankLine. It searches on a
// selection of its own, so the transaction search in progress is not disturbed.
bool HasBankLine(CRecord& record) {
  const std::uint32_t sequence = record.Selection()->CurrentSequenceNumber();
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  line->Selection()->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence));
  // The account is passed as a Pascal string, a length byte and then the text: "1110-" is stored
  // as 5 followed by its characters. The length is capped at 255, the most one byte can hold.
  std::vector<unsigned char> account(256, 0);
  account[0] = std::uint8_t(std::min<std::size_t>(gBankLine.size(), 255));
  std::copy_n(gBankLine.begin(), account[0], account.begin() + 1);
  line->Selection()->SearchField(kSearchNarrow, DetailFields::Account, kRelationEqual, account.data(), nullptr);
  return line->Selection()->Count() > 0;
}

}  // namespace

// Changes the caller's selection in place. A period of 0 or less leaves that end of the range
// open. The bank test comes last because it searches the detail lines for each transaction it is
// given.
void SelectAccountantTransactions(CSelection& transactions, const AccountantExportSettings& settings) {
  if (settings.fromPeriod > 0)
    transactions.Search(kSearchNarrow, TransactionFields::Period, kRelationAtLeast, std::intptr_t(settings.fromPeriod));
  if (settings.toPeriod > 0)
    transactions.Search(kSearchNarrow, TransactionFields::Period, kRelationAtMost, std::intptr_t(settings.toPeriod));
  Owned<CRecord> record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(&transactions);
  transactions.SearchGeneral(record.get(), &IsPosted, nullptr);
  if (!settings.bank.empty()) {
    // Must be set before the search starts, as HasBankLine reads it for every record.
    gBankLine = settings.bank + "-";
    transactions.SearchGeneral(record.get(), &HasBankLine, nullptr);
  }
}

std::vector<std::string> AccountantExportFormatNames() {
  std::vector<std::string> names = AccountantFormatNames();
  for (const std::string& name : CustomExportFormatNames(kCustomAccountantPrefix)) names.push_back(name);
  return names;
}

std::int32_t RunAccountantExport(CSelection& transactions, const AccountantExportSettings& settings, CTextFile& file,
                                 std::string& error) {
  // A custom export named like a built-in format takes its place.
  const std::string reportPath = CustomExportReportPath(kCustomAccountantPrefix, settings.format);
  SelectAccountantTransactions(transactions, settings);
  if (reportPath.empty()) {
    transactions.SortByKey(3, kDirectionAscending);
    return WriteAccountantPackage(transactions, settings.format, settings.useCodes, file, error);
  }
  using Kind = CustomExportVariable::Kind;
  // Without a bank the variable is empty, not a lone "-", so the report can tell that no account
  // was chosen.
  const std::vector<CustomExportVariable> variables = {
      {Kind::kNumber, "ExSys_From", "", double(settings.fromPeriod)},
      {Kind::kNumber, "ExSys_to", "", double(settings.toPeriod)},
      {Kind::kText, "ExSys_Bank", settings.bank.empty() ? std::string() : settings.bank + "-", 0},
      {Kind::kNumber, "ExSys_Accountant", "", settings.useCodes ? 1.0 : 0.0}};
  // The report runs once, in the last period of the range (the current one when none is
  // given): the variables carry the range.
  const std::uint32_t last = settings.toPeriod > 0 ? std::uint32_t(settings.toPeriod) : std::uint32_t(GetToPeriod());
  std::string text;
  if (!RunCustomExportReport(reportPath, transactions, variables, last, last, text, error)) return kAccountantReportFailed;
  // A report that ran but gave no text counts as failed, and the file is left unwritten.
  if (text.empty()) {
    error = "the accountant's export " + settings.format + " produced nothing";
    return kAccountantReportFailed;
  }
  return file.WriteAllFromString(text);
}
