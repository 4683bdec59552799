/*
 * Drives one request to its end from the calling thread: the time-out is raised and progress
 * opened before a poll-and-sleep loop, and both are put back after it.
 */
#include "server/worker_request.h"

#include <chrono>
#include <thread>

#include "platform/progress.h"
#include "server/client_connection.h"
#include "server/server_operation.h"

void RunServerRequestOnWorker(ServerOperation& request, std::int16_t progressMessage, int pollMilliseconds,
                              int timeoutSeconds) {
  if (gServerConnection) gServerConnection->SetTimeouts(timeoutSeconds);
  StartIndeterminateProgress(progressMessage);
  // A request inside another operation's progress leaves that operation's bar alone.
  const bool ownWindow = gProgress && gProgress->mNesting == 1;
  // A request that is done at its first poll neither sleeps nor steps the bar.
  while (!request.PollAsync()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMilliseconds));
    if (ownWindow) StepProgress();
  }
  EndProgress();
  if (gServerConnection) gServerConnection->SetTimeouts(ServerSocketTimeoutSeconds());
}
