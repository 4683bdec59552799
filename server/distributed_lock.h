// MDistributedLock: a mix-in of the windows and imports that allocate money to
// transactions. Each holder claims the transactions it works on; a transaction claimed by
// one holder cannot be claimed by another holder of this program, so two windows never
// allocate to the same invoice. A holder's claims are a selection of the Transaction
// table (on a server document a server selection, locked by the server, op 44); the
// holders' claim sets live in one process-wide list. Main thread only.
#pragma once

#include <cstdint>

class CSelection;

class MDistributedLock {
 public:
  // Makes the process-wide holder list when it does not exist yet.
  MDistributedLock();
  // Removes the claim set from the holder list and disposes of it (without unlocking).
  virtual ~MDistributedLock();
  MDistributedLock(const MDistributedLock&) = delete;
  MDistributedLock& operator=(const MDistributedLock&) = delete;

  // Claims the transaction of that SequenceNumber: false when another holder has it, it
  // cannot be found or locked, or it is a creditor payment or receipt (type "CPC",
  // "CRC": third character "C"). Claiming one's own claim again is true.
  bool LockTransaction(std::uint32_t sequence);
  // Unlocks the claim set, removes it from the holder list and disposes of it.
  void ReleaseAll();

 private:
  void Forget();

  CSelection* mClaims = nullptr;
};
