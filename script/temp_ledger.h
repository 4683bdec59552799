// CTempLedger: the in-memory ledger of unposted amounts, named after the Concat code of the
// ledger it stands for, and the process-wide temporary-ledger table of them. While the table
// exists every CLedger with an entry answers its balances from the entry.
#pragma once

#include <cstdint>

#include "foundation/failure.h"
#include "foundation/money.h"
#include "foundation/types.h"
#include "records/ledger_periods.h"
#include "script/identifier.h"

class CNameTable;

// One entry of the temporary-ledger table: an identifier (its name the ledger's Concat code)
// with 92 balance slots indexed like the Ledger balances. Held by the table, disposed by
// DisposeTempLedgerTable. Main thread.
class CTempLedger : public CIdentifier {
 public:
  // Clone is the identifier's: a byte copy of the whole entry (its value is always empty).
  ~CTempLedger() override;
  // 6.
  std::int32_t IdentifierClass() const override;

  // Names the entry after a Concat code, cut to 63 bytes without splitting a character.
  void SetLedgerCode(ConstStr255Param concat);

  // The balance at the end of the period; 0 for a period older than the window; a period
  // after the current one is a failure.
  double RBalance(std::int16_t period) const {
    const std::int16_t slot = BalanceSlotOfPeriod(period);
    if (slot >= kBalanceSlots) BV_FAIL("");
    if (slot < 0) return 0;
    return MoneyToDouble(balance[slot]);
  }

  // Adds amount to the balance of period only (posting adds it to each period from a line's
  // up to the current one), rounded to the cent. A period below 1 or outside the window logs
  // "[ERROR] period out of range (incl unposted) amt = %lf" and changes nothing; a balance
  // beyond the money range is refused (logged) and the slot keeps its value.
  void Debit(std::int16_t period, double amount);

  Money48 balance[kBalanceSlots] = {};
};

// The temporary-ledger table: null while absent. Features that include unposted amounts
// install a name table of CTempLedger entries, compute, then dispose of it.
CNameTable* TempLedgerTable();
// Installs table (null: none) as the temporary-ledger table; the previous one is not
// disposed.
void SetTempLedgerTable(CNameTable* table);
// Disposes every entry of the installed table and the table, and sets it back to null.
void DisposeTempLedgerTable();
// The entry of a Concat code: the table's own entries by bisection (a hit sets the table's
// found flag), then its parent chain. Null without a table or an entry.
CTempLedger* FindTempLedger(ConstStr255Param concat);
// A new entry named after the Concat code with zero balances, put into the installed table
// (which must exist), replacing an entry of that name. Returns it.
CTempLedger* AddTempLedger(ConstStr255Param concat);
