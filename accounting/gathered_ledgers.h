// The ledgers one posting slice changes, each loaded once and written once: the lines of
// the slice post into the loaded copies, and the end of the slice writes each changed
// ledger under its lock, adding what the slice posted to the balances it finds then.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/types.h"
#include "records/owned_record.h"

class CLedger;

class CGatheredLedgers {
 public:
  CGatheredLedgers() = default;
  CGatheredLedgers(const CGatheredLedgers&) = delete;
  CGatheredLedgers& operator=(const CGatheredLedgers&) = delete;

  // The ledger of the account-department code, loaded at its first use in the slice;
  // null when not exactly one ledger carries the code (count gets how many do).
  CLedger* Find(ConstStr255Param code, std::int32_t& count);
  // Writes every ledger whose balances the slice changed and forgets them all.
  void WriteAll();
  bool Empty() const { return mLedgers.empty(); }

 private:
  struct SLedger {
    OwnedRecord record;
    std::vector<std::int64_t> loadedCents;  // each balance slot as loaded
  };
  void Write(SLedger& ledger);

  std::map<std::string, SLedger*> mByCode;
  std::map<std::uint32_t, std::unique_ptr<SLedger>> mLedgers;  // by sequence number
};
