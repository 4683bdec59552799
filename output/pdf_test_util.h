// Test support: what poppler's pdfinfo and pdftotext say of a PDF file.
#pragma once

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "platform/testing/run_tool.h"

// The page count pdfinfo gives; -1 when it gives none.
inline int PdfPages(const std::string& path) {
  const std::string info = RunOracle({"pdfinfo", path}).value_or("");
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The first page's size in points as pdfinfo gives it ("595 x 842"); empty when it gives none.
inline std::string PdfPageSize(const std::string& path) {
  const std::string info = RunOracle({"pdfinfo", path}).value_or("");
  std::smatch m;
  if (!std::regex_search(info, m, std::regex("Page size:\\s+([0-9.]+ x [0-9.]+) pts"))) return {};
  return m[1];
}

// The words of a PDF with their boxes, as pdftotext -bbox gives them (a word's box is its
// font's ascent and descent, about 1.12 times the size of the report font).
struct PdfWord {
  std::string text;
  double xMin, yMin, xMax, yMax;
};
inline std::vector<PdfWord> PdfWords(const std::string& path) {
  std::vector<PdfWord> words;
  const std::string html = RunOracle({"pdftotext", "-bbox", path, "-"}).value_or("");
  const std::regex word("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    words.push_back({m[5].str(), std::stod(m[1].str()), std::stod(m[2].str()), std::stod(m[3].str()),
                     std::stod(m[4].str())});
  }
  return words;
}
// The height of the first word's box; 0 when the PDF has no text.
inline double FirstPdfWordHeight(const std::string& path) {
  const std::vector<PdfWord> words = PdfWords(path);
  return words.empty() ? 0 : words.front().yMax - words.front().yMin;
}
