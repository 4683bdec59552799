// CRGDivider: the strip between the report designer's part bar and its body (the window's
// item 1). Dragged across, it widens the bar and narrows the body and the ruler by as much,
// never making the bar narrower than its number box nor the body narrower than 100 pixels;
// a wide bar shows the parts' timings after a trial run. Main thread.
#pragma once

#include <cstdint>

#include "ui/framework/pane.h"

class CRGForm;

// How far the divider may move the bar's right edge: dx held so that the bar keeps at least
// minimum pixels and the body stays wider than 100; 0 when it cannot move that way.
std::int32_t DividerStep(std::int32_t dx, std::int32_t barWidth, std::int32_t bodyWidth, std::int32_t minimum);

class CRGDivider : public CPane {
 public:
  void InitDivider(CView* enclosure, CRGForm* form, const Rect& frame, std::uint8_t hSizing, std::uint8_t vSizing);

  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;
  // Moves the bar's right edge by dx window pixels (held by DividerStep); the move made.
  std::int32_t MoveBy(std::int32_t dx);

 private:
  CRGForm* mForm = nullptr;
  bool mTracking = false;
  std::int32_t mStartX = 0;  // window x of the pointer at the last move
};
