// The colour table of record colour labels and list rows, and the two ways colours are
// written: 0xRRGGBB (settings, scripts, this table) and the colour word with red in the low
// byte (canvases, the colour picker). Swapping red and blue turns either into the other.
#pragma once

#include <cstdint>

// Colour index 0 "None" (black), 1 "Orange", 2 "Red", 3 "Magenta", 4 "Cyan", 5 "Blue",
// 6 "Green", 7 "Brown"; 8 grey and 9 white for list rows. 0xRRGGBB.
constexpr std::uint32_t kRowColourTable[10] = {0x000000, 0xDD5800, 0xD50000, 0xD600D6, 0x007ED2,
                                               0x0000CF, 0x006700, 0x663300, 0x666666, 0xFFFFFF};

// 0xRRGGBB as a colour word.
constexpr std::uint32_t ColourWordOf(std::uint32_t rgb) {
  return (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
}
// A colour word as 0xRRGGBB.
constexpr std::uint32_t RGBOfColourWord(std::uint32_t word) { return ColourWordOf(word); }
