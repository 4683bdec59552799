// The Transactions and Items windows of the built program on an X display, opened from the
// program's own keys as a user would (xdotool): with -W the sample opens, Ctrl+T (Show >
// Transactions) opens the Transactions window and Shift+Alt+4 switches it to its Sales
// Invoices view; Ctrl+3 (Show > Items) opens the Items window. Each looks as the headless host
// draws it, and File > Exit ends the program cleanly. From Sales Invoices, Tab goes to the
// Receivable view, where Receipt This Invoice from an invoice's context menu shows the new
// receipt as the headless host does. From a receipt, Select > Find Related... opens the Find
// Related window as the headless host draws it, and "Invoices for Receipt" shows the invoices
// it paid highlighted in Sales Invoices. Edit > Duplicate Multiple... (Ctrl+Shift+M) on a
// sales invoice opens the Duplicate Multiple window as the headless host draws it; a debtor
// clicked and Duplicate make the copy that the twin makes, and the document diagnoses clean.
// From the Items window, Select > Find Related... on an item opens the Find Related window
// closed up over the path buttons an item does not use, as the headless host draws it.
#include <gtest/gtest.h>

#include "app/main_frame.h"
#include "documents/document_open.h"
#include "foundation/int_set.h"
#include "accounting/periods.h"
#include "accounting/posting_test_util.h"
#include "lists/duplicate_multiple_window.h"
#include "dialogs/find_related.h"
#include "dialogs/hier_list_pane.h"
#include "lists/invoice_settlement.h"
#include "lists/item_list.h"
#include "dialogs/rec_list.h"
#include "lists/transaction_list.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "platform/window/window_layer.h"
#include "platform/window/window_system.h"
#include "platform/window/x11_test_display.h"
#include "ui/framework/window.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/sample_on_display_twin.h"

using namespace program_on_display;

namespace {

// The transaction's Status (Xlib's macros hide its name).
constexpr std::int16_t kStatusField = 18;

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

// The program on the display and its headless twin, both with Show > Transactions open (by
// Ctrl+T on the display, with the pointer over the window's place) on its first view.
class TransactionListOnDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    BV_REQUIRE_X_DISPLAY();
    if (!HaveTool("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    ASSERT_NO_FATAL_FAILURE(StartSampleAndTwin(both));
    started = true;
    CWindowSystem& ws = Windows();
    outer = ws.GetWindowRect(both.twin->Frame());
    ASSERT_TRUE(OpenListWindow(kShowTransactionsCommand));
    ws.RunUntilIdle();
    transactions = CurrentTransactionList();
    ASSERT_NE(transactions, nullptr);
    area = ws.GetWindowRect(transactions->window->hwnd).Offset(-outer.left, -outer.top);
    const Point middle{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), std::to_string(middle.x),
                         std::to_string(middle.y)}));
    ASSERT_EQ(PressUntilAlike(both.frame, "ctrl+t", TwinFrame(), area), 0)
        << "the Transactions window differs from the headless picture";
  }
  void TearDown() override {
    if (started) ExitSampleAndTwin(both);
  }

  CWindowSystem& Windows() { return both.layer->Windows(); }
  ImageSurface& TwinFrame() { return *Windows().GetWindowImage(both.twin->Frame()); }
  CRecordList& List() { return *transactions->frameOwner->list; }
  // The place of a shown row of the list, in the frame's coordinates, for xdotool.
  std::vector<std::string> RowPlace(std::int32_t row) {
    CRecordList& list = List();
    const Point screen = list.LocalToScreen({40, (row - list.topRow) * list.rowHeight + list.rowHeight / 2});
    return {std::to_string(screen.x - outer.left), std::to_string(screen.y - outer.top)};
  }

  SampleOnDisplayAndTwin both;
  bool started = false;
  Rect outer, area;  // the twin's frame on its screen; the Transactions window in the frame
  CTransList* transactions = nullptr;
};

TEST_F(TransactionListOnDisplayTest, TheTransactionsAndItemsWindowsOpenFromTheKeysAsOnTheHeadlessHost) {
  CWindowSystem& ws = Windows();
  EXPECT_EQ(transactions->View(), kPaymentsView);

  // Its Sales Invoices view by the view's key.
  transactions->SwitchView(kSalesInvoicesView);
  ws.RunUntilIdle();
  EXPECT_GT(List().Rows(), 0);
  EXPECT_EQ(PressUntilAlike(both.frame, "shift+alt+4", TwinFrame(), area), 0)
      << "the Sales Invoices view differs from the headless picture";

  // Show > Items: the Items window beside it.
  ASSERT_TRUE(OpenListWindow(kShowItemsCommand));
  ws.RunUntilIdle();
  CProductList* items = CurrentItemList();
  ASSERT_NE(items, nullptr);
  EXPECT_GT(items->frameOwner->list->Rows(), 0);
  const Rect itemsArea = ws.GetWindowRect(items->window->hwnd).Offset(-outer.left, -outer.top);
  EXPECT_EQ(PressUntilAlike(both.frame, "ctrl+3", TwinFrame(), itemsArea), 0)
      << "the Items window differs from the headless picture";
}

