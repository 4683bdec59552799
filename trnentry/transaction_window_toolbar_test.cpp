// The transaction window's toolbar on the headless host over the sample: the band above the
// items holds the type menu, Reverse, Info, the layout menu and Add Note; the type tool
// names the type and shows its icon, follows a type change and shows the type there is when
// a change is refused; a layout chosen from the layout menu shows its rows. A document
// script's Before handler gives the window a tool, and a click on it runs the script's
// handler with the window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "controls/toolbar.h"
#include "foundation/helper_script.h"
#include "trnentry/scripted_transaction_window_test_fixture.h"
#include "trnentry/transaction_kinds.h"
#include "ui/framework/window.h"

namespace {

using Item = CTrnForm::Item;

std::vector<std::int32_t> ToolCommands(const CToolbar& toolbar) {
  std::vector<std::int32_t> commands;
  for (const CToolIcon* tool : toolbar.tools) commands.push_back(tool->toolCommand);
  return commands;
}

std::int32_t TopOf(CForm& form, std::int16_t item) {
  CPane* pane = form.GetPane(item);
  return pane->frame.top - pane->originV;
}

TEST_F(TransactionWindowTest, TheToolbarAboveTheItemsFollowsTheTransactionType) {
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  CToolbar* toolbar = w->Toolbar();
  ASSERT_NE(toolbar, nullptr);
  EXPECT_EQ(ToolCommands(*toolbar), (std::vector<std::int32_t>{3015, 3014, 3053, 3015, 6950}));
  // The items stand below the band; the grid of lines gave up its height, so that the
  // items below it keep their places.
  const std::int32_t band = toolbar->height + 1;
  EXPECT_EQ(TopOf(*w, Item::kName), std::lround(12 * w->scale) + band);
  EXPECT_EQ(TopOf(*w, Item::kList), std::lround(200 * w->scale) + band);
  const CPane* lines = w->GetPane(Item::kList);
  EXPECT_LT(lines->frame.bottom - lines->originV, TopOf(*w, Item::kAdd));
  Rect client;
  w->window->GetFrame(client);
  const CPane* ok = w->GetPane(Item::kOK);
  EXPECT_LE(ok->frame.bottom - ok->originV, client.Height());

  CMenuToolIcon* type = w->TypeTool();
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->label, "Sales Invoice");
  EXPECT_EQ(type->icon, LookOfType(kTransDI)->icon);
  EXPECT_EQ(type->current, 4);

  // Payment from the type menu: the window becomes a new payment.
  toolbar->DoCommand(type->ItemCommand(1));
  EXPECT_EQ(w->typeCode, kTransCP);
  EXPECT_EQ(type->label, "Payment");
  EXPECT_EQ(type->icon, LookOfType(kTransCP)->icon);
  EXPECT_EQ(type->current, 1);

  // Journal, then a payment again: the journal's reference label is the FORM's, the
  // payment's its own.
  toolbar->DoCommand(type->ItemCommand(5));
  EXPECT_EQ(w->typeCode, kTransJN);
  EXPECT_EQ(w->GetTextString(Item::kRefLabel), "Ref #:");
  toolbar->DoCommand(type->ItemCommand(1));
  EXPECT_EQ(w->GetTextString(Item::kRefLabel), "Cheque #:");

  // Refused after something was typed: the tool shows the payment still.
  Type(*w, Item::kDesc, "Rent");
  TheHeadlessUIPort().QueueAnswer(2);  // No
  toolbar->DoCommand(type->ItemCommand(9));  // Purchase Order
  EXPECT_EQ(w->typeCode, kTransCP);
  EXPECT_EQ(type->label, "Payment");

  // Show Analysis Fields from the layout menu.
  auto* layout = dynamic_cast<CMenuToolIcon*>(toolbar->tools[3]);
  ASSERT_NE(layout, nullptr);
  EXPECT_FALSE(Shown(*w, Item::kAnalysis));
  toolbar->DoCommand(layout->ItemCommand(2));
  EXPECT_TRUE(w->analysisRowShown);
  EXPECT_TRUE(Shown(*w, Item::kAnalysis));
  Discard(*w);
}

using TransactionToolbarScriptTest = ScriptedTransactionWindowTest;

TEST_F(TransactionToolbarScriptTest, AScriptsToolRunsItsHandlerWithTheWindow) {
  LoadScript("Tools",
             "on Before(w)\n"
             "  InstallToolbarIcon(w, \"Tidy\")\n"
             "end\n"
             "on Tidy(w)\n"
             "  SetFieldValue(w, \"E_DESC\", \"Tidied by Tools\")\n"
             "end\n");
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  ws.RunUntilIdle();
  CToolbar* toolbar = w->Toolbar();
  ASSERT_NE(toolbar, nullptr);
  CToolIcon* tool = toolbar->FindToolByCommand(kFirstScriptButtonCommand);
  ASSERT_NE(tool, nullptr) << "the script's Before gave the window no tool";
  EXPECT_EQ(tool->label, "Tidy");
  EXPECT_EQ(toolbar->tools.back(), tool) << "after the window's own tools";
  // Before runs again for the next record: the tool is there once.
  gHelperScript->RunWindowHandler(*w, "Tools:Before");
  EXPECT_EQ(toolbar->FindToolByCommand(kFirstScriptButtonCommand + 1), nullptr);
  w->UpdateMenus();
  toolbar->DoCommand(tool->toolCommand);
  EXPECT_EQ(w->GetTextString(Item::kDesc), "Tidied by Tools");
  Discard(*w);
}

}  // namespace
