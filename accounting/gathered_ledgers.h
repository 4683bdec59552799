// The ledgers one posting slice changes, each loaded once and written once: the lines of
// the slice post into the loaded copies, and the end of the slice writes each changed
// ledger under its lock, adding what the slice posted to the balances it finds then.
//
// A line posted through a ledger's Target adds its amount once, where its run of periods
// begins and after where it ends (a running balance of the slice's movements, in cents),
// instead of once into every period it reaches; the running balances are summed into the
// copy's periods when it is written or posted into period by period.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "accounting/ledger_posting.h"
#include "foundation/types.h"
#include "records/owned_record.h"

class CLedger;

class CGatheredLedgers {
 public:
  CGatheredLedgers() = default;
  CGatheredLedgers(const CGatheredLedgers&) = delete;
  CGatheredLedgers& operator=(const CGatheredLedgers&) = delete;

  // The ledger of the account-department code, loaded at its first use in the slice;
  // null when not exactly one ledger carries the code (count gets how many do). target
  // (when given) gets the ledger's posting target for PostLine.
  CLedger* Find(ConstStr255Param code, std::int32_t& count, MPostingLedger** target = nullptr);
  // Writes every ledger whose balances the slice changed and forgets them all.
  void WriteAll();
  bool Empty() const { return mLedgers.empty(); }

 private:
  // A loaded ledger as the slice's posting target: the stored ledger's, with the running
  // balances summed in before any balance is read or posted period by period.
  class CLedgerCopy : public LedgerTarget {
   public:
    explicit CLedgerCopy(OwnedRecord loaded);
    CLedger& Ledger();
    double Balance(std::int16_t period) override;
    void Add(std::int16_t period, double amount) override;
    bool AddAtOnce(const SPeriodRun& run, double amount) override;
    // The ledger's Type and System as loaded (the slice's posting changes neither).
    std::uint16_t GetType() override { return mType; }
    std::uint16_t GetSystem() override { return mSystem; }
    // Sums the running balances into the copy's periods.
    void SumMovements();

    OwnedRecord record;
    std::vector<std::int64_t> loadedCents;  // each balance slot as loaded

   private:
    // Cents added where a run of periods begins, less those of runs ended the slot before.
    std::vector<std::int64_t> mStarting;
    bool mMoved = false;
    std::uint16_t mType = 0;
    std::uint16_t mSystem = 0;
    // No balance of the copy, with what is still to be summed, is further from zero.
    std::int64_t mBound = 0;
  };
  void Write(CLedgerCopy& ledger);

  std::map<std::string, CLedgerCopy*, std::less<>> mByCode;  // found by the code's bytes as they lie
  std::map<std::uint32_t, std::unique_ptr<CLedgerCopy>> mLedgers;  // by sequence number
  // The copy found last for each slot of a hash of the code's bytes: a code found again
  // takes it without the search of mByCode.
  struct SFound {
    std::string code;
    CLedgerCopy* copy = nullptr;
  };
  static constexpr std::size_t kFoundSlots = 64;
  std::array<SFound, kFoundSlots> mFound;
};
