/*
 * Finds fixed strings in generated read-only tables by scanning for the list's row, then going
 * through its offsets to the text. Icon names come from a separate table that has to be installed
 * first; until then only names starting with a digit give a result.
 */
#include "foundation/builtin_strings.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/pstring.h"

const IconNameRow* IconNameTable = nullptr;

void InstallIconNames(const IconNameRow* rows) { IconNameTable = rows; }

namespace {

const StringListRow* FindList(std::int16_t id) {
  for (const StringListRow* row = gStringListTable; row->id; ++row) {
    if (row->id == id) return row;
  }
  return nullptr;
}

}  // namespace

const char* GetIndCString(std::int16_t id, std::int16_t index) {
  const StringListRow* list = FindList(id);
  if (!list || index < 1 || index > list->count) return "";
  // With first 10, index 3 reads offset entry 12.
  return gStringListText + gStringListOffsets[list->first + std::uint32_t(index - 1)];
}

void GetIndString(Str255 out, std::int16_t id, std::int16_t index) {
  CToPStr(GetIndCString(id, index), out, 255);
}

std::int16_t CountIndStrings(std::int16_t id) {
  const StringListRow* list = FindList(id);
  return list ? list->count : 0;
}

void PStrCopy(ConstStr255Param source, StringPtr destination) {
  // The extra byte is the length, so an empty string still copies one byte. The two strings may
  // overlap.
  std::memmove(destination, source, std::size_t(source[0]) + 1);
}

void AppendCString(StringPtr text, const char* cstring) {
  for (; *cstring && text[0] < 255; ++cstring) text[++text[0]] = std::uint8_t(*cstring);
}

const char* IconNameFor(ConstStr255Param name) {
  for (const IconNameRow* row = IconNameTable; row && row->name; ++row) {
    if (PStrCompare(row->name, name) == 0) return row->resourceName;
  }
  static char sNumbered[24];
  if (name[0] == 0 || name[1] < '0' || name[1] > '9') return "";
  char digits[256];
  // A length byte is at most 255, which leaves room for the terminator.
  std::memcpy(digits, name + 1, name[0]);
  digits[name[0]] = 0;
  // Stops at the first non-digit: "12ab" gives 12.
  long number = std::strtol(digits, nullptr, 10);  // saturates on overflow
  if (number > INT32_MAX) number = INT32_MAX;
  std::snprintf(sNumbered, sizeof sNumbered, "ICON%d", int(number));
  return sNumbered;
}
