/*
 * Carries out the designer's editing commands on a list of owned items, where a later place in the
 * list means drawn further to the front. A task remembers items by address, and ownership passes
 * between the list and the task when items are taken out or put in, so the same objects return on
 * undo and redo. Selection is shared state on the items themselves, and so are taskFlag and
 * createdFlag, which several tasks overwrite when they run. Undoing a duplicate reads those flags
 * back, so it has to come before another task sets them again.
 */
#include "formdesign/designer_tasks.h"

#include <algorithm>
#include <limits>

#include "formdesign/item_clip.h"
#include "forms/field_item.h"
#include "forms/list_item.h"
#include "platform/window/clipboard.h"
#include "ui/framework/pane.h"

namespace {

constexpr std::int32_t kDuplicateStep = 8;
constexpr std::uint32_t kAllAttributes = 0xFFFFFFFFu;

// These values arrive as the command given to the align and reorder constructors. An unlisted
// value takes the default branches, which leave positions and order as they were.
enum : std::int32_t {
  kAlignLeftEdges = 138,
  kAlignRightEdges = 139,
  kAlignTopEdges = 140,
  // Vertically refers to the line the centres end up on: items move sideways in x.
  // kAlignCentresHorizontally likewise moves them in y.
  kAlignCentresVertically = 141,
  kAlignBottomEdges = 142,
  kAlignCentresHorizontally = 143,
  kMoveBackward = 144,
  kMoveForward = 145,
  kMoveToBack = 146,
  kMoveToFront = 147,
};

// Compares addresses only and never follows a chosen pointer, so an entry that is not in the list
// is simply ignored.
void SelectOnly(FormItemList& items, const std::vector<CFormItem*>& chosen) {
  for (Owned<CFormItem>& item : items)
    item->selected = std::find(chosen.begin(), chosen.end(), item.get()) != chosen.end();
}

Rect UnionOf(const std::vector<CFormItem*>& items) {
  Rect u{};
  bool first = true;
  for (CFormItem* item : items) {
    const Rect r = ItemBounds(*item);
    // Seeds the union with the first item. Starting from the zero rectangle would pull the origin
    // in, giving left 0 rather than 480 for a lone item at (480, 100, 500, 120). An empty input
    // does return the zero rectangle.
    if (first) u = r;
    u = {std::min(u.left, r.left), std::min(u.top, r.top), std::max(u.right, r.right), std::max(u.bottom, r.bottom)};
    first = false;
  }
  return u;
}

// Touching the page edge still counts as inside: with page.right 504, a right edge of 504 passes
// and 505 sticks out.
bool SticksOutH(const Rect& r, const Rect& page) { return r.left < page.left || r.right > page.right; }
bool SticksOutV(const Rect& r, const Rect& page) { return r.top < page.top || r.bottom > page.bottom; }

}  // namespace

CDesignerTask::CDesignerTask(FormItemList& items, CPane* pane, std::int16_t kind) : mItems(items), mPane(pane) {
  SetTaskKind(kind);
}

void CDesignerTask::Redraw() {
  if (mPane) mPane->Refresh();
}

// ---- Copy ----

CCopyTask::CCopyTask(FormItemList& items, CPane* pane, MClipboard* clipboard, const std::vector<std::string>& fonts)
    : CDesignerTask(items, pane, kTaskCopy), mClipboard(clipboard), mFonts(fonts) {}

void CCopyTask::DoTask() {
  mCopiedItems = SelectedItems(mItems);
  for (Owned<CFormItem>& item : mItems) {
    item->taskFlag = item->IsSelected();
    item->createdFlag = 0;
  }
  mCopied = false;
  // With nothing selected the clipboard keeps its earlier contents. The same goes for an empty
  // clip below, which is why the clip is built before Clear.
  if (mCopiedItems.empty() || !mClipboard) return;
  const std::string clip = MakeItemClip(mCopiedItems, mFonts);
  if (clip.empty()) return;
  mClipboard->Clear();
  mCopied = mClipboard->SetData(kItemClipFormat, clip);
}

void CCopyTask::RedoTask() {
  // DoTask copies what is selected, so the remembered items have to be selected again first.
  SelectOnly(mItems, mCopiedItems);
  Redraw();
  DoTask();
}

// ---- Clear and cut ----

CClearObjTask::CClearObjTask(FormItemList& items, CPane* pane, std::int16_t kind) : CDesignerTask(items, pane, kind) {}

