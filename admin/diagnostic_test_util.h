// Test support for the checks: the lines a check wrote through a collecting feedback.
#pragma once

#include <string>
#include <vector>

#include "admin/diagnostic_feedback.h"

namespace diagnostic_test {

// Runs check with a feedback collecting into a text (force-balances as given) and splits
// what it wrote into lines.
template <class Check>
std::vector<std::string> CheckLines(Check check, bool forceBalances = false) {
  std::string text;
  CDiagnosticFeedback feedback(&text);
  feedback.forceBalances = forceBalances;
  check(feedback);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

}  // namespace diagnostic_test
