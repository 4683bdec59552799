// Reads arbitrary bytes as the last search text that the Find window reads back when it
// opens (a text the user typed, or one stored by a setup window): the words must come out
// in order without running past the text, and a value written by the window must read back
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dialogs/find_search_text.h"

using namespace find_items;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t position = 1;
  std::string word;
  for (int kind = 3; kind >= 2;) {
    const std::size_t before = position;
    kind = NextSearchWord(text, word, position);
    if (position <= before && kind >= 2) std::abort();  // every word moves on
    if (word.size() > text.size()) std::abort();
  }
  SearchTextWords words;
  if (SplitSearchText(text, words))
    for (std::int16_t popup = T_RELOPBOOL; popup <= M_RELOPTIME; ++popup) {
      std::string value = words.value;
      ReadRelationLine(popup, words.relation, value);
    }

  // The bytes as a typed value: "is" writes it quoted, and it reads back as it was.
  const std::string value = text.substr(0, 31);
  if (value.find_first_of("\"\\@") != std::string::npos) return 0;
  for (char c : value)
    if (static_cast<unsigned char>(c) >= 0x80) return 0;  // cutting could split a character
  const std::string built = BuildSearchText({"Code", M_RELOPTEXT, kTextIs, E_TEXT, value}, false);
  if (!SplitSearchText(built, words) || words.field != "Code" || words.value != value) std::abort();
  std::string read = words.value;
  if (ReadRelationLine(M_RELOPTEXT, words.relation, read) != kTextIs || read != value) std::abort();
  return 0;
}
