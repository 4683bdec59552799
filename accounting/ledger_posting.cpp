#include "accounting/ledger_posting.h"

#include <cstring>
#include <memory>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/path_switches.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"

namespace {

constexpr double kBalanceLimit = 999999999999.99;
constexpr std::size_t kControlCodeLimit = 63;

using namespace posting_records;

std::int16_t DetailPeriod(CRecord& detail) { return RawValue<std::int16_t>(detail, DetailFields::Period); }

double LineAmount(CRecord& detail) {
  return detail.GetNumber(DetailFields::Debit) - detail.GetNumber(DetailFields::Credit);
}

// The periods a line of `period` reaches: the period itself, then each later one up to
// the current period, ending before the first new year when stopAtYear. carryStart gets the
// first new-year period passed (kNoCarry when none); stopped tells whether the year ended it.
SPeriodRun PeriodsReached(std::int16_t period, bool stopAtYear, std::int16_t& carryStart, bool& stopped) {
  const std::int16_t current = PeriodTable().CurrentPeriod();
  const std::int16_t perYear = PeriodTable().PeriodsPerYear();
  SPeriodRun run{period, period, perYear, 1};
  carryStart = kNoCarry;
  stopped = false;
  for (std::int16_t p = period; p < current;) {
    p = NextPeriod(p, perYear);
    if (p % 100 == 1) {
      if (carryStart == kNoCarry) carryStart = p;
      if (stopAtYear) {
        stopped = true;
        break;
      }
    }
    run.last = p;
    run.count += 1;
  }
  run.FindSlots();
  return run;
}

// Adds amount to each period's balance after checking that every result stays within the
// limit, so that an overflow changes nothing.
void AddToPeriods(MPostingLedger& target, const SPeriodRun& periods, double amount) {
  if (periods.count == 0) return;
  if (target.AddAtOnce(periods, amount)) return;
  std::int16_t p = periods.first;
  for (int i = 0; i < periods.count; p = periods.After(p, i++)) {
    const double balance = target.Balance(p) + amount;
    if (!(balance <= kBalanceLimit && balance >= -kBalanceLimit)) BV_FAIL("numeric overflow");
  }
  p = periods.first;
  for (int i = 0; i < periods.count; p = periods.After(p, i++)) target.Add(p, amount);
}

// The amount into every period reached, checked whole before any balance changes; a stop
// carries the amount under the account's P&L key.
// The reach of a line of period into a ledger that stops at the year end or not.
SPeriodReach Reach(std::int16_t period, bool stopAtYear) {
  if (period == 0) BV_FAIL("zero period!");
  SPeriodReach reach;
  reach.run = PeriodsReached(period, stopAtYear, reach.carryStart, reach.stopped);
  return reach;
}

// The carry key of the account: its P&L account's code and "-", cut to the key's width.
std::string CarryKey(ConstStr255Param account) {
  Str255 pandl = {};
  LookupRecordByCode(kAccountTable, AccountFields::PandL, account, pandl, sizeof pandl);
  std::string key = PStrToString(pandl) + "-";
  if (key.size() > kCarryKeyWidth - 1) key.resize(kCarryKeyWidth - 1);
  return key;
}

// keys, when given, keeps each account's carry key once looked up.
std::int16_t PostOver(double amount, const SPeriodReach& reach, MPostingLedger& target, CLedger& ledger,
                      CStringTable* carry, std::unordered_map<std::string, std::string>* keys = nullptr) {
  AddToPeriods(target, reach.run, amount);
  if (reach.stopped && carry) {
    Str255 account;
    ledger.GetAccountCode(account);
    std::string key;
    if (keys) {
      auto [known, added] = keys->try_emplace(PStrToString(account));
      if (added) known->second = CarryKey(account);
      key = known->second;
    } else {
      key = CarryKey(account);
    }
    Str255 keyText;
    CToPStr(key.c_str(), keyText, 255);
    carry->Accumulate(keyText, amount);
  }
  return reach.carryStart;
}

std::int16_t PostAmount(double amount, std::int16_t period, std::uint16_t type, MPostingLedger& target,
                        CLedger& ledger, CStringTable* carry) {
  return PostOver(amount, Reach(period, CLedger::IsProfitAndLossType(type)), target, ledger, carry);
}

// Moves the ledger selection to the first ledger of that Type (read into record); whether
// one exists.
// The profit-and-loss account is marked by its system type 'PL' (its account type is 'SF');
// a ledger whose own type is 'PL' is taken as well.
bool SelectFirstProfitAndLoss(CRecord& record) {
  constexpr std::uint16_t kPL = TwoCharCode('P', 'L');
  CSelection* ledgers = record.Selection();
  if (ledgers->Search(kSearchNew, 0, kRelationAtLeast, std::intptr_t(0)) != noErr) return false;
  for (ledgers->GoToFirst(); !ledgers->EndSelection(); ledgers->NextRecord()) {
    if (record.ReadCurrent() != noErr) continue;
    CLedger& ledger = static_cast<CLedger&>(record);
    if (ledger.GetSystem() == kPL || ledger.GetType() == kPL) return true;
  }
  return false;
}

}  // namespace

