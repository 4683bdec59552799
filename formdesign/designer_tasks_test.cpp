// The designer's editing tasks on plain item lists: each is done, undone and redone, and
// the list, the selection and the geometry are checked after every step.
#include "formdesign/designer_tasks.h"

#include <gtest/gtest.h>

#include "formdesign/item_clip.h"
#include "forms/field_item.h"
#include "forms/line_item.h"
#include "forms/rect_item.h"
#include "forms/text_item.h"
#include "platform/window/clipboard.h"

namespace {

// The list owns each item from the moment it is added. Items start unselected, so a test marks the
// ones it wants.
FormItemList Rects(const std::vector<Rect>& rects) {
  FormItemList items;
  for (const Rect& r : rects) {
    auto* item = new CRectItem;
    item->rect = r;
    items.emplace_back(item);
  }
  return items;
}

std::vector<Rect> RectsOf(FormItemList& items) {
  std::vector<Rect> out;
  for (Owned<CFormItem>& item : items) out.push_back(item->GetRect());
  return out;
}

std::vector<bool> Selection(const FormItemList& items) {
  std::vector<bool> out;
  for (const Owned<CFormItem>& item : items) out.push_back(item->selected);
  return out;
}

TEST(DesignerTasksTest, ClearingItemsTwoAndFourOfFiveAndUndoingPutsThemBackSelected) {
  FormItemList items = Rects({{0, 0, 10, 10}, {20, 0, 30, 10}, {40, 0, 50, 10}, {60, 0, 70, 10}, {80, 0, 90, 10}});
  // Comparing addresses shows that undo brings back the very same objects, not equal copies.
  const std::vector<CFormItem*> before = ItemPointers(items);
  before[1]->selected = before[3]->selected = true;
  // Held by an owner so that the test can dispose the task while it still holds the cleared items.
  Owned<CClearObjTask> clear(new CClearObjTask(items, nullptr));
  clear->DoTask();
  EXPECT_EQ(ItemPointers(items), (std::vector<CFormItem*>{before[0], before[2], before[4]}));
  before[0]->selected = true;  // selected after the clear: deselected by the undo
  clear->UndoTask();
  EXPECT_EQ(ItemPointers(items), before);
  EXPECT_EQ(Selection(items), (std::vector<bool>{false, true, false, true, false}));
  clear->RedoTask();
  EXPECT_EQ(items.size(), 3u);
  clear.reset();  // owns the two cleared items now: disposed with it (a leak shows under the sanitizers)
}

TEST(DesignerTasksTest, AlignTableMovesEachSelectedItemAndUndoMovesItBack) {
  // Edges and centres differ on both axes, so each command has something to move. For the right
  // edges the reference is 50 and the first item moves by 30; for the bottom edges it is 70 and
  // the first moves down by 60.
  const std::vector<Rect> start{{10, 0, 20, 10}, {30, 50, 50, 70}};
  struct Case {
    std::int32_t command;
    std::vector<Rect> after;
  } cases[] = {
      {138, {{10, 0, 20, 10}, {10, 50, 30, 70}}},   // left edges: the second moves by -20
      {139, {{40, 0, 50, 10}, {30, 50, 50, 70}}},   // right edges
      {140, {{10, 0, 20, 10}, {30, 0, 50, 20}}},    // top edges
      {141, {{22, 0, 32, 10}, {17, 50, 37, 70}}},   // centres 15 and 40 on (15 + 40) / 2 = 27
      {142, {{10, 60, 20, 70}, {30, 50, 50, 70}}},  // bottom edges
      {143, {{10, 27, 20, 37}, {30, 22, 50, 42}}},  // centres 5 and 60 on 32
  };
  for (const Case& c : cases) {
    // Fresh items for each command, since the redo at the end leaves them moved.
    FormItemList items = Rects(start);
    for (Owned<CFormItem>& item : items) item->selected = true;
    CAlignObjTask align(items, nullptr, c.command);
    align.DoTask();
    EXPECT_EQ(RectsOf(items), c.after) << c.command;
    align.UndoTask();
    EXPECT_EQ(RectsOf(items), start) << c.command;
    align.RedoTask();
    EXPECT_EQ(RectsOf(items), c.after) << c.command;
  }
}

TEST(DesignerTasksTest, CentresAlignOnTheIntegerMeanOfTheCentres) {
  FormItemList items = Rects({{0, 0, 20, 10}, {16, 20, 26, 30}});  // centres 10 and 21
  for (Owned<CFormItem>& item : items) item->selected = true;
  CAlignObjTask align(items, nullptr, 141);
  align.DoTask();
  // The sum 31 halves to 15, so the items move by 5 and by -6.
  EXPECT_EQ(RectsOf(items), (std::vector<Rect>{{5, 0, 25, 10}, {10, 20, 20, 30}}));  // reference 15
}

TEST(DesignerTasksTest, DuplicatingNearThePagesRightEdgeMovesLeftAndKeepsGoingLeft) {
  FormItemList items = Rects({{480, 100, 500, 120}});
  items[0]->selected = true;
  Point repeat{0, 0};
  // The item's right edge at 500 is only 4 from the page edge, less than one step of 8.
  const Rect page{0, 0, 504, 700};
  Owned<CDuplicateTask> first(new CDuplicateTask(items, nullptr, &repeat, page));
  first->DoTask();
  // An assertion, not an expectation, because the lines below index the copy.
  ASSERT_EQ(items.size(), 2u);
  EXPECT_FALSE(items[0]->selected);
  EXPECT_TRUE(items[1]->selected);
  EXPECT_EQ(items[1]->rect, (Rect{472, 108, 492, 128}));
  // Made only after the first has run: its constructor saves the repeat offset, by now (-16, 0),
  // and its DoTask copies what is selected, which is the first copy.
  Owned<CDuplicateTask> second(new CDuplicateTask(items, nullptr, &repeat, page));
  second->DoTask();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[2]->rect, (Rect{464, 116, 484, 136})) << "another 8 to the left";
  second->UndoTask();
  EXPECT_EQ(items.size(), 2u);
  EXPECT_TRUE(items[1]->selected);
  // Undo returns to the offset the second task found, not to the (0, 0) the test began with.
  EXPECT_EQ(repeat, (Point{-16, 0}));
}

