// Type-ahead timing by injected ticks, matching and alphabetical stepping, and the row
// follower of drag lists.
#include "dialogs/type_ahead.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const std::vector<std::string> kRows = {"Cherry", "apple", "Banana", "(-", "avocado", "date"};
RowText TextOf() {
  return [](std::int32_t row) { return kRows[static_cast<std::size_t>(row)]; };
}

}  // namespace

TEST(TypeAheadTest, KeysFormOneTextUntilAPause) {
  CTypeAhead typing;
  typing.TypeChar('a', 100);
  typing.TypeChar('v', 110);
  EXPECT_FALSE(typing.Due(147));
  EXPECT_EQ(typing.Due(148), "av@");
  EXPECT_EQ(FindTypeAheadRow(6, TextOf(), "av@"), 4);
  // 50 ticks later the search has run: b extends the same text.
  typing.TypeChar('b', 160);
  EXPECT_EQ(typing.Due(200), "avb@");
  // A pause of more than 76 ticks starts again.
  typing.TypeChar('b', 300);
  EXPECT_EQ(typing.Due(400), "b@");
  EXPECT_EQ(FindTypeAheadRow(6, TextOf(), "b@"), 2);
  EXPECT_EQ(FindTypeAheadRow(6, TextOf(), "(-@"), 3);
  EXPECT_EQ(FindTypeAheadRow(6, TextOf(), "z@"), -1);
  CTypeAhead full;
  for (int i = 0; i < 254; ++i) EXPECT_TRUE(full.TypeChar('x', 1));
  EXPECT_FALSE(full.TypeChar('y', 2));
  EXPECT_EQ(full.Text().size(), 254u);
  EXPECT_TRUE(IsTypeAheadKey('!', false));
  EXPECT_FALSE(IsTypeAheadKey(' ', false));
  EXPECT_FALSE(IsTypeAheadKey('a', true));
}

TEST(TypeAheadTest, ArrowsStepAlphabeticallyAndWrap) {
  EXPECT_EQ(NeighbourRow(6, TextOf(), "apple", 1), 4);    // avocado
  EXPECT_EQ(NeighbourRow(6, TextOf(), "date", 1), 0);     // last: wraps to row 0
  EXPECT_EQ(NeighbourRow(6, TextOf(), "(-", -1), 5);      // first: wraps to the last row
  EXPECT_EQ(NeighbourRow(6, TextOf(), "Cherry", -1), 2);  // Banana
  EXPECT_EQ(NeighbourRow(0, TextOf(), "x", 1), -1);
}

TEST(TypeAheadTest, FollowMovedRowKeepsTheRememberedRow) {
  struct Case {
    std::int16_t from, to, expected;
  };
  for (const Case& c : {Case{1, 5, 2}, Case{6, 2, 4}, Case{4, 1, 0}, Case{8, 9, 3}}) {
    std::int16_t remembered = 3;
    EXPECT_EQ(FollowMovedRow(remembered, c.from, c.to), c.expected) << c.from << "->" << c.to;
    EXPECT_EQ(remembered, c.expected);
  }
}