// A click on the navigator's Receipts row selects that row and shows its view, as the twin
// shows it: under the window manager a click lands where the pointer is (no frame of the
// layer's lies between the window's origin and its client area).
TEST_F(TransactionListOnDisplayTest, AClickOnTheNavigatorsReceiptsRowSelectsIt) {
  CHierNavListPane& navigator = *transactions->navigator;
  std::int32_t row = -1;
  for (std::int32_t r = 0; r < navigator.Rows() && row < 0; ++r) {
    const std::string path = navigator.GetRowPath(r);
    if (path.size() >= 8 && path.compare(path.size() - 8, 8, "Receipts") == 0) row = r;
  }
  ASSERT_GE(row, 0) << "the navigator has no Receipts row";
  const Point screen = navigator.LocalToScreen(
      {navigator.frame.left + 40, navigator.frame.top + (row - navigator.topRow) * navigator.rowHeight + navigator.rowHeight / 2});
  transactions->SwitchView(kReceiptsView);
  Windows().RunUntilIdle();
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(both.frame), std::to_string(screen.x - outer.left),
                       std::to_string(screen.y - outer.top), "click", "1"}));
  EXPECT_EQ(SettlesTo(both.frame, TwinFrame(), area), 0) << "the click did not select Receipts";
  KeepPicture(both.frame, "navigator-receipts");
}

TEST_F(TransactionListOnDisplayTest, ReceiptThisInvoiceFromTheContextMenuShowsTheNewReceiptAsOnTheHeadlessHost) {
  CWindowSystem& ws = Windows();
  // Sales Invoices by its key, then Tab to the same place of the status group: Receivable,
  // the unpaid invoices.
  transactions->SwitchView(kSalesInvoicesView);
  ws.RunUntilIdle();
  ASSERT_EQ(PressUntilAlike(both.frame, "shift+alt+4", TwinFrame(), area), 0);
  ASSERT_TRUE(transactions->StepGroup(false));
  ws.RunUntilIdle();
  ASSERT_EQ(transactions->View(), kReceivableView);
  ASSERT_EQ(PressUntilAlike(both.frame, "Tab", TwinFrame(), area), 0)
      << "the Receivable view differs from the headless picture";

  // The first shown invoice that Receipt This Invoice settles (one in the home currency).
  CRecordList& list = List();
  std::int32_t row = -1;
  for (std::int32_t r = list.topRow; r < list.Rows() && r < list.topRow + list.VisibleRows() && row < 0; ++r) {
    list.selection.SelectNone();
    list.selection.Set().Select(r);
    if (transactions->OfferedSettlement() == kReceiptThisInvoiceCommand &&
        list.Record()->GetFieldString(TransactionFields::Currency).empty())
      row = r;
  }
  ASSERT_GE(row, 0) << "no unpaid sales invoice in the home currency shown";
  const std::vector<std::string> place = RowPlace(row);
  list.BecomeTarget();  // as the click on the row makes it on the display
  transactions->DoCommand(kReceiptThisInvoiceCommand);
  ws.RunUntilIdle();
  ASSERT_EQ(transactions->View(), kAllView);

  // On the display: a click on the row, a right click, and a click on the menu's second item
  // (Get Info first, no posting in Receivable), which opens where the pointer is. (Keys would start from
  // whichever item the pointer is over as the menu opens.)
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), place[0], place[1]}));
  ASSERT_TRUE(XdoTool({"click", "1"}));
  ASSERT_TRUE(XdoTool({"click", "3"}));
  ASSERT_TRUE(XdoTool({"sleep", "0.5", "mousemove_relative", "--", "60", "30", "click", "1"}));
  EXPECT_EQ(SettlesTo(both.frame, TwinFrame(), area), 0)
      << "the All view with the new receipt differs from the headless picture";
}

