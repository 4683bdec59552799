#include "platform/window/text_wrap.h"

#include <algorithm>

namespace {

// The byte length of the UTF-8 character at text[i].
std::size_t CharLength(std::string_view text, std::size_t i) {
  const auto byte = static_cast<unsigned char>(text[i]);
  const std::size_t length = byte < 0xC0 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
  return std::min(length, text.size() - i);
}

// Breaks one line of text (no line ends) into lines.
void WrapLine(std::string_view line, int width, const std::function<int(std::string_view)>& measure,
              std::vector<std::string>& out) {
  std::string current;
  std::size_t i = 0;
  while (i < line.size()) {
    // The next word with the blanks before it.
    std::size_t end = i;
    while (end < line.size() && line[end] == ' ') ++end;
    while (end < line.size() && line[end] != ' ') ++end;
    const std::string_view piece = line.substr(i, end - i);
    if (measure(current + std::string(piece)) <= width) {
      current += piece;
      i = end;
      continue;
    }
    std::string_view word = piece.substr(piece.find_first_not_of(' ') == std::string_view::npos ? piece.size()
                                                                                               : piece.find_first_not_of(' '));
    if (!current.empty()) {
      out.push_back(current);
      current.clear();
    }
    // A word wider than the line by itself goes character by character.
    while (!word.empty() && measure(word) > width) {
      std::size_t fits = 0;
      while (fits < word.size()) {
        const std::size_t next = fits + CharLength(word, fits);
        if (fits > 0 && measure(word.substr(0, next)) > width) break;
        fits = next;
      }
      out.emplace_back(word.substr(0, fits));
      word.remove_prefix(fits);
    }
    current = std::string(word);
    i = end;
  }
  out.push_back(current);
}

}  // namespace

std::vector<std::string> WrapText(std::string_view text, int width, const std::function<int(std::string_view)>& measure) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    // A line ends at "\n", at "\r" (the program's own texts end their lines so) or at both.
    const std::size_t end = text.find_first_of("\r\n", start);
    WrapLine(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), width, measure,
             lines);
    if (end == std::string_view::npos) return lines;
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
}
