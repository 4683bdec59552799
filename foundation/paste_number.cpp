/*
 * Strips blanks from a pasted cell and hands the rest to CNumFormatter as a Str255.
 */
#include "foundation/paste_number.h"

#include <string>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

constexpr std::size_t kMostKept = 63;
constexpr std::int32_t kParseWithSeparators = 1;

}  // namespace

double ParseNumberNoBlanks(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (c == '\0' || kept.size() >= kMostKept) break;
    if (c != ' ') kept += c;
  }
  // Where char is signed, the cast keeps bytes from 0x80 up from passing as below 0x20.
  if (kept.empty() || static_cast<unsigned char>(kept[0]) < 0x20) return 0;
  Str255 number;
  StringToPStr(kept, number);
  return CNumFormatter::ParseNumber(kParseWithSeparators, number);
}
