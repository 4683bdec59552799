// CStandaloneSizeBox: the size grip the program draws where a pane that wants one (a scroll
// pane, a list frame) ends away from its window's corner: B x B (B = ceil(16 s)) over the
// pane's bottom-right corner, sticking to it. While its window and its enclosure are active
// it shows the grip on the button face, pressed in light grey, and a press sends
// kSizeBoxCommand along the command chain: the window then sizes itself by its corner as
// the pointer moves (CForm). The pointer over it is the corner-sizing arrow.
// MakeSizeBox chooses between it and the window's own grip (CSizeBox). Main thread only.
#pragma once

#include <cstdint>

#include "ui/framework/pane.h"

constexpr std::int32_t kSizeBoxCommand = 69;

class CStandaloneSizeBox : public CPane {
 public:
  bool pressed = false;

  void Init(CView* newEnclosure, CBureaucrat* newSupervisor, std::int32_t left, std::int32_t top);
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void AdjustCursor(Point point, const CRegion* region) override;
  // Its window and its enclosure are active: only then it draws and answers.
  bool Available() const;
};

// The grip of pane's bottom-right corner: when that corner lies more than ceil(10 s) in from
// both the right and the bottom edge of the window's client area, a drawn grip B x B inside
// it; otherwise the window's own grip (a resizable window has one, CForm), or, when it has
// none, a native one made for the window. Null when the pane is in no window.
CPane* MakeSizeBox(CPane& pane, CBureaucrat* supervisor);
