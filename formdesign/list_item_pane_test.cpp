// The list column editor's pointer: a column edge, the heading and inset lines and a column
// each show the cursor of what a press there takes hold of (the cursors are window
// resources, platform/window/resources_test.cpp).
#include "formdesign/list_item_pane.h"

#include <gtest/gtest.h>

TEST(ListItemPaneTest, EachRegionShowsTheCursorOfItsDrag) {
  const struct {
    std::int16_t region;
    std::int32_t cursor;
  } cases[] = {{kListElsewhere, 0},       {kListHeadingLine, 136},     {kListColumnEdge, 128}, {kListColumnBody, 354},
               {kListHeadingRow, 0},      {kListTopInsetLine, 136},    {kListBottomInsetLine, 136}};
  for (const auto& c : cases) EXPECT_EQ(ListCursorOf(c.region), c.cursor) << c.region;
}
