/*
 * Lets the user drag the boundary between the part bar and the body. A press records the pointer's
 * window position; moves and the release hand the distance from it to MoveBy. MoveBy has
 * DividerStep limit that distance, then applies the same amount to the scroller, the ruler, the
 * bar and the divider, so that they stay edge to edge.
 */
#include "reportwin/report_pane_divider.h"

#include <algorithm>

#include "controls/scroll_pane.h"
#include "reportwin/report_body_pane.h"
#include "reportwin/report_column_ruler.h"
#include "reportwin/report_designer.h"
#include "reportwin/report_part_bar.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/view.h"

namespace {

constexpr std::int32_t kNarrowestBody = 100;
constexpr COLORREF kFace = RGBColour(240, 240, 240), kGrey = RGBColour(127, 127, 127);

}  // namespace

// A move left is cut short so that the bar ends one pixel above the minimum: with bar 60, body
// 500, minimum 20 and dx -50, dx becomes -39 and the bar 21. A move right is not cut but refused
// whole: with body 140, dx 50 would leave 90, so the result is 0.
std::int32_t DividerStep(std::int32_t dx, std::int32_t barWidth, std::int32_t bodyWidth, std::int32_t minimum) {
  if (barWidth + dx < minimum) dx = std::max(dx, minimum - barWidth + 1);
  if (dx == 0 || bodyWidth - dx <= kNarrowestBody || barWidth + dx <= minimum) return 0;
  return dx;
}

void CRGDivider::InitDivider(CView* enclosure, CRGForm* form, const Rect& frame, std::uint8_t hSizing,
                             std::uint8_t vSizing) {
  InitPane(enclosure, form, std::int16_t(frame.Width()), std::int16_t(frame.Height()), frame.left, frame.top, hSizing,
           vSizing);
  wantsClicks = true;
  mForm = form;
}

void CRGDivider::Draw(const Rect& r) {
  SetForeColour(kFace, 1.0f);
  FillRect(r);
  SetForeColour(kGrey, 1.0f);
  FillRect({frame.left, frame.top, frame.left + 1, frame.bottom});
  FillRect({frame.right - 1, frame.top, frame.right, frame.bottom});
  UseDefaultColour();
}

bool CRGDivider::DoClick(Point point, const CMachineEvent&) {
  // The point comes in the pane's own coordinates, a move of the mouse in the window's.
  mTracking = true;
  mStartX = point.x - originH;
  return true;
}

void CRGDivider::MouseMoved(Point point, const CRegion* region) {
  if (!mTracking || !gMouseButtonDown) return CPane::MouseMoved(point, region);
  // The start advances only when something moved, so after a refused move the distance is still
  // measured from the old point.
  if (MoveBy(point.x - mStartX) != 0) mStartX = point.x;
}

void CRGDivider::DoMouseUp(const CMachineEvent& event) {
  // The pointer leaves the narrow divider as soon as it is dragged: the release says how
  // far it went.
  if (mTracking) MoveBy(event.where.x - mStartX);
  mTracking = false;
}

std::int32_t CRGDivider::MoveBy(std::int32_t dx) {
  if (!mForm || !mForm->bar || !mForm->body || !mForm->ruler) return 0;
  CScrollPane* scroller = mForm->Scroller();
  if (!scroller) return 0;
  dx = DividerStep(dx, mForm->bar->width, scroller->width, ScaledUp(mForm->Scale(), 20));
  if (dx == 0) return 0;
  scroller->ChangeSize({dx, 0, 0, 0}, true);
  mForm->ruler->ChangeSize({dx, 0, 0, 0}, true);
  mForm->bar->ChangeSize({0, 0, dx, 0}, true);
  ChangeSize({dx, 0, dx, 0}, true);
  mForm->ReportChanged();
  return dx;
}
