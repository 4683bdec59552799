// The texts drawn on a top-level window's image and where they show, kept beside its pixels
// while the window system is asked to keep them (CWindowSystem::KeepDrawnTexts): a reader
// of the screen finds a menu item, a list row or a button by its words and clicks where it
// is drawn. A text goes when paint covers its middle or a later text is drawn over it, and
// moves with the pixels a scroll moves. Rectangles are in image coordinates.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/region.h"
#include "platform/window/window_types.h"

struct DrawnText {
  std::string text;
  Rect rect;  // the part of its line box that shows
  ColourRef colour = 0;
};

class CDrawnTexts {
 public:
  // A text drawn in box in the colour, of which visible shows (nothing is kept when none
  // of it shows).
  void Add(std::string_view text, const Rect& box, const CRegion& visible, ColourRef colour);
  // Paint over the region: the texts whose middle it covers are gone.
  void Cover(const CRegion& painted);
  // The pixels of area moved by (dx, dy) and stay inside it: so do its texts.
  void Scroll(const Rect& area, int dx, int dy);
  const std::vector<DrawnText>& Texts() const { return mTexts; }

 private:
  std::vector<DrawnText> mTexts;  // oldest first
};
