// Owner drawing: the year badge a history period's line carries and a destination's icon.
#include "controls/owner_draw.h"

#include <gtest/gtest.h>

#include "foundation/builtin_strings.h"
#include "platform/drawing/graphics.h"
#include "platform/window/device_context.h"
#include "platform/window/region.h"
#include "platform/window/resources.h"

TEST(OwnerDrawTest, AHistoryPeriodsBadgeFollowsItsYear) {
  const struct {
    std::int16_t period;
    const char* badge;
  } cases[] = {
      {2612, "EOTY"}, {2605, "TY"},  // this year (the current period is 2605)
      {2512, "EOLY"}, {2501, "LY"},  // last year: its last period, another
      {2412, "EOY"},  {2407, ""},    // older years: only the year end
  };
  for (const auto& c : cases) EXPECT_EQ(PeriodBadgeName(c.period, 2605, 12), c.badge) << c.period;
  EXPECT_EQ(PeriodBadgeName(2513, 2605, 13), "EOLY");  // thirteen periods a year
}

// A destination's icon comes from the icon table: drawn 16 x 16 six pixels in, greyed on
// white when disabled; a destination the table names no icon for draws nothing.
TEST(OwnerDrawTest, ADestinationIconIsTheOneTheIconTableNames) {
  static const unsigned char kPrint[] = "\x09out_print";
  const IconNameRow rows[] = {{kPrint, "ICON145"}, {nullptr, nullptr}};
  const IconNameRow* kept = IconNameTable;
  IconNameTable = rows;
  RegisterWindowResources();
  ImageSurface surface(40, 20);
  CWindowDC dc([&] { return DcTarget{&surface, {0, 0}, CRegion(Rect{0, 0, 40, 20}), nullptr}; });
  const auto inked = [&](int x0, int x1) {
    int count = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = x0; x < x1; ++x) count += (surface.Pixel(x, y) >> 24) != 0;
    return count;
  };
  EXPECT_FALSE(DrawDestinationIcon(dc, 0, 0, 0, false));  // the screen: no row
  EXPECT_FALSE(DrawDestinationIcon(dc, 0, 0, 9, false));  // past the destinations
  EXPECT_EQ(inked(0, 40), 0);
  ASSERT_TRUE(DrawDestinationIcon(dc, 0, 0, 1, false));
  EXPECT_EQ(inked(0, 6), 0);
  EXPECT_GT(inked(6, 22), 0);
  EXPECT_EQ(inked(22, 40), 0);
  ImageSurface greyed(40, 20);
  CWindowDC greyedDc([&] { return DcTarget{&greyed, {0, 0}, CRegion(Rect{0, 0, 40, 20}), nullptr}; });
  ASSERT_TRUE(DrawDestinationIcon(greyedDc, 0, 0, 1, true));
  EXPECT_EQ(greyed.Pixel(6, 0) | 0xFF000000u, greyed.Pixel(6, 0));  // the white square is opaque
  IconNameTable = kept;
}
