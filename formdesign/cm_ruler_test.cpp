// The ruler's ticks: a long numbered tick every inch (72 points) or centimetre (28.35
// points), short ones every quarter inch or every 2 mm, spread by the zoom.
#include "formdesign/cm_ruler.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::int32_t> Positions(const std::vector<RulerTick>& ticks, bool whole) {
  std::vector<std::int32_t> out;
  for (const RulerTick& tick : ticks)
    if (tick.whole == whole) out.push_back(tick.position);
  return out;
}

TEST(RulerTest, InchesAndCentimetresAtTheirZooms) {
  struct Case {
    bool inches;
    double zoom;
    std::int32_t origin, length;
    std::vector<std::int32_t> whole, part;
  } cases[] = {
      {true, 1, 0, 150, {0, 72, 144}, {18, 36, 54, 90, 108, 126}},
      {false, 1, 0, 60, {0, 29, 57}, {6, 12, 18, 23, 35, 40, 46, 52}},
      {true, 2, 0, 150, {0, 144}, {36, 72, 108}},
      {true, 1, 10, 90, {10, 82}, {28, 46, 64}},
  };
  for (const Case& c : cases) {
    const std::vector<RulerTick> ticks = RulerTicks(c.inches, c.zoom, c.origin, c.length);
    EXPECT_EQ(Positions(ticks, true), c.whole) << c.inches << " " << c.zoom;
    EXPECT_EQ(Positions(ticks, false), c.part) << c.inches << " " << c.zoom;
  }
  const std::vector<RulerTick> ticks = RulerTicks(true, 2, 0, 150);
  EXPECT_EQ(ticks.back().number, 1) << "the numbers count units at any zoom";
}

}  // namespace