double LedgerTarget::Balance(std::int16_t period) {
  const int slot = BalanceSlotOfPeriod(period);
  if (slot < 0 || slot >= kBalanceSlots) BV_FAIL("period out of range");
  return mLedger.StoredBalance(slot);
}

void LedgerTarget::Add(std::int16_t period, double amount) { mLedger.Debit(period, amount); }

std::uint16_t LedgerTarget::GetType() { return mLedger.GetType(); }

std::uint16_t LedgerTarget::GetSystem() { return mLedger.GetSystem(); }

std::string LedgerTarget::GetCode() {
  Str255 code;
  return PStrToString(mLedger.GetConcat(code));
}

void SPeriodRun::FindSlots() {
  firstSlot = BalanceSlotOfPeriod(first);
  lastSlot = BalanceSlotOfPeriod(last);
}

std::int16_t NextPeriod(std::int16_t period, std::int16_t periodsPerYear) {
  if (period == 0) return 0;
  if (periodsPerYear < 1) BV_FAIL("bad periods per year");
  const int q = period % 100 + (period / 100) * periodsPerYear;
  return std::int16_t((q / periodsPerYear) * 100 + q % periodsPerYear + 1);
}

std::int16_t PostLine(CRecord& detail, CLedger& ledger, CStringTable* carry, MPostingLedger* temp) {
  LedgerTarget stored(ledger);
  // The ledger record names the account and Type even when a temporary ledger is posted.
  return PostAmount(LineAmount(detail), DetailPeriod(detail), ledger.GetType(), temp ? *temp : stored, ledger, carry);
}

std::int16_t CPeriodReach::Post(std::int16_t period, double amount, std::uint16_t type, CLedger& ledger,
                                CStringTable* carry, MPostingLedger& target) {
  const bool stops = CLedger::IsProfitAndLossType(type);
  const int slot = ((period % kSlots) + kSlots) % kSlots;
  SKind& kind = mKinds[slot][stops ? 1 : 0];
  const std::int16_t current = PeriodTable().CurrentPeriod();
  const std::int16_t perYear = PeriodTable().PeriodsPerYear();
  if (!kind.made || kind.period != period || kind.current != current || kind.perYear != perYear) {
    kind.made = false;
    kind.reach = Reach(period, stops);
    kind.period = period;
    kind.current = current;
    kind.perYear = perYear;
    kind.made = true;
  }
  return PostOver(amount, kind.reach, target, ledger, carry, gFastPaths.posting ? &mCarryKeys : nullptr);
}

std::int16_t ExtendedPostLine(CRecord& detail, CLedger& ledger, std::int16_t period, MPostingLedger* temp,
                              double fraction, SPseudoPosting& state) {
  double amount = LineAmount(detail) * fraction;
  if (!IsZeroAmount(fraction - 1)) {
    Money48 money{};
    if (!DoubleToMoney(amount, money)) BV_FAIL("numeric overflow");
    amount = MoneyToDouble(money);
  }
  LedgerTarget stored(ledger);
  MPostingLedger& target = temp ? *temp : stored;
  const std::int16_t carryStart = PostAmount(amount, period, target.GetType(), target, ledger, state.carry);
  state.runningTotal += amount;
  if (temp) {
    const std::uint16_t system = temp->GetSystem();
    if (system == TwoCharCode('A', 'R') || system == TwoCharCode('A', 'P')) {
      std::string code = temp->GetCode();
      if (code.size() > kControlCodeLimit) {
        code.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(code.data()), kControlCodeLimit));
      }
      state.controlCode = code;
    }
  }
  return carryStart;
}

void CarryPandL(const CStringTable& carry, std::int16_t carryStart, std::int16_t throughPeriod,
                std::string* warning) {
  OwnedRecord record = NewRecordOnSelection(kLedgerTable);
  CSelection* ledgers = record->Selection();
  for (std::int32_t i = carry.Count() - 1; i >= 0; --i) {
    Str255 key;
    carry.CopyKey(i, key);
    const double amount = carry.ValueAsDouble(i);
    if (ledgers->Search(kSearchNew, LedgerFields::Concat, kRelationEqual, std::intptr_t(key)) != noErr ||
        ledgers->Count() != 1) {
      if (!SelectFirstProfitAndLoss(*record)) BV_FAIL("P&L account missing");
      if (warning) {
        Str255 used;
        static_cast<CLedger&>(*record).GetConcat(used);
        *warning = "The P&L account \"" + PStrToString(key) + "\" could not be found. Account \"" +
                   PStrToString(used) + "\" used instead.";
      }
    } else {
      ledgers->GoToFirst();
    }
    record->ReadLocked();
    SPeriodRun periods{carryStart, carryStart, PeriodTable().PeriodsPerYear(), 0};
    for (std::int16_t p = carryStart; p <= throughPeriod && p != 0; p = NextPeriod(p, periods.perYear)) {
      periods.last = p;
      periods.count += 1;
    }
    periods.FindSlots();
    LedgerTarget target(static_cast<CLedger&>(*record));
    AddToPeriods(target, periods, amount);
    record->Unlock();
  }
}
