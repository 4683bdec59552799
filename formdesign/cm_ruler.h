// CCMRuler: a ruler along the top (horizontal) or the left (vertical) of the forms
// designer's layout pane, in centimetres (tenths marked) or inches (eighths marked) at the
// pane's zoom. Its origin is the pane position, in pixels of the ruler, of the layout's
// zero; it scrolls with the pane and shows a hairline where the mouse is. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/framework/panorama.h"

// One tick of a ruler: its position along the ruler (pixels) and whether it is long (a
// whole unit, numbered).
struct RulerTick {
  std::int32_t position = 0;
  bool whole = false;
  std::int32_t number = 0;
  bool operator==(const RulerTick&) const = default;
};

// The ticks of a ruler from pixel 0 to length: one every unit (72 points for inches, a
// centimetre otherwise) and short ones every second division between them, each unit's
// length scaled by zoom; origin is the pixel of the layout's zero. Whole units from 0 up.
std::vector<RulerTick> RulerTicks(bool inches, double zoom, std::int32_t origin, std::int32_t length);

class CCMRuler : public CPanorama {
 public:
  bool horizontal = true;
  bool inches = false;
  std::int32_t origin = 0;  // the ruler pixel of layout zero
  const float* zoom = nullptr;  // the pane's; absent means 1
  std::int32_t hairline = -1;  // ruler pixel of the mouse, -1 none

  void InitRuler(CView* enclosure, CBureaucrat* supervisor, const Rect& bounds, bool isHorizontal, std::uint8_t hSize,
                 std::uint8_t vSize);
  // Moves the hairline to the ruler pixel (redrawn when it moved).
  void ShowHairline(std::int32_t position);
  void Draw(const Rect& r) override;
};
