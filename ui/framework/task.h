// Tasks: the undoable edits of the designers and of the budget grid. A task is done once
// (DoTask), then undone and redone from the Undo item of its document window; its kind
// names it there ("Move", "Resize", ...). A mouse task is built while the user drags: the
// pane that saw the press makes it, the tracking loop calls BeginTracking, KeepTracking on
// every move and EndTracking on release, and the pane then does it (keeping it for undo)
// or disposes of it. Points are in the pane's document coordinates.
//
// CMarquee is the rubber band of a drag in empty space. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/object.h"
#include "platform/geometry.h"

// Task kinds: entries of string list 130.
enum : std::int16_t {
  kTaskTyping = 1, kTaskCut = 2, kTaskCopy = 3, kTaskPaste = 4, kTaskClear = 5, kTaskFormatting = 6,
  kTaskNewObject = 7, kTaskResize = 8, kTaskMove = 9, kTaskDuplicate = 10, kTaskAlign = 11, kTaskReorder = 12,
  kTaskDrop = 13,
};

class CTask : public CObject {
 public:
  virtual void SetTaskKind(std::int16_t kind) { taskKind = kind; }
  virtual std::int16_t GetTaskKind() const { return taskKind; }
  virtual void DoTask() {}
  virtual void UndoTask() {}
  // By default undoing again: undoing toggles.
  virtual void RedoTask() { UndoTask(); }

  std::int16_t taskKind = 0;
};

class CMouseTask : public CTask {
 public:
  virtual void BeginTracking(Point) {}
  virtual void KeepTracking(Point, Point, Point) {}
  virtual void EndTracking(Point, Point, Point) {}

  std::int32_t autoScrollLimit = 0;  // set by the tracking loop
};

// Runs a drag through the task: Begin at the first point, Keep for each following one
// (with the one before it), End at the last; points are clamped to bounds.
void TrackTask(CMouseTask& task, const std::vector<Point>& points, const Rect& bounds);

class CMarquee : public CMouseTask {
 public:
  explicit CMarquee(Rect* result) : mResult(result) {}
  void KeepTracking(Point current, Point previous, Point start) override;
  void EndTracking(Point current, Point previous, Point start) override;
  Rect Band() const { return mBand; }

 private:
  Rect* mResult;
  Rect mBand{0, 0, 0, 0};
};

// The normalised rectangle of two corners.
Rect RectOfPoints(Point a, Point b);
