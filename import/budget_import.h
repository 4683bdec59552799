// Budget import: budget figures of the ledgers from tab-separated text, one line per
// account (or account and department): the code, then one whole-unit value per period from
// the first period on. An optional first line of headings is dropped before the count
// starts, so line 1 is the first line of figures, as the other importers count.
//
// The code names the ledger by its Concat: "1000" is looked up as "1000-" (an account
// without department), "1000-AB" and "1000-" unchanged. Values go into budget A or B of
// consecutive periods; with credits given as positive figures every value is negated.
//
// A run checks every line first, reporting each problem as "Line n: ..." (not enough or
// too many values, a value that is not a number, a code too long or of no ledger), and
// writes only when the check found none, inside one database transaction, so a text with
// a bad line changes no budget. Blank lines and lines under three bytes are passed over
// and still counted.
#pragma once

#include <cstdint>
#include <string>

#include "import/import_result.h"

// More than this many periods is refused; the budget arrays reach 18 periods ahead.
constexpr std::int16_t kMaxBudgetImportPeriods = 48;
constexpr std::int16_t kBudgetPeriodsAhead = 18;

struct BudgetImportSettings {
  std::int16_t periods = 0;      // values per line; 0: the first line's count less one
  std::int16_t firstPeriod = 0;  // period number of the first value; 0: the current period
  bool budgetB = false;
  bool creditsPositive = false;  // credits given as positive figures: every value negated
  int headings = -1;             // 1: drop the first line; 0: keep it; -1: as the text looks
};

// The settings the text suggests where the caller left them open: the number of periods
// from the first line's fields (a TAB ending the line opens none; a count outside 1..48
// gives the periods of a year), headings when the text begins with a letter, ':' or '/',
// the current period as the first. The number of periods is cut so that the last one lies
// at most 18 periods after the current period.
BudgetImportSettings CompleteBudgetSettings(const std::string& text, BudgetImportSettings settings);

// Imports the text (lines ended by CR, LF or CR LF) with the completed settings. result
// gets the errors and the number of ledgers updated. True when the text was imported
// without errors. Refused (false, one message) without the Importing privilege, on a
// read-only document and for a first period whose budgets the ledgers do not keep.
bool ImportBudgets(const std::string& text, const BudgetImportSettings& settings, ImportResult& result);