void CClearObjTask::DoTask() {
  // The targets and their places are chosen once; a redo takes out the same items whatever is
  // selected by then.
  if (mTargets.empty()) {
    for (std::size_t i = 0; i < mItems.size(); ++i) {
      if (!mItems[i]->IsSelected()) continue;
      mTargets.push_back(mItems[i].get());
      // Places are recorded while the list is still whole. Clearing the second and fourth of five
      // items stores 2 and 4, not the 2 and 3 that would result from removing as it goes.
      mPositions.push_back(i + 1);
    }
  }
  mRemoved.clear();
  for (CFormItem* target : mTargets)
    if (Owned<CFormItem> taken = TakeItem(mItems, target)) mRemoved.push_back(std::move(taken));
  Redraw();
}

void CClearObjTask::UndoTask() {
  for (Owned<CFormItem>& item : mItems) item->selected = false;
  // Put back in the order removed: each lands at its former place as the earlier ones did.
  for (std::size_t i = 0; i < mRemoved.size(); ++i) {
    // For stored places 2 and 4 the items go in at index 1 and then index 3, the latter right only
    // because the first is back already. The minimum keeps the insertion within a list that has
    // become shorter.
    const std::size_t at = std::min(mPositions[i] - 1, mItems.size());
    mRemoved[i]->selected = true;
    mItems.insert(mItems.begin() + std::ptrdiff_t(at), std::move(mRemoved[i]));
  }
  mRemoved.clear();
  Redraw();
}

CCutTask::CCutTask(FormItemList& items, CPane* pane, MClipboard* clipboard, const std::vector<std::string>& fonts)
    : CClearObjTask(items, pane, kTaskCut), mCopy(items, pane, clipboard, fonts) {}

void CCutTask::DoTask() {
  // The copy must come first: it finds its items through the selection in the list, and the clear
  // takes them out.
  mCopy.DoTask();
  CClearObjTask::DoTask();
}

void CCutTask::RedoTask() {
  mCopy.DoTask();
  CClearObjTask::DoTask();
}

// ---- Create and paste ----

CCreateTask::CCreateTask(FormItemList& items, CPane* pane, Owned<CFormItem> item)
    : CDesignerTask(items, pane, kTaskNewObject) {
  // The address is noted before the move leaves item empty.
  mAdded.push_back(item.get());
  mHeld.push_back(std::move(item));
}

CCreateTask::CCreateTask(FormItemList& items, CPane* pane, FormItemList added, std::int16_t kind)
    : CDesignerTask(items, pane, kind), mHeld(std::move(added)) {
  // Filled in the body, once mHeld has its items; mAdded is declared before mHeld and could not be
  // initialised from it.
  mAdded = ItemPointers(mHeld);
}

void CCreateTask::DoTask() {
  for (Owned<CFormItem>& item : mHeld) mItems.push_back(std::move(item));
  // The moves leave empty owners behind, which must go before UndoTask fills mHeld again.
  mHeld.clear();
  Redraw();
}

void CCreateTask::UndoTask() {
  // Taking items in mAdded order rebuilds mHeld in its first order, so a redo stacks them the same
  // way.
  for (CFormItem* item : mAdded)
    if (Owned<CFormItem> taken = TakeItem(mItems, item)) mHeld.push_back(std::move(taken));
  Redraw();
}

CPasteTask::CPasteTask(FormItemList& items, CPane* pane, const std::string& clip, Point point, bool inPlace,
                       std::vector<std::string>& fonts)
    : CCreateTask(items, pane, Read(clip, point, inPlace, fonts), kTaskPaste) {}

// Static because it runs while the base's constructor arguments are evaluated, before the task
// exists. A clip that cannot be read yields an empty list, which Valid() reports.
FormItemList CPasteTask::Read(const std::string& clip, Point point, bool inPlace, std::vector<std::string>& fonts) {
  FormItemList read;
  std::string error;
  if (!ReadItemClip(clip, fonts, read, error)) return {};
  if (!inPlace) {
    const Rect u = UnionOf(ItemPointers(read));
    // The distance from the union's centre to the point is applied to the items alike, keeping
    // their layout. A union of (100, 100, 140, 146) has its centre at (120, 123), so for point
    // (20, 200) they move by (-100, 77).
    const std::int32_t dx = point.x - (u.left + u.right) / 2, dy = point.y - (u.top + u.bottom) / 2;
    for (Owned<CFormItem>& item : read) MoveItem(*item, dx, dy);
  }
  return read;
}

