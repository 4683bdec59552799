// CPanorama: a pane whose contents are larger than its frame and scroll. It measures its
// contents in scroll units (pixels per unit, horizontally and vertically), keeps their
// bounds and the position shown at its top left, and scrolls by moving its frame in its
// own coordinates and moving the visible pixels. Attached to a scroll pane (MScrollFrame)
// it tells it whenever bounds, units or position change, and answers its questions
// (MScrollContent). Subpanes whose sizing is FIXEDSTICKY scroll with the contents; the
// others stay in place. Home, End, Page Up and Page Down and the wheel scroll it. Never
// made by itself: concrete panes derive from it. Main thread only.
#pragma once

#include <cstdint>

#include "ui/framework/pane.h"
#include "ui/framework/scroll_content.h"

class CPanorama : public CPane, public MScrollContent {
 public:
  Rect bounds;  // in units
  std::int16_t hUnit = 1, vUnit = 1;
  Point position;  // the unit shown at the frame's top left
  MScrollFrame* scrollPane = nullptr;  // not owned
  bool noImmediateUpdate = false;

  // As InitPane; units 1 and 1, the bounds the frame, the position their top left.
  virtual void InitPanorama(CView* newEnclosure, CBureaucrat* newSupervisor, std::int16_t w, std::int16_t h,
                            std::int32_t hEnclosure, std::int32_t vEnclosure, std::uint8_t hSize, std::uint8_t vSize);
  void GetBoundsSize(std::int32_t& h, std::int32_t& v) const;
  void GetRelativePosition(std::int32_t& h, std::int32_t& v) const;
  // Width and height in whole units.
  void GetFrameSpan(std::int16_t& h, std::int16_t& v) const;
  virtual void SetBounds(const Rect& r);
  virtual void SetPosition(Point p);
  // Each raised to at least 1.
  virtual void SetScrollUnits(std::int32_t h, std::int32_t v);
  virtual void SetScrollPane(MScrollFrame* pane) { scrollPane = pane; }
  // The point ScrollToSelection brings into view: the bounds' top left by default.
  virtual Point GetSelectionPosition() const { return {bounds.left, bounds.top}; }
  virtual void ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw, bool updateNow);
  virtual void ScrollTo(Point p, bool redraw);
  // Scrolls towards a point outside the frame while dragging (a line at a time
  // horizontally, faster the further away vertically); false when it did not scroll.
  virtual bool AutoScroll(Point p);
  void ScrollToSelection(bool redraw) { ScrollTo(GetSelectionPosition(), redraw); }
  void ScrollToEnd();

  // ---- CPane and CView ----
  // Resizing keeps the frame where it is in the contents: a scrolled panorama stays scrolled.
  void AdjustFrame(const Rect& delta) override;
  void GetExtent(std::int32_t& w, std::int32_t& h) const override;
  void GetScrollUnits(std::int32_t& h, std::int32_t& v) const override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  bool ScrollWheel(bool vertical, std::int32_t amount) override;
  void PageUp() override;
  void PageDown() override;

  // ---- MScrollContent ----
  Rect ScrollBounds() const override { return bounds; }
  Point ScrollUnits() const override { return {hUnit, vUnit}; }
  Point ScrollPosition() const override { return position; }
  Point FrameSize() const override { return {width, height}; }
  void ScrollByUnits(std::int32_t dh, std::int32_t dv, bool redraw) override {
    ScrollByUnits(dh, dv, redraw, !noImmediateUpdate);
  }
  void ScrollToPosition(std::int32_t h, std::int32_t v, bool redraw) override { ScrollTo({h, v}, redraw); }
  void ResizeFrame(std::int32_t dw, std::int32_t dh) override { ChangeSize({0, 0, dw, dh}, true); }
  void RevealSelection() override { ScrollToSelection(true); }
};
