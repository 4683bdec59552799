// CPostedTransactionsChore: the deferred report of a posting run to the scripts. It owns
// a selection of the transactions the run posted and hands it to the event host's
// PostedTransactions handler when the main loop runs it.
#pragma once

#include "foundation/object.h"
#include "records/selection.h"

// Owns its selection. Main thread.
class CPostedTransactionsChore {
 public:
  explicit CPostedTransactionsChore(Owned<CSelection> posted) : mPosted(std::move(posted)) {}
  // Calls the handler of the installed event host (nothing when none is installed).
  void Perform();
  CSelection& Posted() { return *mPosted; }

 private:
  Owned<CSelection> mPosted;
};
