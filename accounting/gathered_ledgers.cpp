/*
 * Keeps ledger copies for a run of postings, collects their movements as whole cents and adds the
 * net change to the stored ledgers at the end. Find answers from a small hash of recent codes,
 * then from the map of codes, then by a search that loads a copy. AddAtOnce records just the two
 * ends of a run, SumMovements turns those into balances, and Write compares the result with the
 * cents as loaded.
 */
#include "accounting/gathered_ledgers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "foundation/failure.h"
#include "foundation/fnv_hash.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// Balances within this many cents of zero take a whole cent amount exactly, and stay far
// inside the posting's limit, whatever the order of the additions.
constexpr std::int64_t kRunningBoundCents = 10'000'000'000'000;

// Rounded, not cut: 0.29 * 100 comes out just below 29 in binary, and truncation would lose a
// cent.
std::int64_t CentsOf(CLedger& ledger, int slot) { return std::llround(ledger.StoredBalance(slot) * 100); }

}  // namespace

// The base class takes its reference before the record is moved into the member; the move passes
// on ownership, and the ledger itself stays where it is. mStarting has one entry more than there
// are slots, so a run reaching the last slot can still be ended after it.
CGatheredLedgers::CLedgerCopy::CLedgerCopy(OwnedRecord loaded)
    : LedgerTarget(static_cast<CLedger&>(*loaded)), record(std::move(loaded)), mStarting(kBalanceSlots + 1) {
  CLedger& ledger = Ledger();
  mType = ledger.GetType();
  mSystem = ledger.GetSystem();
  loadedCents.resize(kBalanceSlots);
  for (int slot = 0; slot < kBalanceSlots; ++slot) {
    loadedCents[std::size_t(slot)] = CentsOf(ledger, slot);
    mBound = std::max(mBound, std::abs(loadedCents[std::size_t(slot)]));
  }
}

CLedger& CGatheredLedgers::CLedgerCopy::Ledger() { return static_cast<CLedger&>(*record); }

double CGatheredLedgers::CLedgerCopy::Balance(std::int16_t period) {
  SumMovements();
  return LedgerTarget::Balance(period);
}

void CGatheredLedgers::CLedgerCopy::Add(std::int16_t period, double amount) {
  SumMovements();
  LedgerTarget::Add(period, amount);
  // Past the bound every later line is posted period by period: the bound stops growing.
  const double cents = std::fabs(amount) * 100 + 1;
  // The extra cent covers rounding, so 2.5 raises the bound by 251.
  mBound = cents < double(kRunningBoundCents) ? std::min(kRunningBoundCents, mBound + std::int64_t(cents))
                                              : kRunningBoundCents;
}

bool CGatheredLedgers::CLedgerCopy::AddAtOnce(const SPeriodRun& run, double amount) {
  const int from = run.firstSlot;
  const int to = run.lastSlot;
  if (from < 0 || to >= kBalanceSlots || from > to) return false;
  // A whole number of cents (NaN is not), added where every balance it reaches takes it
  // exactly as the period-by-period addition rounds it.
  const double scaled = amount * 100;
  if (!(std::fabs(scaled) < double(kRunningBoundCents))) return false;
  // llround comes after the range test because its result is unspecified for values it cannot
  // hold. An amount of 10.005 gives 1000.5, half a cent off a whole number, and is refused.
  const std::int64_t cents = std::llround(scaled);
  if (!(std::fabs(scaled - double(cents)) < 1e-6)) return false;
  if (mBound + std::abs(cents) >= kRunningBoundCents) return false;
  mBound += std::abs(cents);
  // For 2.50 over slots 2 to 4 this adds 250 at 2 and takes 250 off at 5; the running sum is then
  // 250 in slots 2, 3 and 4 and 0 afterwards.
  mStarting[std::size_t(from)] += cents;
  mStarting[std::size_t(to) + 1] -= cents;
  mMoved = true;
  return true;
}

