// Keyboard mnemonics of menu items, buttons and dialog buttons: "&" marks the letter that
// chooses the item ("&Save"), "&&" stands for "&" itself.
#pragma once

#include <string>
#include <string_view>

// The text as shown: the marks gone, "&&" shown as "&".
std::string StripMnemonic(std::string_view text);
// The marked letter in capitals, as its virtual key; 0 when there is none.
int MnemonicKey(std::string_view text);
