// The temporary-ledger table of unposted amounts.
#include "script/temp_ledger.h"

#include <cmath>
#include <cstring>

#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/ledger.h"
#include "script/name_table.h"

namespace {

// Null while no table is installed; changed only through SetTempLedgerTable, which keeps the
// ledgers' finder in step with it.
CNameTable* sTempLedgerTable = nullptr;

// What ledgers see of an entry: its balance slots.
const Money48* FindTempLedgerBalances(ConstStr255Param concat) {
  const CTempLedger* entry = FindTempLedger(concat);
  return entry ? entry->balance : nullptr;
}

}  // namespace

CTempLedger::~CTempLedger() = default;

std::int32_t CTempLedger::IdentifierClass() const { return 6; }

void CTempLedger::SetLedgerCode(ConstStr255Param concat) { PStrCopyMax(concat, mName, sizeof mName); }

void CTempLedger::Debit(std::int16_t period, double amount) {
  const int slot = BalanceSlotOfPeriod(period);
  if (period < 1 || slot < 0 || slot >= kBalanceSlots) {
    LogMessage("[ERROR] period out of range (incl unposted) amt = %lf", amount);
    return;
  }
  // The new sum is rounded, not the amount alone: 10.10 plus 0.256 is stored as 10.36. The slot is
  // assigned only when the conversion succeeds.
  Money48 money{};
  if (DoubleToMoney(std::round((MoneyToDouble(balance[slot]) + amount) * 100) / 100, money)) balance[slot] = money;
}

CNameTable* TempLedgerTable() { return sTempLedgerTable; }

void SetTempLedgerTable(CNameTable* table) {
  sTempLedgerTable = table;
  SetTempLedgerFinder(table ? FindTempLedgerBalances : nullptr);
}

void DisposeTempLedgerTable() {
  CNameTable* table = sTempLedgerTable;
  // Uninstalled before the entries go, so that no lookup made during the disposal can reach a
  // half-disposed table.
  SetTempLedgerTable(nullptr);
  if (!table) return;
  table->DisposeAll();
}

CTempLedger* FindTempLedger(ConstStr255Param concat) {
  if (!sTempLedgerTable) return nullptr;
  // An identifier of another type found under this name gives null.
  return dynamic_cast<CTempLedger*>(CNameTable::Lookup(sTempLedgerTable, concat, kWholeChain));
}

CTempLedger* AddTempLedger(ConstStr255Param concat) {
  if (!sTempLedgerTable) BV_FAIL("no temporary-ledger table");
  auto* entry = new CTempLedger();
  // The name has to be set before Insert, because the table finds its entries by name.
  entry->SetLedgerCode(concat);
  sTempLedgerTable->Insert(entry);
  return entry;
}
