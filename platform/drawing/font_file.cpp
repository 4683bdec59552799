/*
 * Finds a font file in two steps: ListFaces gathers names and files from fontconfig, and
 * PickFontFile chooses among them using nothing but its arguments. FindFontFile joins the two and
 * keeps the list for the life of the process, so fonts installed later are not seen.
 */
#include "platform/drawing/font_file.h"

#include <fontconfig/fontconfig.h>

#include "platform/drawing/fontconfig_start.h"

namespace {

constexpr std::size_t kLongestName = 256;

std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  // Continuation bytes of UTF-8 have the form 10xxxxxx and are not counted: C3 A9 is one
  // character, since A9 & C0 is 80.
  for (unsigned char byte : text) count += (byte & 0xC0) != 0x80;
  return count;
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

std::vector<FontFace> ListFaces() {
  StartFontconfig();
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FULLNAME, FC_FILE, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  std::vector<FontFace> faces;
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcChar8* fullName = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetString(fonts->fonts[i], FC_FULLNAME, 0, &fullName) != FcResultMatch) continue;
    if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
    faces.push_back({reinterpret_cast<const char*>(fullName), reinterpret_cast<const char*>(file)});
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  return faces;
}

}  // namespace

bool PickFontFile(const std::vector<FontFace>& faces, const std::string& name, std::string& faceName,
                  std::string& file) {
  const bool bold = Contains(name, "Bold");
  const bool italic = Contains(name, "Italic");
  // Starting at the limit means that a name of 256 characters or more can never be shorter than
  // best.
  std::size_t best = kLongestName;
  const FontFace* chosen = nullptr;
  for (const FontFace& face : faces) {
    // A full name shorter than the name asked compares unequal and is passed over too.
    if (face.fullName.compare(0, name.size(), name) != 0) continue;
    if (Contains(face.fullName, "Bold") != bold || Contains(face.fullName, "Italic") != italic) continue;
    const std::size_t length = CharacterCount(face.fullName);
    if (length >= best) continue;
    best = length;
    chosen = &face;
  }
  if (!chosen) return false;
  faceName = chosen->fullName;
  file = chosen->file;
  return true;
}

bool FindFontFile(const std::string& name, std::string& faceName, std::string& file) {
  static const std::vector<FontFace> faces = ListFaces();
  return PickFontFile(faces, name, faceName, file);
}
