/*
 * Builds the date and string forms that exports write, each function working on its arguments
 * alone and returning a new string.
 */
#include "export/export_text.h"

#include <cstdio>

#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/log.h"

// 5 March 2024, 14:07:09 gives 20240305140709, or 2024-03-05T14:07:09 with iso.
std::string ExportDateText(Date1904 date, bool withTime, bool iso) {
  const DateFields f = DateToFields(date);
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, iso ? "%04d-%02d-%02d" : "%04d%02d%02d", f.year, f.month, f.day);
  std::string text = buffer;
  if (!withTime) return text;
  std::snprintf(buffer, sizeof buffer, iso ? "T%02d:%02d:%02d" : "%02d%02d%02d", f.hour, f.minute, f.second);
  return text + buffer;
}

std::string ExportValidUTF8(const std::string& text) {
  if (IsValidUTF8(text.data(), text.size())) return text;
  LogMessage("[ERROR] invalid utf8 in source text");
  // Bytes from 0xC0 up can only start a sequence, so one at the very end has lost its followers:
  // "caf" plus 0xC3 becomes "caf".
  std::string cut = text;
  while (!cut.empty() && static_cast<unsigned char>(cut.back()) >= 0xC0) cut.pop_back();
  if (IsValidUTF8(cut.data(), cut.size())) return cut;
  return ANSIToUTF8(cut.data(), cut.size());
}

// Dropping LF while CR becomes VT turns a CR LF pair into a single VT.
std::string CleanTabValue(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') continue;
    out += c == '\r' ? '\x0B' : c == '\t' ? ' ' : c;
  }
  return out;
}
