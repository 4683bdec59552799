// CLedger: the record object of table 1 Ledger: one account (and department) with its
// balance at the end of the current period and each of the 91 before it, and budgets A and
// B for 48 periods. Posting, repair and budget entry write through it; reports ask it.
#pragma once

#include <cstdint>

#include "foundation/money.h"
#include "foundation/types.h"
#include "records/ledger_periods.h"
#include "records/record.h"
#include "storage/field_codec.h"


// A record of Ledger. Periods are located relative to the current period of the installed
// period table on every call (see ledger_periods.h); nothing caches a slot. Amounts are
// doubles in currency units, budgets whole units. While a temporary-ledger table exists,
// the balance readers answer from this ledger's entry in it (script/temp_ledger.h). Main thread.
class CLedger : public CRecordOf<CLedger> {
 public:
  // Only the base's load with its lock.
  bool LoadWithLock() override;

  // Copies of AccountCode, Department, Category, Classification into the caller's buffer
  // (256 bytes); each returns the buffer.
  virtual StringPtr GetAccountCode(StringPtr text);
  virtual StringPtr GetDepartment(StringPtr text);
  virtual StringPtr GetCategory(StringPtr text);
  virtual StringPtr GetClassification(StringPtr text);
  // The account type's two-character code (first character in the high byte).
  virtual std::uint16_t GetType();
  // The balance at the end of the period. Periods older than the window answer 0. A period
  // after the current one fails with "period out of range" in a windowed run; a headless
  // run logs "[ERROR] period out of range" and answers the current balance.
  virtual double RBalance(std::int16_t period);
  // The movement within the period; 0 outside the window. The oldest slot's movement comes
  // from the period's detail lines.
  virtual double RActual(std::int16_t period);
  // Budget B (b set) or A of the period; 0 outside the budget window.
  virtual std::int32_t RBudget(std::int16_t period, bool b);
  // The movement from the start of the period's financial year.
  virtual double RYearToDate(std::int16_t period);
  // The budget from the first period of the period's year to the period / for the whole
  // year (slots outside the window count nothing; see the .cpp).
  virtual std::int32_t RBudgetYearToDate(std::int16_t period, bool b);
  virtual std::int32_t RBudgetYear(std::int16_t period, bool b);
  virtual StringPtr GetConcat(StringPtr text);
  // Concat without its final "-" (a ledger without a department).
  virtual StringPtr GetConcatTrimmed(StringPtr text);
  virtual std::uint16_t GetSystem();
  // What the income, expense, sales and cost-of-sales ledgers whose profit-and-loss account
  // is this ledger's account closed into it when the year of period (its first period)
  // began: their balances at the end of the previous period. 0 for a period below 100.
  virtual double RYearEndTransfer(std::int16_t period);
  // Adds the other ledger's balances (through its RBalance, so its temporary entry counts)
  // and budgets into this record.
  virtual void Accumulate(CLedger& other);
  // Every balance slot is zero.
  virtual bool IsZero();

  // Sets the period's balance of this record. A period outside the window is a failure.
  void WBalance(std::int16_t period, double amount);
  // Adds the amount to the period's balance of this record (that slot only). A period
  // outside the window fails with "period out of range", a result beyond
  // +-999,999,999,999.99 (or not a number) with "numeric overflow"; the slot then keeps its
  // value.
  void Debit(std::int16_t period, double amount);
  // Sets budget B (b set) or A of the period; outside the budget window a failure.
  void WBudget(std::int16_t period, std::int32_t value, bool b);
  // Every balance from the first period's slot to the last's is zero (true for an empty
  // range; slots outside the window count as zero).
  bool IsZeroBetween(std::int16_t first, std::int16_t last);
  // For the periods first..last of this record: true when every requested kind (balances
  // and movements, budget A, budget B) is empty; false when none is requested.
  bool IsEmptyBetween(std::int16_t first, std::int16_t last, bool checkBalances, bool checkA, bool checkB);
  // Concat = AccountCode "-" Department.
  void BuildAccountDeptCode();

  // ---- The stored arrays ----
  // Balance slot 0..91 in currency units / as money; budget slot 0..47 of B or A. A slot
  // outside its array is a broken invariant.
  double StoredBalance(int slot);
  void SetStoredBalance(int slot, const Money48& money);
  std::int32_t StoredBudget(int slot, bool b);
  void SetStoredBudget(int slot, std::int32_t value, bool b);

  // The two-character codes of the profit-and-loss account types (IN, EX, SA, CS).
  static bool IsProfitAndLossType(std::uint16_t type);

 private:
  // This ledger's entry in the temporary-ledger table, or null.
  const Money48* TempEntry();
  // A balance slot read from the entry when there is one, else from the record.
  double SlotBalance(const Money48* entry, int slot);
  // RActual and RYearToDate over the entry's slots or (null) the record's.
  double ActualFrom(const Money48* entry, std::int16_t period);
  double YearToDateFrom(const Money48* entry, std::int16_t period);
  // The movement of the period from its detail lines (every line, or posted ones only).
  double DetailMovement(std::int16_t period, bool everyLine);
  bool IsZeroBetweenSlots(int first, int last);
  std::uint16_t Code2(std::int16_t field);
};

// The temporary-ledger table as ledgers reach it: the balance slots (indexed like the Ledger
// balances) of a Concat code's entry, or null. script/temp_ledger.h installs the finder
// while a table exists; none is installed otherwise.
using TempLedgerFinder = const Money48* (*)(ConstStr255Param concat);
void SetTempLedgerFinder(TempLedgerFinder finder);
// Whether a temporary-ledger table exists (a finder is installed).
bool TempLedgerTableExists();
