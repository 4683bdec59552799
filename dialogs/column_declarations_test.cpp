// The built-in declaration tables as the lists and grids load them: every table the lists
// serve is declared, widths scale, stored layouts replace declarations, and the grid
// loader refuses what it cannot use.
#include "dialogs/column_declarations.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "dialogs/list_layout.h"

// Loads built-in list and grid declarations through the public functions and compares them with
// known entries. The expected counts, titles, widths and flags repeat what the data tables hold,
// so a change to those tables has to be made here too. Lists come first, then their scaling and
// stored layouts, then the grids and the failing id.
TEST(ColumnDeclarationsTest, EveryBuiltInListIsDeclaredOnceForItsTable) {
  const auto& declarations = BuiltInListDeclarations();
  EXPECT_EQ(declarations.size(), 105u);
  std::set<std::int16_t> ids;
  for (const ListDeclaration& d : declarations) {
    EXPECT_TRUE(ids.insert(d.id).second) << d.id;
    EXPECT_FALSE(d.columns.empty()) << d.id;
    // The signed cast lets a stretch of -1, no stretch column, pass as less than the column count.
    EXPECT_LT(d.stretch, static_cast<std::int16_t>(d.columns.size())) << d.id;
  }
  struct Case {
    std::int16_t id, table;
    const char* name;
  };
  for (const Case& c : {Case{990, 0, "Account choices"}, Case{1006, 5, "Sales"}, Case{956, 10, "Customers"},
                        Case{2222, 25, "Currencies"}, Case{14096, 29, ""}, Case{30000, 5, "Overpayments"}}) {
    EXPECT_EQ(FindListDeclaration(c.id).table, c.table) << c.id;
    EXPECT_EQ(FindListDeclaration(c.id).name, c.name) << c.id;
  }
  // An id that is not declared yields the terminating declaration instead of failing, unlike the
  // grid loader.
  EXPECT_EQ(FindListDeclaration(12345).table, -1);
  EXPECT_TRUE(FindListDeclaration(12345).columns.empty());
}

TEST(ColumnDeclarationsTest, LoadedColumnsScaleDeclaredWidthsAndKeepExpressions) {
  const ColumnTable receivables = LoadColumnWidths(1000, 1.0);
  ASSERT_EQ(receivables.columns.size(), 7u);
  EXPECT_EQ(receivables.stretch, 4);
  EXPECT_EQ(receivables.columns[0].width, 88);  // 80 × 1.0 × 1.1
  EXPECT_EQ(receivables.columns[0].title, "Debtor");
  EXPECT_TRUE(receivables.columns[0].expression.empty());
  EXPECT_EQ(receivables.columns[6].field, kCalculatedField);
  EXPECT_EQ(receivables.columns[6].expression, "Gross - AmtPaid");
  EXPECT_EQ(LoadColumnWidths(1000, 1.5).columns[0].width, 132);
  // An untitled column has no title; a stored layout's 80 stays 80.
  EXPECT_FALSE(LoadColumnWidths(950, 1.0).columns[3].title.has_value());
  // Written and read back at scale 1.0, the layout returns the same widths, so whole columns can
  // be compared.
  ColumnTable one;
  one.columns.push_back({80, 4, 'L', 0, std::string("Code"), ""});
  const std::string stored = WriteColumnsResource(one, 1.0);
  std::uint8_t flags = 0;
  EXPECT_EQ(LoadColumnWidths(1000, 1.0, &stored, &flags).columns, one.columns);
  // The flags are those of declaration 1000 although its columns were replaced.
  EXPECT_EQ(flags, 0xC1);
}

TEST(ColumnDeclarationsTest, GridDeclarationsLoadOrFail) {
  EXPECT_EQ(BuiltInGridDeclarationIds().size(), 47u);
  const GridDeclaration journal = LoadColList(128, 1.0);
  ASSERT_EQ(journal.columns.size(), 4u);
  EXPECT_EQ(journal.footerHeight, 19);
  EXPECT_EQ(journal.columns[1].footer, "Total:");
  EXPECT_EQ(journal.columns[2].flag, 0xE0);
  // This declaration has no columns, so the stretch test does not apply to it. Its heading of 36
  // at scale 2.0 comes from 18 in the table.
  const GridDeclaration empty = LoadColList(999, 2.0);
  EXPECT_TRUE(empty.columns.empty());
  EXPECT_EQ(empty.stretch, -1);
  EXPECT_EQ(empty.headingHeight, 36);
  EXPECT_THROW(LoadColList(4242, 1.0), std::runtime_error);
}
