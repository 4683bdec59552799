// The Detail Description window from the transaction window's description: Ctrl+Down (and
// View Related Record) in E_DESC opens it on the whole text; OK puts the text edited back
// with the selection the field had and marks the transaction changed, Cancel leaves both
// alone; the window never gives back more than the field holds.
#include "trnentry/description_window.h"

#include <gtest/gtest.h>

#include <string>

#include "controls/edit_text.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/machine_event.h"

namespace {

using Item = CTrnForm::Item;

constexpr int kReturnKey = 13, kEscapeKey = 27;
constexpr std::int16_t kCtrlDown = 31;

class DescriptionWindowTest : public TransactionWindowTest {
 protected:
  // Ctrl+Down in the window's description while the Detail Description window is answered:
  // (focused) replace, when given, becomes its text, then the key closes it. The text it opened on.
  std::string EditWithKeys(CTrnForm& w, const char* replace, int key) {
    CMachineEvent control;
    control.synthesised = true;
    control.modifiers = 8;
    std::string opened = "<not opened>";
    RunAnswering<CDescriptionWindow>(
        [&](CDescriptionWindow& window) {
          opened = window.GetTextString(CDescriptionWindow::kText, 1024);
          if (replace) window.SetTextString(CDescriptionWindow::kText, replace);
        },
        key, [&] {
          w.DoKeyDown(kCtrlDown, control);
          return true;
        });
    return opened;
  }
};

TEST_F(DescriptionWindowTest, CtrlDownInTheDescriptionEditsItWhole) {
  CTrnForm* w = OpenRef("INV1002");
  ASSERT_NE(w, nullptr);
  const std::string stored = w->GetTextString(Item::kDesc);
  w->modified = false;
  w->SelectItem(Item::kDesc);
  // Cancel: nothing changes.
  EXPECT_EQ(EditWithKeys(*w, "Thrown away", kEscapeKey), stored);
  EXPECT_EQ(w->GetTextString(Item::kDesc), stored);
  EXPECT_FALSE(w->modified);
  // OK: the text comes back, the selection as it was, the transaction changed.
  auto* field = dynamic_cast<CXEditText*>(w->GetPane(Item::kDesc));
  ASSERT_NE(field, nullptr);
  field->SetSelection(1, 3);
  EXPECT_EQ(EditWithKeys(*w, "Widgets and fittings for the new showroom", kReturnKey), stored);
  EXPECT_EQ(w->GetTextString(Item::kDesc), "Widgets and fittings for the new showroom");
  EXPECT_TRUE(w->modified);
  std::int32_t start = 0, end = 0;
  field->GetSelection(start, end);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 3);
  // A text longer than the description holds comes back cut to it.
  EditWithKeys(*w, std::string(300, 'x').c_str(), kReturnKey);
  EXPECT_EQ(w->GetTextString(Item::kDesc, 1024), std::string(255, 'x'));
  Discard(*w);
}

// F2 in a line's open Description cell: the Detail Description window on the cell's text;
// OK puts the text back into the cell, and leaving the cell stores it as the line's.
TEST_F(DescriptionWindowTest, ViewRelatedRecordInADescriptionCellEditsTheLinesText) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Hit(*w, Item::kAdd);
  ASSERT_TRUE(Enter(*w, 0, 0, "4000"));
  const std::int32_t column = w->grid->FieldToColumn(DetailFields::Description);
  ASSERT_GE(column, 0);
  ASSERT_TRUE(Enter(*w, 0, column, "Short"));
  ASSERT_TRUE(w->grid->ActivateCell({column, 0}));
  const std::string longer = "Widgets for the showroom, delivered in two lots, the second after the fitting";
  std::string opened = "<not opened>";
  RunAnswering<CDescriptionWindow>(
      [&](CDescriptionWindow& window) {
        opened = window.GetTextString(CDescriptionWindow::kText, 1024);
        window.SetTextString(CDescriptionWindow::kText, longer);
      },
      kReturnKey, [&] {
        w->grid->DoCommand(3052);
        return true;
      });
  EXPECT_EQ(opened, "Short");
  ASSERT_TRUE(w->grid->CommitCell());
  EXPECT_EQ(Cell(*w, 0, column), longer);
  Discard(*w);
}

}  // namespace
