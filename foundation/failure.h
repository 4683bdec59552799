// The failure idiom: a broken invariant logs "[FAIL]  message (Class::Method, line)" and
// ends the process with a non-zero status. Tests install a hook that throws instead.
#pragma once

#include <stdexcept>
#include <string>

// Thrown by ThrowFatalExit, the hook that tests install, in place of ending the process.
class FatalExit : public std::runtime_error {
 public:
  FatalExit(const std::string& reason, int status) : std::runtime_error(reason), mStatus(status) {}
  int Status() const { return mStatus; }

 private:
  int mStatus;
};

// Called instead of exit() when installed; must not return normally (throw or exit).
using FatalExitHook = void (*)(const char* reason, int status);
// A test seam: tests turn a fatal end into something they can catch; the program exits.
void SetFatalExitHook(FatalExitHook hook);
[[noreturn]] void ThrowFatalExit(const char* reason, int status);

// Ends the process (or runs the hook) with status, which must be non-zero.
[[noreturn]] void EndProcess(const char* reason, int status);

// "Class::Method" from a function name: the part before the first '(' followed by "()"
// when the name holds a '(' (as the log shows it); the name unchanged otherwise.
std::string FunctionNameOf(const char* functionName);

// The qualified name ("CBlockFile::Cache") of a compiler's pretty function signature.
std::string SiteNameOf(const char* prettyFunction);

// Ends the process after a broken invariant; never returns.
[[noreturn]] void FailUnrecoverable(const char* message, const char* functionName, int line);

// Logs the "[FAIL]" line and calls FailUnrecoverable.
[[noreturn]] void FailAt(const char* message, const char* prettyFunction, int line);

#define BV_FAIL(message) FailAt((message), __PRETTY_FUNCTION__, __LINE__)
