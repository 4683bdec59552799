// Record-set specifiers: whole strings, ASCII letter case ignored.
#include "selection/selection_specifier.h"

#include <gtest/gtest.h>

namespace {

// The rejected cases pin down that the whole string must match: a trailing blank, a third asterisk
// or a quoted "*" inside an expression each give kNotASpecifier, as does empty text. The failing
// text is printed, since all cases share one assertion.
TEST(SelectionSpecifierTest, WholeStringsInAnyLetterCase) {
  struct Case {
    const char* text;
    SelectionSpecifierKind kind;
  };
  for (const Case& c : {Case{"*", kSpecifierAll}, Case{"**", kSpecifierHighlighted},
                        Case{"*HIGHLIGHT", kSpecifierHighlighted}, Case{"*highlight", kSpecifierHighlighted},
                        Case{"*F", kSpecifierFound}, Case{"*found", kSpecifierFound},
                        Case{"*FoundOrAll", kSpecifierFoundOrAll}, Case{"*Movements", kSpecifierMovements},
                        Case{"", kNotASpecifier}, Case{"*Found ", kNotASpecifier}, Case{"***", kNotASpecifier},
                        Case{"Code = \"*\"", kNotASpecifier}})
    EXPECT_EQ(ParseSelectionSpecifier(c.text), c.kind) << c.text;
}

}  // namespace
