// Session roll back: the choice, the rename of the journal aside, the reopening and the
// replay of the kept transactions.
#include "storage/session_rollback.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "foundation/dates.h"
#include "foundation/format.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "storage/file_system.h"
#include "storage/record_file_journal.h"
#include "storage/session.h"
#include "storage/session_restore.h"

namespace {

// A rename that keeps failing for another reason than a name in use gives up after this
// many tick values.
constexpr int kRenameAttempts = 1000;

std::string EntryText(const SessionTransactionList& list, std::int32_t i) {
  const char* name = TransactionKindName(list.kinds[std::size_t(i)]);
  return "#" + std::to_string(list.opNumbers[std::size_t(i)]) + " " + (name ? name : "");
}

// Renames the closed journal within its folder to a free rollback file name.
OSErr RenameAside(CSession& session) {
  std::uint32_t ticks = Ticks();
  OSErr error = noErr;
  for (int attempt = 0; attempt < kRenameAttempts; ++attempt, ++ticks) {
    Str255 name;
    CToPStr(RollbackFileName(int(getpid()), ticks).c_str(), name);
    error = session.Rename(name);
    if (error != -48) return error;
  }
  return error;
}

// The UI port's question: Cancel, Revert Everything, then one answer per transaction.
bool AskByQuestion(RollbackRequest& request) {
  std::vector<std::string> answers = {"Cancel", "Revert Everything"};
  answers.insert(answers.end(), request.rows.begin(), request.rows.end());
  const int answer = CurrentUIPort().Question("Choose the last transaction to keep.", answers, kRollbackCancel);
  if (answer <= kRollbackCancel || answer > kRollbackRevertAll + std::int32_t(request.rows.size())) return false;
  request.count = answer - kRollbackRevertAll;
  return true;
}

RollbackChooser sChooser = nullptr;
const ProcessStateReset kResetChooser([] { sChooser = nullptr; });

}  // namespace

void SetRollbackChooser(RollbackChooser chooser) { sChooser = chooser; }

RollbackRequest RollbackRequestFor(const SessionTransactionList& list) {
  RollbackRequest request;
  for (std::int32_t i = 0; i < list.count; ++i) request.rows.push_back(EntryText(list, i));
  request.count = list.count;
  return request;
}

bool ChooseRollback(RollbackRequest& request) { return (sChooser ? sChooser : &AskByQuestion)(request); }

std::string RollbackFileName(int processId, std::uint32_t ticks) {
  char name[64];
  my_snprintf(name, sizeof name, ".rollback_file_%d-%x", processId, ticks);
  return name;
}

int RollBack(CSession& session, MRollbackDocument& document) {
  if (!session.recording) return kRollbackRevertSession;
  SessionTransactionList list;
  if (SessionListTransactions(session, list) != SessionScanResult::kDone) return kRollbackNothing;

  RollbackRequest request = RollbackRequestFor(list);
  if (!ChooseRollback(request)) return kRollbackNothing;
  if (request.count <= 0) return kRollbackRevertSession;
  list.count = std::min(request.count, list.count);

  // Detach the session: nothing of the reopening may be journalled into it.
  if (gSession == &session) gSession = nullptr;
  if (gRecordJournal == &session) gRecordJournal = nullptr;
  session.depth = 0;
  session.recording = 0;
  session.Close();
  OSErr error = RenameAside(session);
  if (error == noErr) error = session.Open(GENERIC_READ);
  if (error != noErr) {
    ReportOSError(error);
    return kRollbackNothing;
  }

  int result = kRollbackNothing;
  session.fileSystem = document.CloseAndReopen();
  if (session.fileSystem) {
    std::int32_t failedOp = 0;
    if (SessionReplay(session, list, &failedOp) == SessionScanResult::kDone) {
      document.SaveAndRestart();
      result = kRollbackDone;
    } else {
      AbandonReplay(session, failedOp);
    }
  }
  // The rollback file goes once its work is in the document; a failed replay keeps it.
  if (result == kRollbackDone) {
    session.Delete();
  } else {
    session.Close();
    LogMessage("[ERROR] roll back failed; the session file is kept as %s", session.GetPath());
  }
  return result;
}
