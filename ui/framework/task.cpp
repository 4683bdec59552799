/*
 * Replays a list of points through a mouse task as one drag, and keeps a marquee's rectangle
 * normalised whichever way the drag runs.
 */
#include "ui/framework/task.h"

#include <algorithm>

namespace {

Point Clamp(Point p, const Rect& bounds) {
  // Right and bottom are exclusive, so bounds 0 to 500 allow at most 499. The inner max keeps the
  // upper limit from falling below the lower one, which std::clamp requires.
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
  // A single point gets Begin and End with no Keep between.
  task.EndTracking(previous, previous, start);
}

void CMarquee::KeepTracking(Point current, Point previous, Point start) {
  if (current == previous) return;
  mBand = RectOfPoints(start, current);
}

void CMarquee::EndTracking(Point current, Point, Point start) {
  // Worked out again because KeepTracking may never have run.
  mBand = RectOfPoints(start, current);
  if (mResult) *mResult = mBand;
}
