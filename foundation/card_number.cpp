/*
 * Gathers the digits of a text, then masks by their count.
 */
#include "foundation/card_number.h"

#include <cctype>
#include <cstddef>

namespace {
constexpr std::size_t kCardDigitsShown = 4;
}

std::string MaskedCardNumber(const std::string& number) {
  std::string digits;
  for (char c : number) {
    // isdigit is undefined for a negative char, hence the cast.
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  }
  if (digits.size() <= kCardDigitsShown) return number;
  return "****" + digits.substr(digits.size() - kCardDigitsShown);
}