void CGatheredLedgers::CLedgerCopy::SumMovements() {
  if (!mMoved) return;
  mMoved = false;
  CLedger& ledger = Ledger();
  std::int64_t running = 0;
  for (int slot = 0; slot < kBalanceSlots; ++slot) {
    running += mStarting[std::size_t(slot)];
    mStarting[std::size_t(slot)] = 0;
    if (running == 0) continue;
    Money48 money{};
    if (!CentsToMoney(CentsOf(ledger, slot) + running, money)) BV_FAIL("numeric overflow");
    ledger.SetStoredBalance(slot, money);
  }
  mStarting[kBalanceSlots] = 0;
}

CLedger* CGatheredLedgers::Find(ConstStr255Param code, std::int32_t& count, MPostingLedger** target) {
  const std::string_view key(reinterpret_cast<const char*>(code + 1), code[0]);
  SFound& slot = mFound[Fnv1a32(key) % kFoundSlots];
  if (slot.copy && slot.code == key) {
    count = 1;
    if (target) *target = slot.copy;
    return &slot.copy->Ledger();
  }
  const auto known = mByCode.find(key);
  if (known != mByCode.end()) {
    slot = {std::string(key), known->second};
    count = 1;
    if (target) *target = known->second;
    return &known->second->Ledger();
  }
  OwnedRecord record = NewRecordOnSelection(kLedgerTable);
  CSelection* found = record->Selection();
  count = found->Search(kSearchNew, LedgerFields::Concat, kRelationEqual, std::intptr_t(code)) == noErr
              ? found->Count()
              : 0;
  // Neither a missing nor an ambiguous code is remembered, so the next Find searches again.
  if (count != 1) return nullptr;
  found->GoToFirst();
  if (record->ReadCurrent() != noErr) {
    count = 0;
    return nullptr;
  }
  // Two codes of one ledger (letter case) share its copy.
  const std::uint32_t sequence = found->CurrentSequenceNumber();
  std::unique_ptr<CLedgerCopy>& entry = mLedgers[sequence];
  if (!entry) entry = std::make_unique<CLedgerCopy>(std::move(record));
  mByCode[std::string(key)] = entry.get();
  slot = {std::string(key), entry.get()};
  if (target) *target = entry.get();
  return &entry->Ledger();
}

void CGatheredLedgers::Write(CLedgerCopy& entry) {
  entry.SumMovements();
  CLedger& ledger = entry.Ledger();
  std::vector<std::int64_t> posted(kBalanceSlots);
  bool changed = false;
  for (int slot = 0; slot < kBalanceSlots; ++slot) {
    // The slice's own share is taken before the lock reads the ledger again. Loaded 1000 and now
    // 1250 gives 250; if 1100 is stored by then, the new balance is 1350.
    posted[std::size_t(slot)] = CentsOf(ledger, slot) - entry.loadedCents[std::size_t(slot)];
    changed = changed || posted[std::size_t(slot)] != 0;
  }
  if (!changed) return;
  // Read again under the lock: what another writer stored since the loading stays.
  StLockedRecord guard(ledger);
  for (int slot = 0; slot < kBalanceSlots; ++slot) {
    if (posted[std::size_t(slot)] == 0) continue;
    Money48 money{};
    if (!CentsToMoney(CentsOf(ledger, slot) + posted[std::size_t(slot)], money)) BV_FAIL("numeric overflow");
    ledger.SetStoredBalance(slot, money);
  }
  ledger.Unlock();
}

void CGatheredLedgers::WriteAll() {
  // The map runs by ascending sequence number, so ledgers are locked in that order. The two code
  // caches hold plain pointers to the copies in mLedgers and have to be emptied with it.
  for (auto& [sequence, entry] : mLedgers) Write(*entry);
  mLedgers.clear();
  mByCode.clear();
  mFound.fill({});
}
