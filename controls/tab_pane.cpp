/*
 * Draws a strip of overlapping tabs and turns clicks, arrow keys and SelectTab calls into commands
 * for the supervisor. The paths meet in BringToFront, which reorders mOrder, redraws and sends the
 * tab's command. The last entry of mOrder is the front tab, and Draw paints in that order so that
 * later tabs cover earlier ones. A mouse press only marks a tab; the release decides whether it
 * comes forward.
 */
#include "controls/tab_pane.h"

#include <algorithm>
#include <cmath>

#include "foundation/app_flags.h"
#include "platform/window/device_context.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/key_characters.h"
#include "ui/framework/view.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int32_t kStep = CTabPane::kTabWidth - CTabPane::kOverlap;  // 116
constexpr ColourRef kBaseline = RGBColour(127, 127, 127);
constexpr ColourRef kBackTab = RGBColour(214, 214, 214);
constexpr ColourRef kPressedTab = RGBColour(190, 190, 190);

// Rounds up, so a fraction of a pixel is never cut off: 126 at a scale of 1.25 is 157.5 and
// becomes 158.
std::int32_t Scaled(double length) { return static_cast<std::int32_t>(std::ceil(length * UIScaleFactor())); }

}  // namespace

void CTabPane::Init(CView* enclosure, CBureaucrat* window, std::int16_t width, std::int16_t height, std::int16_t left,
                    std::int16_t top, std::int16_t item, std::int16_t count) {
  InitPane(enclosure, window, width, height, left, top, 0, 2);
  wantsClicks = true;
  itemNumber = item;
  count = std::clamp<std::int16_t>(count, 0, kMostTabs);
  // The three lists run parallel to the tab indexes and are read without a range check, so whoever
  // replaces one must keep an entry for each tab.
  titles.assign(std::size_t(count), {});
  commands.assign(std::size_t(count), 0);
  icons.assign(std::size_t(count), 0);
  // Tab 0 in front.
  mOrder.clear();
  // Three tabs give {2, 1, 0}. The order is filled directly, so no command is sent for the first
  // front tab.
  for (std::int16_t tab = static_cast<std::int16_t>(count - 1); tab >= 0; --tab) mOrder.push_back(tab);
  mPressed = -1;
}

std::int32_t CTabPane::StripLeft() const {
  // Centres by steps, not full widths: three tabs in a pane from 0 to 560 at scale 1 start at 280
  // - 348 / 2 = 106, and the last ends at 464.
  return (frame.left + frame.right) / 2 - static_cast<std::int32_t>(kStep * TabCount() * UIScaleFactor()) / 2;
}

Rect CTabPane::TabRect(std::int16_t tab) const {
  const std::int32_t left = StripLeft() + static_cast<std::int32_t>(kStep * tab * UIScaleFactor());
  return {left, frame.top, left + Scaled(kTabWidth), frame.top + Scaled(kTabHeight)};
}

std::int16_t CTabPane::TabAt(Point point) const {
  // The left edge is tested before the division, which rounds toward zero and would give tab 0 for
  // a point just outside.
  if (point.y < frame.top - 1 || point.y >= frame.top + Scaled(kTabHeight) || point.x < StripLeft()) return -1;
  // Dividing by the step gives an overlap to the right-hand tab, whichever is in front: with the
  // strip at 106, x = 225 gives 119 / 116 = 1, though tab 0 reaches to 232.
  const std::int32_t tab = (point.x - StripLeft()) / Scaled(kStep);
  return tab < TabCount() ? static_cast<std::int16_t>(tab) : -1;
}

void CTabPane::BringToFront(std::int16_t tab) {
  // Taking the tab out and adding it at the end keeps the others in order: tab 2 turns {2, 1, 0}
  // into {1, 0, 2}.
  mOrder.erase(std::remove(mOrder.begin(), mOrder.end(), tab), mOrder.end());
  mOrder.push_back(tab);
  Refresh();
  // Sent last, so a handler that asks for FrontTab already gets the new tab.
  if (supervisor) supervisor->DoCommand(static_cast<std::int32_t>(commands[std::size_t(tab)]), tab);
}

void CTabPane::SelectTab(std::uint32_t command) {
  // If several tabs carry the same command, the lowest index wins.
  const auto found = std::find(commands.begin(), commands.end(), command);
  if (found != commands.end()) BringToFront(static_cast<std::int16_t>(found - commands.begin()));
}

