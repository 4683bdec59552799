// A job the server runs for the client (a report or a printed form, request 83): the
// request is sent, then the client waits with the progress window up, asking after the
// job with request 97 in the 2nd cycle and every 5th after it (cycles 2, 7, 12, ...), each
// cycle a pause of 70 ms and a progress step. Request 97 carries "wait" 1, or 0 once the
// user has pressed the progress window's Cancel; its reply's "done" (decimal) says whether
// the job has ended, and then "ok" (1: success), "spooled_file" (the output's name on the
// server) and "spooled_size" (its length in bytes). A finished job's output is fetched
// into a local file in chunks of request 84. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ServerOperation;

// The parameters both kinds of job carry for the document's formatting: "#date_order"
// ("mdy", "dmy" or "ymd" as hexadecimal text; left out for any other order), "#cur_sym"
// (the currency symbol as hexadecimal text; only when it is shorter than 9 bytes and
// holds no "'") and "#cur_end" (1 when the symbol follows the amount).
void AddServerFormattingParameters(ServerOperation& request);
// The locale's date order digit ("#dateorder", one plain character) and the date
// separator's character code ("#datesep").
void AddServerDateParameters(ServerOperation& request);

enum class ServerJobEnd {
  kDone,       // the job ended well: output names its file on the server
  kFailed,     // the job ended with "ok" other than 1 (logged)
  kCancelled,  // the user pressed Cancel: nothing is delivered
};

struct ServerJobOutput {
  std::string serverPath;  // "spooled_file"
  std::int64_t size = 0;   // "spooled_size"
};

// Sends the request and waits for its job. progressMessage is shown while the server
// works (a window already open only nests one level deeper, and its bar moves only when
// the wait opened it); cancelButton offers Cancel on the progress window. The progress
// window is closed again when the wait ends. A job that ended (not cancelled) hands its
// last reply to finished, which answers whether the job ended well.
ServerJobEnd AwaitServerJobReply(ServerOperation& request, std::int16_t progressMessage, bool cancelButton,
                                 const std::function<bool(const ServerOperation& done)>& finished);
// The same for a report or form: a job that ended well names its output.
ServerJobEnd AwaitServerJob(ServerOperation& request, std::int16_t progressMessage, bool cancelButton,
                            ServerJobOutput& output);

// Fetches a finished job's output into the file at path (replaced), showing
// progressMessage; false (logged) when it did not arrive whole.
bool FetchServerJobOutput(const ServerJobOutput& output, const std::string& path, std::int16_t progressMessage);

