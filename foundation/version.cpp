/*
 * Splits version texts into numbers, stage and build, and orders two of them by the first part
 * that differs; both CompareVersions forms go through ParseVersion.
 */
#include "foundation/version.h"

#include <cstdlib>
#include <string>

namespace {

// One "%d" of sscanf over digits only (the leading part holds no sign or blank); a value
// past the 32-bit range saturates instead of overflowing.
bool ReadNumber(std::string_view text, std::size_t& pos, std::int32_t& value) {
  std::size_t start = pos;
  std::int64_t n = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    // Once past INT32_MAX n stops growing, but pos still passes the remaining digits, so
    // "99999999999.1" keeps its minor 1.
    if (n <= INT32_MAX) n = n * 10 + (text[pos] - '0');
    ++pos;
  }
  if (pos == start) return false;
  value = n > INT32_MAX ? INT32_MAX : std::int32_t(n);
  return true;
}

int Sign(long long difference) { return difference > 0 ? 1 : difference < 0 ? -1 : 0; }

}  // namespace

VersionParts ParseVersion(std::string_view text) {
  VersionParts parts;
  std::size_t numbersEnd = text.find_first_not_of("0123456789.");
  std::string_view numbers = text.substr(0, numbersEnd);
  std::size_t pos = 0;
  std::int32_t* fields[] = {&parts.major, &parts.minor, &parts.patch};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (pos >= numbers.size() || numbers[pos] != '.') break;
      ++pos;
    }
    // An empty number ends the scan and leaves the later fields at 0: "7..3b2" reads as 7.0.0.
    if (!ReadNumber(numbers, pos, *fields[i])) break;
  }
  if (numbersEnd == std::string_view::npos) return parts;
  parts.stage = text[numbersEnd];
  // strtol needs a terminated text, which a string_view does not promise. When the stage is the
  // last character the rest is empty and the build is 0.
  std::string rest(text.substr(numbersEnd + 1));
  parts.build = std::strtol(rest.c_str(), nullptr, 10);
  return parts;
}

int VersionStageRank(char stage) {
  switch (stage) {
    case 'd': return -3;
    case 'a': return -2;
    case 'b': return -1;
    case 'r': return 1;
    case 'x': return 2;
    default: return 0;
  }
}

std::int16_t CompareVersions(std::string_view a, std::string_view b) {
  VersionParts x = ParseVersion(a);
  VersionParts y = ParseVersion(b);
  long long steps[] = {
      (long long)x.major - y.major,
      (long long)x.minor - y.minor,
      (long long)x.patch - y.patch,
      (long long)VersionStageRank(x.stage) - VersionStageRank(y.stage),
  };
  for (long long step : steps) {
    // The sign is taken before narrowing, since a difference of 65536 cut to 16 bits would read as
    // equal.
    if (step != 0) return std::int16_t(Sign(step));
  }
  // Compared rather than subtracted, as the difference of two longs can overflow.
  if (x.build != y.build) return x.build > y.build ? 1 : -1;
  return 0;
}

std::int16_t CompareVersions(const char* a, const char* b) {
  // A string_view must not be built from a null pointer.
  return CompareVersions(std::string_view(a ? a : ""), std::string_view(b ? b : ""));
}
