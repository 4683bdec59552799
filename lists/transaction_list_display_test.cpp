// The Transactions and Items windows of the built program on an X display, opened from the
// program's own keys as a user would (xdotool): with -W the sample opens, Ctrl+T (Show >
// Transactions) opens the Transactions window and Shift+Alt+4 switches it to its Sales
// Invoices view; Ctrl+3 (Show > Items) opens the Items window. Each looks as the headless host
// draws it, and File > Exit ends the program cleanly.
#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "documents/document_open.h"
#include "lists/item_list.h"
#include "lists/rec_list.h"
#include "lists/transaction_list.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

// Presses the keys on the display until the frame's area looks as the twin's; the number of
// differing pixels at the end (0: alike).
int PressUntilAlike(Window frame, const std::string& keys, ImageSurface& expected, const Rect& area) {
  int differing = -1;
  for (int attempt = 0; attempt < 6 && differing != 0; ++attempt) {
    if (!XdoTool({"key", keys})) return -1;
    differing = SettlesTo(frame, expected, area);
  }
  return differing;
}

}  // namespace

TEST(TransactionListOnDisplayTest, TheTransactionsAndItemsWindowsOpenFromTheKeysAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  CWindowSystem& ws = both.layer->Windows();
  const Rect outer = ws.GetWindowRect(both.twin->Frame());

  // Show > Transactions: the window on its first view, Payments.
  ASSERT_TRUE(OpenListWindow(kShowTransactionsCommand));
  ws.RunUntilIdle();
  CTransList* transactions = CurrentTransactionList();
  ASSERT_NE(transactions, nullptr);
  EXPECT_EQ(transactions->View(), kPaymentsView);
  const Rect area = ws.GetWindowRect(transactions->window->hwnd).Offset(-outer.left, -outer.top);
  const Point middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), std::to_string(middle.x),
                       std::to_string(middle.y)}));
  EXPECT_EQ(PressUntilAlike(both.frame, "ctrl+t", *ws.GetWindowImage(both.twin->Frame()), area), 0)
      << "the Transactions window differs from the headless picture";

  // Its Sales Invoices view by the view's key.
  transactions->SwitchView(kSalesInvoicesView);
  ws.RunUntilIdle();
  EXPECT_GT(transactions->frameOwner->list->Rows(), 0);
  EXPECT_EQ(PressUntilAlike(both.frame, "shift+alt+4", *ws.GetWindowImage(both.twin->Frame()), area), 0)
      << "the Sales Invoices view differs from the headless picture";

  // Show > Items: the Items window beside it.
  ASSERT_TRUE(OpenListWindow(kShowItemsCommand));
  ws.RunUntilIdle();
  CProductList* items = CurrentItemList();
  ASSERT_NE(items, nullptr);
  EXPECT_GT(items->frameOwner->list->Rows(), 0);
  const Rect itemsArea = ws.GetWindowRect(items->window->hwnd).Offset(-outer.left, -outer.top);
  EXPECT_EQ(PressUntilAlike(both.frame, "ctrl+3", *ws.GetWindowImage(both.twin->Frame()), itemsArea), 0)
      << "the Items window differs from the headless picture";

  ExitSampleAndTwin(both);
}
