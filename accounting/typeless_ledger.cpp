/*
 * Adds several ledgers up into one that can be read like a single ledger. Attaching a selection
 * zeroes the amounts, AddLedger then adds one ledger at a time, and the period queries answer from
 * the sums. Each slot but the oldest also keeps an opening amount, the balance before that
 * period's movement, from which movements and year-to-date figures are derived.
 */
#include "accounting/typeless_ledger.h"

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"

namespace {

constexpr std::size_t kExtraTextMax = 15;

bool IsStopType(std::uint16_t type) { return CLedger::IsProfitAndLossType(type); }

bool IsOrdinaryBalanceType(std::uint16_t type) {
  return type == TwoCharCode('C', 'A') || type == TwoCharCode('C', 'L') || type == TwoCharCode('T', 'A') ||
         type == TwoCharCode('T', 'L');
}

// The Type of a mix of this ledger's Type and another's.
std::uint16_t MixedType(std::uint16_t mine, std::uint16_t other) {
  // A ledger without a Type yet takes the other's.
  if (mine == 0 || mine == TwoCharCode(' ', ' ')) return other;
  // A profit and loss Type stays, unless the other is "IN" or "SA", which win.
  if (IsStopType(mine)) {
    return other == TwoCharCode('I', 'N') || other == TwoCharCode('S', 'A') ? other : mine;
  }
  // Different balance types meet in "CA": "CL" mixed with "TA" gives "CA".
  if (IsOrdinaryBalanceType(mine) && IsOrdinaryBalanceType(other)) return TwoCharCode('C', 'A');
  return other;
}

Money48 ToMoney(double amount) {
  Money48 money{};
  DoubleToMoney(amount, money);
  return money;
}

}  // namespace

CRecord* CTypelessLedger::AttachSelection(CSelection* bound) {
  CRecord* result = CLedger::AttachSelection(bound);
  Clear();
  // The opening amounts must start from zero together with the balances, or movements would be
  // computed against an earlier selection.
  mOpening.fill(Money48{});
  return result;
}

double CTypelessLedger::RBalance(std::int16_t period) {
  const int slot = BalanceSlotOfPeriod(period);
  if (slot >= kBalanceSlots) {
    LogMessage("[ERROR] CTypelessLedger::RBalance of a period after the current one");
    return 0;
  }
  return slot < 0 ? 0 : StoredBalance(slot);
}

double CTypelessLedger::RActual(std::int16_t period) {
  const int slot = BalanceSlotOfPeriod(period);
  if (slot < 0 || slot >= kBalanceSlots) return 0;
  // Slot 0 has no opening amount, so its result is the whole balance, not a movement.
  if (slot == 0) LogMessage("[ERROR] RActual on index 0");
  return StoredBalance(slot) - Opening(slot);
}

double CTypelessLedger::RYearToDate(std::int16_t period) {
  const int slot = BalanceSlotOfPeriod(period);
  if (slot >= kBalanceSlots) return StoredBalance(kCurrentBalanceSlot);
  // The last two digits of a period count within its year: 1507 leads to 1501, the year's first
  // period.
  const int first = BalanceSlotOfPeriod(std::int16_t(period - period % 100 + 1));
  // The oldest slot has no opening amount, so a year starting there is as unknown as one
  // starting before the window.
  if (slot < 0 || first < 1) return 0;
  return StoredBalance(slot) - Opening(first);
}

void CTypelessLedger::AddLedger(CLedger& other) {
  std::int16_t period = PeriodTable().CurrentPeriod();
  for (int slot = kCurrentBalanceSlot; slot >= 0; --slot) {
    const double balance = other.RBalance(period);
    SetStoredBalance(slot, ToMoney(StoredBalance(slot) + balance));
    // A balance of 150 with a movement of 30 adds 120 to the opening amount.
    if (slot > 0) mOpening[slot] = ToMoney(Opening(slot) + balance - other.RActual(period));
    if (period <= 1) break;
    period = PeriodTable().AddPeriods(period, -1);
  }
  for (int t = 0; t < kBudgetSlots; ++t) {
    // Added as unsigned numbers, so an overflow wraps around instead of being undefined.
    SetStoredBudget(t, std::int32_t(std::uint32_t(StoredBudget(t, false)) + std::uint32_t(other.StoredBudget(t, false))),
                    false);
  }
  const std::uint16_t type = MixedType(GetType(), other.GetType());
  SetField(LedgerFields::Type, &type);
}

void CTypelessLedger::SetExtraTexts(const std::string& category2, const std::string& category3,
                                    const std::string& category4, const std::string& currency) {
  mExtra = {category2, category3, category4, currency};
  for (std::string& text : mExtra) {
    if (text.size() > kExtraTextMax) text.resize(kExtraTextMax);
  }
}

void CTypelessLedger::GetExtraText(std::int16_t field, StringPtr out) const {
  int index = -1;
  switch (field) {
    case 14: index = 0; break;
    case 15: index = 1; break;
    case 16: index = 2; break;
    case 19: index = 3; break;
    // For other fields out is left untouched.
    default: return;
  }
  CToPStr(mExtra[index].c_str(), out, 255);
}
