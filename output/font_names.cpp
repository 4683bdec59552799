/*
 * Turns a font number into a name that can be drawn with, and into a position in the installed
 * list. Lookups run from the number to the listed name, then to its substitute by prefix, then to
 * the default font, and the result is searched for among the installed families. Both kinds of
 * number are 1-based. Callers own the font lists, and since numbers are positions in them, names
 * are replaced in place or appended, never removed or reordered.
 */
#include "output/font_names.h"

#include <algorithm>
#include <cctype>

#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "output/data/font_substitutes_table.h"
#include "platform/drawing/font_families.h"
#include "platform/drawing/graphics.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"

using output_data::kFontSubstitutesTable;

namespace {

constexpr int kMissingFontMessage = 15;  // list 139, item 15
constexpr int kNoteAlert = 4;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// 1-based position of name in the list searched from its end, ASCII case ignored; 0 when absent.
std::size_t LastPositionOf(const std::vector<std::string>& list, const std::string& name) {
  // i is the 1-based position itself, so the loop ends at 0 without the unsigned index wrapping.
  // {"Arial", "ARIAL"} gives 2 for "arial".
  for (std::size_t i = list.size(); i > 0; --i)
    if (SameIgnoringCase(list[i - 1], name)) return i;
  return 0;
}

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
  // The first matching row wins, so in the table a longer prefix has to stand before a shorter one
  // that also begins the name.
  for (std::size_t row = 0; row < kFontSubstitutesTable.rows; ++row)
    if (BeginsIgnoringCase(name, kFontSubstitutesTable.Cell(row, 0))) return kFontSubstitutesTable.Cell(row, 1);
  return "Arial";
}

std::string GetFontNameFor(const std::vector<std::string>& fonts, int n, const std::string& defaultFont) {
  if (n <= 0) return defaultFont;
  // A number beyond the list becomes an empty name, which still goes through the substitutes; only
  // n <= 0 goes straight to the default font.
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
    // Written whether or not the substitute is installed itself; GetFontNameFor checks again when
    // the font is used.
    name = substitute;
    changed = true;
  }
  return changed;
}

const std::vector<std::string>& InstalledFontList() {
  static const std::vector<std::string> installed = InstalledTrueTypeFamilies();
  return installed;
}

std::int32_t InstalledIndexOfName(const std::string& name) {
  const std::size_t at = LastPositionOf(InstalledFontList(), name);
  return at == 0 ? -1 : std::int32_t(at);
}

std::int32_t InstalledIndexOf(const std::vector<std::string>& fonts, int n, const std::string& defaultFont) {
  return InstalledIndexOfName(GetFontNameFor(fonts, n, defaultFont));
}

std::int16_t NumberForInstalled(std::vector<std::string>& fonts, std::int32_t k) {
  const std::vector<std::string>& installed = InstalledFontList();
  std::string name = k >= 1 && std::size_t(k) <= installed.size() ? installed[std::size_t(k) - 1] : std::string();
  if (name.empty()) name = "Arial";
  if (const std::size_t at = LastPositionOf(fonts, name)) return std::int16_t(at);
  fonts.push_back(name);
  return std::int16_t(fonts.size());
}

std::int32_t UseFont(std::vector<std::string>& fonts, std::vector<std::int32_t>& uses, int n,
                     const std::string& defaultFont) {
  // On an empty list a positive n also becomes 1, so the "Arial" added below is the font counted:
  // n = 5 leaves one name and uses = {1}. The max keeps a negative n from turning into a huge
  // unsigned number.
  if (std::size_t(std::max(n, 0)) > fonts.size()) n = 1;
  if (n > 0) {
    if (fonts.empty()) fonts.push_back("Arial");
    // Names appended since the last call get a count of 0 here, which also makes the index below
    // valid.
    uses.resize(fonts.size(), 0);
    ++uses[std::size_t(n) - 1];
  }
  return InstalledIndexOf(fonts, n, defaultFont);
}
