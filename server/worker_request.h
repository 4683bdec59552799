// The worker-thread pattern of a long server request (a stocktake, a period's opening, a
// code change): the request runs on the one worker thread with the connection's socket
// time-outs raised, while the main thread sleeps between polls and keeps a progress window
// without a maximum moving; the time-outs go back to their usual value and the caller
// reads the reply on the main thread. A failed exchange shows as missing reply values.
// Main thread.
#pragma once

#include <cstdint>

class ServerOperation;

void RunServerRequestOnWorker(ServerOperation& request, std::int16_t progressMessage, int pollMilliseconds,
                              int timeoutSeconds = 600);