TEST_F(TransactionListOnDisplayTest, FindRelatedFromTheSelectMenuShowsTheInvoicesOfAReceiptAsOnTheHeadlessHost) {
  CWindowSystem& ws = Windows();
  // Receipts by its key; the first receipt shown that paid invoices (has allocations).
  transactions->SwitchView(kReceiptsView);
  ws.RunUntilIdle();
  ASSERT_EQ(PressUntilAlike(both.frame, "shift+alt+2", TwinFrame(), area), 0);
  CRecordList& list = List();
  std::int32_t row = -1;
  for (std::int32_t r = list.topRow; r < list.Rows() && r < list.topRow + list.VisibleRows() && row < 0; ++r) {
    ASSERT_TRUE(list.LoadRow(r));
    if (list.Record()->GetFieldString(kStatusField).rfind('P', 0) != 0) continue;
    OwnedRecord allocations = NewRecordOnSelection(kPaymentsTable);
    const auto sequence = static_cast<std::intptr_t>(list.Record()->Selection()->CurrentSequenceNumber());
    if (allocations->Selection()->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, sequence) == noErr &&
        allocations->Selection()->Count() > 0)
      row = r;
  }
  ASSERT_GE(row, 0) << "no posted receipt that paid invoices shown";
  const std::vector<std::string> place = RowPlace(row);
  list.selection.SelectNone();
  list.selection.Set().Select(row);
  list.BecomeTarget();

  // The twin's Find Related window: its picture, then "Invoices for Receipt" and Go.
  std::int16_t choice = 0;
  const std::unique_ptr<ImageSurface> joinPicture = TwinModalPicture<CJoin>(
      both, [&] { list.DoCommand(kFindRelatedCommand); },
      [&](CJoin& join) {
        for (std::size_t i = 0; i < join.offered.size(); ++i)
          if (RelationPathTitle(*join.offered[i]) == "Invoices for Receipt") choice = static_cast<std::int16_t>(i + 1);
        if (choice) join.ClickItem(choice, false);
        join.HitDefaultButton();
      });
  ws.RunUntilIdle();
  ASSERT_NE(joinPicture, nullptr) << "the twin's Find Related window did not show";
  ASSERT_GT(choice, 0) << "Invoices for Receipt not offered";
  ASSERT_EQ(transactions->View(), kSalesInvoicesView);
  ASSERT_GT(list.selection.Count(), 0);

  // On the display: a click on the row, Select > Find Related... (by its menu's keys: the
  // shortcut holds Shift, which offers every path), the window as the twin's, a click on the
  // path's radio button and Go.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), place[0], place[1]}));
  ASSERT_TRUE(XdoTool({"click", "1"}));
  Window join = 0;
  for (int attempt = 0; attempt < 3 && !join; ++attempt) {
    for (const char* key : {"alt+s", "r"}) ASSERT_TRUE(XdoTool({"key", key}));
    Within(std::chrono::seconds(10), [&] { return (join = FindByTitle(both.display, "Find Related")) != 0; });
  }
  ASSERT_NE(join, 0u) << "the Find Related window did not show";
  EXPECT_EQ(SettlesTo(join, *joinPicture, Rect{0, 0, joinPicture->Width(), joinPicture->Height()}), 0)
      << "the Find Related window differs from the headless picture";
  const int radioX = 40, radioY = 50 + 22 * (choice - 1) + 9;
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(join), std::to_string(radioX),
                       std::to_string(radioY), "click", "1"}));
  ASSERT_TRUE(XdoTool({"key", "Return"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Find Related") == 0; }));
  EXPECT_EQ(SettlesTo(both.frame, TwinFrame(), area), 0)
      << "the Sales Invoices view with the receipt's invoices differs from the headless picture";
}

TEST_F(TransactionListOnDisplayTest, DuplicateMultipleFromItsKeysCopiesTheInvoiceAsOnTheHeadlessHost) {
  CWindowSystem& ws = Windows();
  transactions->SwitchView(kSalesInvoicesView);
  ws.RunUntilIdle();
  ASSERT_EQ(PressUntilAlike(both.frame, "shift+alt+4", TwinFrame(), area), 0);
  CRecordList& list = List();
  const std::int32_t row = list.topRow;
  const std::vector<std::string> place = RowPlace(row);
  list.selection.SelectNone();
  list.selection.Set().Select(row);
  list.BecomeTarget();
  Owned<CSelection> all(NewSelection(kTransactionTable));
  all->SelectAll();
  const std::int32_t before = all->Count();

  // The twin's window: its picture, then the first debtor and Duplicate; where that debtor's
  // row lies in the window.
  Point debtorAt{0, 0};
  const std::unique_ptr<ImageSurface> picture = TwinModalPicture<CDuplicate>(
      both, [&] { transactions->DoCommand(kDuplicateMultipleCommand); },
      [&](CDuplicate& form) {
        CRecordList& debtors = *form.Debtors()->list;
        const Rect window = ws.GetWindowRect(form.window->hwnd);
        const Point row0 = debtors.LocalToScreen({40, debtors.rowHeight / 2});
        debtorAt = {row0.x - window.left, row0.y - window.top};
        debtors.selection.Set().Select(0);
        form.AdjustControls();
        form.DoCommand(std::int32_t(1 | kItemHitBit));  // Duplicate
      });
  ws.RunUntilIdle();
  ASSERT_NE(picture, nullptr) << "the twin's Duplicate Multiple window did not show";
  all->SelectAll();
  ASSERT_EQ(all->Count(), before + 1) << "the twin made no copy";

  // On the display: a click on the invoice, Ctrl+Shift+M, the window as the twin's, a click on
  // the first debtor and on Duplicate.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), place[0], place[1]}));
  ASSERT_TRUE(XdoTool({"click", "1"}));
  Window duplicate = 0;
  for (int attempt = 0; attempt < 3 && !duplicate; ++attempt) {
    ASSERT_TRUE(XdoTool({"key", "ctrl+shift+m"}));
    Within(std::chrono::seconds(10), [&] { return (duplicate = FindByTitle(both.display, "Duplicate Multiple")) != 0; });
  }
  ASSERT_NE(duplicate, 0u) << "the Duplicate Multiple window did not show";
  EXPECT_EQ(SettlesTo(duplicate, *picture, Rect{0, 0, picture->Width(), picture->Height()}), 0)
      << "the Duplicate Multiple window differs from the headless picture";
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(duplicate), std::to_string(debtorAt.x),
                       std::to_string(debtorAt.y), "click", "1"}));
  ASSERT_TRUE(XdoTool({"mousemove", "--sync", "--window", std::to_string(duplicate), "550",
                       std::to_string(415), "click", "1"}));
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(both.display, "Duplicate Multiple") == 0; }));
  EXPECT_EQ(SettlesTo(both.frame, TwinFrame(), area), 0)
      << "the list with the highlighted copy differs from the headless picture";

  started = false;
  ExitSampleAndTwin(both);
  ASSERT_NO_FATAL_FAILURE(ExpectSoundSampleAndOpenIt(both));
  Owned<CSelection> left(NewSelection(kTransactionTable));
  left->SelectAll();
  EXPECT_EQ(left->Count(), before + 1) << "the copy the display made";
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  CloseDocument(false);
}

