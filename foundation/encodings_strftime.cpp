/*
 * Checks a user's format conversion by conversion before strftime sees it; a refused call is
 * logged, sets errno and leaves an empty text in a usable buffer.
 */
#include "foundation/encodings_strftime.h"

#include <cerrno>
#include <cstring>

#include "foundation/log.h"

namespace {

constexpr const char* kStrftimeConversions = "aAbBcCdDeFgGhHIjmMnprRStTuUVwWxXyYzZ%";

}  // namespace

void StrftimeInvalidParameter() { LogMessage("[ERROR] invalid parameter to strftime"); }

bool IsValidStrftimeFormat(const char* format) {
  for (const char* p = format; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '#') ++p;
    // The terminator is tested first because strchr finds it too, which would accept "50%".
    if (*p == '\0' || !std::strchr(kStrftimeConversions, *p)) return false;
  }
  return true;
}

std::size_t CheckedStrftime(char* buffer, std::size_t size, const char* format, const std::tm* time) {
  if (!buffer || size == 0 || !format || !time || !IsValidStrftimeFormat(format)) {
    StrftimeInvalidParameter();
    errno = EINVAL;
    if (buffer && size > 0) buffer[0] = '\0';
    return 0;
  }
  return std::strftime(buffer, size, format, time);
}
