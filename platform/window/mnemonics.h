// Keyboard mnemonics of menu items, buttons and dialog buttons: "&" marks the letter that
// chooses the item ("&Save"), "&&" stands for "&" itself.
#pragma once

#include <string>
#include <string_view>

// The text as shown: the marks gone, "&&" shown as "&".
std::string StripMnemonic(std::string_view text);
// The marked letter in capitals, as its virtual key; 0 when there is none.
int MnemonicKey(std::string_view text);
// Where the marked letter lies in the text as shown (StripMnemonic): its byte offset and
// its length in bytes (a UTF-8 sequence); a length of 0 when nothing is marked.
struct MnemonicSpan {
  std::size_t offset = 0;
  std::size_t length = 0;
};
MnemonicSpan MarkedLetter(std::string_view text);
