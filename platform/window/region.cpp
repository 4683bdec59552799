#include "platform/window/region.h"

#include <algorithm>

namespace {

// The parts of r outside cut (up to four rectangles) appended to out.
void AppendOutside(const Rect& r, const Rect& cut, std::vector<Rect>& out) {
  const Rect in = r.Intersect(cut);
  if (in.IsEmpty()) {
    out.push_back(r);
    return;
  }
  if (r.top < in.top) out.push_back({r.left, r.top, r.right, in.top});
  if (in.bottom < r.bottom) out.push_back({r.left, in.bottom, r.right, r.bottom});
  if (r.left < in.left) out.push_back({r.left, in.top, in.left, in.bottom});
  if (in.right < r.right) out.push_back({in.right, in.top, r.right, in.bottom});
}

}  // namespace

Rect CRegion::Bounds() const {
  if (mRects.empty()) return {};
  Rect b = mRects.front();
  for (const Rect& r : mRects) {
    b.left = std::min(b.left, r.left);
    b.top = std::min(b.top, r.top);
    b.right = std::max(b.right, r.right);
    b.bottom = std::max(b.bottom, r.bottom);
  }
  return b;
}

bool CRegion::Contains(Point p) const {
  return std::any_of(mRects.begin(), mRects.end(), [p](const Rect& r) { return r.Contains(p); });
}

long long CRegion::Area() const {
  long long area = 0;
  for (const Rect& r : mRects) area += static_cast<long long>(r.Width()) * r.Height();
  return area;
}

bool CRegion::SameAs(const CRegion& other) const {
  CRegion both = *this;
  both.XorWith(other);
  return both.IsEmpty();
}

void CRegion::Add(const Rect& rect) {
  if (rect.IsEmpty()) return;
  // Keep the rectangles disjoint: add only the parts of rect no rectangle covers yet. The
  // pieces are cut only by the rectangles that meet rect; the two lists of pieces are made
  // once a call, not once a rectangle.
  std::vector<Rect> pieces{rect}, next;
  for (const Rect& have : mRects) {
    if (have.Intersect(rect).IsEmpty()) continue;
    next.clear();
    for (const Rect& p : pieces) AppendOutside(p, have, next);
    pieces.swap(next);
    if (pieces.empty()) return;
  }
  mRects.insert(mRects.end(), pieces.begin(), pieces.end());
}

void CRegion::Add(const CRegion& other) {
  for (const Rect& r : other.mRects) Add(r);
}

void CRegion::Subtract(const Rect& rect) {
  if (rect.IsEmpty()) return;
  std::vector<Rect> next;
  for (const Rect& r : mRects) AppendOutside(r, rect, next);
  mRects.swap(next);
}

void CRegion::Subtract(const CRegion& other) {
  for (const Rect& r : other.mRects) Subtract(r);
}

void CRegion::IntersectWith(const Rect& rect) {
  std::vector<Rect> next;
  for (const Rect& r : mRects) {
    const Rect in = r.Intersect(rect);
    if (!in.IsEmpty()) next.push_back(in);
  }
  mRects.swap(next);
}

void CRegion::IntersectWith(const CRegion& other) {
  std::vector<Rect> next;
  for (const Rect& a : mRects)
    for (const Rect& b : other.mRects) {
      const Rect in = a.Intersect(b);
      if (!in.IsEmpty()) next.push_back(in);  // disjoint, as a and b each are
    }
  mRects.swap(next);
}

void CRegion::XorWith(const CRegion& other) {
  CRegion onlyOther = other;
  onlyOther.Subtract(*this);
  Subtract(other);
  mRects.insert(mRects.end(), onlyOther.mRects.begin(), onlyOther.mRects.end());
}

void CRegion::Offset(int dx, int dy) {
  for (Rect& r : mRects) r = r.Offset(dx, dy);
}
