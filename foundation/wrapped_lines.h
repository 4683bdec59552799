// The line breaking of wrapped text, shared by drawing and measuring: a carriage return is
// a hard break; space, tab, line feed and carriage return end a word; lines grow a word at
// a time while they stay narrower than the width, and a word wider than the line is broken
// between characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace wrapped_lines_detail {
inline bool IsBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The index after the UTF-8 character at i.
inline std::size_t NextCharacter(std::string_view text, std::size_t i) {
  ++i;
  while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  return i;
}
}  // namespace wrapped_lines_detail

// Calls emit(line) for each line of text in width (measure(text) gives a width); stops
// when emit returns false or when not even one character fits. A line that is a lone
// carriage return is emitted empty.
template <typename Measure, typename Emit>
void ForEachWrappedLine(std::string_view text, double width, Measure measure, Emit emit) {
  using namespace wrapped_lines_detail;
  std::size_t position = 0;
  while (position < text.size()) {
    std::size_t end = 0;
    if (text[position] == '\r') {
      if (!emit(std::string_view())) return;
      end = position + 1;
    } else {
      // Whole words first.
      std::size_t best = position;
      for (std::size_t k = position;;) {
        std::size_t next = k + 1;
        while (next < text.size() && !IsBreak(text[next])) ++next;
        if (measure(text.substr(position, next - position)) >= width) break;
        best = next;
        if (next >= text.size() || text[next] == '\r') break;
        k = next;
      }
      // Then single characters, for a word wider than the line.
      if (best == position) {
        for (std::size_t next = NextCharacter(text, position); next <= text.size();
             next = NextCharacter(text, next)) {
          if (measure(text.substr(position, next - position)) >= width) break;
          best = next;
          if (next >= text.size()) break;
        }
      }
      if (best == position) return;
      if (!emit(text.substr(position, best - position))) return;
      end = best;
    }
    position = end;
    if (position < text.size() && IsBreak(text[position])) ++position;
  }
}
