// The strip of tabs along the top of the enquiry, history and budget windows: up to twelve
// tabs 126 wide and 28 high overlapping by 10, centred in the pane, drawn from the back to
// the front tab. Each tab carries a command its window receives (with the tab's index)
// when the tab comes to the front: by a click released on it, by Left and Right (which
// wrap round), or by SelectTab. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "controls/press_tracker.h"
#include "ui/framework/pane.h"

class CTabPane : public CPane {
 public:
  static constexpr std::int16_t kTabWidth = 126, kTabHeight = 28, kOverlap = 10, kMostTabs = 12;

  std::int16_t itemNumber = 0;      // sent with 0x4000000 when the pointer is over the strip
  std::vector<std::string> titles;  // one per tab
  std::vector<std::uint32_t> commands;
  std::vector<std::uint16_t> icons;  // 0: none

  // Attaches the pane (stretching across its window) with count tabs; the window then
  // fills in titles, commands and icons.
  void Init(CView* enclosure, CBureaucrat* window, std::int16_t width, std::int16_t height, std::int16_t left,
            std::int16_t top, std::int16_t item, std::int16_t count);
  std::int16_t TabCount() const { return static_cast<std::int16_t>(mOrder.size()); }
  // The tab in front.
  std::int16_t FrontTab() const { return mOrder.empty() ? -1 : mOrder.back(); }
  // Tab indexes from the back to the front.
  const std::vector<std::int16_t>& DrawingOrder() const { return mOrder; }
  // Brings the tab carrying the command to the front, redraws and sends the command;
  // nothing when no tab carries it.
  void SelectTab(std::uint32_t command);
  // The tab under a point of the pane (-1 none) and a tab's rectangle.
  std::int16_t TabAt(Point point) const;
  Rect TabRect(std::int16_t tab) const;
  // The tab shown pressed (held down by the mouse with the pointer on it), -1 none.
  std::int16_t PressedTab() const { return mPressed; }

  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void AdjustCursor(Point point, const CRegion* region) override;

 private:
  // The strip's left edge: centred in the pane.
  std::int32_t StripLeft() const;
  void BringToFront(std::int16_t tab);
  std::vector<std::int16_t> mOrder;
  std::int16_t mHeld = -1;     // the tab the mouse went down on
  std::int16_t mPressed = -1;  // shown pressed: the held tab while the pointer is on it
  PressTracker mTracker;
};