void CPasteTask::DoTask() {
  for (Owned<CFormItem>& item : mItems) item->selected = false;
  // The new items are still in mHeld here, and the base's DoTask then adds them already selected
  // and redraws once.
  for (CFormItem* item : Added()) item->selected = true;
  CCreateTask::DoTask();
}

// ---- Duplicate ----

CDuplicateTask::CDuplicateTask(FormItemList& items, CPane* pane, Point* repeatOffset, const Rect& page)
    : CDesignerTask(items, pane, kTaskDuplicate), mRepeatOffset(repeatOffset), mPage(page) {
  // Saved when the task is made, before DoTask replaces the pane's value.
  if (mRepeatOffset) mOffsetBefore = *mRepeatOffset;
}

void CDuplicateTask::DoTask() {
  mOriginals = SelectedItems(mItems);
  for (Owned<CFormItem>& item : mItems) {
    item->taskFlag = item->IsSelected();
    // Clears marks left by earlier duplicates, so that undo removes the copies of this run alone.
    item->createdFlag = 0;
  }
  if (mOriginals.empty()) return;
  const Point repeat = mRepeatOffset ? *mRepeatOffset : Point{};
  // For a union of (480, 100, 500, 120) on a page 504 wide, 500 + 8 passes the edge, so the offset
  // becomes (-8, 8).
  Point o{repeat.x + kDuplicateStep, repeat.y + kDuplicateStep};
  const Rect u = UnionOf(mOriginals);
  if (SticksOutH(u.Offset(o.x, o.y), mPage)) o.x = -o.x;
  if (SticksOutV(u.Offset(o.x, o.y), mPage)) o.y = -o.y;
  const Rect moved = u.Offset(o.x, o.y);
  // Turning the sign cannot help a union wider or taller than the page; both axes then go back to
  // the plain step.
  if (SticksOutH(moved, mPage) || SticksOutV(moved, mPage)) o = {kDuplicateStep, kDuplicateStep};
  // The step is taken off because the next duplicate adds it again: (-8, 8) is stored as (-16, 0),
  // which gives (-8, 8) once more.
  if (mRepeatOffset) *mRepeatOffset = {o.x - kDuplicateStep, o.y - kDuplicateStep};
  for (CFormItem* original : mOriginals) {
    original->selected = false;
    Owned<CFormItem> copy(static_cast<CFormItem*>(original->Clone()));
    copy->selected = true;
    MoveItem(*copy, o.x, o.y);
    copy->taskFlag = 0;
    copy->createdFlag = 1;
    if (auto* field = dynamic_cast<CFieldItem*>(copy.get())) field->name.clear();
    if (auto* list = dynamic_cast<CListItem*>(copy.get())) list->listName.clear();
    // Growing the list moves the owners, not the items, so the pointers in mOriginals stay good.
    mItems.push_back(std::move(copy));
  }
  Redraw();
}

void CDuplicateTask::UndoTask() {
  std::erase_if(mItems, [](const Owned<CFormItem>& item) { return item->createdFlag != 0; });
  // Reselecting the originals also prepares the redo, which runs DoTask and reads the selection
  // afresh.
  for (Owned<CFormItem>& item : mItems) item->selected = item->taskFlag != 0;
  if (mRepeatOffset) *mRepeatOffset = mOffsetBefore;
  Redraw();
}

// ---- Align ----

CAlignObjTask::CAlignObjTask(FormItemList& items, CPane* pane, std::int32_t command)
    : CDesignerTask(items, pane, kTaskAlign), mCommand(command) {}

