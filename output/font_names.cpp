#include "output/font_names.h"

#include <cctype>

#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/drawing/graphics.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"

extern const TsvTable kFontSubstitutesTable;

namespace {

constexpr int kMissingFontMessage = 15;  // list 139, item 15
constexpr int kNoteAlert = 4;

bool BeginsIgnoringCase(const std::string& text, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  }
  return true;
}

}  // namespace

std::string MapFontName(const std::string& name) {
  for (std::size_t row = 0; row < kFontSubstitutesTable.rows; ++row)
    if (BeginsIgnoringCase(name, kFontSubstitutesTable.Cell(row, 0))) return kFontSubstitutesTable.Cell(row, 1);
  return "Arial";
}

std::string GetFontNameFor(const std::vector<std::string>& fonts, int n, const std::string& defaultFont) {
  if (n <= 0) return defaultFont;
  const std::string name = std::size_t(n) <= fonts.size() ? fonts[std::size_t(n) - 1] : std::string();
  if (!name.empty() && FontFamilyInstalled(name)) return name;
  const std::string substitute = MapFontName(name);
  if (FontFamilyInstalled(substitute)) return substitute;
  return defaultFont;
}

bool SubstituteMissingFonts(std::vector<std::string>& fonts, bool quiet) {
  bool changed = false;
  for (std::string& name : fonts) {
    if (name.empty() || FontFamilyInstalled(name)) continue;
    const std::string substitute = MapFontName(name);
    if (!quiet) {
      Str255 missing, replacement;
      StringToPStr(name, missing);
      StringToPStr(substitute, replacement);
      ParamText(missing, replacement, nullptr, nullptr);
      ErrorAlert(kNoteAlert, kMissingFontMessage);
    }
    name = substitute;
    changed = true;
  }
  return changed;
}
