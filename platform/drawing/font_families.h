// The font families installed on the system, as fontconfig lists them: what font choosers
// offer. Fontconfig reads its configuration at the first call. Any thread.
#pragma once

#include <string>
#include <vector>

// The families of the installed TrueType fonts (fontconfig's font format "TrueType"),
// each once, in no particular order. Fonts of other formats are left out.
std::vector<std::string> InstalledTrueTypeFamilies();