TEST(DesignerTasksTest, ADuplicatedFieldLosesItsNameAndALineMovesBothEnds) {
  FormItemList items;
  auto* field = new CFieldItem;
  field->name = "Total";
  field->rect = {10, 10, 60, 26};
  field->selected = true;
  items.emplace_back(field);
  auto* line = new CLineItem;
  line->SetEndPoints(10, 40, 90, 40);
  line->selected = true;
  items.emplace_back(line);
  Point repeat{0, 0};
  // The page leaves ample room, so the offset is the plain (8, 8).
  CDuplicateTask duplicate(items, nullptr, &repeat, {0, 0, 500, 500});
  duplicate.DoTask();
  ASSERT_EQ(items.size(), 4u);
  // Copies are added in the order of their originals, so index 2 is the field's and index 3 the
  // line's.
  EXPECT_EQ(static_cast<CFieldItem&>(*items[2]).name, "");
  EXPECT_EQ(field->name, "Total");
  const auto& copy = static_cast<CLineItem&>(*items[3]);
  EXPECT_EQ((std::vector<int>{copy.x1, copy.y1, copy.x2, copy.y2}), (std::vector<int>{18, 48, 98, 48}));
}

// The selected items are neighbours with one item below and one above. Moving one place and moving
// all the way therefore give the same order, and the one-place commands must carry the pair
// without swapping its members.
TEST(DesignerTasksTest, ReorderCommandsMoveTheSelectionInTheDrawingOrder) {
  struct Case {
    std::int32_t command;
    std::vector<int> order;  // of items 0..3 with 1 and 2 selected
  } cases[] = {{144, {1, 2, 0, 3}}, {145, {0, 3, 1, 2}}, {146, {1, 2, 0, 3}}, {147, {0, 3, 1, 2}}};
  for (const Case& c : cases) {
    FormItemList items = Rects({{0, 0, 1, 1}, {1, 1, 2, 2}, {2, 2, 3, 3}, {3, 3, 4, 4}});
    const std::vector<CFormItem*> before = ItemPointers(items);
    before[1]->selected = before[2]->selected = true;
    CReorderTask reorder(items, nullptr, c.command);
    reorder.DoTask();
    std::vector<CFormItem*> expected;
    // The expected order is written as indexes into the starting order and turned into addresses
    // here.
    for (int i : c.order) expected.push_back(before[std::size_t(i)]);
    EXPECT_EQ(ItemPointers(items), expected) << c.command;
    reorder.UndoTask();
    EXPECT_EQ(ItemPointers(items), before) << c.command;
  }
}