void CAlignObjTask::DoTask() {
  const bool least = mCommand == kAlignLeftEdges || mCommand == kAlignTopEdges;
  // Kept in 64 bits because the centre commands add up a coordinate for each selected item.
  std::int64_t r = least ? 32767 : 0;
  std::int32_t count = 0;
  mMoved.clear();
  mMoves.clear();
  for (auto it = mItems.rbegin(); it != mItems.rend(); ++it) {
    CFormItem& item = **it;
    item.createdFlag = 0;
    item.taskFlag = item.IsSelected();
    if (!item.taskFlag) continue;
    ++count;
    const Rect b = ItemBounds(item);
    switch (mCommand) {
      case kAlignLeftEdges: r = std::min<std::int64_t>(r, b.left); break;
      case kAlignRightEdges: r = std::max<std::int64_t>(r, b.right); break;
      case kAlignTopEdges: r = std::min<std::int64_t>(r, b.top); break;
      case kAlignCentresVertically: r += b.left + (b.right - b.left) / 2; break;
      case kAlignBottomEdges: r = std::max<std::int64_t>(r, b.bottom); break;
      case kAlignCentresHorizontally: r += b.top + (b.bottom - b.top) / 2; break;
      default: break;
    }
  }
  // The mean is cut to an integer: centres 15 and 40 give 55 / 2 = 27. The count check avoids
  // dividing by zero when nothing is selected.
  if ((mCommand == kAlignCentresVertically || mCommand == kAlignCentresHorizontally) && count > 0) r /= count;
  const auto ref = std::int32_t(r);
  // A second pass is needed because the reference is known only after all selected bounds have
  // been read.
  for (auto it = mItems.rbegin(); it != mItems.rend(); ++it) {
    CFormItem& item = **it;
    if (!item.taskFlag) continue;
    const Rect b = ItemBounds(item);
    Point move{0, 0};
    switch (mCommand) {
      case kAlignLeftEdges: move.x = ref - b.left; break;
      case kAlignRightEdges: move.x = ref - b.right; break;
      case kAlignTopEdges: move.y = ref - b.top; break;
      // Half the width is rounded as in the first pass. With reference 27, an item from 10 to 20
      // moves by 27 - 5 - 10 = 12.
      case kAlignCentresVertically: move.x = ref - (b.right - b.left) / 2 - b.left; break;
      case kAlignBottomEdges: move.y = ref - b.bottom; break;
      case kAlignCentresHorizontally: move.y = ref - (b.bottom - b.top) / 2 - b.top; break;
      default: break;
    }
    mMoved.push_back(&item);
    mMoves.push_back(move);
    MoveItem(item, move.x, move.y);
  }
  Redraw();
}

void CAlignObjTask::UndoTask() {
  for (std::size_t i = 0; i < mMoved.size(); ++i) MoveItem(*mMoved[i], -mMoves[i].x, -mMoves[i].y);
  Redraw();
}

void CAlignObjTask::RedoTask() {
  // Replays the recorded moves rather than aligning again, so a changed selection makes no
  // difference.
  for (std::size_t i = 0; i < mMoved.size(); ++i) MoveItem(*mMoved[i], mMoves[i].x, mMoves[i].y);
  Redraw();
}

// ---- Reorder ----

CReorderTask::CReorderTask(FormItemList& items, CPane* pane, std::int32_t command)
    : CDesignerTask(items, pane, kTaskReorder), mCommand(command) {}

// Rebuilds the list by passing ownership item by item into a new one; the items stay at their
// addresses, so mBefore and mAfter remain usable.
void CReorderTask::Arrange(const std::vector<CFormItem*>& order) {
  FormItemList arranged;
  for (CFormItem* item : order)
    if (Owned<CFormItem> taken = TakeItem(mItems, item)) arranged.push_back(std::move(taken));
  // Items the order does not know (none while the task is the last one) stay on top.
  for (Owned<CFormItem>& rest : mItems) arranged.push_back(std::move(rest));
  mItems = std::move(arranged);
  Redraw();
}

void CReorderTask::DoTask() {
  // Both orders are worked out on the first run and reused by redo.
  if (mBefore.empty()) {
    mBefore = ItemPointers(mItems);
    std::vector<CFormItem*> order = mBefore;
    auto selected = [](CFormItem* item) { return item->IsSelected(); };
    switch (mCommand) {
      // The stable partition keeps the selected items in their order among themselves, and the
      // others too.
      case kMoveToBack: std::stable_partition(order.begin(), order.end(), selected); break;
      case kMoveToFront: std::stable_partition(order.begin(), order.end(), [&](CFormItem* i) { return !selected(i); }); break;
      case kMoveBackward:
        // Going upwards lets a selected block move as one: with 1 and 2 selected, 0 1 2 3 becomes
        // 1 0 2 3, then 1 2 0 3. Going downwards would split the block. A selected item already at
        // the back stays.
        for (std::size_t i = 1; i < order.size(); ++i)
          if (selected(order[i]) && !selected(order[i - 1])) std::swap(order[i], order[i - 1]);
        break;
      case kMoveForward:
        // The mirror case runs from the top down for the same reason. The decrement in the
        // condition makes the first i the last but one, so i + 1 stays in range.
        for (std::size_t i = order.size() - 1; i-- > 0;)
          if (selected(order[i]) && !selected(order[i + 1])) std::swap(order[i], order[i + 1]);
        break;
      default: break;
    }
    mAfter = std::move(order);
  }
  Arrange(mAfter);
}

