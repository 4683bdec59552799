// The two sides of scrolling: MScrollContent is what a scroll pane asks of the pane it
// scrolls (panoramas answer it, panorama.h), MScrollFrame what that pane asks of the scroll
// pane it is attached to (the scroll pane of the controls answers it). Sizes and places
// are in units of the content (pixels per unit by its scroll units).
#pragma once

#include <cstdint>

#include "platform/window/window_types.h"

class MScrollContent {
 public:
  virtual ~MScrollContent() = default;
  // The content's bounds in units (left, top, right, bottom).
  virtual Rect ScrollBounds() const = 0;
  // Pixels per unit, horizontally and vertically (each at least 1).
  virtual Point ScrollUnits() const = 0;
  // The position (absolute, in units) shown at the top left.
  virtual Point ScrollPosition() const = 0;
  // The size of the content's frame in pixels.
  virtual Point FrameSize() const = 0;
  virtual void ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw) = 0;
  virtual void ScrollToPosition(std::int32_t h, std::int32_t v, bool redraw) = 0;
  // The frame grows by dw and dh pixels (shrinks when negative): a bar beside it was hidden
  // or shown.
  virtual void ResizeFrame(std::int32_t dw, std::int32_t dh) = 0;
  // Scrolls the selection (or what stands for it) into view.
  virtual void RevealSelection() = 0;
};

class MScrollFrame {
 public:
  virtual ~MScrollFrame() = default;
  // Re-reads the content's extent, page and position.
  virtual void ResetScrolling() = 0;
  // The bars follow the content's position.
  virtual void AdjustScrollBars() = 0;
  // A bar's action (SB_ codes) with a thumb position.
  virtual void HandleScroll(int action, std::int32_t thumb, bool vertical) = 0;
  // Units visible, and units an arrow scrolls.
  virtual Point PageSize() const = 0;
  virtual Point LineStep() const = 0;
  virtual bool HasBar(bool vertical) const = 0;
  // A bar's value and range.
  virtual std::int32_t BarValue(bool vertical) const = 0;
  virtual std::int32_t BarMinimum(bool vertical) const = 0;
  virtual std::int32_t BarMaximum(bool vertical) const = 0;
  virtual void SetBarValue(bool vertical, std::int32_t value) = 0;
};
