// Test support for analysis output: text split into lines of tab-separated cells.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace analysis_test {

using Lines = std::vector<std::vector<std::string>>;

inline Lines SplitLines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      cells.push_back(line.substr(start, tab - start));
    cells.push_back(line.substr(start));
    lines.push_back(cells);
  }
  return lines;
}

}  // namespace analysis_test
