// CScrollPane: the frame of a scrolled pane (its content: a list, a text, a grid, a
// preview) with the layer's "SCROLLBAR" controls along its right and bottom edges. It
// keeps the bars in step with the content's extent, visible span and position, and turns
// the bars' actions into scrolling of the content: a line, a page less the overlap, the
// thumb's place, the top or the bottom, never past either end. A bar may be hidden and
// shown again, the content taking its room meanwhile. CScrollBar is one bar.
// Main thread only.
#pragma once

#include <cstdint>

#include "ui/framework/control.h"
#include "ui/framework/scroll_content.h"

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
  // The control's 16-bit value operations; values past that range read as its ends.
  void SetValue(std::int16_t value) override;
  std::int16_t GetValue() override;
  void SetMaximum(std::int16_t value) override;
  std::int16_t GetMaximum() override;
  void SetMinimum(std::int16_t value) override;
  std::int16_t GetMinimum() override;
  // The same, whole: what the scroll pane uses, so that extents past 32767 scroll.
  void SetPosition(std::int32_t value);
  std::int32_t Position();
  void SetRangeMaximum(std::int32_t value);
  std::int32_t RangeMaximum();
  std::int32_t RangeMinimum();
  // The thumb's place while it is dragged (the position otherwise); false when the bar
  // cannot be read.
  bool ReadTrackPosition(std::int32_t& position);
  // Sets the page; the bar is enabled only when there is something to scroll.
  void SetPageSize(std::int32_t page);
  std::int32_t GetPageSize();
  // WM_HSCROLL and WM_VSCROLL of the bar: the action goes to the scroll pane.
  std::intptr_t HandleMessage(const CMachineEvent& event) override;
  // The value operations work on these whole.
  void SetInfo(std::int32_t value, std::int32_t minimum, std::int32_t maximum, std::int32_t page);

 private:
  struct Info {
    int min = 0, max = 0, page = 0, pos = 0, trackPos = 0;
  };
  Info Read();
  bool Read(Info& info);
  void Write(const Info& info);
};

class CScrollPane : public CPane, public MScrollFrame {
 public:
  MScrollContent* content = nullptr;  // not owned
  CScrollBar* horizontalBar = nullptr;
  CScrollBar* verticalBar = nullptr;
  // The grip of its corner when one was asked for: drawn, or the window's own at its corner.
  CPane* sizeBox = nullptr;
  Point extent;                // in units
  Point step{1, 1};            // content units per bar unit
  Point page;                  // the visible span in units
  Point lineAmount{1, 1};      // units scrolled by an arrow
  Point pageOverlap{1, 1};     // units kept in view when paging

  // Makes the requested bars along the pane's edges (the content is set afterwards), and
  // with a size box a grip in the corner between them (MakeSizeBox): the bars then end
  // short of it, as they do of each other when there are both.
  void MakeScrollBars(bool horizontal, bool vertical, bool withSizeBox = false);
  // Shows or hides each bar: the content takes the room of a bar hidden and gives it back
  // to a bar shown.
  void ShowScrollBars(bool horizontal, bool vertical);
  void InstallContent(MScrollContent* scrolled);
  // Re-reads the content's extent, page and position; each bar's maximum becomes the larger
  // of extent - 1 and the position.
  void ResetScrolling() override;
  // Each bar's value is the position, its page the visible span.
  void AdjustScrollBars() override;
  // A bar's action (SB_ codes) with the thumb's track position.
  void HandleScroll(int action, std::int32_t thumb, bool vertical) override;
  Point PageSize() const override { return page; }
  Point LineStep() const override { return lineAmount; }
  // A bar hidden does not scroll (the wheel and the page keys ask).
  bool HasBar(bool vertical) const override {
    const CScrollBar* bar = vertical ? verticalBar : horizontalBar;
    return bar && bar->shown;
  }
  std::int32_t BarValue(bool vertical) const override;
  std::int32_t BarMinimum(bool vertical) const override;
  std::int32_t BarMaximum(bool vertical) const override;
  void SetBarValue(bool vertical, std::int32_t value) override;
  // The frame less the bars that are shown.
  void GetInteriorRect(Rect& r) const;
  // Resizes, then keeps the bars in step; a content that now fits is scrolled to its top.
  void ChangeSize(const Rect& delta, bool redraw) override;
  // As any pane's (the bars follow), and an enclosure other than the window's top pane
  // (the border around a list or a preview) is enabled or disabled with the scroll pane.
  void EnableAll() override;
  void DisableAll() override;

  // The thickness of a bar: ceil(16 s) at interface scale s.
  static std::int32_t BarThickness();
};
