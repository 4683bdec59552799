// Journey of the forms designer's list column editor: a double click on a list of a layout
// opened with File > Open... edits its columns in place; the Edit menu's record commands
// then read New Column, Duplicate Column ..., and New Column adds a column that the saved
// layout keeps, the list as wide as its columns.
#include <string>

#include "forms/list_item.h"
#include "journeys/designer_journey.h"

namespace {

class ListColumnEditorJourney : public CDesignerJourney {
 protected:
  // An invoice layout with a list of one column across most of the form.
  static FormLayout OneColumnList() {
    FormLayout layout = form_test::Layout("INVC", 720, 300);
    Owned<CFormItem> item(new CListItem);
    auto* list = static_cast<CListItem*>(item.get());
    list->rect = {10, 10, 500, 200};
    list->headingHeight = 16;
    CListColumn column;
    column.width = 200;
    column.heading = "Item";
    column.expression = "Detail.ItemCode";
    list->columns.push_back(column);
    layout.sections[0].push_back(std::move(item));
    return layout;
  }
};

TEST_F(ListColumnEditorJourney, NewColumnAddsAColumnToTheListBeingEdited) {
  FormLayout layout = OneColumnList();
  std::string path;
  const std::string designer = StartDesigning("Lines.invc", layout, path);
  ASSERT_FALSE(designer.empty()) << Screen();
  EXPECT_FALSE(MenuItemEnabled({"Edit", "New Object"})) << "the designer's own titles while no list is edited";

  // Inside the list whether the rulers count centimetres or inches.
  ClickAt(AtRulerUnits(designer, 2.5, 2.5), 2);
  EXPECT_TRUE(MenuItemEnabled({"Edit", "New Column"})) << Screen();
  Choose({"Edit", "New Column"});
  Keys("ctrl+s");
  ASSERT_NO_FATAL_FAILURE(Exit());

  FormLayout saved;
  ASSERT_NO_FATAL_FAILURE(ReadSaved(path, saved));
  ASSERT_EQ(saved.sections[0].size(), 1u);
  auto* list = dynamic_cast<CListItem*>(saved.sections[0][0].get());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->columns.size(), 2u);
  EXPECT_EQ(list->columns[0].heading, "Item");
  EXPECT_EQ(list->columns[1].width, 96);
  ExpectSoundBooks();
}

}  // namespace