TEST(DesignerTasksTest, FormattingWithNothingSelectedChangesOnlyTheDefaultFormat) {
  FormItemList items = Rects({{0, 0, 10, 10}});
  CTextItem defaults;
  defaults.penWidth = 1;
  FormItemAttributes record;
  record.penWidth = 2;
  // The mask names the pen width alone, and the default item already has width 1, which the
  // constructor saves for undo.
  CFormatTask format(items, nullptr, &defaults, FormItemAttributes::kPenWidth, record, 0);
  format.DoTask();
  EXPECT_EQ(defaults.penWidth, 2.0f);
  EXPECT_EQ(items[0]->penWidth, 1.0f);
  format.UndoTask();
  EXPECT_EQ(defaults.penWidth, 1.0f);

  items[0]->selected = true;
  CFormatTask selected(items, nullptr, &defaults, FormItemAttributes::kPenWidth | FormItemAttributes::kFillOpacity,
                       record, 0);
  // Changing the item after the task is made still counts, because item formats are saved in
  // DoTask; the undo below has to find 30.
  items[0]->fillOpacity = 30;
  selected.DoTask();
  EXPECT_EQ(items[0]->penWidth, 2.0f);
  // The test never sets the record's opacity, so 100 is the record's own initial value, applied
  // because the mask includes it.
  EXPECT_EQ(items[0]->fillOpacity, 100);
  EXPECT_EQ(defaults.penWidth, 1.0f) << "the default format stays while items are formatted";
  // Deselected on purpose, to show that undo selects the formatted items again.
  items[0]->selected = false;
  selected.UndoTask();
  EXPECT_EQ(items[0]->penWidth, 1.0f);
  EXPECT_EQ(items[0]->fillOpacity, 30);
  EXPECT_TRUE(items[0]->selected);
  selected.RedoTask();
  EXPECT_EQ(items[0]->penWidth, 2.0f);
}

