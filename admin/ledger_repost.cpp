// The ledger repairs of the Diagnostics window: the repost of every kept period, the
// end-of-year roll-over check and the clearing of delta ledgers' system types.
#include <algorithm>
#include <string>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "admin/diagnostic.h"
#include "admin/diagnostic_feedback.h"
#include "admin/ledger_integrity_check.h"
#include "admin/record_walk.h"
#include "documents/document_session.h"
#include "documents/upgrade_on_open.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

// Amounts within 0.0001 of nought either way count as zero, so rounding left by adding doubles is
// not taken for a result left behind, while a single cent still is.
constexpr double kTolerance = 1e-4;
constexpr std::uint16_t kSystemPL = TwoCharCode('P', 'L');
constexpr std::uint16_t kBlankSystem = TwoCharCode(' ', ' ');

bool IsZero(double x) { return x > -kTolerance && x < kTolerance; }

struct SAccount {
  std::string code, pandl;
  std::uint16_t type = 0, system = 0;
};

// Copies the chart of accounts into memory, so the roll-over check can loop over accounts inside a
// loop over accounts. The copy does not follow later writes; whoever changes a record must change
// its entry here too.
std::vector<SAccount> ReadAccounts() {
  std::vector<SAccount> accounts;
  ForEachRecord(kAccountTable, [&](CRecord& r) {
    accounts.push_back({ShortText(r, AccountFields::Code), ShortText(r, AccountFields::PandL),
                        RawField16(r, AccountFields::Type), RawField16(r, AccountFields::System)});
  });
  return accounts;
}

// A profit and loss ledger is needed whenever a ledger of a profit and loss type exists:
// its year's result is carried there at each new year.
bool ProfitAndLossLedgerAvailable() {
  // Both flags are gathered over the whole table before they are compared, so the order of the
  // ledgers does not matter. Books without a ledger of a profit and loss type pass even when no
  // ledger carries the system type.
  bool needed = false, present = false;
  ForEachRecord(kLedgerTable, [&](CRecord& r) {
    needed = needed || CLedger::IsProfitAndLossType(RawField16(r, LedgerFields::Type));
    present = present || RawField16(r, LedgerFields::System) == kSystemPL;
  });
  return present || !needed;
}

// Reports every detail line whose period is not its transaction's; the repost gives each
// its transaction's period before anything else.
void ReportDetailPeriods(MDiagnosticFeedback& feedback) {
  // One detail record serves every transaction, each search replacing the selection before it.
  OwnedRecord details = NewRecordOnSelection(kDetailTable);
  ForEachRecord(kTransactionTable, [&](CRecord& transaction) {
    const auto period = std::int16_t(RawField16(transaction, TransactionFields::Period));
    const std::uint32_t sequence = transaction.Selection()->CurrentSequenceNumber();
    CSelection* lines = details->Selection();
    // The return leaves the callback for this transaction alone; the walk goes on with the next.
    if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(sequence)) != noErr) return;
    for (std::int32_t k = 0; k < lines->Count(); ++k) {
      if (details->LoadAt(k) && std::int16_t(RawField16(*details, DetailFields::Period)) != period)
        feedback.Log(FormatLine("fixed period for detail: trans seq = %u", unsigned(sequence)));
    }
  });
}

// Loads the ledger at index of the document's ledger selection into the document's ledger
// record under its lock, runs change on it and writes its balances back.
template <class F>
void ChangeSharedLedgerAt(std::int32_t index, F change) {
  // The callback's result decides what follows: true means it posted to the ledger and the change
  // goes through Unlock, false means it left the ledger as it was. The cursor must be set before
  // the lock is taken, since the lock applies to the current record.
  CRecord& ledger = *TableRecord(kLedgerTable);
  ledger.Selection()->SetCursor(index);
  StLockedRecord lock(ledger);
  if (change(static_cast<CLedger&>(ledger))) ledger.Unlock();
}

}  // namespace

bool CDiagnostic::RepostAll(MDiagnosticFeedback& feedback) {
  // Checked before the first write: the repost carries each year's result to the profit
  // and loss ledger and cannot stop half-way.
  if (!ProfitAndLossLedgerAvailable()) {
    feedback.Log("P&L account missing");
    return false;
  }
  for (std::int16_t table : {kLedgerTable, kTransactionTable, kDetailTable})
    PostingServices().NotifyTablesChanged(table, 0);
  StSessionTransaction transaction(kTransSpecialOperation);
  // Must come before the repost, which overwrites the differing periods and would leave nothing to
  // report.
  ReportDetailPeriods(feedback);
  if (!TryRepostAll()) {
    feedback.Log("Repost refused: the ledgers do not balance at the start of the kept periods, or a posted line "
                 "has no ledger; nothing was reposted");
    return false;
  }
  return true;
}

