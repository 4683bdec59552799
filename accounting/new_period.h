// Opening a new period or year (CPeriods::OpenNewPeriod, declared in periods.h): what the
// New Period question proposes, and the year-end close of the income, expense, sales and
// cost-of-sales ledgers into their profit-and-loss accounts. Period maintenance, the
// start-up of a document whose periods lag today and the setting up of a new document
// open periods through it.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"

class CPeriods;

// Modes of CPeriods::OpenNewPeriod.
constexpr int kNewPeriodAsk = 0;           // always ask
constexpr int kNewPeriodSilent = 1;        // never ask; the proposals are used
constexpr int kNewPeriodAskAtYearEnd = 2;  // ask only when a new financial year begins

// What the New Period question proposes and the user accepts: the new period's last day
// and, when a new financial year begins, its name (at most 9 bytes; empty otherwise).
struct NewPeriodChoice {
  std::int16_t period = 0;  // the new current period
  Date1904 endDate = 0;
  std::string yearName;
};

// The proposal for the period after the current one: the end of the month after the
// current period's end (the current end again for a 13th period); at period 1 the stored
// name of the new year unless it is missing or begins with "year", else the previous
// year's name incremented.
NewPeriodChoice ProposeNewPeriod(const CPeriods& periods);

// The New Period question's words: the new period's name and the sentence asking for its
// last day ("You are about to open period Feb for the financial year 2024/25. Please enter
// the date of the last day in Feb, then click OK to open the period.").
std::string NewPeriodName(const CPeriods& periods, const NewPeriodChoice& choice);
std::string NewPeriodQuestion(const CPeriods& periods, const NewPeriodChoice& choice);

// The New Period window the program installs: shown the proposal, it may change the end date
// and the year's name; false when cancelled. Without one the question of the user interface
// port asks OK or Cancel of the proposal (AskNewPeriodQuestion; headless: accepted).
using NewPeriodConfirmation = bool (*)(const CPeriods& periods, NewPeriodChoice& choice);
void SetNewPeriodConfirmation(NewPeriodConfirmation confirm);
bool AskNewPeriodQuestion(const CPeriods& periods, const NewPeriodChoice& choice);

// Closes the period's balances of the accounts of Type CS, EX, IN and SA into the ledger
// of their P&L account (an account of System PL named in their PandL): the whole net goes
// to the first ledger of that account, the closed ledgers' balances of the period become
// 0. Accounts whose PandL names no PL account keep their balances. Local documents.
void ZeroProfitAndLossLedgers(std::int16_t period);

// Moves every ledger's balances and budgets and every off-ledger record's values one
// period on (a local document's step of opening a period; a server does it on its copy
// when asked, op 88).
void MovePeriodBalances();
