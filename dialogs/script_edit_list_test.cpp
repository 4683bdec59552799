// The column definitions and rows of scripts' editable lists: which specs are read (a
// title must be followed by a separator), widths, the stretch column, alignment, read-only
// access and the limit of 16 columns; rows split at TAB, line feed or NUL.
#include "dialogs/script_edit_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Spec {
  std::string title;
  std::int16_t width;
  char alignment;
  bool editable;
  bool operator==(const Spec&) const = default;
};

std::vector<Spec> SpecsOf(const GridDeclaration& declaration) {
  std::vector<Spec> specs;
  for (const GridColumn& c : declaration.columns)
    specs.push_back({c.title, c.width, c.letters[0], (c.flag & kEditableColumn) != 0});
  return specs;
}

TEST(ScriptEditListTest, ColumnDefinitions) {
  struct Case {
    const char* text;
    std::vector<Spec> specs;
    std::int16_t stretch;
  };
  const std::string seventeen = [] {
    std::string text;
    for (int i = 0; i < 17; ++i) text += "C\t";
    return text;
  }();
  const std::vector<Case> cases = {
      {"Code|60*\tName|200|R\t", {{"Code", 60, 'L', true}, {"Name", 200, 'R', true}}, 0},
      {"Code\tName", {{"Code", 80, 'L', true}}, 0},  // the last title has nothing after it
      {"Code\tName\t", {{"Code", 80, 'L', true}, {"Name", 80, 'L', true}}, 0},
      {"Qty|40|D|read\nNote|x|Z|w\n", {{"Qty", 40, 'D', false}, {"Note", 80, 'L', true}}, 0},
      {"A|10\tB|20*\n", {{"A", 10, 'L', true}, {"B", 20, 'L', true}}, 1},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    const GridDeclaration declared = ParseEditColumnDefinition(c.text);
    EXPECT_EQ(SpecsOf(declared), c.specs) << c.text;
    EXPECT_EQ(declared.stretch, c.stretch) << c.text;
    EXPECT_EQ(declared.flags, kScriptDeclarationFlag) << c.text;
  }
  EXPECT_EQ(ParseEditColumnDefinition(seventeen).columns.size(), kMostScriptColumns);
}

TEST(ScriptEditListTest, RowsOfTabularText) {
  struct Case {
    std::string text;
    std::vector<std::vector<std::string>> rows;  // the first cells of each row
  };
  const std::vector<Case> cases = {
      {"a\tb\n\nc", {{"a", "b"}, {"", ""}, {"c", ""}}},
      {"x\n", {{"x", ""}}},
      {std::string("p\0q\tr", 5), {{"p", "q", "r"}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    const auto lines = EditLinesOfText(c.text);
    ASSERT_EQ(lines.size(), c.rows.size()) << c.text;
    for (std::size_t row = 0; row < lines.size(); ++row)
      for (std::size_t column = 0; column < c.rows[row].size(); ++column)
        EXPECT_EQ(lines[row]->GetText(std::int32_t(column)), c.rows[row][column]) << c.text << " " << row;
  }
}

}  // namespace
