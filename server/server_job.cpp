/*
 * Runs a long request on the server and polls until the server reports it done, under a progress
 * window that the user may be allowed to stop. The two parameter functions add the user's number
 * and date formats to a request before it is sent. AwaitServerJob builds on AwaitServerJobReply,
 * judging the final reply and filling a ServerJobOutput with the spooled file's path and size.
 * FetchServerJobOutput downloads that file, so it needs an output from a wait that ended in kDone.
 */
#include "server/server_job.h"

#include <chrono>
#include <memory>
#include <thread>

#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/num_formatter.h"
#include "platform/progress.h"
#include "server/document_files.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/file.h"

namespace {

// Cycles count from 1, so polls fall on cycles 2, 7, 12 and so on: the first after one pause of 70
// ms, later ones after five, about 350 ms apart plus request time.
constexpr int kPollEvery = 5;
constexpr int kFirstPoll = 2;
constexpr int kCyclePauseMs = 70;

// Ends the progress window however the wait ends.
struct ProgressOpen {
  ~ProgressOpen() { EndProgress(); }
};

bool CancelPressed() { return gProgress && gProgress->mStop; }

}  // namespace

void AddServerFormattingParameters(ServerOperation& request) {
  const CNumFormatter& formatter = StartNumFormatter();
  static constexpr const char* kOrders[] = {"mdy", "dmy", "ymd"};
  // The order is a digit character: '1' picks index 1, "dmy". Outside '0' to '2' nothing is sent,
  // which also keeps the index within the table.
  if (formatter.mDateOrder >= '0' && formatter.mDateOrder <= '2')
    request.AddParamHexText("#date_order", kOrders[formatter.mDateOrder - '0']);
  // The symbol's first byte is its length. One of nine bytes or more, or with a single quote, is
  // not sent, though "#cur_end" still is.
  const std::string symbol(reinterpret_cast<const char*>(formatter.mCurrencySymbol + 1), formatter.mCurrencySymbol[0]);
  if (symbol.size() < 9 && symbol.find('\'') == std::string::npos) request.AddParamHexText("#cur_sym", symbol);
  request.AddParamInt("#cur_end", formatter.mSymbolAfterAmount ? 1 : 0);
}

void AddServerDateParameters(ServerOperation& request) {
  request.AddParamString("#dateorder", std::string(1, LocaleDateOrder()));
  // Zero means that the separator has not been found yet.
  if (!DateSeparator) FindDateSeparator();
  request.AddParamInt("#datesep", DateSeparator);
}

ServerJobEnd AwaitServerJobReply(ServerOperation& request, std::int16_t progressMessage, bool cancelButton,
                                 const std::function<bool(const ServerOperation& done)>& finished) {
  StartIndeterminateProgress(progressMessage);
  ProgressOpen progressOpen;
  // A wait inside another operation's progress leaves that operation's bar alone.
  const bool ownWindow = gProgress && gProgress->mNesting == 1;
  if (cancelButton && gProgress) gProgress->mStoppable = true;
  request.DoRequest();
  for (int cycle = 1;; ++cycle) {
    if (cycle % kPollEvery == kFirstPoll) {
      ServerOperation poll(kServerOpWaitForJob);
      const bool cancelled = CancelPressed();
      // A cancel does not leave the loop: it sends 0 and polling goes on until the server answers
      // "done".
      poll.AddParamInt("wait", cancelled ? 0 : 1);
      poll.DoRequest();
      if (poll.GetResponseLong("done") != 0) {
        // A stop pressed during the poll counts too, so a job that ends at that moment is reported
        // cancelled and finished is not called.
        if (cancelled || CancelPressed()) return ServerJobEnd::kCancelled;
        return finished(poll) ? ServerJobEnd::kDone : ServerJobEnd::kFailed;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kCyclePauseMs));
    if (ownWindow) StepProgress();
  }
}

ServerJobEnd AwaitServerJob(ServerOperation& request, std::int16_t progressMessage, bool cancelButton,
                            ServerJobOutput& output) {
  return AwaitServerJobReply(request, progressMessage, cancelButton, [&output](const ServerOperation& done) {
    if (done.GetResponseLong("ok") != 1) {
      LogMessage("[ERROR] failed: falling back to running report clientside...");
      return false;
    }
    done.GetResponse("spooled_file", output.serverPath);
    output.size = done.GetResponseInt64("spooled_size");
    return true;
  });
}

bool FetchServerJobOutput(const ServerJobOutput& output, const std::string& path, std::int16_t progressMessage) {
  if (gProgress) gProgress->SetMessage(progressMessage);
  bool complete = false;
  Owned<CFile> file(FetchFileFromServer(output.serverPath.c_str(), output.size,
                                                  kServerOpDownloadSpooledFile, path.c_str(), true, progressMessage,
                                                  nullptr, &complete));
  // A file object alone does not prove a whole download; complete must have been set as well.
  if (!file || !complete) {
    LogMessage("[ERROR] the server's output did not arrive whole");
    return false;
  }
  return true;
}
