// The Code 128 symbol values of a text: start symbol, data and code changes, the check
// symbol (mod 103) and the stop symbol. The Code128 built-in returns them as the text that
// barcode cells and form items draw.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Symbol values of the code-set controls.
constexpr std::uint8_t kCode128CodeC = 99;
constexpr std::uint8_t kCode128CodeB = 100;
constexpr std::uint8_t kCode128CodeA = 101;
constexpr std::uint8_t kCode128StartA = 103;
constexpr std::uint8_t kCode128StartB = 104;
constexpr std::uint8_t kCode128StartC = 105;
constexpr std::uint8_t kCode128Stop = 106;

// The symbol values of text. requestedSet 'A', 'B' or 'C' is used for as much of the text
// as it can encode (the encoder changes set only where a character needs it); any other
// value lets the encoder choose: set C for runs of digits worth packing, set A for control
// characters, set B otherwise. Bytes above 127 have no symbol without FNC4 and are left out.
std::vector<std::uint8_t> EncodeCode128(std::string_view text, char requestedSet);

// The check symbol of a start symbol followed by data symbols: the start plus each data
// symbol times its 1-based position, mod 103.
std::uint8_t Code128CheckSymbol(const std::vector<std::uint8_t>& startAndData);
