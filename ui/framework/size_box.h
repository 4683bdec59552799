// CSizeBox: the size grip in the bottom-right corner of a resizable window, the layer's
// "SCROLLBAR" with SBS_SIZEGRIP (platform/window/controls.h): dragging it resizes the
// window. It sticks to the window's bottom-right corner and stays below the window's other
// panes, so an item reaching into the corner is drawn over it. Made by CForm for every
// resizable window whose form does not ask for none. Main thread only.
#pragma once

#include "ui/framework/control.h"

class CSizeBox : public CControl {
 public:
  // The grip of the enclosure's corner, as large as the system's scroll bar arrows.
  void Create(CView* newEnclosure, CBureaucrat* newSupervisor);
  // Moving with the corner, it keeps its place at the bottom of the z-order.
  void ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw) override;
  void AdjustCursor(Point, const CRegion*) override {}

 private:
  void SendToBottom();
};
