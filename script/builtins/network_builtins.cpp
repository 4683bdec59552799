/*
 * Signs text, posts to a URL, tests whether a server can be reached and passes on a request for a
 * further folder, each as a handler called by the script parser. A handler converts its arguments
 * in order and returns at the first failure with the error already raised, so the result is set
 * only on success. Two pieces of process state are shared: the installed probe and the growing
 * record of posts, both emptied by the process reset.
 */
#include "script/builtins/network_builtins.h"

#include <cmath>
#include <cstdio>

#include "foundation/digest.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "foundation/process_state.h"
#include "platform/startup_code.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_application.h"
#include "script/builtins/script_sandbox.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "web/http_request.h"

namespace {

constexpr std::size_t kServerNameMax = 62;
constexpr int kDefaultServerPort = 6699;

// Null until a probe is installed, which ServerReachability answers with "FAIL".
ServerReachabilityProbe sProbe = nullptr;
std::string sPostRecord;

const ProcessStateReset kResetNetwork([] {
  sProbe = nullptr;
  sPostRecord.clear();
});


}  // namespace

BV_STARTUP_CODE void InstallServerReachabilityProbe(ServerReachabilityProbe probe) { sProbe = probe; }

// Returns a reference to the live record: later posts extend it and a reset empties it.
const std::string& SandboxedPostRecord() { return sPostRecord; }


void IntrinsicHMAC(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 3)) return;
  std::string message;
  std::string key;
  std::string hashName;
  if (!TextArgument(parser, args, 0, message) || !TextArgument(parser, args, 1, key) ||
      !TextArgument(parser, args, 2, hashName))
    return;
  SetTextResult(result, HMACHex(message, key, hashName));
}

// The mode is checked before the arguments, so a refused call raises the privilege error whatever
// it was given. A failed request raises no error: its status goes only to the log and the record,
// and the script gets the body received.
void IntrinsicSandboxedPOST(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoRemoteMode && !gSandboxedPostAllowed) return ReportError(parser, kErrPrivilege);
  if (!CheckArgumentCount(parser, args, 2)) return;
  std::string url;
  std::string payload;
  std::string extraHeader;
  std::string contentHeader;
  if (!TextArgument(parser, args, 0, url) || !TextArgument(parser, args, 1, payload)) return;
  if (args->Count() > 2 && !TextArgument(parser, args, 2, extraHeader)) return;
  if (args->Count() > 3 && !TextArgument(parser, args, 3, contentHeader)) return;
  std::string body;
  int code = 0;
  HTTPPostForm(body, url, payload, code, extraHeader.c_str(), contentHeader.c_str());
  // A longer line is cut to 1023 characters, for the log and the record alike.
  char line[1024];
  std::snprintf(line, sizeof line, "POST to %s, data size = %u, status = %d", url.c_str(),
                static_cast<unsigned>(payload.size()), code);
  LogMessage("[INFO] %s", line);
  sPostRecord += std::string(line) + "; ";
  SetTextResult(result, body);
}

void IntrinsicServerReachability(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string server;
  if (!TextArgument(parser, args, 0, server)) return;
  if (server.size() > kServerNameMax) server.resize(kServerNameMax);
  std::int32_t port = kDefaultServerPort;
  bool useTLS = true;
  double number = 0;
  if (args->Count() > 1) {
    if (!NumberArgument(parser, args, 1, number)) return;
    // Cuts towards zero: 7000.9 becomes port 7000.
    port = static_cast<std::int32_t>(std::trunc(number));
  }
  if (args->Count() > 2) {
    if (!NumberArgument(parser, args, 2, number)) return;
    useTLS = number != 0;
  }
  LogMessage("Testing server reachability for %s:%d", server.c_str(), port);
  // Stays as the logged reason when no probe is installed.
  std::string error = "0 no server";
  if (sProbe && sProbe(server, port, useTLS, error)) return SetTextResult(result, "OK");
  LogMessage("[ERROR] exception %s", error.c_str());
  SetTextResult(result, "FAIL");
}

void IntrinsicAddSafePath(CParser* parser, ParameterArray* args, ScriptValue* result) {
  std::string prompt;
  // The prompt is optional; a call without arguments passes empty text.
  if (args->Count() > 0 && !TextArgument(parser, args, 0, prompt)) return;
  SetTextResult(result, ScriptApplication().AddSafePath(CutUTF8(prompt, 255)));
}
