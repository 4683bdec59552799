// Font numbers and names: documents, report templates and form layouts name their fonts by
// number, a 1-based position in the font list they carry (string list 'STR#' 128), and many
// of the names come from other computers. This unit picks the font each number draws with
// (the listed name when installed, else its substitute from data/font_substitutes.tsv, else
// the default font) and replaces the missing names of a freshly read list, telling the user
// once per missing font (message 15 of list 139) unless font alerts are suppressed.
// "Installed" is fontconfig's answer, metric-compatible aliases included. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The substitute of a font name: the first row whose prefix begins the name (ASCII case
// ignored), else "Arial".
std::string MapFontName(const std::string& name);

// The name font number n draws with: n <= 0 gives the default font; a listed name that is
// installed is kept; else its substitute when installed; else the default font.
std::string GetFontNameFor(const std::vector<std::string>& fonts, int n, const std::string& defaultFont);

// Replaces every name of the list that is not installed by its substitute, with the alert
// unless quiet; true when any name was replaced.
bool SubstituteMissingFonts(std::vector<std::string>& fonts, bool quiet);

// The installed font families (TrueType, as fontconfig lists them), read once; an installed
// index is a 1-based position in it. Fonts installed later are not seen.
const std::vector<std::string>& InstalledFontList();

// The installed index of a family name (ASCII case ignored, searched from the end), -1 when
// absent.
std::int32_t InstalledIndexOfName(const std::string& name);

// The installed index of the name font number n draws with (GetFontNameFor), -1 when absent.
std::int32_t InstalledIndexOf(const std::vector<std::string>& fonts, int n, const std::string& defaultFont);

// The list's number for the k-th installed font ("Arial" when k is outside the installed
// list), appending the name when the list lacks it (searched from the end, case ignored).
std::int16_t NumberForInstalled(std::vector<std::string>& fonts, std::int32_t k);

// Counts one more use of font n in uses (kept beside the list, one count a name): n beyond
// the list counts font 1, and an empty list gets "Arial" as font 1 first; n <= 0 counts
// nothing. Returns the installed index of the font n draws with.
std::int32_t UseFont(std::vector<std::string>& fonts, std::vector<std::int32_t>& uses, int n,
                     const std::string& defaultFont);
