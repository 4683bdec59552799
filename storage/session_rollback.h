// Session roll back: keeps the first k outermost transactions of the current session and
// drops the rest. The journal is renamed aside, the document is closed without saving and
// opened again from its last save, and the kept transactions are replayed into it. The
// closing and reopening belong to the document lifecycle, which passes itself in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CFileSys;
class CSession;
struct SessionTransactionList;

// What the roll back needs of the document lifecycle.
class MRollbackDocument {
 public:
  virtual ~MRollbackDocument() = default;
  // Closes the document without saving (its working copy deleted) and opens it again
  // through a new working copy: the new file system, or null when it cannot be opened.
  virtual CFileSys* CloseAndReopen() = 0;
  // Makes the replayed document durable and starts a new session (SaveAndRestartSession).
  virtual void SaveAndRestart() = 0;
};

// The answers of the rollback window through the UI port's question: 1 Cancel (also the
// headless default), 2 Revert Everything, 2 + k keep the first k transactions.
constexpr int kRollbackCancel = 1;
constexpr int kRollbackRevertAll = 2;

// The results of RollBack: 2 the caller reverts the whole session (not recording, or the
// user chose to revert everything); 0 and 1 nothing more to do (1: rolled back).
constexpr int kRollbackNothing = 0;
constexpr int kRollbackDone = 1;
constexpr int kRollbackRevertSession = 2;

// What the user is asked: the session's database transactions, one row each in session
// order, and how many of them to keep (0: none, every change of the session is discarded).
struct RollbackRequest {
  std::vector<std::string> rows;
  std::int32_t count = 0;
};

// Lets the user choose in request: true when confirmed (count 0 reverts everything), false
// when cancelled. The windowed program installs the Rollback Changes window; without one the
// UI port's question asks (answers as above; a run without windows cancels).
using RollbackChooser = bool (*)(RollbackRequest& request);
void SetRollbackChooser(RollbackChooser chooser);

// The request for a listing: one row per entry ("#<operation> <kind>"), all kept.
RollbackRequest RollbackRequestFor(const SessionTransactionList& list);
// Lets the user choose in request through the installed chooser, else the UI port's
// question: the session roll back's choice, and a server document's.
bool ChooseRollback(RollbackRequest& request);

// The rollback file name for a process id and tick value.
std::string RollbackFileName(int processId, std::uint32_t ticks);

// Lets the user choose how much of session to keep and rebuilds the document through
// document. The session is detached (gSession cleared) once the choice is made; the
// caller disposes it afterwards. A replay that does not land where the journal says
// discards the reopened working copy and is reported (kRollbackNothing).
int RollBack(CSession& session, MRollbackDocument& document);
