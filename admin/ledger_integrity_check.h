// The ledger integrity check: the chart of accounts, department groups and ledgers agree,
// the general ledger balances in every kept period, debtors and creditors agree with their
// open invoices and with the control accounts, no stocked item holds an almost-zero
// quantity, and the currency delta ledgers still match the exchange rates. It reports
// through the diagnostic feedback and repairs only a missing profit and loss account and,
// when the feedback asks for it, debtor and creditor balances that disagree. Main thread,
// on the open document.
#pragma once

#include <cstdint>
#include <vector>

#include "admin/diagnostic_feedback.h"

class CPeriods;

// The periods whose balances the ledgers keep, oldest first: from the one after the oldest
// the window holds up to the current period.
std::vector<std::int16_t> KeptLedgerPeriods(const CPeriods& periods);

// The log record of a repair: kind 'cust' with the repair's text (when shorter than 16
// bytes), written at once when the document keeps a log.
void AddRepairLogRecord(const char* text);

// Log records whose LastModifiedTime lies after now: when there are any and the user
// answers Yes to "There are log records with incorrect dates. Fix?", each is written again
// under its lock (which stamps it with the time now) and a repair log record "Fixed ",
// "bad log", " dates" added. The number rewritten (0 without any, or on No). What the
// check runs at its end while Shift is held.
std::int32_t FixFutureLogDates(std::uint32_t now);

// Runs the whole check; its last line is "Ledgers OK" or "Problems found in ledgers", or
// "### Diagnostic cancelled ###" when the feedback asked to stop.
void CheckChartStructure(MDiagnosticFeedback& feedback);

// The currency delta ledgers of foreign-currency accounts against the exchange rates,
// period by period: a drift beyond the failure threshold is a finding; one beyond the
// warning threshold posts one reminder per currency and flags the currency. Without a
// feedback the findings go to the program log. The number of findings.
std::int32_t CheckCurrencyDrift(MDiagnosticFeedback* feedback);
