#include "foundation/rect_utils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

std::int32_t ScaleCoordinate(std::int32_t value, double factor) {
  double scaled = std::nearbyint(double(value) * factor);  // default rounding: halves to even
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  if (!(scaled >= kLow)) return std::numeric_limits<std::int32_t>::min();  // NaN lands here too
  if (scaled > kHigh) return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(scaled);
}

// Centres [low, high) of the given length on the middle of [targetLow, targetHigh).
void CentreSpan(std::int32_t& low, std::int32_t& high, std::int32_t targetLow, std::int32_t targetHigh) {
  std::int64_t length = std::int64_t(high) - low;
  std::int64_t start = (std::int64_t(targetLow) + targetHigh) / 2 - length / 2;
  low = std::int32_t(start);
  high = std::int32_t(start + length);
}

// How far r must move so that p's edge is reached: towards the low edge when r sticks out
// past the high one, else towards the high edge.
std::int64_t Shift(std::int32_t pLow, std::int32_t pHigh, std::int32_t rLow, std::int32_t rHigh) {
  if (pHigh < rHigh) return std::int64_t(pHigh) - rHigh;
  if (pLow > rLow) return std::int64_t(pLow) - rLow;
  return 0;
}

}  // namespace

void ScaleRect(Rect& r, double factor) {
  r.left = ScaleCoordinate(r.left, factor);
  r.top = ScaleCoordinate(r.top, factor);
  r.right = ScaleCoordinate(r.right, factor);
  r.bottom = ScaleCoordinate(r.bottom, factor);
}

void ScaleRectToFill(Rect& r, const Rect& t) {
  double width = double(r.right) - r.left;
  double height = double(r.bottom) - r.top;
  double factor = 0;
  bool any = false;
  if (width != 0) {
    factor = (double(t.right) - t.left) / width;
    any = true;
  }
  if (height != 0) {
    double ratio = (double(t.bottom) - t.top) / height;
    factor = any ? std::max(factor, ratio) : ratio;
    any = true;
  }
  if (any) ScaleRect(r, factor);
  CentreSpan(r.left, r.right, t.left, t.right);
  CentreSpan(r.top, r.bottom, t.top, t.bottom);
}

void ClipRectInto(const Rect& bounds, Rect& r) {
  Rect p;
  if (!SectRect(r, bounds, p)) p = bounds;
  std::int64_t dx = Shift(p.left, p.right, r.left, r.right);
  std::int64_t dy = Shift(p.top, p.bottom, r.top, r.bottom);
  r.left = std::int32_t(std::max<std::int64_t>(r.left + dx, bounds.left));
  r.top = std::int32_t(std::max<std::int64_t>(r.top + dy, bounds.top));
  r.right = std::int32_t(std::min<std::int64_t>(r.right + dx, bounds.right));
  r.bottom = std::int32_t(std::min<std::int64_t>(r.bottom + dy, bounds.bottom));
}
