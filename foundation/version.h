// Version texts ("7.1.8b3", "7.3d03", "8.1.4b35"): major.minor.patch, an optional stage
// letter and a build number. Clients compare the server's version with the first version
// that supports a request before they send it.
#pragma once

#include <cstdint>
#include <string_view>

// The five values of a version text. Missing numbers are 0; stage is 0 when the text
// has none.
struct VersionParts {
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t patch = 0;
  char stage = 0;
  long build = 0;
};

// Reads "%d.%d.%d" from the leading digits and dots, then the first other character as
// the stage and the decimal number after it (as strtol reads it) as the build.
VersionParts ParseVersion(std::string_view text);

// Rank of a stage letter, case-sensitive: 'd' -3, 'a' -2, 'b' -1, 'r' 1, 'x' 2, any other
// (or none) 0.
int VersionStageRank(char stage);

// 1 when a is newer than b, -1 when older, 0 when equal: major, minor, patch, then the
// stage rank, then the build.
std::int16_t CompareVersions(std::string_view a, std::string_view b);
// The same for C strings; a null text reads as "".
std::int16_t CompareVersions(const char* a, const char* b);
