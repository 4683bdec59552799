#include "ui/framework/task.h"

#include <algorithm>

#include "forms/form_item.h"
#include "ui/framework/panorama.h"

namespace {

Point Clamp(Point p, const Rect& bounds) {
  return {std::clamp(p.x, bounds.left, std::max(bounds.left, bounds.right - 1)),
          std::clamp(p.y, bounds.top, std::max(bounds.top, bounds.bottom - 1))};
}

}  // namespace

Rect RectOfPoints(Point a, Point b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

void TrackTask(CMouseTask& task, const std::vector<Point>& points, const Rect& bounds) {
  if (points.empty()) return;
  const Point start = Clamp(points.front(), bounds);
  task.BeginTracking(start);
  Point previous = start;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point current = Clamp(points[i], bounds);
    task.KeepTracking(current, previous, start);
    previous = current;
  }
  task.EndTracking(previous, previous, start);
}

void CDragger::Init(const std::vector<CFormItem*>& items, CPanorama* pane) {
  SetTaskKind(kTaskMove);
  mItems = items;
  mPane = pane;
  mMoved.clear();
  for (CFormItem* item : mItems)
    if (item->IsSelected()) mMoved.push_back(item);
}

void CDragger::KeepTracking(Point current, Point, Point start) {
  mOffset = {current.x - start.x, current.y - start.y};
  if (mPane) {
    mPane->AutoScroll(current);
    mPane->Refresh();
  }
}

void CDragger::EndTracking(Point current, Point previous, Point start) { KeepTracking(current, previous, start); }

void CDragger::Apply(Point offset) {
  for (CFormItem* item : mItems) {
    const bool moved = std::find(mMoved.begin(), mMoved.end(), item) != mMoved.end();
    item->taskFlag = 0;
    if (moved) item->rect = item->rect.Offset(offset.x, offset.y);
    item->selected = moved;
  }
  if (mPane) mPane->Refresh();
}

void CDragger::DoTask() { Apply(mOffset); }

void CDragger::UndoTask() { Apply({-mOffset.x, -mOffset.y}); }

void CMarquee::KeepTracking(Point current, Point previous, Point start) {
  if (current == previous) return;
  mBand = RectOfPoints(start, current);
}

void CMarquee::EndTracking(Point current, Point, Point start) {
  mBand = RectOfPoints(start, current);
  if (mResult) *mResult = mBand;
}
