/*
 * Asks fontconfig for the family of each TrueType font and gathers the names without repeats; when
 * it gives no list, the result is empty.
 */
#include "platform/drawing/font_families.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>

#include "platform/drawing/fontconfig_start.h"

std::vector<std::string> InstalledTrueTypeFamilies() {
  StartFontconfig();
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::vector<std::string> families;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
    // Copied because family points into the font set, which is destroyed below. Index 0 takes only
    // the first of a font's family names.
    const std::string name = reinterpret_cast<const char*>(family);
    if (std::find(families.begin(), families.end(), name) == families.end()) families.push_back(name);
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return families;
}
