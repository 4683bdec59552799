/*
 * Adds up the cost of pending job sheet entries twice, per expense ledger and per WIP ledger, and
 * writes the two sets of totals as opposite lines of one journal. The job sheet pass only reads;
 * writing starts after it, and only if it found something to move. The journal goes first because
 * the message that reverses it refers to the sequence number the write returns.
 */
#include "accounting/wip_journal.h"

#include <cstdlib>
#include <map>
#include <string>

#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/recurrence_rules.h"
#include "accounting/stock_journal.h"
#include "accounting/reference_numbers.h"
#include "foundation/exceptions.h"
#include "foundation/server_hooks.h"
#include "foundation/server_op_codes.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/field_codec.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr Date1904 kOneDay = 86400;

bool LedgerExists(const std::string& code) {
  return FindRecordByText(kLedgerTable, LedgerFields::Concat, code) != nullptr;
}

// The ledger of the account: itself when it names a department, else the account's own
// ledger ("code-") or, when there is none, the one of the cost centre. Empty when none of
// them exists.
std::string LedgerFor(const std::string& account, const std::string& costCentre) {
  // Account "6000" with cost centre "NTH" tries "6000-" first and then "6000-NTH". An account that
  // already has a dash is looked up as it stands, and the cost centre plays no part.
  std::string code = account;
  if (code.find('-') == std::string::npos) {
    code += "-";
    if (!LedgerExists(code)) code += costCentre;
  }
  return LedgerExists(code) ? code : std::string();
}

// Both maps use this form as their key, so "1400-" becomes "1400" while "6000-NTH" stays whole.
std::string WithoutTrailingDash(std::string code) {
  if (!code.empty() && code.back() == '-') code.pop_back();
  return code;
}

}  // namespace

std::int32_t CreateWIPJournal(std::int16_t period) {
  // A recent server makes the journal on its own copy.
  if (ServerAnswersRequest(kServerOpJobWorkInProgress)) {
    ServerParams reply;
    if (!ReferenceServices().ServerRequestInOrder(kServerOpJobWorkInProgress, {{"per", std::to_string(period)}}, &reply))
      return 0;
    // Text without a leading number converts to 0, the same answer as a refused request.
    return std::int32_t(std::strtol(reply["seq"].c_str(), nullptr, 10));
  }
  CPeriods* periods = CPeriods::Installed();
  if (!periods) return 0;
  const Date1904 end = periods->EndDate(period);

  // The totals per ledger, from the pending entries in sequence order.
  std::map<std::string, double> expenses, wip;
  // Grows only together with both maps, so it equals the sum of either one.
  double total = 0;
  OwnedRecord entry = NewRecordOnSelection(kJobSheetTable);
  CSelection* entries = entry->Selection();
  entries->SelectAll();
  const std::int16_t bySequence = JobSheetFields::SequenceNumber;
  const std::uint32_t ascending = kDirectionAscending;
  entries->VSortByField(1, &bySequence, &ascending);
  for (entries->GoToFirst(); !entries->EndSelection(); entries->NextRecord()) {
    // There is no lower date bound, so entries still pending from earlier periods are moved too.
    // An entry dated exactly at the period end counts.
    if (entry->ReadCurrent() != noErr || RawField16(*entry, JobSheetFields::Status) != TwoCharCode('P', 'E') ||
        RawField32(*entry, JobSheetFields::Date) > end) {
      continue;
    }
    const std::string costCentre = TextOf(*entry, JobSheetFields::CostCentre);
    const std::string expense = LedgerFor(TextOf(*entry, JobSheetFields::Account), costCentre);
    OwnedRecord job = FindRecordByText(kJobTable, JobFields::Code, TextOf(*entry, JobSheetFields::Job));
    const std::string work = job ? LedgerFor(TextOf(*job, JobFields::WIPAccount), costCentre) : std::string();
    // Both ledgers are needed before anything is added; taking one side alone would put the
    // journal out of balance.
    if (expense.empty() || work.empty()) continue;
    const double cost = entry->GetNumber(JobSheetFields::CostPrice);
    expenses[WithoutTrailingDash(expense)] += cost;
    wip[WithoutTrailingDash(work)] += cost;
    total += cost;
  }
  if (expenses.empty()) return 0;

  StSessionTransaction transaction(kTransWorkInProgress);
  SJournalHeader header;
  header.description = "Work in progress";
  header.date = end;
  header.period = period;
  CJournalWriter journal(header);
  // Costs of 100 and 40 for one WIP account give lines of -100, -40 and +140, which add up to
  // zero.
  for (const auto& [account, amount] : expenses) journal.AddLine(account, -amount, 0);
  for (const auto& [account, amount] : wip) journal.AddLine(account, amount, 0);
  CTransaction& trans = journal.Journal();
  trans.WGross(total);
  SetField16(trans, TransactionFields::Recurring, 1);
  const std::int32_t sequence = journal.Write();

  OwnedRecord message = NewRecordOnSelection(kMessageTable);
  message->Clear();
  RecurrenceRule rule;
  // Start, end and next date are the same day, so the rule covers only the day after the period
  // end.
  rule.StartDate = rule.EndDate = rule.NextDate = end + kOneDay;
  rule.Once = 1;
  WriteRecurrenceRule(rule, *message);
  SetField8(*message, MessageFields::Reverse, 1);
  SetField32(*message, MessageFields::Ref, std::uint32_t(sequence));
  // Leaving by exception keeps the caller from receiving the number of a journal that has no
  // reversal.
  if (message->Write() != noErr) throw Exception("the reversal of a WIP journal could not be scheduled");
  return sequence;
}
