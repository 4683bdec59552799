/*
 * Reports the pointer to a callback at short intervals while the mouse button is held. Start sets
 * a timer on the pane's window, Look runs at each tick, and Stop ends it once the button is up. A
 * non-null mPane marks a running tracker.
 */
#include "controls/press_tracker.h"

#include <cstdint>

#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/pane.h"
#include "ui/framework/view.h"
#include "ui/framework/window.h"

namespace {

// How often a held button looks at the pointer.
constexpr std::uint32_t kLookMs = 34;

}  // namespace

void PressTracker::Start(CPane& pane, Follow follow) {
  Stop();
  CWindow* window = pane.TopWindow();
  if (!window || !window->hwnd) return;
  mPane = &pane;
  mWindow = window->hwnd;
  mFollow = std::move(follow);
  // The tracker's own address is the timer's id, so several can share one window; Stop must use
  // the same pair.
  gWindowSystem->SetTimer(mWindow, reinterpret_cast<std::uintptr_t>(this), kLookMs,
                          [this](CWindowSystem&, Hwnd, std::uintptr_t, std::uint32_t) { Look(); });
}

void PressTracker::Stop() {
  if (!mPane) return;
  gWindowSystem->KillTimer(mWindow, reinterpret_cast<std::uintptr_t>(this));
  mPane = nullptr;
  mWindow = 0;
  mFollow = nullptr;
}

// Adds the pane's origin: mouse (10, 5) and origin (3, 4) give (13, 9).
Point PressTracker::Pointer(const CPane& pane) {
  std::int32_t h = 0, v = 0;
  pane.GetOrigin(h, v);
  return {gLatestMouse.x + h, gLatestMouse.y + v};
}

void PressTracker::Look() {
  if (!mPane) return;
  if (!gMouseButtonDown) {
    Stop();
    return;
  }
  // The owner may stop the tracker from inside follow.
  const Follow follow = mFollow;
  follow(Pointer(*mPane));
}
