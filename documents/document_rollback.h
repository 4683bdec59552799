// Rolling the open local document's session back: the user keeps the first transactions
// of the session and the rest are dropped, by closing the document without saving,
// opening it again from its last save and replaying what is kept (storage's RollBack);
// reverting everything is the close without saving and the open again.
#pragma once

#include "storage/session_rollback.h"

// The close and reopen that the roll back asks of the document lifecycle.
class CDocumentRollback : public MRollbackDocument {
 public:
  CFileSys* CloseAndReopen() override;
  void SaveAndRestart() override;
};

// Rolls the open document's session back as the user chooses (kRollbackNothing,
// kRollbackDone, or kRollbackRevertSession once the whole session was reverted).
// kRollbackNothing when no local document with a session is open.
int RollBackDocumentSession();
