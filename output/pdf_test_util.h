// Test support: what poppler's pdfinfo says of a PDF file.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/testing/run_tool.h"

// The page count pdfinfo gives; -1 when it gives none.
inline int PdfPages(const std::string& path) {
  const std::string info = RunOracle({"pdfinfo", path}).value_or("");
  const std::size_t at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}
