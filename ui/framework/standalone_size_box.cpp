/*
 * Draws a size grip inside a pane and turns a press on it into kSizeBoxCommand; MakeSizeBox
 * decides whether a pane gets this grip or a native one in the window's corner. Drawing, clicks
 * and the sizing cursor all ask Available first. DoClick sets the pressed flag around the command,
 * and Draw picks the face colour from it.
 */
#include "ui/framework/standalone_size_box.h"

#include <algorithm>

#include "foundation/app_flags.h"
#include "foundation/list.h"
#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/size_box.h"
#include "ui/framework/window.h"

namespace {

constexpr COLORREF kPressedGrey = 0xC0C0C0;

// The grip the window made in its corner, if any.
CSizeBox* WindowsGrip(CWindow& window) {
  const CList* subviews = window.subviews;
  // Items count from 1, and a null list counts as 0, so the loop is skipped; the search runs from
  // the last item back.
  for (std::int32_t i = subviews ? subviews->Count() : 0; i >= 1; --i)
    if (auto* grip = dynamic_cast<CSizeBox*>(static_cast<CView*>(subviews->ItemAt(i)))) return grip;
  return nullptr;
}

}  // namespace

void CStandaloneSizeBox::Init(CView* newEnclosure, CBureaucrat* newSupervisor, std::int32_t left, std::int32_t top) {
  const auto b = static_cast<std::int16_t>(ScaledUp(16));
  InitPane(newEnclosure, newSupervisor, b, b, left, top, FIXEDRIGHT, FIXEDBOTTOM);
  shown = active = activeLook = wantsClicks = true;
}

bool CStandaloneSizeBox::Available() const {
  const auto* around = dynamic_cast<const CPane*>(enclosure);
  return IsActive() && (!around || around->IsActive());
}

void CStandaloneSizeBox::Draw(const Rect&) {
  if (!Available()) return;
  const Rect box{frame.left, frame.top, frame.right + 1, frame.bottom + 1};
  SetForeColour(pressed ? kPressedGrey : gWindowSystem->GetSysColor(COLOR_BTNFACE), 1.0f);
  FillRect(box);
  SetForeColour(kPressedGrey, 1.0f);
  FrameRect(box);
  UseDefaultColour();
  if (CWindowDC* dc = Dc()) {
    // At most 15 x 15 of ridges, inside the frame.
    const Rect inner{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2};
    // Anchored at the bottom right: a box from 0 to 33 has its inner right at 31, so ridges start
    // at 16; a box from 0 to 17 starts them at 2, the inner edge.
    const Rect ridges{std::max(inner.left, inner.right - 15), std::max(inner.top, inner.bottom - 15), inner.right,
                      inner.bottom};
    DrawSizeGrip(*gWindowSystem, *dc, ridges);
  }
}

bool CStandaloneSizeBox::DoClick(Point, const CMachineEvent&) {
  if (!Available()) return true;
  pressed = true;
  Refresh();
  // Paints the pressed look now; left to a later paint, it could come after pressed is cleared.
  if (CWindow* window = TopWindow()) gWindowSystem->UpdateWindow(window->hwnd);
  DoCommand(kSizeBoxCommand);
  pressed = false;
  Refresh();
  return true;
}

void CStandaloneSizeBox::AdjustCursor(Point point, const CRegion* region) {
  if (Available() && FrameContains(point)) {
    gWindowSystem->SetCursor(IDC_SIZENWSE);
    return;
  }
  if (QuietFlag) return;
  gWindowSystem->SetCursor(IDC_ARROW);
  CPane::AdjustCursor(point, region);
}

CPane* MakeSizeBox(CPane& pane, CBureaucrat* supervisor) {
  CWindow* window = pane.TopWindow();
  if (!window || !gWindowSystem) return nullptr;
  const Rect client = gWindowSystem->GetClientRect(window->hwnd);
  // The pane's bottom-right corner in the window's client area.
  const std::int32_t right = pane.frame.right - pane.originH, bottom = pane.frame.bottom - pane.originV;
  const std::int32_t margin = ScaledUp(10);
  // Both distances must exceed the margin: a pane 40 in from the right but touching the bottom
  // edge takes the native grip.
  if (client.right - right > margin && client.bottom - bottom > margin) {
    const std::int32_t b = ScaledUp(16);
    auto* grip = new CStandaloneSizeBox;
    // Coordinates are the pane's own: a 120 x 90 pane with b 16 puts the grip at 104, 74.
    grip->Init(&pane, supervisor, pane.width - b, pane.height - b);
    return grip;
  }
  // This grip sits in the window, not in the pane, and several panes may be handed the same one.
  if (CSizeBox* own = WindowsGrip(*window)) return own;
  auto* grip = new CSizeBox;
  grip->Create(window, supervisor);
  return grip;
}
