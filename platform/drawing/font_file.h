// The file of an installed font face, found by its full name ("DejaVu Sans Bold"): PDF
// output embeds the file. The faces are fontconfig's, each with its full name and file;
// the choice among them is a pure rule so that tests can give their own list.
#pragma once

#include <string>
#include <vector>

struct FontFace {
  std::string fullName;  // UTF-8
  std::string file;      // path of the font file
};

// The face whose full name begins with name (case kept), contains "Bold" exactly when name
// does and "Italic" exactly when name does, and is the shortest of them (under 256
// characters; the first of equal lengths wins). False, outputs untouched, when none does.
bool PickFontFile(const std::vector<FontFace>& faces, const std::string& name, std::string& faceName,
                  std::string& file);

// The same over the installed fonts (fontconfig; read once, on first use).
bool FindFontFile(const std::string& name, std::string& faceName, std::string& file);
