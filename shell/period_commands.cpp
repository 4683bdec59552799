// "period": the period management window's changes from the command stream - show a
// period, close, lock or unlock, reopen the newest closed one, purge - and "agedebtors", the
// Age Debtor Balances window's roll. Both need the Period Management privilege (aging: the
// Age Debtor Balances one) and a writable document; a purge answers the question the window
// would ask in the reply.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "accounting/period_maintenance.h"
#include "accounting/periods.h"
#include "accounting/tax_table.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/transaction_attachments.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/name.h"
#include "shell/command_line_app.h"

namespace {

std::string PeriodName(const CPeriods& periods, std::int16_t period) {
  Str255 name = {0};
  return PStrToString(periods.GetPeriodAndYearName(period, name));
}

// Zero stands for a date that was not recorded, so it is worded instead of formatted.
std::string DateText(Date1904 date) {
  if (date == 0) return "Never";
  Str255 text = {0};
  return PStrToString(StartNumFormatter().FormatDate(kDateStyleLong, date, text));
}

// The lines the window shows for period p.
std::string DescribePeriod(const CPeriods& periods, std::int16_t period) {
  const PeriodTransactionCounts counts = CountPeriodTransactions(period);
  const int index = periods.WindowIndex(period);
  const PeriodBlock& block = periods.Block();
  // The block keeps dates only for a window of kPeriodWindow periods. An index outside it yields
  // 0, which DateText shows as "Never", instead of reading past the array.
  const auto at = [&](const auto& dates) { return index >= 0 && index < kPeriodWindow ? dates[index] : 0u; };
  std::string state = "open";
  // The first match wins, so the order matters: a purged period is reported as purged even if it
  // also counts as not open, and "locked" is reached only by an open period.
  if (period > periods.Current()) state = "not open";
  else if (periods.IsPurgedPeriod(period)) state = "purged";
  else if (!periods.IsOpenPeriod(period)) state = "closed";
  else if (IsPeriodLockedInBlock(periods, period)) state = "locked";
  std::string text = PeriodName(periods, period) + " (" + std::to_string(period) + "): " + state + "\n";
  text += PeriodTransactionsText(counts) + "\n";
  text += "Opened: " + DateText(at(block.OpenedDates)) + "\n";
  text += "Closed: " + DateText(at(block.ClosedDates)) + "\n";
  text += "Purged: " + DateText(at(block.PurgedDates)) + "\n";
  text += "Ends: " + DateText(periods.EndDate(period));
  const std::string why = CantCloseText(periods, period, counts);
  if (!why.empty()) text += "\n" + why;
  return text;
}

}  // namespace

// Answers every outcome through Reply and returns true even on refusal. The number is checked
// first, then "show" returns before the read-only and privilege tests, which guard the changing
// actions. Each of those sets done, or leaves it false with an optional refusal text.
bool CShellApp::CommandPeriod(const AssociativeList& parameters) {
  CPeriods* periods = CPeriods::Installed();
  if (!periods) {
    Reply(false, "no document open", "");
    return true;
  }
  const std::string action = parameters.Lookup("action").empty() ? "show" : parameters.Lookup("action");
  const std::string text = parameters.Lookup("period");
  char* end = nullptr;
  const long number = text.empty() ? periods->Current() : std::strtol(text.c_str(), &end, 10);
  // The range is tested on the long before narrowing to 16 bits; otherwise 65637 would wrap to 101
  // and pass. Trailing characters, as in "101x", are refused because the parse must end at the
  // terminator.
  if ((!text.empty() && (!end || *end != 0)) || number < 100 || number > 9999 ||
      !periods->IsValidPeriod(std::int16_t(number))) {
    Reply(false, "period out of range", "");
    return true;
  }
  const std::int16_t period = std::int16_t(number);
  if (action == "show") {
    Reply(true, "", DescribePeriod(*periods, period));
    return true;
  }
  if (DocumentHooks().IsReadOnly()) {
    Reply(false, "document is read-only", "");
    return true;
  }
  if (!CheckPrivilege(kPeriodManagementPrivilege, true)) {
    Reply(false, "privilege violation", "");
    return true;
  }
  bool done = false;
  std::string refusal;
  if (action == "close") {
    // The reason is worked out before anything changes, and is used only if ClosePeriods reports
    // that it closed nothing.
    const PeriodTransactionCounts counts = CountPeriodTransactions(period);
    refusal = CantCloseText(*periods, period, counts);
    done = ClosePeriods(*periods, period) > 0;
  } else if (action == "lock" || action == "unlock") {
    // ToggleLockPeriod only flips the state, so a request for the state the period already has
    // must be caught here: "lock" on a locked period would unlock it.
    const bool locked = IsPeriodLockedInBlock(*periods, period);
    if (locked == (action == "lock")) refusal = locked ? "the period is locked already" : "the period is not locked";
    else done = ToggleLockPeriod(*periods, period);
  } else if (action == "reopen") {
    // The reopen call takes no period number. The test before it ties the action to the period
    // asked for, and a failed test keeps the call from running.
    done = CanReopenPeriod(*periods, period) && ReopenNewestClosedPeriod(*periods);
  } else if (action == "purge") {
    PurgeOptions options;
    options.taxReported = !gGlobal->Boolean(kBooleanGSTProcessingSuppressed);
    options.deleteAttachments = [](std::int32_t sequence) { DeleteTransactionImages(sequence); };
    // Counted before the purge, while the transactions it describes still exist, and left empty
    // when the period cannot be purged. The text is logged only after a purge that succeeded.
    const std::string holds =
        CanPurgePeriods(*periods, period)
            ? PurgeQuestionDetail(CountPurgeHolds(period), options.taxReported, TaxDocumentSettings().TaxName())
            : std::string();
    done = PurgePeriods(*periods, period, options);
    if (done && !holds.empty()) LogMessage("Purge of %s:%s", PeriodName(*periods, period).c_str(), holds.c_str());
  } else {
    Reply(false, "unknown action", "");
    return true;
  }
  if (!done) {
    // Reopen and purge give no reason of their own, so their failures get the general sentence.
    Reply(false, refusal.empty() ? "the period cannot be changed that way" : refusal, "");
    return true;
  }
  // The description is built after the change, so the reply shows the new state and dates.
  Reply(true, "", DescribePeriod(*periods, period));
  return true;
}

// Both guards come before the date is parsed, so a read-only document is reported even when the
// date is bad as well.
bool CShellApp::CommandAgeDebtors(const AssociativeList& parameters) {
  if (DocumentHooks().IsReadOnly()) {
    Reply(false, "document is read-only", "");
    return true;
  }
  if (!CheckPrivilege(kAgeDebtorsPrivilege, true)) {
    Reply(false, "privilege violation", "");
    return true;
  }
  // Zero means that no date was given and is passed on as such to AgeDebtors.
  Date1904 endDate = 0;
  const std::string text = parameters.Lookup("enddate");
  if (!text.empty()) {
    Str255 date;
    StringToPStr(text, date);
    endDate = StartNumFormatter().ParseDate(date);
    // ParseDate's zero must be refused here, or an unreadable date would be taken for a missing
    // one and the aging would run anyway.
    if (endDate == 0) {
      Reply(false, "bad date", "");
      return true;
    }
  }
  if (!AgeDebtors(endDate)) {
    Reply(false, "Transactions are locked", "");
    return true;
  }
  ReplySucceeded("OK");
  return true;
}
