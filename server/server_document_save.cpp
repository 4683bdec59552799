#include "server/server_document_save.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "documents/general_data.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "documents/privileges.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/data/tables/privilege_numbers.h"
#include "server/client_connection.h"
#include "server/client_selection_pool.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "server/user_settings.h"
#include "storage/session_restore.h"
#include "storage/session_rollback.h"

namespace {

constexpr std::int16_t kSavingMessage = 73;
// A commit of a large document can take long: the link waits this long while it runs.
constexpr int kCommitTimeoutSeconds = 300;
constexpr int kWorkerPollMilliseconds = 100;

// The progress window and the long socket time-out, for as long as the commit runs.
struct CommitScope {
  CommitScope() {
    StartIndeterminateProgress(kSavingMessage);
    if (gServerConnection) gServerConnection->SetTimeouts(kCommitTimeoutSeconds);
  }
  ~CommitScope() {
    EndProgress();
    if (gServerConnection) gServerConnection->SetTimeouts(ServerSocketTimeoutSeconds());
  }
  CommitScope(const CommitScope&) = delete;
  CommitScope& operator=(const CommitScope&) = delete;
};

// The server's answer "ok" as a number; absent (a failed exchange leaves no reply) is 0.
long ConfirmedValue(const ServerOperation& request) {
  std::string ok;
  if (!request.FindResponse("ok", ok)) return 0;
  return std::strtol(ok.c_str(), nullptr, 10);
}

// What the program holds of the document, read again after the server rolled it back.
void ReloadServerDocument() {
  const OSErr error = LoadGeneralData(*gGlobal, nullptr);
  if (error != noErr) throw Exception(error, "The server sent general data that do not fit the document");
  LoadUserGlobalsFromServer();
  DisposePeriodsAndTaxTab();
  CreatePeriodsAndTaxTab();
  PreallocateClientSelections(PreallocatedTables());
}

}  // namespace

bool RemoteSaveServerDocument() {
  if (!CheckPrivilege(kRemoteSavePrivilege, false)) return false;
  if (DoAlert("Are you sure you want to commit changes?",
              "Saving now will prevent rolling back changes. The database will be briefly locked for other users.", 0,
              "Remote save", "Save Now", "Not now", nullptr, 0) != 1)
    return false;
  ServerOperation save(kServerOpNamedCommand);
  save.AddParamString("what", "try_save");
  {
    CommitScope scope;
    while (!save.PollAsync()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerPollMilliseconds));
      StepProgress();
    }
  }
  if (ConfirmedValue(save) != 0) return true;
  DoAlert("Could not Save", "The database was busy. Try again in a minute", 0, nullptr, nullptr, nullptr, nullptr, 0);
  return false;
}

bool RollbackServerDocument() {
  ServerOperation listing(kServerOpNamedCommand);
  listing.AddParamString("what", "rollback_trans_list");
  listing.DoRequest();
  std::string text;
  SessionTransactionList list;
  if (!listing.FindResponse("trans_list", text) || !ParseTransactionListHex(text, list)) {
    LogMessage("[ERROR] the server's list of transactions to roll back could not be read");
    DoAlert("Could not roll back", "The server's list of transactions could not be read", 0, nullptr, nullptr, nullptr,
            nullptr, 0);
    return false;
  }
  RollbackRequest request = RollbackRequestFor(list);
  if (!ChooseRollback(request)) return false;

  // The cached selections belong to the document as it was.
  ReleaseAllClientSelections();
  ServerOperation rollBack(kServerOpRollBack);
  rollBack.AddParamInt("to_trans_num", request.count > 0 ? request.count : -1);
  rollBack.DoRequest();
  LogMessage("rolled the server document back to transaction %d", int(request.count));
  ReloadServerDocument();
  return true;
}
