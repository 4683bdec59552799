/*
 * Cuts text into lines and lines into cells by scanning forward and copying each piece out.
 */
#include "import/text_lines.h"

std::vector<std::string> SplitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    // Takes CR LF as one ending; without this "a\r\nb" would give an empty line between a and b.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> SplitTabCells(const std::string& line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    cells.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    // Returning only after the push keeps a trailing empty cell: "a\t" gives "a" and "".
    if (tab == std::string::npos) return cells;
    start = tab + 1;
  }
}
