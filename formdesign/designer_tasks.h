// The undoable editing tasks of the forms designer. The pane or the document makes a task
// over the current section's item list, does it once (DoTask) and hands it to the
// document, which keeps it as the window's one undoable task; the Undo item then undoes
// and redoes it (ui/framework/document_window.h). Each task records on its first run what
// it needs to go back: the items it took out and their places, the moves it made, the
// formats it replaced. While undone, a task owns the items it took out of the list (a
// clear or cut owns them while done, a create or paste while undone); disposing it frees
// what it owns in the state it is in. Every task redraws the pane it was given (none in
// tests that need no window). The item list must outlive the task: the document disposes
// its task before a section's list goes. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "formdesign/designer_items.h"
#include "forms/form_layout.h"
#include "ui/framework/task.h"

class CPane;
class MClipboard;

// The base of the designer's tasks: the item list and the pane to redraw.
class CDesignerTask : public CMouseTask {
 public:
  CDesignerTask(FormItemList& items, CPane* pane, std::int16_t kind);

 protected:
  void Redraw();
  FormItemList& mItems;
  CPane* mPane;
};

// Copy (kind 3): the selected items as an item clip on the clipboard (item_clip.h). Undo
// leaves the clipboard as it is; Redo selects what was copied and copies it again.
class CCopyTask : public CDesignerTask {
 public:
  CCopyTask(FormItemList& items, CPane* pane, MClipboard* clipboard, const std::vector<std::string>& fonts);
  void DoTask() override;
  void UndoTask() override {}
  void RedoTask() override;
  // Whether the last run put a clip on the clipboard.
  bool Copied() const { return mCopied; }

 private:
  MClipboard* mClipboard;
  const std::vector<std::string>& mFonts;
  std::vector<CFormItem*> mCopiedItems;
  bool mCopied = false;
};

// Clear (kind 5): takes the selected items out of the list. Undo puts them back at their
// former places, selected, and deselects the others.
class CClearObjTask : public CDesignerTask {
 public:
  CClearObjTask(FormItemList& items, CPane* pane, std::int16_t kind = kTaskClear);
  void DoTask() override;
  void UndoTask() override;
  void RedoTask() override { DoTask(); }

 private:
  std::vector<CFormItem*> mTargets;      // chosen on the first run, in list order
  std::vector<std::size_t> mPositions;   // their 1-based places before the first run
  std::vector<Owned<CFormItem>> mRemoved;  // held while done
};

// Cut (kind 2): a copy, then a clear.
class CCutTask : public CClearObjTask {
 public:
  CCutTask(FormItemList& items, CPane* pane, MClipboard* clipboard, const std::vector<std::string>& fonts);
  void DoTask() override;
  void RedoTask() override;

 private:
  CCopyTask mCopy;
};

// Items added to the top of the list: a new item (create, kind 7) or the items of a clip
// (paste, kind 4). Undo takes them out again.
class CCreateTask : public CDesignerTask {
 public:
  CCreateTask(FormItemList& items, CPane* pane, Owned<CFormItem> item);
  CCreateTask(FormItemList& items, CPane* pane, FormItemList added, std::int16_t kind);
  void DoTask() override;
  void UndoTask() override;
  void RedoTask() override { DoTask(); }
  // The items the task adds.
  const std::vector<CFormItem*>& Added() const { return mAdded; }

 private:
  std::vector<CFormItem*> mAdded;
  FormItemList mHeld;  // while not in the list
};

// Paste (kind 4): the items of an item clip, selected, on top of the list, the others
// deselected; placed with their union's centre on point unless inPlace. Valid() is false
// (and the task does nothing) when the bytes are no item clip.
class CPasteTask : public CCreateTask {
 public:
  CPasteTask(FormItemList& items, CPane* pane, const std::string& clip, Point point, bool inPlace,
             std::vector<std::string>& fonts);
  bool Valid() const { return !Added().empty(); }
  void DoTask() override;

 private:
  static FormItemList Read(const std::string& clip, Point point, bool inPlace, std::vector<std::string>& fonts);
};

