/*
 * Turns a window's placement into a record of bytes and back, and applies a stored record when a
 * form opens. Saving asks the window system for the placement, encodes it and hands it to
 * ToolkitBooks; restoring runs the other way, then adjusts the rectangle and the show command
 * before a single SetWindowPlacement call. The rectangle is first shifted off windows of the same
 * form, then given its size, and clipped last. CForm's two methods are the way in for forms, which
 * pass their own id as the record id.
 */
#include "ui/framework/window_placement.h"

#include <algorithm>

#include "platform/window/window_system.h"
#include "ui/framework/desktop.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/window.h"

namespace {

constexpr std::uint32_t kShowDefault = 10;  // the show command a program starts with

void Put(std::string& out, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// The unsigned char cast keeps bytes from 0x80 up from being sign-extended into the higher ones.
// The caller must have made sure that at + 3 is inside the string.
std::int32_t Get(const std::string& in, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(in[at + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

// Moves r into bounds without resizing (the left and top edges win when it is larger).
Rect ClipRectInto(Rect r, const Rect& bounds) {
  // Right and bottom are corrected first, so that the left and top corrections have the last word.
  // With bounds of 0 to 1000, a span of 5000 to 5300 becomes 700 to 1000.
  if (r.right > bounds.right) r = r.Offset(bounds.right - r.right, 0);
  if (r.bottom > bounds.bottom) r = r.Offset(0, bounds.bottom - r.bottom);
  if (r.left < bounds.left) r = r.Offset(bounds.left - r.left, 0);
  if (r.top < bounds.top) r = r.Offset(0, bounds.top - r.top);
  return r;
}

// Moves a form's rectangle while another window of the same form already sits there.
Rect OffsetFromTwins(const CForm& form, Rect r) {
  // A shift can land the rectangle on a window already passed in this round, so rounds repeat
  // until one moves nothing. Only the top left corner counts, not the size.
  for (bool moved = true; moved && gDesktop;) {
    moved = false;
    for (std::int32_t i = 1; i <= gDesktop->normalWindows.Count(); ++i) {
      auto* other = static_cast<CWindow*>(gDesktop->normalWindows.ItemAt(i));
      CDirector* director = other->Director();
      if (other == form.window || !director || director->GetFormID() != form.formID || !other->shown) continue;
      WindowPlacement there;
      if (gWindowSystem->GetWindowPlacement(other->hwnd, there) && there.normalPosition.left == r.left &&
          there.normalPosition.top == r.top) {
        r = r.Offset(22, 22);
        moved = true;
      }
    }
  }
  return r;
}

}  // namespace

std::string EncodePlacement(const WindowPlacement& p) {
  std::string out;
  // Eleven values of four bytes make the 44; their order must match the offsets in
  // DecodePlacement. The first is the constant size, whatever p.length holds.
  for (std::int32_t v : {static_cast<std::int32_t>(kPlacementRecordSize), static_cast<std::int32_t>(p.flags),
                         static_cast<std::int32_t>(p.showCmd), p.minPosition.x, p.minPosition.y, p.maxPosition.x,
                         p.maxPosition.y, p.normalPosition.left, p.normalPosition.top, p.normalPosition.right,
                         p.normalPosition.bottom})
    Put(out, v);
  return out;
}

bool DecodePlacement(const std::string& bytes, WindowPlacement& p) {
  // Checked before any read, so Get stays inside the string and p is untouched on failure.
  if (bytes.size() != kPlacementRecordSize) return false;
  p.length = static_cast<std::uint32_t>(Get(bytes, 0));
  p.flags = static_cast<std::uint32_t>(Get(bytes, 4));
  p.showCmd = static_cast<std::uint32_t>(Get(bytes, 8));
  p.minPosition = {Get(bytes, 12), Get(bytes, 16)};
  p.maxPosition = {Get(bytes, 20), Get(bytes, 24)};
  p.normalPosition = {Get(bytes, 28), Get(bytes, 32), Get(bytes, 36), Get(bytes, 40)};
  return true;
}

void SaveWindowPlacement(std::int16_t id, Hwnd window, PlacementStore store) {
  if (!gWindowSystem) return;
  WindowPlacement placement;
  placement.length = kPlacementRecordSize;
  if (!gWindowSystem->GetWindowPlacement(window, placement)) return;
  ToolkitBooks().KeepWindowPlacement(id, store, EncodePlacement(placement));
}

bool RestoreWindowPlacement(CForm* form, std::int16_t id, Hwnd window, PlacementStore store, bool keepSize) {
  if (!gWindowSystem) return false;
  std::string bytes;
  if (!ToolkitBooks().ReadWindowPlacement(id, store, bytes)) return false;
  WindowPlacement p;
  if (!DecodePlacement(bytes, p)) return false;
  const std::uint32_t style = gWindowSystem->GetStyle(window), exStyle = gWindowSystem->GetExStyle(window);
  if (form && form->window) {
    Rect insets{0, 0, 0, 0};
    // Adjusting an empty rectangle yields the frame's growth on each side; taking it off leaves
    // the content rectangle, which AdjustOuterRect later turns back into an outer one.
    gWindowSystem->AdjustWindowRectEx(insets, style, false, exStyle);
    Rect client{p.normalPosition.left - insets.left, p.normalPosition.top - insets.top,
                p.normalPosition.right - insets.right, p.normalPosition.bottom - insets.bottom};
    client = OffsetFromTwins(*form, client);
    form->window->AdjustOuterRect(client);
    p.normalPosition = client;
  }
  if (p.showCmd == SW_SHOWMINIMIZED) p.showCmd = kShowDefault;
  const bool mainWindow = id == 1;
  CWindow* object = form ? form->window : nullptr;
  std::uint32_t inEffect = 0;
  if (gWindowSystem->IsWindowVisible(window) || mainWindow) {
    if (p.showCmd == 0) p.showCmd = inEffect = SW_SHOW;
  } else {
    // A hidden window is only placed here: its command waits in firstShowCommand, and SW_HIDE
    // keeps SetWindowPlacement from showing it.
    inEffect = p.showCmd;
    if (object) object->firstShowCommand = static_cast<int>(p.showCmd);
    p.showCmd = SW_HIDE;
  }
  if (keepSize) {
    const Rect now = gWindowSystem->GetWindowRect(window);
    p.normalPosition.right = p.normalPosition.left + now.Width();
    p.normalPosition.bottom = p.normalPosition.top + now.Height();
  } else {
    const Hwnd front = gDesktop ? static_cast<Hwnd>(gWindowSystem->SendMessage(gDesktop->mdiClient, WM_MDIGETACTIVE, 0, 0)) : 0;
    const bool frontMaximised = front && front != window && gWindowSystem->IsZoomed(front);
    // inEffect is still 0 for a visible window whose record named a command, so such a window is
    // not maximised here.
    if (frontMaximised && (style & WS_MAXIMIZEBOX) && (inEffect == 1 || inEffect == 5 || inEffect == 10)) {
      if (object && object->firstShowCommand == static_cast<int>(inEffect)) object->firstShowCommand = SW_MAXIMIZE;
      else p.showCmd = SW_MAXIMIZE;
    }
  }
  // Clipping needs the final width and height, so it follows the keepSize step.
  ClipPlacementToMonitor(window, p, object && object->floating);
  gWindowSystem->SetWindowPlacement(window, p);
  return true;
}

void ClipPlacementToMonitor(Hwnd window, WindowPlacement& placement, bool floating) {
  Rect bounds;
  const bool mainWindow = window == gApplicationFrame;
  if (gModalRunning || !gDesktop || mainWindow || floating) {
    // Without monitor information the rectangle stays as it was.
    MonitorInfo info;
    if (!gWindowSystem->GetMonitorInfo(gWindowSystem->MonitorFromRect(placement.normalPosition, MONITOR_DEFAULTTONEAREST),
                                       info))
      return;
    bounds = info.work;
  } else {
    bounds = gWindowSystem->GetClientRect(gDesktop->mdiClient);
  }
  placement.normalPosition = ClipRectInto(placement.normalPosition, bounds);
}

// ---- The forms' side ----

bool CForm::PlaceWindow() {
  if (!window || formID == 0) return false;
  return RestoreWindowPlacement(this, formID, window->hwnd, PlacementStore::kDocument, fixedSize);
}

void CForm::SaveBounds() {
  if (!window || formID == 0 || !window->hwnd) return;
  SaveWindowPlacement(formID, window->hwnd, PlacementStore::kDocument);
}
