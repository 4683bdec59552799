#include "shell/default_font_name.h"

#include "foundation/process_state.h"
#include "foundation/pstring.h"

namespace {

constexpr std::string_view kFallbackFontName = "Arial";
// A font face name longer than this is cut (face names of the drawing layer are 31 bytes).
constexpr std::size_t kFontNameLimit = 31;

}  // namespace

unsigned char DefaultFontName[63] = {5, 'A', 'r', 'i', 'a', 'l'};

namespace {

const ProcessStateReset kResetDefaultFontName([] { SetDefaultFontName(kFallbackFontName); });

}  // namespace

void SetDefaultFontName(std::string_view name) {
  if (name.empty()) name = kFallbackFontName;
  StringToPStr(name, DefaultFontName, kFontNameLimit);
}
