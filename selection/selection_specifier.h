// Record-set specifiers: the short strings that stand, wherever a search expression
// chooses records, for the records the user has in view (the whole table, the highlighted
// rows or the found set of the table's list window, the movements). Whole strings compare
// ignoring the case of ASCII letters.
#pragma once

#include <cstdint>
#include <string_view>

class CSelection;

enum SelectionSpecifierKind : int {
  kNotASpecifier = 0,   // a search expression
  kSpecifierAll = 1,    // "*"
  kSpecifierHighlighted = 2,  // "**", "*Highlight"
  kSpecifierFound = 3,        // "*f", "*Found"
  kSpecifierFoundOrAll = 4,   // "*FoundOrAll"
  kSpecifierMovements = 5,    // "*Movements"
};

SelectionSpecifierKind ParseSelectionSpecifier(std::string_view text);

// The records a specifier names in a table, as the run's context gives them (the report
// context selection, the list windows, the whole table): the analysis engine installs its
// GetContextSelection at start-up. A new selection the caller owns; null when nothing is
// installed or there is no context, and the caller then selects nothing.
using ContextSelectionRoutine = CSelection* (*)(std::int16_t table, SelectionSpecifierKind kind);
void SetContextSelectionRoutine(ContextSelectionRoutine routine);
// The installed routine (null: none), for a caller that puts its own in for a while.
ContextSelectionRoutine CurrentContextSelectionRoutine();
CSelection* ContextSelectionFor(std::int16_t table, SelectionSpecifierKind kind);
