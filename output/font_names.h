// Font numbers and names: documents, report templates and form layouts name their fonts by
// number, a 1-based position in the font list they carry (string list 'STR#' 128), and many
// of the names come from other computers. This unit picks the font each number draws with
// (the listed name when installed, else its substitute from data/font_substitutes.tsv, else
// the default font) and replaces the missing names of a freshly read list, telling the user
// once per missing font (message 15 of list 139) unless font alerts are suppressed.
// "Installed" is fontconfig's answer, metric-compatible aliases included. Main thread.
#pragma once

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
