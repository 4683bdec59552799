// Tasks and document windows: a move tracked by the mouse, done, undone and redone from the
// Undo item, whose text reads "Undo Move" and "Redo Move" (and "Undo " alone without a
// task); a marquee dragged back to its start stores an empty rectangle.
#include "ui/framework/task.h"

#include <gtest/gtest.h>

#include "ui/framework/document_window.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

class TaskTest : public FrameworkTest {};

// Moves the rectangles by the offset the drag tracked; undo moves them back.
class CShiftTask : public CMouseTask {
 public:
  explicit CShiftTask(std::vector<Rect*> rects) : mRects(std::move(rects)) { SetTaskKind(kTaskMove); }
  void KeepTracking(Point current, Point, Point start) override { mOffset = {current.x - start.x, current.y - start.y}; }
  void EndTracking(Point current, Point previous, Point start) override { KeepTracking(current, previous, start); }
  void DoTask() override { Shift(mOffset.x, mOffset.y); }
  void UndoTask() override { Shift(-mOffset.x, -mOffset.y); }
  void RedoTask() override { DoTask(); }
  Point Offset() const { return mOffset; }

 private:
  void Shift(std::int32_t h, std::int32_t v) {
    for (Rect* r : mRects) *r = r->Offset(h, v);
  }
  std::vector<Rect*> mRects;
  Point mOffset{0, 0};
};

TEST_F(TaskTest, UndoAndRedoOfAMoveNameTheUndoItem) {
  Rect a{10, 10, 50, 30}, b{100, 10, 140, 30};
  auto* document = new CDocument;
  document->InitDocument(&application);
  EXPECT_EQ(UndoItemText(nullptr, false), "Undo ");

  auto* move = new CShiftTask({&a, &b});
  TrackTask(*move, {{20, 20}, {25, 22}, {32, 27}}, {0, 0, 1000, 1000});
  EXPECT_EQ(move->Offset(), (Point{12, 7}));
  move->DoTask();
  document->NotifyTask(move, 0, 0);
  EXPECT_TRUE(document->dirty);
  EXPECT_EQ(a, (Rect{22, 17, 62, 37}));
  EXPECT_EQ(bartender->GetCmdText(kUndoCommand), "Undo Move\tCtrl+Z");

  document->DoCommand(kUndoCommand);
  EXPECT_EQ(a, (Rect{10, 10, 50, 30}));
  EXPECT_EQ(b, (Rect{100, 10, 140, 30}));
  EXPECT_EQ(bartender->GetCmdText(kUndoCommand), "Redo Move\tCtrl+Z");
  document->DoCommand(kUndoCommand);
  EXPECT_EQ(a, (Rect{22, 17, 62, 37}));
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
