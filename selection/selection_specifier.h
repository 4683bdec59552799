// Record-set specifiers: the short strings that stand, wherever a search expression
// chooses records, for the records the user has in view (the whole table, the highlighted
// rows or the found set of the table's list window, the movements). Whole strings compare
// ignoring the case of ASCII letters.
#pragma once

#include <string_view>

enum SelectionSpecifierKind : int {
  kNotASpecifier = 0,   // a search expression
  kSpecifierAll = 1,    // "*"
  kSpecifierHighlighted = 2,  // "**", "*Highlight"
  kSpecifierFound = 3,        // "*f", "*Found"
  kSpecifierFoundOrAll = 4,   // "*FoundOrAll"
  kSpecifierMovements = 5,    // "*Movements"
};

SelectionSpecifierKind ParseSelectionSpecifier(std::string_view text);
