// The Sum Selection window (FORM 14152 "F_SUMRESULTM"): what a list's Sum Selection found
// over the highlighted rows, a count and up to four labelled totals, shown modally until
// Close. Lists work the sums out; this window only shows them. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr std::int16_t kSelectionSumForm = 14152;

struct SelectionSum {
  std::string countLabel;  // "Number of selected lines:", ...
  std::int32_t count = 0;
  struct Line {
    std::string label;
    double value = 0;
  };
  std::vector<Line> lines;  // at most four shown; a line without a label is left out
};

// The value as the window shows it: money with two decimals and thousands separators.
std::string SelectionSumValueText(double value);

// Shows the sums; a run without windows shows nothing.
void ShowSelectionSum(const SelectionSum& sum);
