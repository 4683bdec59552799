// A region: a set of pixels kept as a list of rectangles that do not overlap. Update
// regions, paint clips and the regions the framework fills (opaque panes, the face around
// them) are regions.
#pragma once

#include <vector>

#include "platform/window/window_types.h"

class CRegion {
 public:
  CRegion() = default;
  explicit CRegion(const Rect& rect) { Add(rect); }

  bool IsEmpty() const { return mRects.empty(); }
  const std::vector<Rect>& Rects() const { return mRects; }
  // The smallest rectangle around the region; empty for an empty region.
  Rect Bounds() const;
  bool Contains(Point p) const;
  long long Area() const;
  // The same pixels, whatever the rectangles.
  bool SameAs(const CRegion& other) const;

  void Clear() { mRects.clear(); }
  void Add(const Rect& rect);
  void Add(const CRegion& other);
  void Subtract(const Rect& rect);
  void Subtract(const CRegion& other);
  void IntersectWith(const Rect& rect);
  void IntersectWith(const CRegion& other);
  // Pixels in exactly one of the two.
  void XorWith(const CRegion& other);
  void Offset(int dx, int dy);

 private:
  std::vector<Rect> mRects;
};
