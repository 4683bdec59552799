// The curl built-ins of scripts: Curl_Init, Curl_SetOpt, Curl_GetOpt, Curl_Exec,
// Curl_AsyncExec, Curl_GetInfo, Curl_StrError and Curl_Close wrap libcurl's easy interface.
// Options are passed by libcurl's numbers (data/curl_options.tsv says how each is passed);
// scripts name their own handlers for the write, read, header and debug callbacks, or open
// files (file_builtins.h) as targets. Transfers are limited to network protocols (never
// file://), path options pass the script sandbox, and everything is refused in no-remote
// mode.
//
// Asynchronous transfers run on a worker thread of their own that touches only its
// handle's state; their completion reaches the main thread through a queue that
// RunCurlCompletions empties (the program's wait loops call it) and calls the script's
// completion handler with (code, handle, body, headers). A completion whose script has
// unloaded meanwhile frees the handle and calls nothing.
#pragma once

#include <chrono>

// Runs the completion handlers of the asynchronous transfers that have ended; how many
// ran. Main thread.
int RunCurlCompletions();
// Waits while asynchronous transfers run, running their completions as they end (a
// completion may start another transfer), at most for limit. False when transfers are
// still running at the end. Main thread.
bool WaitForCurlTransfers(std::chrono::milliseconds limit);
// Whether asynchronous transfers are running (their completions not yet run).
bool CurlTransfersRunning();
// Handlers of transfer callbacks running now (the debugger will not deactivate inside one).
int CurlCallbackDepth();