void CReorderTask::UndoTask() { Arrange(mBefore); }

// ---- Format ----

CFormatTask::CFormatTask(FormItemList& items, CPane* pane, CFormItem* defaultItem, std::uint32_t mask,
                         const FormItemAttributes& record, std::uint16_t styleMask)
    : CDesignerTask(items, pane, kTaskFormatting),
      mDefault(defaultItem),
      mMask(mask),
      mRecord(record),
      mStyleMask(styleMask) {
  if (mDefault) mDefault->GetAttributes(mDefaultBefore);
}

void CFormatTask::DoTask() {
  mFormatted.clear();
  mSaved.clear();
  for (Owned<CFormItem>& item : mItems) {
    item->taskFlag = item->IsSelected();
    if (!item->taskFlag) continue;
    FormItemAttributes saved;
    // The full attributes are read before SetAttributes changes them.
    item->GetAttributes(saved);
    mSaved.push_back(saved);
    mFormatted.push_back(item.get());
    item->SetAttributes(mMask, mRecord, mStyleMask);
  }
  if (mFormatted.empty() && mDefault) mDefault->SetAttributes(mMask, mRecord, mStyleMask);
  Redraw();
}

void CFormatTask::UndoTask() {
  for (Owned<CFormItem>& item : mItems) item->selected = false;
  for (std::size_t i = 0; i < mFormatted.size(); ++i) {
    mFormatted[i]->selected = true;
    // The whole saved record goes back, not just the attributes under mMask.
    mFormatted[i]->SetAttributes(kAllAttributes, mSaved[i], mStyleMask);
  }
  if (mDefault) mDefault->SetAttributes(mMask, mDefaultBefore, mStyleMask);
  Redraw();
}

void CFormatTask::RedoTask() {
  // Works on the remembered items, and leaves mSaved as it is for the next undo.
  for (CFormItem* item : mFormatted) item->SetAttributes(mMask, mRecord, mStyleMask);
  if (mFormatted.empty() && mDefault) mDefault->SetAttributes(mMask, mRecord, mStyleMask);
  Redraw();
}

// ---- Move ----

CMoveTask::CMoveTask(FormItemList& items, CPane* pane) : CDesignerTask(items, pane, kTaskMove) {
  mMoved = SelectedItems(items);
  for (CFormItem* item : mMoved) mSaved.push_back(GeometryOf(*item));
}

void CMoveTask::Apply(Point offset) {
  for (std::size_t i = 0; i < mMoved.size(); ++i) {
    // Starts from the saved geometry each time, so successive mouse positions do not add up:
    // offsets (3, 4) and then (5, 7) leave the item at (5, 7).
    SetGeometry(*mMoved[i], mSaved[i]);
    MoveItem(*mMoved[i], offset.x, offset.y);
  }
  Redraw();
}

void CMoveTask::KeepTracking(Point current, Point, Point start) {
  mOffset = {current.x - start.x, current.y - start.y};
  Apply(mOffset);
}

void CMoveTask::DoTask() {
  SelectOnly(mItems, mMoved);
  Apply(mOffset);
}

// A zero offset restores the saved geometry, while mOffset keeps its value for the redo.
void CMoveTask::UndoTask() { Apply({0, 0}); }

// ---- Resize ----

CResizeTask::CResizeTask(FormItemList& items, CPane* pane, std::vector<CFormItem*> resized, std::int16_t handle)
    : CDesignerTask(items, pane, kTaskResize), mResized(std::move(resized)), mHandle(handle) {
  for (CFormItem* item : mResized) mSaved.push_back(GeometryOf(*item));
}

void CResizeTask::Apply(Point delta) {
  for (std::size_t i = 0; i < mResized.size(); ++i) {
    const ItemGeometry resized = ResizedGeometry(*mResized[i], mSaved[i], mHandle, delta.x, delta.y);
    // A list item is given its saved rectangle together with the new one instead of a plain
    // SetGeometry. Undo takes this path too, with a zero delta.
    if (auto* list = dynamic_cast<CListItem*>(mResized[i])) list->SetRectFromSaved(mSaved[i].rect, resized.rect);
    else SetGeometry(*mResized[i], resized);
  }
  Redraw();
}

void CResizeTask::KeepTracking(Point current, Point, Point start) {
  mDelta = {current.x - start.x, current.y - start.y};
  Apply(mDelta);
}

void CResizeTask::DoTask() { Apply(mDelta); }

void CResizeTask::UndoTask() { Apply({0, 0}); }
