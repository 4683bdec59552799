// The Commit Stocktake window (FORM 14243), which the program registers at start-up as the
// window factory's type 52: Commit Selection in the Items window asks for it over the
// highlighted items. Main thread.
#pragma once

#include <cstdint>

class CSelection;

constexpr std::int16_t kStocktakeWindowType = 52;
constexpr std::int16_t kStocktakeForm = 14243;

// The window over the items, run modally: true when it committed them; false when cancelled,
// in a run without windows, or when the program holds no such window.
bool RunStocktakeCommitWindow(CSelection* items);
