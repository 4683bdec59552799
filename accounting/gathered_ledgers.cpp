#include "accounting/gathered_ledgers.h"

#include <cmath>

#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/ledger_periods.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

std::int64_t CentsOf(CLedger& ledger, int slot) { return std::llround(ledger.StoredBalance(slot) * 100); }

}  // namespace

CLedger* CGatheredLedgers::Find(ConstStr255Param code, std::int32_t& count) {
  const std::string key = PStrToString(code);
  const auto known = mByCode.find(key);
  if (known != mByCode.end()) {
    count = 1;
    return static_cast<CLedger*>(known->second->record.get());
  }
  OwnedRecord record = NewRecordOnSelection(kLedgerTable);
  CSelection* found = record->Selection();
  count = found->Search(kSearchNew, LedgerFields::Concat, kRelationEqual, std::intptr_t(code)) == noErr
              ? found->Count()
              : 0;
  if (count != 1) return nullptr;
  found->GoToFirst();
  if (record->ReadCurrent() != noErr) {
    count = 0;
    return nullptr;
  }
  // Two codes of one ledger (letter case) share its copy.
  const std::uint32_t sequence = found->CurrentSequenceNumber();
  std::unique_ptr<SLedger>& entry = mLedgers[sequence];
  if (!entry) {
    entry = std::make_unique<SLedger>();
    entry->record = std::move(record);
    CLedger& ledger = static_cast<CLedger&>(*entry->record);
    entry->loadedCents.resize(kBalanceSlots);
    for (int slot = 0; slot < kBalanceSlots; ++slot) entry->loadedCents[std::size_t(slot)] = CentsOf(ledger, slot);
  }
  mByCode[key] = entry.get();
  return static_cast<CLedger*>(entry->record.get());
}

void CGatheredLedgers::Write(SLedger& entry) {
  CLedger& ledger = static_cast<CLedger&>(*entry.record);
  std::vector<std::int64_t> posted(kBalanceSlots);
  bool changed = false;
  for (int slot = 0; slot < kBalanceSlots; ++slot) {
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
  for (auto& [sequence, entry] : mLedgers) Write(*entry);
  mLedgers.clear();
  mByCode.clear();
}
