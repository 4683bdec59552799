// Reorder Products over the sample with its progress window: Stop pressed as the bar first
// moves ends the run after the first item, the orders made so far written and the window
// closed; the books balance and diagnose clean afterwards.
#include "books/item_reorder.h"

#include <gtest/gtest.h>

#include "lists/stopping_progress_test_util.h"
#include "platform/progress.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"

namespace {

using list_test::StoppingDisplay;

class ItemReorderTest : public recwin_test::RecordWindowTest {
 protected:
  void TearDown() override {
    SetProgressDisplay(outer);
    RecordWindowTest::TearDown();
  }
  ProgressDisplay* outer = InstalledProgressDisplay();
};

TEST_F(ItemReorderTest, StopEndsTheRunAfterTheItemsDoneAndWritesTheirOrders) {
  // Every item far below its reorder level: each bought one with a supplier would be ordered.
  Owned<CSelection> items(NewSelection(kProductTable));
  items->SelectAll();
  std::int32_t wanted = 0;
  Owned<CRecord> item(NewRecordForTable(kProductTable));
  item->AttachSelection(static_cast<CSelection*>(items->Clone()));
  item->ownsSelection = 1;
  for (std::int32_t i = 0; i < item->Selection()->Count(); ++i) {
    item->Selection()->SetCursor(i);
    item->ReadWithLock();
    SetDoubleField(*item, ProductFields::ReorderLevel, 1e6);
    ASSERT_EQ(item->Write(), noErr);
    item->Selection()->UnlockCurrentRecord();
    wanted += !item->GetFieldString(ProductFields::Supplier).empty() &&
              (RawField32(*item, ProductFields::Flags) & kItemWeBuy) != 0;
  }
  ASSERT_GT(wanted, 2);
  StoppingDisplay display;
  SetProgressDisplay(&display);
  TheHeadlessUIPort().QueueAnswer(1);  // Reorder (some items are not bought)
  const ReorderOutcome stopped = ReorderProducts(*items, "", 0, nullptr);
  EXPECT_EQ(display.presses, 1);
  EXPECT_EQ(gProgress, nullptr) << "the window closed";
  EXPECT_LE(stopped.lines, 1) << "only the first item was looked at, of " << wanted;
  EXPECT_EQ(std::int32_t(stopped.made.size()), stopped.orders);
  ExpectHealthy();
}

}  // namespace