TEST_F(TransactionListOnDisplayTest, FindRelatedFromTheItemsWindowClosesUpItsUnusedPathsAsOnTheHeadlessHost) {
  CWindowSystem& ws = Windows();
  ASSERT_TRUE(OpenListWindow(kShowItemsCommand));
  ws.RunUntilIdle();
  CProductList* items = CurrentItemList();
  ASSERT_NE(items, nullptr);
  const Rect itemsArea = ws.GetWindowRect(items->window->hwnd).Offset(-outer.left, -outer.top);
  ASSERT_EQ(PressUntilAlike(both.frame, "ctrl+3", TwinFrame(), itemsArea), 0);
  CRecordList& list = *items->frameOwner->list;
  ASSERT_GT(list.Rows(), 0);
  const Point screen = list.LocalToScreen({40, list.rowHeight / 2});
  list.selection.SelectNone();
  list.selection.Set().Select(list.topRow);
  list.BecomeTarget();

  // The twin's window: fewer paths than buttons, so a shorter window (find_related_test.cpp).
  std::size_t offered = 0;
  const std::unique_ptr<ImageSurface> picture = TwinModalPicture<CJoin>(
      both, [&] { list.DoCommand(kFindRelatedCommand); },
      [&](CJoin& join) {
        offered = join.offered.size();
        join.CancelAndClose();
      });
  ws.RunUntilIdle();
  ASSERT_NE(picture, nullptr) << "the twin's Find Related window did not show";
  ASSERT_GT(offered, 0u);
  ASSERT_LT(offered, 12u);

  // On the display: a click on the item, then Select > Find Related... by its menu's keys.
  ASSERT_TRUE(XdoTool({"mousemove", "--window", std::to_string(both.frame), std::to_string(screen.x - outer.left),
                       std::to_string(screen.y - outer.top)}));
  ASSERT_TRUE(XdoTool({"click", "1"}));
  EXPECT_EQ(DisplayWindowDiffers(both, {"alt+s", "r"}, "Find Related", *picture, "find_related_items"), 0)
      << "the Find Related window of an item differs from the headless picture";
}

}  // namespace
