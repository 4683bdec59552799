/*
 * Keeps the list of shown texts in step with the pixels by one test: the middle point of a text's
 * rectangle decides whether it stays, goes or moves.
 */
#include "platform/window/drawn_texts.h"

#include <algorithm>

namespace {

Point Middle(const Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

void CDrawnTexts::Add(std::string_view text, const Rect& box, const CRegion& visible, ColourRef colour) {
  CRegion shown(box);
  shown.IntersectWith(visible);
  if (shown.IsEmpty() || text.empty()) return;
  const Rect rect = shown.Bounds();
  // A text drawn again over one that is there takes its place.
  std::erase_if(mTexts, [&](const DrawnText& old) { return rect.Contains(Middle(old.rect)) || old.rect.Contains(Middle(rect)); });
  // A text drawn again thus moves to the end of the list.
  mTexts.push_back({std::string(text), rect, colour});
}

void CDrawnTexts::Cover(const CRegion& painted) {
  std::erase_if(mTexts, [&](const DrawnText& old) { return painted.Contains(Middle(old.rect)); });
}

void CDrawnTexts::Scroll(const Rect& area, int dx, int dy) {
  std::vector<DrawnText> kept;
  for (DrawnText& t : mTexts) {
    if (!area.Contains(Middle(t.rect))) {
      kept.push_back(std::move(t));
      continue;
    }
    // The middle is tested before and after the move: with an area 100 high, a middle at 15
    // scrolled by -90 lands at -75 and the text is dropped.
    t.rect = t.rect.Offset(dx, dy);
    if (area.Contains(Middle(t.rect))) kept.push_back(std::move(t));
  }
  mTexts = std::move(kept);
}
