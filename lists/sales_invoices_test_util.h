// Test support for the commands of one highlighted sales invoice: the Transactions window
// opened from the menu on its Sales Invoices view, and the check that a command is offered
// for one highlighted row and not for two (the first row stays highlighted).
#pragma once

#include <gtest/gtest.h>

#include "app/command_dispatch.h"
#include "foundation/int_set.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "lists/transaction_list.h"
#include "platform/window/window_system.h"
#include "ui/framework/bartender.h"

namespace sales_invoices_test {

inline CTransList* OpenOnSalesInvoices(CWindowSystem& ws) {
  EXPECT_TRUE(DispatchAppCommand(kShowTransactionsCommand).ran);
  ws.RunUntilIdle();
  CTransList* window = CurrentTransactionList();
  if (window) EXPECT_TRUE(window->SwitchView(kSalesInvoicesView));
  return window;
}

inline void ExpectOfferedForOneRowOnly(CBartender& bartender, CRecordList& list, std::int32_t command) {
  ASSERT_GE(list.Rows(), 2);
  list.selection.SelectNone();
  list.selection.Set().Select(0);
  list.selection.Set().Select(1);
  bartender.UpdateMenus();
  EXPECT_FALSE(bartender.IsMenuCommandEnabled(command)) << command << " with two rows";
  list.selection.Set().Clear(1);
  bartender.UpdateMenus();
  EXPECT_TRUE(bartender.IsMenuCommandEnabled(command)) << command << " with one row";
}

}  // namespace sales_invoices_test
