// Tasks and document windows: a drag of the selected layout items through CDragger, done,
// undone and redone from the Undo item, whose text reads "Undo Move" and "Redo Move" (and
// "Undo " alone without a task); undo puts every item back and restores the selection of
// the moved ones; a marquee dragged back to its start stores an empty rectangle.
#include "ui/framework/task.h"

#include <gtest/gtest.h>

#include "forms/form_item.h"
#include "ui/framework/document_window.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

class TaskTest : public FrameworkTest {};

TEST_F(TaskTest, UndoAndRedoOfAMoveNameTheUndoItem) {
  Owned<CFormItem> a = new_by_id('fRCT'), b = new_by_id('fRCT'), c = new_by_id('fRCT');
  a->rect = {10, 10, 50, 30};
  b->rect = {100, 10, 140, 30};
  c->rect = {10, 100, 50, 130};
  a->selected = b->selected = true;
  auto* document = new CDocument;
  document->InitDocument(&application);
  EXPECT_EQ(UndoItemText(nullptr, false), "Undo ");

  auto* drag = new CDragger;
  drag->Init({a.get(), b.get(), c.get()}, nullptr);
  TrackTask(*drag, {{20, 20}, {25, 22}, {32, 27}}, {0, 0, 1000, 1000});
  EXPECT_EQ(drag->Offset(), (Point{12, 7}));
  b->selected = false;  // the selection changes after the drag; Do moves what was selected
  c->selected = true;
  drag->DoTask();
  document->NotifyTask(drag, 0, 0);
  EXPECT_TRUE(document->dirty);
  EXPECT_EQ(a->rect, (Rect{22, 17, 62, 37}));
  EXPECT_EQ(b->rect, (Rect{112, 17, 152, 37}));
  EXPECT_EQ(c->rect, (Rect{10, 100, 50, 130}));
  EXPECT_TRUE(a->selected && b->selected && !c->selected);
  EXPECT_EQ(bartender->GetCmdText(kUndoCommand), "Undo Move\tCtrl+Z");

  document->DoCommand(kUndoCommand);
  EXPECT_EQ(a->rect, (Rect{10, 10, 50, 30}));
  EXPECT_EQ(b->rect, (Rect{100, 10, 140, 30}));
  EXPECT_EQ(bartender->GetCmdText(kUndoCommand), "Redo Move\tCtrl+Z");
  document->DoCommand(kUndoCommand);
  EXPECT_EQ(a->rect, (Rect{22, 17, 62, 37}));
  EXPECT_TRUE(a->selected && b->selected && !c->selected);
  EXPECT_EQ(bartender->GetCmdText(kUndoCommand), "Undo Move\tCtrl+Z");
  document->dirty = false;
  document->Dispose();
}

TEST(MarqueeTest, ADragBackToItsStartStoresAnEmptyRectangle) {
  Rect result{1, 1, 1, 1};
  CMarquee band(&result);
  TrackTask(band, {{40, 40}, {80, 10}, {40, 40}}, {0, 0, 500, 500});
  EXPECT_EQ(result, (Rect{40, 40, 40, 40}));
  TrackTask(band, {{40, 40}, {10, 70}}, {0, 0, 500, 500});
  EXPECT_EQ(result, (Rect{10, 40, 40, 70}));
  // Points are clamped to the bounds.
  TrackTask(band, {{40, 40}, {900, -5}}, {0, 0, 500, 500});
  EXPECT_EQ(result, (Rect{40, 0, 499, 40}));
}

}  // namespace
