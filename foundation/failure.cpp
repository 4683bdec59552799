#include "foundation/failure.h"

#include <cstdlib>
#include <cstring>

#include "foundation/log.h"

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

void FailUnrecoverable(const char* message, const char* functionName, int line) {
  (void)functionName;
  (void)line;
  EndProcess(message, EXIT_FAILURE);
}

void FailAt(const char* message, const char* prettyFunction, int line) {
  std::string site = FunctionNameOf(SiteNameOf(prettyFunction).c_str());
  LogMessage("[FAIL]  %s (%s, %d)", message ? message : "", site.c_str(), line);
  FailUnrecoverable(message, site.c_str(), line);
}
