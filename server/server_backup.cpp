/*
 * Has the server back up the open document and then brings the result down to a local file. One of
 * two protocols is chosen by server version: a start request followed by status polling, or a
 * single long request polled on a worker thread. Both end in a reply with the same fields, which
 * is turned into one result. The download runs only if that result says a backup was made, names
 * its path and is not oversize.
 */
#include "server/server_backup.h"

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "documents/global.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "server/document_files.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/file.h"

namespace {

constexpr char kPollingServerVersion[] = "8.1.8b27";
constexpr std::int16_t kBackingUpMessage = 54;
constexpr int kPassMilliseconds = 70;
constexpr int kWorkerPollMilliseconds = 100;

void Alert(const char* title, const char* detail) {
  DoAlert(title, detail, 0, nullptr, nullptr, nullptr, nullptr, 0);
}

// Ends the progress window however the wait ends.
struct ProgressScope {
  explicit ProgressScope(std::int16_t message) { StartProgress(message, 0, 0); }
  ~ProgressScope() { EndProgress(); }
  void Step() {
    if (gProgress) gProgress->SetValue(++steps);
  }
  std::int32_t steps = 0;
};

// A refused backup keeps the defaults: empty path, size 0 and not oversize. Callers must therefore
// test made first, since an empty path alone also describes a backup that was made but not named.
ServerBackupResult ResultOf(const ServerOperation& reply) {
  ServerBackupResult result;
  result.made = reply.GetResponseLong("ok") != 0;
  if (!result.made) return result;
  result.path = reply.GetResponseHexString("backed_up_to");
  result.size = reply.GetResponseInt64("backup_size");
  result.oversize = reply.GetResponseLong("#oversize") != 0;
  return result;
}

}  // namespace

ServerBackupResult MakeServerBackup(bool withPlugins, bool withPictures) {
  // Lives until the function returns or throws, so the progress window is already closed when the
  // caller raises an alert.
  ProgressScope progress(kBackingUpMessage);
  if (ServerVersionAtLeast(kPollingServerVersion)) {
    ServerOperation start(kServerOpStartBackup);
    start.AddParamInt("#withPlugins", withPlugins ? 1 : 0);
    start.AddParamInt("#withPics", withPictures ? 1 : 0);
    start.DoRequest();
    // The status is asked on passes 2, 7, 12, ...: about every 350 ms.
    for (int pass = 1;; ++pass) {
      // Pass 1 only sleeps, so the first question goes out about 70 ms after the start. The bar
      // still advances on every pass between questions.
      if (pass % 5 == 2) {
        auto status = std::make_unique<ServerOperation>(kServerOpWaitForBackup);
        status->AddParamInt("wait", 1);
        status->DoRequest();
        // Only "done" ends the polling; "ok" is judged afterwards, so a finished but refused
        // backup comes back with made false.
        if (status->GetResponseLong("done") != 0) return ResultOf(*status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kPassMilliseconds));
      progress.Step();
    }
  }
  // Older servers back up inside one long request, made on the worker thread.
  ServerOperation save(kServerOpNamedCommand);
  save.AddParamString("what", "try_save");
  save.AddParamInt("#forceBackup", 1);
  save.AddParamInt("#withPlugins", withPlugins ? 1 : 0);
  save.AddParamInt("#withPics", withPictures ? 1 : 0);
  while (!save.PollAsync()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kWorkerPollMilliseconds));
    progress.Step();
  }
  return ResultOf(save);
}

bool BackupServerDocument(const std::string& destination, bool withPlugins, bool withPictures) {
  const ServerBackupResult result = MakeServerBackup(withPlugins, withPictures);
  if (!result.made) {
    Alert("Could not Save", "The database was busy. Try again in a minute");
    return false;
  }
  // Set before the path, size and download checks, because the date records that the server made a
  // backup, not that a copy arrived here.
  gGlobal->SetLong(kLongLastBackup, std::int32_t(DateTimeNow()));
  if (result.path.empty()) {
    Alert("Could not get Backup file", "The server could not make a backup. Server might be misconfigured");
    return false;
  }
  if (result.oversize) {
    Alert("Backup too large to download",
          "The backup was made but is too large to download. Try downloading without plugins");
    return false;
  }
  bool complete = false;
  // Success is judged by complete, not by the returned pointer: a file object can come back from a
  // download that stopped early.
  CFile* file = FetchFileFromServer(result.path.c_str(), result.size, kServerOpDownloadFile, destination.c_str(), true,
                                    kDownloadingBackupMessage, nullptr, &complete);
  // The file object is disposed before the removal below, so the partial file is no longer held
  // through it.
  if (file) file->Dispose();
  if (!complete) {
    // A part of a backup must not be kept where it looks like the whole.
    std::error_code ignored;
    // The error_code overload reports failure without throwing, so the log line and the alert
    // still follow when the removal fails.
    std::filesystem::remove(destination, ignored);
    LogMessage("[ERROR] the backup %s was not downloaded whole", result.path.c_str());
    Alert("Could not get Backup file", "The backup could not be downloaded completely. Try again");
    return false;
  }
  return true;
}
