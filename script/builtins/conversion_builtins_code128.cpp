#include "script/builtins/conversion_builtins_code128.h"

#include <cstddef>

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// Consecutive digits from index.
std::size_t DigitRun(std::string_view text, std::size_t index) {
  std::size_t run = 0;
  while (index + run < text.size() && IsDigit(static_cast<unsigned char>(text[index + run]))) ++run;
  return run;
}

// Set A holds the control characters, set B the lower-case letters; the one needed first
// from index decides (B when neither comes).
char SetForLetters(std::string_view text, std::size_t index) {
  for (; index < text.size(); ++index) {
    const auto c = static_cast<unsigned char>(text[index]);
    if (c < 32) return 'A';
    if (c >= 96 && c < 128) return 'B';
  }
  return 'B';
}

// A digit run is packed into set C when it ends the text and has at least 4 digits, or
// has at least 6 digits within the text.
bool WorthSetC(std::string_view text, std::size_t index, std::size_t run) {
  return run >= 4 && (index + run == text.size() || run >= 6);
}

std::uint8_t SymbolInSet(unsigned char c, char set) {
  if (set == 'A') return static_cast<std::uint8_t>(c < 32 ? c + 64 : c - 32);
  return static_cast<std::uint8_t>(c - 32);
}

std::uint8_t CodeFor(char set) {
  return set == 'A' ? kCode128CodeA : set == 'B' ? kCode128CodeB : kCode128CodeC;
}

char StartSet(std::string_view text, char requestedSet) {
  if (requestedSet == 'A' || requestedSet == 'B' || requestedSet == 'C') return requestedSet;
  const std::size_t run = DigitRun(text, 0);
  if (run >= 4 || (run >= 2 && run == text.size() && run % 2 == 0)) return 'C';
  return SetForLetters(text, 0);
}

}  // namespace

std::uint8_t Code128CheckSymbol(const std::vector<std::uint8_t>& startAndData) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < startAndData.size(); ++i) sum += startAndData[i] * static_cast<std::uint32_t>(i == 0 ? 1 : i);
  return static_cast<std::uint8_t>(sum % 103);
}

std::vector<std::uint8_t> EncodeCode128(std::string_view text, char requestedSet) {
  // A requested set is kept as long as the characters allow; otherwise digit runs are
  // packed into set C where that saves symbols.
  const bool packDigits = requestedSet != 'A' && requestedSet != 'B' && requestedSet != 'C';
  char set = StartSet(text, requestedSet);
  std::vector<std::uint8_t> symbols;
  symbols.push_back(set == 'A' ? kCode128StartA : set == 'B' ? kCode128StartB : kCode128StartC);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c > 127) {
      ++i;
      continue;
    }
    if (set == 'C') {
      if (i + 1 < text.size() && IsDigit(c) && IsDigit(static_cast<unsigned char>(text[i + 1]))) {
        symbols.push_back(static_cast<std::uint8_t>((c - '0') * 10 + (text[i + 1] - '0')));
        i += 2;
        continue;
      }
      set = SetForLetters(text, i);
      symbols.push_back(CodeFor(set));
      continue;
    }
    const std::size_t run = DigitRun(text, i);
    if (packDigits && WorthSetC(text, i, run) && run % 2 == 0) {
      set = 'C';
      symbols.push_back(kCode128CodeC);
      continue;
    }
    if (set == 'A' && c >= 96) {
      set = 'B';
      symbols.push_back(kCode128CodeB);
    } else if (set == 'B' && c < 32) {
      set = 'A';
      symbols.push_back(kCode128CodeA);
    }
    symbols.push_back(SymbolInSet(c, set));
    ++i;
  }
  symbols.push_back(Code128CheckSymbol(symbols));
  symbols.push_back(kCode128Stop);
  return symbols;
}
