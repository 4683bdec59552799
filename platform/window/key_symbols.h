// Keys of the desktop as the window layer reports them: the virtual key of a key symbol
// (X11 and GDK number symbols alike; tables/key_symbols.tsv), the character a key press types
// when no input method composed one, and UTF-8 text split into the characters typed.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// The virtual key of a key symbol (its unshifted symbol: Shift+1 is the key 1); 0 for none.
int VirtualKeyOfSymbol(std::uint32_t symbol);

// The character a key press types, from its symbol's Unicode character (0: none) and
// whether Control is held: Control turns the letters and @ [ \ ] ^ _ into their control
// characters (Ctrl+C types 3) and leaves others as they are. The keypad's Enter types 3
// (Enter), which presses the default button where Return moves between fields; with
// Control it stays Return.
std::uint32_t TypedCharacter(std::uint32_t symbol, std::uint32_t unicode, bool control);

// The code points of UTF-8 text; a malformed byte stands for itself.
std::vector<std::uint32_t> CodePoints(std::string_view text);

constexpr std::uint32_t kKeypadEnterSymbol = 0xFF8D;
