#include "records/ledger_periods.h"

#include "foundation/process_state.h"

namespace {

MPeriodTable sNeutralTable;
MPeriodTable* sTable = &sNeutralTable;
const ProcessStateReset kResetPeriodTable([] { sTable = &sNeutralTable; });

// The distance from the current period to period, in periods.
std::int16_t PeriodDistance(std::int16_t period) {
  const int current = PeriodTable().CurrentPeriod();
  const int perYear = PeriodTable().PeriodsPerYear();
  return std::int16_t(perYear * (period / 100 - current / 100) + (period % 100 - current % 100));
}

// The period that lies index periods after period 0101 of year 0 (index 0 is year 0's first).
std::int16_t PeriodOfIndex(int index, int perYear) {
  if (perYear <= 0) return 0;
  return std::int16_t((index / perYear) * 100 + index % perYear + 1);
}

}  // namespace

std::int16_t MPeriodTable::CurrentPeriod() { return 0; }
std::int16_t MPeriodTable::PeriodsPerYear() { return 12; }
std::int16_t MPeriodTable::HistoryPeriods() { return 0; }

std::int16_t MPeriodTable::AddPeriods(std::int16_t period, std::int16_t count) {
  const int perYear = PeriodsPerYear();
  const int index = (period / 100) * perYear + period % 100 - 1 + count;
  if (index < 0) return 0;
  return PeriodOfIndex(index, perYear);
}

MPeriodTable& PeriodTable() { return *sTable; }
void SetPeriodTable(MPeriodTable* table) { sTable = table ? table : &sNeutralTable; }

std::int16_t BalanceSlotOfPeriod(std::int16_t period) {
  return std::int16_t(PeriodDistance(period) + kCurrentBalanceSlot);
}

std::int16_t BudgetSlotOfPeriod(std::int16_t period) {
  return std::int16_t(PeriodDistance(period) + kCurrentBudgetSlot);
}

std::int16_t PeriodOfBalanceSlot(int slot) {
  const int current = PeriodTable().CurrentPeriod();
  if (current == 0) return 0;
  const int perYear = PeriodTable().PeriodsPerYear();
  // k counts periods from year 0's first period: the current period's index + slot - 91.
  const int index = (current / 100) * perYear + current % 100 + slot - (kCurrentBalanceSlot + 1);
  return PeriodOfIndex(index, perYear);
}
