// Drilling down from the transaction window's code fields on the headless host over the
// sample: the name, item and contra account buttons open their record's window; View
// Related Record (F2) and Ctrl+Down in the name field do the same; a code that names no
// single record opens nothing.
#include <gtest/gtest.h>

#include "recwin/account_window.h"
#include "recwin/item_window.h"
#include "recwin/name_window.h"
#include "trnentry/transaction_window_test_fixture.h"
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

}  // namespace
