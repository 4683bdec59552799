// The period table as ledgers read it (the accounting engine's periods object): the current
// period, the periods per year, the document's history length and period arithmetic, behind
// a narrow hook; plus the slot arithmetic that places a period in a ledger's arrays.
#pragma once

#include <cstdint>

// Period numbers are year * 100 + period within the year (2512: period 12 of year 25).
// Ledgers keep the current period and the 91 before it (balance slots 0..91, 91 current)
// and budgets for 29 periods back to 18 ahead (budget slots 0..47, 29 current).
constexpr int kBalanceSlots = 92;
constexpr int kCurrentBalanceSlot = 91;
constexpr int kBudgetSlots = 48;
constexpr int kCurrentBudgetSlot = 29;

// What ledgers ask of the document's period table. The defaults are neutral: no document
// (current period 0), 12 periods a year, no history, plain calendar arithmetic. The
// accounting engine installs its own; tests install a double. Main thread.
class MPeriodTable {
 public:
  virtual ~MPeriodTable() = default;
  virtual std::int16_t CurrentPeriod();
  virtual std::int16_t PeriodsPerYear();
  // The sum of the table's two history counts: the periods of history the document holds.
  virtual std::int16_t HistoryPeriods();
  // The period count periods after (before, when negative) period, carrying across years.
  virtual std::int16_t AddPeriods(std::int16_t period, std::int16_t count);
};

// The installed table (never null; null restores the defaults).
MPeriodTable& PeriodTable();
void SetPeriodTable(MPeriodTable* table);

// The balance slot of a period relative to the current period (may lie outside 0..91),
// computed in signed 16-bit arithmetic as stored documents expect.
std::int16_t BalanceSlotOfPeriod(std::int16_t period);
// The budget slot of a period (may lie outside 0..47).
std::int16_t BudgetSlotOfPeriod(std::int16_t period);
// The period of balance slot i (0..91); 0 while the current period is 0.
std::int16_t PeriodOfBalanceSlot(int slot);
