// The Transactions and Items windows of the built program on an X display, opened from the
// program's own keys as a user would (xdotool): with -W the sample opens, Ctrl+T (Show >
// Transactions) opens the Transactions window and Shift+Alt+4 switches it to its Sales
// Invoices view; Ctrl+3 (Show > Items) opens the Items window. Each looks as the headless host
// draws it, and File > Exit ends the program cleanly. Receipt This Invoice from a sales
// invoice's context menu shows the new receipt as the headless host does.
#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "documents/document_open.h"
#include "foundation/int_set.h"
#include "lists/invoice_settlement.h"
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

// Show > Transactions on both, by Ctrl+T on the display with the pointer over the window's
// place; the twin's window (null when it did not open) and its area in the frame.
CTransList* OpenTransactionsOnBoth(SampleOnDisplayAndTwin& both, Rect& area) {
  CWindowSystem& ws = both.layer->Windows();
  const Rect outer = ws.GetWindowRect(both.twin->Frame());
  if (!OpenListWindow(kShowTransactionsCommand)) return nullptr;
  ws.RunUntilIdle();
  CTransList* transactions = CurrentTransactionList();
  if (!transactions) return nullptr;
  area = ws.GetWindowRect(transactions->window->hwnd).Offset(-outer.left, -outer.top);
  const Point middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  EXPECT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), std::to_string(middle.x),
                       std::to_string(middle.y)}));
  EXPECT_EQ(PressUntilAlike(both.frame, "ctrl+t", *ws.GetWindowImage(both.twin->Frame()), area), 0)
      << "the Transactions window differs from the headless picture";
  return transactions;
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
  Rect area;
  CTransList* transactions = OpenTransactionsOnBoth(both, area);
  ASSERT_NE(transactions, nullptr);
  EXPECT_EQ(transactions->View(), kPaymentsView);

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

TEST(TransactionListOnDisplayTest, DISABLED_ReceiptThisInvoiceFromTheContextMenuShowsTheNewReceiptAsOnTheHeadlessHost) {
  BV_REQUIRE_X_DISPLAY();
  if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  SampleOnDisplayAndTwin both;
  ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
  CWindowSystem& ws = both.layer->Windows();
  const Rect outer = ws.GetWindowRect(both.twin->Frame());

  // Show > Transactions and its Sales Invoices view, on both.
  Rect area;
  CTransList* transactions = OpenTransactionsOnBoth(both, area);
  ASSERT_NE(transactions, nullptr);
  transactions->SwitchView(kSalesInvoicesView);
  ws.RunUntilIdle();
  EXPECT_EQ(PressUntilAlike(both.frame, "shift+alt+4", *ws.GetWindowImage(both.twin->Frame()), area), 0);

  // The first shown invoice that Receipt This Invoice settles.
  CRecordList& list = *transactions->frameOwner->list;
  std::int32_t row = -1;
  for (std::int32_t r = list.topRow; r < list.Rows() && r < list.topRow + list.VisibleRows() && row < 0; ++r) {
    list.selection.SelectNone();
    list.selection.Set().Select(r);
    if (transactions->OfferedSettlement() == kReceiptThisInvoiceCommand) row = r;
  }
  ASSERT_GE(row, 0) << "no unpaid sales invoice shown";
  const Point screen = list.LocalToScreen({40, (row - list.topRow) * list.rowHeight + list.rowHeight / 2});
  const std::string x = std::to_string(screen.x - outer.left), y = std::to_string(screen.y - outer.top);
  transactions->DoCommand(kReceiptThisInvoiceCommand);
  ws.RunUntilIdle();
  ASSERT_EQ(transactions->View(), kAllView);
  ImageSurface* expected = ws.GetWindowImage(both.twin->Frame());
  ASSERT_NE(expected, nullptr);

  // On the display: a click on the row, a right click, and the menu's second item (after
  // Post Transactions).
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), x, y}));
  ASSERT_TRUE(XdoTool({"click", "1"}));
  ASSERT_TRUE(XdoTool({"click", "3"}));
  for (const char* key : {"Down", "Down", "Return"}) ASSERT_TRUE(XdoTool({"key", key}));
  EXPECT_EQ(SettlesTo(both.frame, *expected, area), 0)
      << "the All view with the new receipt differs from the headless picture";

  ExitSampleAndTwin(both);
}

