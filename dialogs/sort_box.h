// CSortBox: the small square at the right end of a record list's column headings that
// shows and toggles the direction of the sort. A click that ends inside the box inverts
// the direction and sends 87356 (now ascending) or 87357 (now descending) to its
// supervisor, the record list frame. Main thread.
#pragma once

#include "ui/framework/pane.h"

constexpr std::int32_t kSortForwardCommand = 87356;
constexpr std::int32_t kSortBackwardCommand = 87357;

class CSortBox : public CPane {
 public:
  bool ascending = true;
  bool pressed = false;

  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void MouseMoved(Point point, const CRegion* region) override;
  // The pointer rests on the box: its help in the status line, then as a tip.
  void AdjustCursor(Point point, const CRegion* region) override;
  // The release of a press: inside the box the direction turns and its command goes.
  void Release(bool inside);
};