// Duplicate (kind 10): a copy of each selected item, moved by the offset, selected instead
// of the original. The offset is the pane's repeat offset + (8, 8), its sign turned on an
// axis where the copies would leave the page (or (8, 8) when they still would); the
// repeat offset becomes offset - (8, 8) so that duplicating the copies moves on the same
// way. A copied field or list loses its name. Undo disposes the copies and restores the
// repeat offset.
class CDuplicateTask : public CDesignerTask {
 public:
  CDuplicateTask(FormItemList& items, CPane* pane, Point* repeatOffset, const Rect& page);
  void DoTask() override;
  void UndoTask() override;
  void RedoTask() override { DoTask(); }

 private:
  Point* mRepeatOffset;
  Point mOffsetBefore;
  Rect mPage;
  std::vector<CFormItem*> mOriginals;
};

// Align (kind 11), commands 138 to 143: left, right, top edges, centres on a vertical line,
// bottom edges, centres on a horizontal line of the selected items.
class CAlignObjTask : public CDesignerTask {
 public:
  CAlignObjTask(FormItemList& items, CPane* pane, std::int32_t command);
  void DoTask() override;
  void UndoTask() override;
  void RedoTask() override;

 private:
  std::int32_t mCommand;
  std::vector<CFormItem*> mMoved;
  std::vector<Point> mMoves;
};

// Reorder (kind 12), commands 144 to 147: the selected items one place back, one place
// forward, to the back or to the front of the drawing order. Undo restores the order.
class CReorderTask : public CDesignerTask {
 public:
  CReorderTask(FormItemList& items, CPane* pane, std::int32_t command);
  void DoTask() override;
  void UndoTask() override;
  void RedoTask() override { DoTask(); }

 private:
  void Arrange(const std::vector<CFormItem*>& order);
  std::int32_t mCommand;
  std::vector<CFormItem*> mBefore, mAfter;
};

// Format (kind 6): the record's attributes under mask (style bits under styleMask) given
// to the selected items, or, with none selected, to the default-format item that new items
// copy. Undo gives back the formats they had.
class CFormatTask : public CDesignerTask {
 public:
  CFormatTask(FormItemList& items, CPane* pane, CFormItem* defaultItem, std::uint32_t mask,
              const FormItemAttributes& record, std::uint16_t styleMask);
  void DoTask() override;
  void UndoTask() override;
  void RedoTask() override;

 private:
  CFormItem* mDefault;
  std::uint32_t mMask;
  FormItemAttributes mRecord;
  std::uint16_t mStyleMask;
  FormItemAttributes mDefaultBefore;
  std::vector<CFormItem*> mFormatted;
  std::vector<FormItemAttributes> mSaved;
};

// Move (kind 9): the items selected when it is made, dragged by the mouse or nudged by an
// arrow key. While tracking they follow the mouse; DoTask puts them at the final offset.
class CMoveTask : public CDesignerTask {
 public:
  CMoveTask(FormItemList& items, CPane* pane);
  void KeepTracking(Point current, Point previous, Point start) override;
  void EndTracking(Point current, Point previous, Point start) override { KeepTracking(current, previous, start); }
  void DoTask() override;
  void UndoTask() override;
  void RedoTask() override { DoTask(); }
  void SetOffset(Point offset) { mOffset = offset; }
  Point Offset() const { return mOffset; }

 private:
  void Apply(Point offset);
  std::vector<CFormItem*> mMoved;
  std::vector<ItemGeometry> mSaved;
  Point mOffset{0, 0};
};

// Resize (kind 8): the handle of the items (the hit item alone, or every selected item)
// moved by the mouse or by a Ctrl+arrow key. Lines move the end the handle names.
class CResizeTask : public CDesignerTask {
 public:
  CResizeTask(FormItemList& items, CPane* pane, std::vector<CFormItem*> resized, std::int16_t handle);
  void KeepTracking(Point current, Point previous, Point start) override;
  void EndTracking(Point current, Point previous, Point start) override { KeepTracking(current, previous, start); }
  void DoTask() override;
  void UndoTask() override;
  void RedoTask() override { DoTask(); }
  void SetDelta(Point delta) { mDelta = delta; }
  Point Delta() const { return mDelta; }

 private:
  void Apply(Point delta);
  std::vector<CFormItem*> mResized;
  std::vector<ItemGeometry> mSaved;
  std::int16_t mHandle;
  Point mDelta{0, 0};
};
