// CScrollPane: the frame of a scrolled pane (its content: a list, a text, a grid, a
// preview) with the layer's "SCROLLBAR" controls along its right and bottom edges. It
// keeps the bars in step with the content's extent, visible span and position, and turns
// the bars' actions into scrolling of the content: a line, a page less the overlap, the
// thumb's place, the top or the bottom, never past either end. CScrollBar is one bar.
// Main thread only.
#pragma once

#include <cstdint>

#include "ui/framework/control.h"

// What a scroll pane asks of the pane it scrolls: sizes and places in units of the
// content (pixels per unit by its scroll units).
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
};

class CScrollPane;

class CScrollBar : public CControl {
 public:
  bool vertical = true;
  bool busy = false;           // the program is setting the bar: its reports are ignored
  bool notifications = false;  // reports go to the scroll pane
  CScrollPane* owner = nullptr;

  // A bar of the given length at (left, top) of enclosure, B - 1 thick.
  void Init(CView* newEnclosure, CScrollPane* scrollPane, bool isVertical, std::int32_t length, std::int32_t left,
            std::int32_t top);
  void SetValue(std::int16_t value) override;
  std::int16_t GetValue() override;
  void SetMaximum(std::int16_t value) override;
  std::int16_t GetMaximum() override;
  void SetMinimum(std::int16_t value) override;
  std::int16_t GetMinimum() override;
  // Sets the page; the bar is enabled only when there is something to scroll.
  void SetPageSize(std::int32_t page);
  std::int32_t GetPageSize();
  // WM_HSCROLL and WM_VSCROLL of the bar: the action goes to the scroll pane.
  std::intptr_t HandleMessage(const CMachineEvent& event) override;
  // The value operations work on these whole.
  void SetInfo(std::int32_t value, std::int32_t minimum, std::int32_t maximum, std::int32_t page);

 private:
  struct Info {
    int min = 0, max = 0, page = 0, pos = 0;
  };
  Info Read();
  void Write(const Info& info);
};

class CScrollPane : public CPane {
 public:
  MScrollContent* content = nullptr;  // not owned
  CScrollBar* horizontalBar = nullptr;
  CScrollBar* verticalBar = nullptr;
  Point extent;                // in units
  Point step{1, 1};            // content units per bar unit
  Point page;                  // the visible span in units
  Point lineAmount{1, 1};      // units scrolled by an arrow
  Point pageOverlap{1, 1};     // units kept in view when paging

  // Makes the requested bars along the pane's edges (the content is set afterwards).
  void MakeScrollBars(bool horizontal, bool vertical);
  void InstallContent(MScrollContent* scrolled);
  // Re-reads the content's extent, page and position; each bar's maximum becomes the larger
  // of extent - 1 and the position.
  void ResetScrolling();
  // Each bar's value is the position, its page the visible span.
  void AdjustScrollBars();
  // A bar's action (SB_ codes) with the thumb's track position.
  void HandleScroll(int action, std::int32_t thumb, bool vertical);
  // The frame less the bars that are shown.
  void GetInteriorRect(Rect& r) const;
  // Resizes, then keeps the bars in step; a content that now fits is scrolled to its top.
  void ChangeSize(const Rect& delta, bool redraw) override;

  // The thickness of a bar: ceil(16 s) at interface scale s.
  static std::int32_t BarThickness();
};
