// A script's list window: the columns of its column definition computed from its
// expressions, the toolbar and selection rules its mode bits give, the record windows it
// opens, and the definition a modal one needs.
#include "dialogs/custom_file_list.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogs/list_selection.h"
#include "scriptide/windows/window_definition.h"

namespace {

TEST(CustomFileListTest, ColumnsTakeTheirExpressionsInOrder) {
  const ColumnTable three = ScriptListColumns("Code|60*\tName|200\tBalance|90|R", "Code\tName\tBalance\tSurplus", 1.0);
  ASSERT_EQ(three.columns.size(), 3u) << "a surplus expression is ignored";
  EXPECT_EQ(three.stretch, 0);
  const struct {
    std::int16_t width;
    char kind;
    const char* expression;
  } expected[] = {{66, 'L', "Code"}, {220, 'L', "Name"}, {99, 'R', "Balance"}};
  for (std::size_t c = 0; c < 3; ++c) {
    EXPECT_EQ(three.columns[c].width, expected[c].width) << c;
    EXPECT_EQ(three.columns[c].kind, expected[c].kind) << c;
    EXPECT_EQ(three.columns[c].expression, expected[c].expression) << c;
    EXPECT_TRUE(three.columns[c].IsCalculated()) << c;
  }
  // Fewer expressions than columns, and an empty one: those columns show the field of their
  // position.
  const ColumnTable fewer = ScriptListColumns("A\tB\tC", "\tLength(Code)", 1.0);
  ASSERT_EQ(fewer.columns.size(), 3u);
  EXPECT_FALSE(fewer.columns[0].IsCalculated());
  EXPECT_EQ(fewer.columns[0].field, 0);
  EXPECT_EQ(fewer.columns[1].expression, "Length(Code)");
  EXPECT_EQ(fewer.columns[2].field, 2);
}

TEST(CustomFileListTest, TheModeBitsChooseTheToolbar) {
  const struct {
    std::uint32_t modes;
    std::int16_t tools;
    bool searchField;
  } cases[] = {
      {0x8000, -9999, true},         // the standard list tools
      {0x10000, -9999, false},       // no search field
      {0x20000, -9998, true},        // read-only tools
      {0x60000, -1, true},           // read-only without tools
      {0x70000, kNoToolbar, false},  // no toolbar at all
  };
  for (const auto& c : cases) {
    ScriptListWindow request;
    request.modes = c.modes;
    CCustomFileList list(request, std::string(), false);
    EXPECT_EQ(list.ToolSet(), c.tools) << std::hex << c.modes;
    EXPECT_EQ(list.OffersSearchField(), c.searchField) << std::hex << c.modes;
    EXPECT_EQ(list.Kind().recordKind, -1) << "no record window named";
  }
  // The pane's selection rules come from the low bits of the modes: one row at a time.
  ScriptListWindow single;
  single.modes = kListSelectable | kListSingle;
  EXPECT_EQ(CCustomFileList(single, std::string(), true).PaneFlags(), kListSelectable | kListSingle);
  ScriptListWindow named;
  named.recordWindow = "NameCard";
  EXPECT_EQ(CCustomFileList(named, std::string(), false).Kind().recordKind, kCustomRecordWindowType);
  EXPECT_EQ(CCustomFileList(named, std::string(), true).Kind().recordKind, -1) << "a modal list opens none";
  named.modes = kListReadOnly;
  EXPECT_EQ(CCustomFileList(named, std::string(), false).Kind().recordKind, -1) << "nor does a read-only one";
}

// A modal list window needs a definition whose item 1 is the list.
TEST(CustomFileListTest, AModalListsDefinitionBeginsWithAList) {
  const auto definition = [](const char* first) {
    return WindowDefinitionFromText(std::string(R"({"ID":"L","title":"L","bounds":{"left":0,"top":0,"right":200,"bottom":100},"kind":8,"flags":1,"positioning":3,"numitems":2,"items":[{"kind":")") +
                                    first + R"(","itemID":"A","flags":"ENABLED|VISIBLE","bounds":{"left":0,"top":0,"right":100,"bottom":50}},
{"kind":"OKButton","itemID":"B_OK","title":"OK","flags":"ENABLED|VISIBLE","bounds":{"left":100,"top":60,"right":190,"bottom":90}}]})");
  };
  EXPECT_TRUE(DefinitionStartsWithList(definition("List")));
  EXPECT_FALSE(DefinitionStartsWithList(definition("Button")));
  EXPECT_FALSE(DefinitionStartsWithList("not a definition"));
}

}  // namespace
