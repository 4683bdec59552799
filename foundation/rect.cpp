/*
 * Tests and intersects rectangles by comparing edges only, so no width or height is computed that
 * could overflow.
 */
#include "foundation/rect.h"

#include <algorithm>

bool EmptyRect(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

bool SectRect(const Rect& a, const Rect& b, Rect& out) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.left > r.right) r.left = r.right = 0;
  if (r.top > r.bottom) r.top = r.bottom = 0;
  // Stored only now, so out may be a or b.
  out = r;
  return r.left < r.right && r.top < r.bottom;
}
