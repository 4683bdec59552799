// Drilling down from the transaction window's code fields on the headless host over the
// sample: the name, item and contra account buttons open their record's window; View
// Related Record (F2) and Ctrl+Down in the name field do the same; a code that names no
// single record opens nothing. Ctrl+Tab in a header field moves into the lines; Alt with a
// digit chooses the type of a new transaction as the type menu's items do.
#include <gtest/gtest.h>

#include "recwin/account_window.h"
#include "recwin/item_window.h"
#include "recwin/name_window.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "platform/window/window_types.h"
#include "ui/framework/machine_event.h"

namespace {

using Item = CTrnForm::Item;

class DrillTest : public TransactionWindowTest {
 protected:
  // The open form of that FORM id in the target's chain; null when there is none.
  static CForm* OpenForm(std::int16_t formID) {
    for (CBureaucrat* b = gGopher; b; b = b->supervisor)
      if (auto* form = dynamic_cast<CForm*>(b); form && form->formID == formID) return form;
    return nullptr;
  }
};

TEST_F(DrillTest, TheButtonsBesideCodesOpenTheirRecords) {
  struct Case {
    std::int16_t field, button;
    const char* code;
    std::int16_t form;  // 0: nothing opens
  };
  const Case cases[] = {{Item::kName, Item::kNameInfo, "DELTA", kNameForm},
                        {Item::kName, Item::kNameInfo, "NOBODY", 0},
                        {Item::kProdCode, Item::kProductButton, "W100", kItemForm},
                        {Item::kProdCode, Item::kProductButton, "", 0},
                        {Item::kWriteOffAccount, Item::kWriteOffButton, "1300-RETL", kAccountForm}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    CTrnForm* w = OpenNewTransactionWindow(kTransJN);
    ASSERT_NE(w, nullptr);
    ws.RunUntilIdle();
    w->SetTextString(c.field, c.code);
    Hit(*w, c.button);
    ws.RunUntilIdle();
    CForm* opened = OpenForm(c.form ? c.form : kNameForm);
    EXPECT_EQ(opened != nullptr, c.form != 0);
    if (opened) opened->CancelAndClose();
    ws.RunUntilIdle();
    Discard(*w);
  }
}

TEST_F(DrillTest, ViewRelatedRecordAndCtrlDownInTheNameOpenTheName) {
  for (const bool key : {false, true}) {
    SCOPED_TRACE(key ? "Ctrl+Down" : "F2");
    CTrnForm* w = OpenNewTransactionWindow(kTransDI);
    ASSERT_NE(w, nullptr);
    ws.RunUntilIdle();
    w->SetTextString(Item::kName, "DELTA");
    w->SelectItem(Item::kName);
    ASSERT_EQ(w->CurrentItemIndex(), Item::kName);
    if (key) {
      host.KeyDown(VK_CONTROL);
      ws.RunUntilIdle();
      w->DoKeyDown(31, CMachineEvent{});
      host.KeyUp(VK_CONTROL);
    } else {
      w->DoCommand(3052);
    }
    ws.RunUntilIdle();
    CForm* opened = OpenForm(kNameForm);
    ASSERT_NE(opened, nullptr);
    opened->CancelAndClose();
    ws.RunUntilIdle();
    Discard(*w);
  }
}

TEST_F(DrillTest, AltAndADigitChooseTheTypeOfANewTransaction) {
  CMachineEvent alt;
  alt.message = WM_SYSCHAR;
  // The type menu's items 1-5 and 7-9 (6 is a separator): Alt+6 chooses Quote.
  const struct {
    char digit;
    std::uint16_t type;
  } cases[] = {{'1', kTransCP}, {'4', kTransDI}, {'5', kTransJN}, {'6', kTransQU}, {'8', kTransPO}};
  CTrnForm* w = OpenNewTransactionWindow(kTransCR);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.digit);
    w->DoKeyDown(c.digit, alt);
    EXPECT_EQ(w->typeCode, c.type);
  }
  Discard(*w);
  // A stored transaction keeps its type.
  CTrnForm* stored = OpenRef("INV1002");
  ASSERT_NE(stored, nullptr);
  stored->DoKeyDown('1', alt);
  EXPECT_EQ(stored->typeCode, kTransDI);
  stored->CancelAndClose();
}

TEST_F(DrillTest, CtrlTabAndTabPastTheHeaderMoveIntoTheLines) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  Type(*w, Item::kName, "DELTA");
  for (std::int32_t row = 0; row < 2; ++row) {
    Hit(*w, Item::kAdd);
    ASSERT_TRUE(Enter(*w, row, 0, "4000"));
  }
  w->grid->CommitCell();
  w->SelectItem(Item::kDesc);
  ASSERT_EQ(w->CurrentItemIndex(), Item::kDesc);
  CMachineEvent control;
  control.synthesised = true;
  control.modifiers = 8;
  w->DoKeyDown(9, control);
  EXPECT_EQ(w->grid->currentCell.row, 0);
  EXPECT_EQ(w->grid->currentCell.column, 0);
  // Shift+Tab before the first item goes to the last line's last cell.
  w->grid->CommitCell();
  w->SelectItem(Item::kName);
  w->TabToPreviousItem();
  EXPECT_EQ(w->grid->currentCell.row, 1);
  Discard(*w);
}

TEST_F(DrillTest, CtrlDownInThePaymentMethodOpensThePayersDetailsAndKeepsTheFocus) {
  CTrnForm* w = OpenNewTransactionWindow(kTransCR);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  w->SelectItem(Item::kPayMethod);
  ASSERT_EQ(w->CurrentItemIndex(), Item::kPayMethod);
  CMachineEvent control;
  control.synthesised = true;
  control.modifiers = 8;
  std::int16_t opened = 0;
  RunAnswering<CForm>([&](CForm& details) { opened = details.formID; }, 27, [&] {
    w->DoKeyDown(31, control);
    return true;
  });
  EXPECT_EQ(opened, 28062);
  EXPECT_EQ(w->CurrentItemIndex(), Item::kPayMethod);
  Discard(*w);
}

}  // namespace
