// COffLedger: the record object of table 25 OffLedger: user-defined figures kept beside the
// books (kind "CUR": a currency and its rate), one double value for the current period and
// each of the 91 before it, and a double budget for 48 periods, located like a ledger's.
#pragma once

#include <cstdint>

#include "foundation/types.h"
#include "records/record.h"

// A record of OffLedger. Periods are located relative to the current period of the installed
// period table on every call (records/ledger_periods.h). Values are stored and added as
// doubles without rounding. Every operation acts on the record object it is called on.
// Main thread.
class COffLedger : public CRecordOf<COffLedger> {
 public:
  // The base's preparation, then an empty Name: a duplicate starts without a name.
  void PrepareDuplicate() override;
  // True unless the record is a currency (Kind "CUR") that some account still uses (its
  // Currency is this record's Name).
  bool CanDelete() override;

  // Copies of Kind, Name, Description into the caller's buffer (256 bytes); each returns it.
  virtual StringPtr GetCode(StringPtr text);
  virtual StringPtr GetName(StringPtr text);
  virtual StringPtr GetDescription(StringPtr text);
  // LinkedAccountU (LinkedAccountR); when that is empty, the older field that preceded it.
  virtual StringPtr GetLinkedAccountU(StringPtr text);
  virtual StringPtr GetLinkedAccountR(StringPtr text);
  virtual std::int32_t GetFlags();
  // The value of the period; 0 for a period older than the window. A period after the
  // current one fails with "period out of range".
  virtual double RBalance(std::int16_t period);
  // The budget of the period; 0 outside the budget window.
  virtual double RBudget(std::int16_t period);
  // Adds the other record's values (through its RBalance) and budgets into this record.
  virtual void Accumulate(COffLedger& other);
  // Every one of the 92 values is zero (strictly within +-0.0001); budgets are not looked at.
  virtual bool IsZero();

  // Sets the period's value, or with period -1 all 92 values (budgets untouched). A period
  // outside the window is a failure.
  void WBalance(std::int16_t period, double value);
  // Sets the period's budget; a period outside the budget window is a failure.
  void WBudget(std::int16_t period, double value);

  // ---- The stored arrays ----
  // Value slot 0..91 / budget slot 0..47. A slot outside its array is a broken invariant.
  double StoredValue(int slot);
  void SetStoredValue(int slot, double value);
  double StoredBudget(int slot);
  void SetStoredBudget(int slot, double value);
};
