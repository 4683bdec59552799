/*
 * Each function walks the bytes once and takes "&&" as a pair, so its second "&" never counts as a
 * mark.
 */
#include "platform/window/mnemonics.h"

#include <cctype>

std::string StripMnemonic(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

int MnemonicKey(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    // toupper must not be given a negative char, hence the cast.
    if (text[i + 1] != '&') return std::toupper(static_cast<unsigned char>(text[i + 1]));
    ++i;
  }
  return 0;
}

MnemonicSpan MarkedLetter(std::string_view text) {
  std::size_t shown = 0;  // bytes of the text as shown so far
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') {
      ++shown;
      continue;
    }
    if (text[i + 1] == '&') {
      ++shown;
      ++i;
      continue;
    }
    // UTF-8 continuation bytes start with the bits 10, so C3 9F counts as length 2.
    std::size_t length = 1;
    while (i + 1 + length < text.size() && (static_cast<unsigned char>(text[i + 1 + length]) & 0xC0) == 0x80) ++length;
    return {shown, length};
  }
  return {};
}