TEST(DesignerTasksTest, MoveAndResizeTasksGoBackAndForth) {
  FormItemList items = Rects({{10, 10, 30, 30}, {50, 50, 60, 60}});
  items[0]->selected = true;
  auto* line = new CLineItem;
  line->SetEndPoints(0, 100, 40, 100);
  line->selected = true;
  items.emplace_back(line);
  // Added and selected before this line, since the task takes its items from the selection when it
  // is made.
  CMoveTask move(items, nullptr);
  // The end is (5, 7) from the start, so (10, 10, 30, 30) lands on (15, 17, 35, 37). Adding up the
  // steps would overshoot.
  TrackTask(move, {{0, 0}, {3, 4}, {5, 7}}, {-100, -100, 100, 100});
  EXPECT_EQ(items[0]->rect, (Rect{15, 17, 35, 37}));
  move.UndoTask();
  EXPECT_EQ(items[0]->rect, (Rect{10, 10, 30, 30}));
  EXPECT_EQ((std::vector<int>{line->x1, line->y1, line->x2, line->y2}), (std::vector<int>{0, 100, 40, 100}));
  move.RedoTask();
  EXPECT_EQ((std::vector<int>{line->x1, line->y1, line->x2, line->y2}), (std::vector<int>{5, 107, 45, 107}));
  EXPECT_EQ(items[1]->rect, (Rect{50, 50, 60, 60})) << "an unselected item stays";

  // Only the rectangle is passed, so the line is not resized although it is still selected. The
  // redo has left the rectangle at (15, 17, 35, 37).
  CResizeTask resize(items, nullptr, {items[0].get()}, kHandleTopLeft);
  TrackTask(resize, {{15, 17}, {10, 10}}, {-100, -100, 100, 100});
  // The drag of (-5, -7) moves the left and top edges; the right and bottom edges stay at 35 and
  // 37.
  EXPECT_EQ(items[0]->rect, (Rect{10, 10, 35, 37}));
  resize.UndoTask();
  EXPECT_EQ(items[0]->rect, (Rect{15, 17, 35, 37}));
  CResizeTask end(items, nullptr, {line}, kHandleFirstEnd);
  // Sets the delta directly, without tracking. Only the first end goes up, from 107 to 87, and the
  // second stays at (45, 107).
  end.SetDelta({0, -20});
  end.DoTask();
  EXPECT_EQ((std::vector<int>{line->x1, line->y1, line->x2, line->y2}), (std::vector<int>{5, 87, 45, 107}));
}

TEST(DesignerTasksTest, CutCopiesTheItemsAndPasteBringsThemBackAtThePoint) {
  CMemoryClipboard clipboard;
  std::vector<std::string> fonts{"Arial", "Times New Roman"};
  FormItemList items = Rects({{0, 0, 10, 10}, {100, 100, 140, 120}});
  auto* text = new CTextItem;
  text->text = "Total";
  // Font numbers count from 1, so this is Times New Roman.
  text->font = 2;
  text->rect = {100, 130, 140, 146};
  items.emplace_back(text);
  items[1]->selected = items[2]->selected = true;
  Owned<CCutTask> cut(new CCutTask(items, nullptr, &clipboard, fonts));
  cut->DoTask();
  ASSERT_EQ(items.size(), 1u);
  // Read before the undo; the paste further down works from these bytes, not from the items in the
  // first list.
  const std::optional<std::string> clip = clipboard.GetData(kItemClipFormat);
  ASSERT_TRUE(clip);
  cut->UndoTask();
  EXPECT_EQ(items.size(), 3u);
  // Once undone the cut holds no items, so disposing it leaves the three in the list alone.
  cut.reset();

  // A target table with neither source font, so that pasting has to add them.
  std::vector<std::string> otherFonts{"Courier New"};
  FormItemList other;
  Owned<CPasteTask> paste(new CPasteTask(other, nullptr, *clip, {20, 200}, false, otherFonts));
  ASSERT_TRUE(paste->Valid());
  paste->DoTask();
  ASSERT_EQ(other.size(), 2u);
  // The union (100, 100, 140, 146) is centred on the point.
  EXPECT_EQ(other[0]->rect, (Rect{0, 177, 40, 197}));
  EXPECT_EQ(other[1]->rect, (Rect{0, 207, 40, 223}));
  EXPECT_EQ(static_cast<CTextItem&>(*other[1]).text, "Total");
  EXPECT_EQ(otherFonts, (std::vector<std::string>{"Courier New", "Arial", "Times New Roman"}));
  // Times New Roman was number 2 in the source table and is number 3 here, behind Courier New and
  // Arial, so the item's number has to change with the table.
  EXPECT_EQ(other[1]->font, 3);
  EXPECT_TRUE(other[0]->selected && other[1]->selected);
  paste->UndoTask();
  EXPECT_TRUE(other.empty());
  paste->RedoTask();
  EXPECT_EQ(other.size(), 2u);

  // Bytes that are no clip leave the task without items to add.
  Owned<CPasteTask> refused(new CPasteTask(other, nullptr, "not a clip", {0, 0}, false, otherFonts));
  EXPECT_FALSE(refused->Valid());
}

}  // namespace
