#include "foundation/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {
std::recursive_mutex sLogLock;
}

void LogMessage(const char* format, ...) {
  std::lock_guard guard(sLogLock);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputs("\r\n", stderr);
}
