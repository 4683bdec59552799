/*
 * Each getter cuts its field out as a string, walking the terminators from the start of the text,
 * and the numeric and Pascal forms convert that copy.
 */
#include "server/tab_fields.h"

#include <cstdlib>

#include "foundation/pstring.h"

namespace {

// Both count alike, so a number past a line's last field reads on into the next line.
constexpr std::string_view kSeparators = "\t\n";

}  // namespace

std::string GetTabField(std::string_view text, int n) {
  std::size_t start = 0;
  for (int i = 0; i < n; ++i) {
    const std::size_t end = text.find_first_of(kSeparators, start);
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
  const std::size_t end = text.find_first_of(kSeparators, start);
  // In "a\tb\n" field 1 is "b"; field 2 finds no terminator and is empty.
  if (end == std::string_view::npos) return {};
  return std::string(text.substr(start, end - start));
}

StringPtr GetTabFieldPString(std::string_view text, int n, StringPtr out) {
  CToPStr(GetTabField(text, n).c_str(), out);
  return out;
}

std::int32_t GetTabFieldLong(std::string_view text, int n) {
  return std::int32_t(std::strtol(GetTabField(text, n).c_str(), nullptr, 10));
}

double GetTabFieldDouble(std::string_view text, int n) { return std::strtod(GetTabField(text, n).c_str(), nullptr); }
