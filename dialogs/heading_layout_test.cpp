// The heading geometry on small column tables: borders and their zones, the partners a
// border drag resizes with and without a stretch column, the drop gaps of a dragged heading
// and the move that keeps the stretch and sort columns on their columns.
#include "dialogs/heading_layout.h"

#include <gtest/gtest.h>

namespace {

ColumnTable Columns(std::initializer_list<std::int16_t> widths, std::int16_t stretch) {
  ColumnTable table;
  std::int16_t field = 4;
  for (std::int16_t width : widths) {
    RecordListColumn column;
    column.width = width;
    column.field = field++;
    table.columns.push_back(column);
  }
  table.stretch = stretch;
  return table;
}

std::vector<std::int16_t> Fields(const ColumnTable& table) {
  std::vector<std::int16_t> fields;
  for (const RecordListColumn& c : table.columns) fields.push_back(c.field);
  return fields;
}

}  // namespace

TEST(HeadingLayoutTest, BordersLieBetweenColumnsWithinTheirZone) {
  const ColumnTable table = Columns({100, 50, 0, 80}, -1);
  const struct {
    std::int32_t x;
    std::int16_t border;
  } cases[] = {{100, 1}, {97, 0}, {98, 1}, {102, 1}, {103, 0}, {150, 2}, {230, 0}, {20, 0}};
  for (const auto& c : cases) EXPECT_EQ(HeadingBorderAt(table, c.x, 2), c.border) << c.x;
  EXPECT_EQ(HeadingBorderAt(Columns({100}, -1), 100, 2), 0) << "one column has no borders";
  // Before a column of width 0 the border counts only when the stretch column lies at or
  // left of it; otherwise the next border at the same place is the one hit.
  EXPECT_EQ(HeadingBorderAt(Columns({100, 0, 80}, 2), 100, 2), 2);
  EXPECT_EQ(HeadingBorderAt(Columns({100, 0, 80}, 0), 100, 2), 1);
}

TEST(HeadingLayoutTest, ABorderDragTradesWidthWithTheStretchColumnBeyondIt) {
  EXPECT_EQ(PartnersOfBorder(Columns({10, 20, 30, 40}, -1), 2).left, 1);
  EXPECT_EQ(PartnersOfBorder(Columns({10, 20, 30, 40}, -1), 2).right, 2);
  EXPECT_EQ(PartnersOfBorder(Columns({10, 20, 30, 40}, 0), 2).left, 0) << "stretch left of the border";
  EXPECT_EQ(PartnersOfBorder(Columns({10, 20, 30, 40}, 0), 2).right, 2);
  EXPECT_EQ(PartnersOfBorder(Columns({10, 20, 30, 40}, 3), 1).right, 3) << "stretch right of the border";
  EXPECT_EQ(PartnersOfBorder(Columns({10, 20, 30, 40}, 1), 2).left, 1) << "the stretch column's own border";

  ColumnTable table = Columns({100, 50, 80}, -1);
  const ResizePartners partners = PartnersOfBorder(table, 1);
  EXPECT_TRUE(ResizeByBorder(table, partners, 100, 50, 30));
  EXPECT_EQ(table.columns[0].width, 130);
  EXPECT_EQ(table.columns[1].width, 20);
  // Past the partner's width the last valid widths stay.
  EXPECT_FALSE(ResizeByBorder(table, partners, 100, 50, 51));
  EXPECT_EQ(table.columns[1].width, 20);
  EXPECT_TRUE(ResizeByBorder(table, partners, 100, 50, -100));
  EXPECT_EQ(table.columns[0].width, 0);
  EXPECT_EQ(table.columns[1].width, 150);
}

TEST(HeadingLayoutTest, ADraggedHeadingLandsInTheGapUnderThePointer) {
  const ColumnTable table = Columns({100, 60, 81}, -1);  // edges 0, 100, 160, 241
  const struct {
    std::int32_t x;
    std::int16_t gap;
  } cases[] = {{-41, -1}, {-40, 0}, {49, 0}, {50, 1}, {129, 1}, {130, 2}, {199, 2}, {200, -1}, {201, 3}, {900, 3}};
  for (const auto& c : cases) EXPECT_EQ(HeadingDropPosition(table, c.x), c.gap) << c.x;
}

TEST(HeadingLayoutTest, MovingAColumnKeepsTheStretchAndSortColumnsOnTheirColumns) {
  ColumnTable table = Columns({10, 20, 30, 40}, 2);
  std::int16_t sort = 3;
  EXPECT_FALSE(MoveHeadingColumn(table, 1, 1, sort)) << "onto its own place";
  EXPECT_FALSE(MoveHeadingColumn(table, 1, 2, sort)) << "directly right of itself";
  EXPECT_TRUE(MoveHeadingColumn(table, 3, 0, sort));
  EXPECT_EQ(Fields(table), (std::vector<std::int16_t>{7, 4, 5, 6}));
  EXPECT_EQ(sort, 0) << "the sort column moved with its column";
  EXPECT_EQ(table.stretch, 3);
  EXPECT_TRUE(MoveHeadingColumn(table, 0, 4, sort));
  EXPECT_EQ(Fields(table), (std::vector<std::int16_t>{4, 5, 6, 7}));
  EXPECT_EQ(sort, 3);
  EXPECT_EQ(table.stretch, 2);
}
