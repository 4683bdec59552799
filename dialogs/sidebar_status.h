// CSidebarStatus: the strip at the foot of a tabbed list window's navigator sidebar. From
// the left it may hold a plus button (command 85474, sent when a press is released over
// it) and an action button (command 85473, sent at once on the press, for the window's
// menu); the rest is background, ending in the grip at the right edge whose press tells
// the supervisor item id | 0x40000000 and drags the sidebar's edge through onDrag. Widths
// are screen pixels scaled by the screen scale: plus 30, action 32, grip 15; the strip is
// 23 high. Main thread.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/framework/pane.h"

class CHierNavListPane;

constexpr std::int32_t kSidebarActionCommand = 85473;
constexpr std::int32_t kSidebarPlusCommand = 85474;

class CSidebarStatus : public CPane {
 public:
  enum class Part { kNone, kPlus, kAction, kGrip };

  std::int16_t itemId = 0;
  bool plusShown = false, actionShown = false, gripShown = true;
  bool plusPressed = false, actionPressed = false;
  double scale = 1;
  // Moves the sidebar's edge by dx pixels while the grip is dragged (the window's own
  // limits apply there).
  std::function<void(std::int32_t dx)> onDrag;

  // The strip in its enclosure at (left, top), w x h, telling supervisor of its hits.
  void InitStatus(CView* enclosure, CBureaucrat* supervisor, std::int16_t w, std::int16_t h, std::int32_t left,
                  std::int32_t top, std::int16_t item, double screenScale);
  // Takes the bottom 23 scaled pixels of the sidebar (the lower of its own and the
  // sidebar pane's bottom): the sidebar pane (the navigator, or the scroll pane it sits in)
  // ends where the strip begins.
  void Layout(CPane& sidebar);
  // The strip's height at a screen scale.
  static std::int16_t HeightFor(double screenScale);

  // The part under a point of the strip's own coordinates.
  Part PartAt(Point point) const;

  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void AdjustCursor(Point point, const CRegion* region) override;
  void DoMouseUp(const CMachineEvent& event) override;

 private:
  std::int32_t Scaled(double pixels) const;
  Rect PlusRect() const;
  Rect ActionRect() const;
  Rect GripRect() const;

  bool mTrackingPlus = false;
  bool mDragging = false;
  std::int32_t mLastX = 0;  // window coordinates
};