// Works in two passes. The first gives an account whose profit and loss code names no account the
// code of the first profit and loss account; the second moves results still standing on income and
// expense ledgers to the account their code names. The order matters, because the second pass
// finds its ledgers through the codes the first one mends.
void CDiagnostic::CheckYearEndRollover(MDiagnosticFeedback& feedback) {
  feedback.Log("End of Year Rollover Check ...");
  std::vector<SAccount> accounts = ReadAccounts();
  const auto isPL = [](const SAccount& a) { return a.system == kSystemPL; };
  const auto firstPL = std::find_if(accounts.begin(), accounts.end(), isPL);
  const CPeriods* periods = CPeriods::Installed();
  if (firstPL == accounts.end() || !TableRecord(kLedgerTable) || !periods) {
    feedback.Log("No Profit & Loss Account ...\r... please create a Profit & Loss account and rerun.");
    return;
  }
  const std::string plCode = firstPL->code;
  // Asks just whether some account has exactly this code, not whether it is a profit and loss
  // account, so a code naming an account of another kind is left alone.
  const auto exists = [&](const std::string& code) {
    return std::any_of(accounts.begin(), accounts.end(), [&](const SAccount& a) { return a.code == code; });
  };
  StSessionTransaction transaction(kTransSpecialOperation);

  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  account->Selection()->SelectAll();
  for (std::int32_t i = 0; i < account->Selection()->Count(); ++i) {
    if (!account->LoadAt(i) || !CLedger::IsProfitAndLossType(RawField16(*account, AccountFields::Type))) continue;
    const std::string code = ShortText(*account, AccountFields::Code);
    const std::string pandl = ShortText(*account, AccountFields::PandL);
    if (exists(pandl)) continue;
    feedback.Log(FormatLine("... %s had invalid PL acct %s", code.c_str(), pandl.c_str()));
    const std::string repaired = CutUTF8(plCode, AccountTextMax::PandL);
    ChangeRecordAt(*account, i, [&](CRecord& r) { SetTextField(r, AccountFields::PandL, repaired); });
    // Keeps the copy in step with the record. The second pass matches on this field, and with the
    // old code the repaired account's ledgers would be passed over in this run.
    for (SAccount& a : accounts)
      if (a.code == code) a.pandl = repaired;
  }

  // The first period of the current year, by integer division: 202 / 100 * 100 + 1 = 201.
  const auto first = std::int16_t(periods->Current() / 100 * 100 + 1);
  CRecord& shared = *TableRecord(kLedgerTable);
  int total = 0;
  for (const SAccount& pl : accounts) {
    if (!isPL(pl)) continue;
    double sum = 0;
    int count = 0;
    for (const SAccount& a : accounts) {
      if (!CLedger::IsProfitAndLossType(a.type) || a.pandl != pl.code) continue;
      // Searching by account code takes in the ledgers of every department. The selection is the
      // document's shared one, so the indexes below hold only until the next search on it.
      const std::int32_t found = SelectText(shared, LedgerFields::AccountCode, a.code);
      for (std::int32_t i = 0; i < found; ++i) {
        ChangeSharedLedgerAt(i, [&](CLedger& ledger) {
          // What the first period's balance holds beyond that period's own postings was brought in
          // from last year. A balance of -100 with nothing posted leaves -100: +100 is posted here
          // and -100 goes to the profit and loss ledger. A balance of 30 made up of 30 posted
          // leaves 0 and is not touched.
          const double left = ledger.RBalance(first) - PostedDetailTotal(first);
          if (IsZero(left)) return false;
          sum += left;
          PostLineSpecial(-left, first);
          ++count;
          return true;
        });
      }
    }
    if (count == 0) continue;
    // This search replaces the shared selection, so it has to wait until the ledgers above are
    // done. The whole sum goes to the first ledger found for the account.
    if (SelectText(shared, LedgerFields::AccountCode, pl.code) >= 1) {
      ChangeSharedLedgerAt(0, [&](CLedger&) {
        PostLineSpecial(sum, first);
        return true;
      });
    }
    feedback.Log(FormatLine("... P&L Acct %s adjusted %f", pl.code.c_str(), sum));
    total += count;
  }
  if (total > 0) feedback.Log(FormatLine("%d IN/EX accounts corrected.", total));
  feedback.Log("\r=== End of End of Year Rollover Check ===");
  // Written on each run that gets this far, corrections or not; the early return above adds no
  // record.
  AddRepairLogRecord("FixPL");
}

std::int32_t CDiagnostic::ClearDeltaSystemTypes() {
  OwnedRecord ledger = NewRecordOnSelection(kLedgerTable);
  std::int32_t cleared = 0;
  // Selects by department, the field that marks a currency delta ledger; the loop changes another
  // field, the system type.
  const std::int32_t count = SelectText(*ledger, LedgerFields::Department, "~~DEL");
  for (std::int32_t i = 0; i < count; ++i) {
    if (!ledger->LoadAt(i)) continue;
    const std::uint16_t system = RawField16(*ledger, LedgerFields::System);
    // Two spaces and a zero value both mean no system type, so such ledgers are neither rewritten
    // nor counted.
    if (system == kBlankSystem || system == 0) continue;
    ChangeRecordAt(*ledger, i, [](CRecord& r) { SetField16(r, LedgerFields::System, kBlankSystem); });
    ++cleared;
  }
  return cleared;
}