void CTabPane::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  const ColourRef face = gWindowSystem->GetSysColor(COLOR_BTNFACE);
  const std::int32_t height = Scaled(kTabHeight);
  dc->FillRect({frame.left, frame.top, frame.right, frame.top + height}, face);
  dc->SelectFont(SmallStandardFont());
  for (std::int16_t tab : mOrder) {
    const Rect r = TabRect(tab);
    const bool front = tab == FrontTab();
    dc->FillRect(r, kBaseline);
    // The fill leaves a one-pixel border of the colour beneath; the front tab gets no bottom edge,
    // so it opens onto the area below.
    dc->FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - (front ? 0 : 1)},
                 mPressed == tab ? kPressedTab : front ? face : kBackTab);
    // The title centred, moved right of an icon's place.
    const std::string& title = titles[std::size_t(tab)];
    const Point extent = dc->GetTextExtent(title);
    const std::int32_t shift = icons[std::size_t(tab)] != 0 ? Scaled(20) : 0;
    dc->SetTextColor(0);
    // The text is centred in the part below the top 3 pixels: at scale 1, a 13-high title starts 3
    // + (25 - 13) / 2 = 9 down.
    dc->TextOut({r.left + (r.Width() - extent.x) / 2 + shift, r.top + Scaled(3) + (height - Scaled(3) - extent.y) / 2},
                title);
  }
  // The baseline, broken under the front tab; below it the window's background.
  const std::int32_t base = frame.top + height - 1;
  // Without tabs this is an empty rectangle at the right edge, so the baseline runs unbroken
  // across the pane.
  const Rect front = FrontTab() >= 0 ? TabRect(FrontTab()) : Rect{frame.right, 0, frame.right, 0};
  dc->FillRect({frame.left, base, front.left, base + 1}, kBaseline);
  dc->FillRect({front.right - 3, base, frame.right, base + 1}, kBaseline);
  dc->FillRect({frame.left, frame.top + height + Scaled(4), frame.right, frame.bottom - Scaled(4)}, face);
}

bool CTabPane::DoClick(Point point, const CMachineEvent&) {
  // mHeld stays fixed until the release, while mPressed follows the pointer. A press beside the
  // tabs leaves both at -1 and starts no tracking.
  mHeld = mPressed = TabAt(point);
  if (mHeld < 0) return true;
  Refresh();
  // The tab looks pressed while the pointer is on it.
  mTracker.Start(*this, [this](Point pointer) {
    // Tests the held tab's whole rectangle, overlap included, so the pointer may be where TabAt
    // would name its neighbour.
    const std::int16_t shown = TabRect(mHeld).Contains(pointer) ? mHeld : std::int16_t(-1);
    if (shown == mPressed) return;
    mPressed = shown;
    Refresh();
  });
  return true;
}

void CTabPane::DoMouseUp(const CMachineEvent&) {
  const std::int16_t held = mHeld;
  // Tracking stops before mHeld is cleared because its callback reads mHeld; both marks are
  // cleared before BringToFront, so the redraw and the command's handler find no tab pressed.
  mTracker.Stop();
  mHeld = mPressed = -1;
  if (held < 0) return;
  // Released on the pressed tab: it comes to the front; elsewhere only the redraw.
  if (TabRect(held).Contains(PressTracker::Pointer(*this)))
    BringToFront(held);
  else
    Refresh();
}

void CTabPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  const std::int16_t count = TabCount();
  // An empty strip passes the arrows on too, which also keeps the remainders below from dividing
  // by zero.
  if (count == 0 || (character != kLeftArrowChar && character != kRightArrowChar)) {
    if (supervisor) supervisor->DoKeyDown(character, event);
    return;
  }
  const std::int16_t front = FrontTab();
  // Adding count keeps the left operand from going negative: of three tabs, Left from 0 gives (0 +
  // 3 - 1) % 3 = 2.
  BringToFront(static_cast<std::int16_t>(character == kLeftArrowChar ? (front + count - 1) % count : (front + 1) % count));
}

void CTabPane::AdjustCursor(Point point, const CRegion* region) {
  CPane::AdjustCursor(point, region);
  // The cast to 16 bits keeps a negative item number from spreading its sign over the upper bits
  // of the command.
  if (!HeadlessFlag && supervisor) supervisor->DoCommand(static_cast<std::int32_t>(kItemHelpBit | std::uint16_t(itemNumber)));
}
