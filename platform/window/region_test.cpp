/*
 * Runs random region operations beside a bitset with one bit per pixel and compares the two after
 * each step. Turning a region into bits also checks that its rectangles are disjoint, which Area
 * and the operations rely on.
 */
#include "platform/window/region.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>

namespace {

constexpr int kSide = 48;  // pixels -4 .. 43 of both axes
constexpr int kShift = 4;
using Pixels = std::bitset<kSide * kSide>;

Pixels Of(const Rect& r) {
  Pixels p;
  // Right and bottom are excluded, so an empty rectangle sets no bits.
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) p.set((y + kShift) * kSide + x + kShift);
  return p;
}

Pixels Of(const CRegion& region) {
  Pixels p;
  for (const Rect& r : region.Rects()) {
    const Pixels add = Of(r);
    EXPECT_TRUE((p & add).none()) << "rectangles of a region overlap";
    p |= add;
  }
  return p;
}

Rect RandomRect(std::mt19937& random) {
  // The far edge is at most 30 + 12 = 42, so the last pixel is 41 and stays inside the grid. Size
  // 0 brings in empty rectangles.
  std::uniform_int_distribution<int> at(-kShift, 30), size(0, 12);
  const int x = at(random), y = at(random);
  return {x, y, x + size(random), y + size(random)};
}

}  // namespace

// Every operation against a model of plain pixel sets, over random rectangles.
TEST(Region, OperationsAgreeWithPixelSets) {
  // A fixed seed repeats the same sequence, so a reported round and step can be reached again.
  std::mt19937 random(49);
  for (int round = 0; round < 300; ++round) {
    CRegion region;
    Pixels model;
    for (int step = 0; step < 12; ++step) {
      const Rect r = RandomRect(random);
      CRegion other;
      // The two rectangles may overlap, so other is often made of several cut pieces.
      other.Add(RandomRect(random));
      other.Add(r);
      switch (random() % 5) {
        case 0: region.Add(r); model |= Of(r); break;
        case 1: region.Subtract(r); model &= ~Of(r); break;
        case 2: region.IntersectWith(r); model &= Of(r); break;
        case 3: region.XorWith(other); model ^= Of(other); break;
        default: region.Add(other); model |= Of(other); break;
      }
      ASSERT_EQ(Of(region), model) << "round " << round << " step " << step;
      // Pixels covered twice would make the area exceed the bit count.
      ASSERT_EQ(region.Area(), static_cast<long long>(model.count()));
      ASSERT_EQ(region.IsEmpty(), model.none());
    }
  }
}

TEST(Region, BoundsContainsSameAsAndOffset) {
  CRegion region(Rect{2, 2, 5, 5});
  region.Add(Rect{10, 1, 12, 3});
  EXPECT_EQ(region.Bounds(), (Rect{2, 1, 12, 5}));
  EXPECT_TRUE(region.Contains({11, 2}));
  EXPECT_FALSE(region.Contains({12, 2})) << "right and bottom edges lie outside";
  // The same pixels with the first square cut at y = 3, so the lists differ but SameAs must hold.
  CRegion split;
  split.Add(Rect{2, 2, 5, 3});
  split.Add(Rect{2, 3, 5, 5});
  split.Add(Rect{10, 1, 12, 3});
  EXPECT_TRUE(region.SameAs(split));
  region.Offset(-2, 3);
  EXPECT_EQ(region.Bounds(), (Rect{0, 4, 10, 8}));
  EXPECT_EQ(CRegion().Bounds(), Rect{});
  CRegion empty(Rect{5, 5, 5, 9});
  EXPECT_TRUE(empty.IsEmpty());
}
