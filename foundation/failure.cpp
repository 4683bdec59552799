#include "foundation/failure.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/crash_report.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/os_error.h"
#include "foundation/server_hooks.h"
#include "platform/ui_port.h"

namespace {
FatalExitHook sFatalExitHook = nullptr;
}

void SetFatalExitHook(FatalExitHook hook) { sFatalExitHook = hook; }

void ThrowFatalExit(const char* reason, int status) { throw FatalExit(reason ? reason : "", status); }

void EndProcess(const char* reason, int status) {
  if (status == 0) status = EXIT_FAILURE;
  if (sFatalExitHook) sFatalExitHook(reason, status);
  std::exit(status);
}

std::string FunctionNameOf(const char* functionName) {
  if (!functionName) return {};
  const char* paren = std::strchr(functionName, '(');
  if (!paren) return functionName;
  return std::string(functionName, paren) + "()";
}

std::string SiteNameOf(const char* prettyFunction) {
  if (!prettyFunction) return {};
  std::string name(prettyFunction);
  if (auto paren = name.find('('); paren != std::string::npos) name.resize(paren);
  if (auto blank = name.rfind(' '); blank != std::string::npos) name.erase(0, blank + 1);
  while (!name.empty() && (name.front() == '*' || name.front() == '&')) name.erase(0, 1);
  return name;
}

// Closes the server connection (not the document files: the working copy keeps the
// changes for the journal), counts one more alert on screen so windows stop reacting,
// attaches the log to a crash report and ends the process with a non-zero status. The
// "[FAIL]" line before every call already carries the message, function and line; no
// beep or alert: the process is ending and may be headless.
void FailUnrecoverable(const char* message, const char* functionName, int line) {
  CloseServerConnection();
  EnterAlertState();
  std::string reason = std::string(message ? message : "") + " (" + (functionName ? functionName : "") + ", " +
                       std::to_string(line) + ")";
  std::string logPath = LogFilePath();
  SendCrashReport(logPath.empty() ? nullptr : logPath.c_str(), reason.c_str());
  EndProcess(message, EXIT_FAILURE);
}

void FailAt(const char* message, const char* prettyFunction, int line) {
  std::string site = FunctionNameOf(SiteNameOf(prettyFunction).c_str());
  LogMessage("[FAIL]  %s (%s, %d)", message ? message : "", site.c_str(), line);
  // While a document opens, what fails a check comes from the file being read: the open
  // fails with an error and the program goes on.
  if (DamageFailsOpen()) throw Exception(kDamagedFileErr, message);
  FailUnrecoverable(message, site.c_str(), line);
}
