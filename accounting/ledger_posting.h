// Ledger posting rules: one detail line's amount into a ledger's cumulative period
// balances, stopping profit-and-loss ledgers at the next financial year and carrying the
// amount into the P&L account's ledger for the later years. Transaction posting, re-posting
// and the reports over unposted lines call it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/string_table.h"
#include "foundation/types.h"

class CLedger;
class CRecord;

// The carry start of a line whose posting passed no new financial year.
constexpr std::int16_t kNoCarry = 9999;
// The P&L carry table: keys of a ledger code up to 13 characters (14 bytes with the length
// byte), double values; caseless keys.
constexpr std::int32_t kCarryKeyWidth = 14;
constexpr std::int32_t kCarryValueWidth = 8;

// The period after period with periodsPerYear periods a year (2412 -> 2501 with 12); 0
// stays 0. A count below 1 is a broken invariant.
std::int16_t NextPeriod(std::int16_t period, std::int16_t periodsPerYear);

struct SPeriodRun;

// A ledger kept outside the document (reports over unposted lines or the cash basis): what
// posting needs of it.
class MPostingLedger {
 public:
  virtual ~MPostingLedger() = default;
  virtual double Balance(std::int16_t period) = 0;
  virtual void Add(std::int16_t period, double amount) = 0;
  // Adds amount to every period of run where the ledger can take it at once, or answers
  // false and changes nothing: the caller then checks and adds each period (Balance, Add).
  virtual bool AddAtOnce(const SPeriodRun& run, double amount) {
    (void)run, (void)amount;
    return false;
  }
  virtual std::uint16_t GetType() = 0;
  virtual std::uint16_t GetSystem() = 0;
  // The ledger's account-department code.
  virtual std::string GetCode() = 0;
};

// The stored ledger as a posting target.
class LedgerTarget : public MPostingLedger {
 public:
  explicit LedgerTarget(CLedger& ledger) : mLedger(ledger) {}
  double Balance(std::int16_t period) override;
  void Add(std::int16_t period, double amount) override;
  std::uint16_t GetType() override;
  std::uint16_t GetSystem() override;
  std::string GetCode() override;

 private:
  CLedger& mLedger;
};

// Posts the line's Debit - Credit into the ledger, or into temp when given (the ledger
// still names the account and Type), from the line's Period up to the current period,
// stopping a profit-and-loss Type at the first new year and adding the amount under its
// P&L account's key in carry (when given). Returns the first new-year period passed, or
// kNoCarry. Period 0 fails with "zero period!", a period outside the window with "period
// out of range", a balance beyond the limit with "numeric overflow": each before any
// balance changes.
std::int16_t PostLine(CRecord& detail, CLedger& ledger, CStringTable* carry, MPostingLedger* temp);

// A run of periods: first, then each period after the one before (NextPeriod), count in
// all, the last one last; the balance slots of first and last as the periods stand when the
// run is made (BalanceSlotOfPeriod, worked out once with the run, not at every addition).
struct SPeriodRun {
  std::int16_t first = 0;
  std::int16_t last = 0;
  std::int16_t perYear = 0;
  int count = 0;
  std::int16_t firstSlot = 0;
  std::int16_t lastSlot = 0;

  // Works out firstSlot and lastSlot from first and last.
  void FindSlots();

  // The period after p within the run (p itself at the run's end).
  std::int16_t After(std::int16_t p, int index) const { return index + 1 < count ? NextPeriod(p, perYear) : p; }
};

// Where a line's amount goes from its period: the periods it reaches, the first new-year
// period passed (kNoCarry when none) and whether the year end stopped it.
struct SPeriodReach {
  SPeriodRun run;
  std::int16_t carryStart = kNoCarry;
  bool stopped = false;
};

// The reach of lines of a period, worked out once for the period and each kind of ledger
// (stopping at the year end or not) when first posted into, and again only when the current
// period or the periods a year change, instead of for every line: a posting run's lines come
// many to a period. The periods are kept by a slot of their own (period % kSlots); one that
// takes another's slot is worked out anew. With the posting fast paths, the carry key of each
// account (its P&L account) is looked up once until ForgetCarryKeys, not for every line of
// an earlier year.
class CPeriodReach {
 public:
  // As PostLine, for a line of period whose Debit - Credit is amount, into target (the ledger
  // names the account, type is its Type).
  std::int16_t Post(std::int16_t period, double amount, std::uint16_t type, CLedger& ledger, CStringTable* carry,
                    MPostingLedger& target);
  // The accounts' P&L accounts are read again from the next line on (a new slice: the chart
  // may have changed between).
  void ForgetCarryKeys() { mCarryKeys.clear(); }

 private:
  static constexpr int kSlots = 32;
  struct SKind {
    bool made = false;
    std::int16_t period = 0;
    std::int16_t current = 0;
    std::int16_t perYear = 0;
    SPeriodReach reach;
  };
  SKind mKinds[kSlots][2];  // by slot: balance sheet, profit and loss
  std::unordered_map<std::string, std::string> mCarryKeys;  // by account code
};

// What a report's pseudo-posting keeps across the lines it posts.
struct SPseudoPosting {
  CStringTable* carry = nullptr;  // may be null
  double runningTotal = 0;
  // The code of the last AR or AP temporary ledger posted to (at most 63 bytes).
  std::string controlCode;
};

// As PostLine for a report: the amount is (Debit - Credit) x fraction, rounded to cents
// when the fraction is not 1, posted at period, added to the running total; a temporary
// ledger of system kind AR or AP becomes the control code and decides the stop.
std::int16_t ExtendedPostLine(CRecord& detail, CLedger& ledger, std::int16_t period, MPostingLedger* temp,
                              double fraction, SPseudoPosting& state);

// Adds each carried amount (last entry first) to the ledger of its key for the periods
// carryStart through throughPeriod. A key without exactly one ledger goes to the first
// ledger of Type PL, and warning (when given) receives the substitution message; no PL
// ledger fails with "P&L account missing".
void CarryPandL(const CStringTable& carry, std::int16_t carryStart, std::int16_t throughPeriod,
                std::string* warning);
