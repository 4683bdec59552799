// The host of the window layer: what the layer needs from the display it runs on. The
// layer (CWindowSystem) keeps every window, message, timer and pixel itself; a host only
// tells the time, hands over input, says what monitors there are and shows the pixels of
// top-level windows. Two hosts implement it: the headless host of tests and CI (in-memory
// screen, virtual clock, injected input) and the X11 host that a user runs. Callers of the
// layer never see which one runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/window/window_types.h"

class ImageSurface;

// One input event in screen coordinates, as the host saw it.
struct HostEvent {
  // kClose: the user asked the display to close the top-level window `window`.
  enum class Kind { kMouseMove, kButtonDown, kButtonUp, kWheel, kKeyDown, kKeyUp, kClose };
  Kind kind = Kind::kMouseMove;
  Point pt;                     // screen position of the pointer
  int button = 0;               // VK_LBUTTON, VK_RBUTTON or VK_MBUTTON
  int virtualKey = 0;           // key events
  std::uint32_t character = 0;  // the character a key-down types (0 = none)
  int wheelDelta = 0;           // multiples or parts of 120
  std::uint32_t timeMs = 0;     // host clock when it happened
  Hwnd window = 0;              // kClose
};

class MWindowHost {
 public:
  virtual ~MWindowHost() = default;

  // Milliseconds of the host's clock (virtual in the headless host); wraps at 2^32.
  virtual std::uint32_t Milliseconds() = 0;

  // Appends the input events that arrived and returns true; waits for one when none is
  // there, at most until the clock reaches deadlineMs (then true with nothing appended).
  // With no deadline and no input that can ever arrive (a headless host whose script is
  // spent) it returns false at once, so a message loop ends instead of hanging.
  virtual bool WaitForInput(std::optional<std::uint32_t> deadlineMs, std::vector<HostEvent>& out) = 0;

  // Ends a wait from another thread (PostMessage from a worker). Thread-safe.
  virtual void Wake() = 0;

  // The display's monitors, the primary one first.
  virtual std::vector<MonitorInfo> Monitors() = 0;

  // A top-level window's pixels changed in dirty (window coordinates): show them. The
  // image is the whole window, outer frame included, placed at windowRect on the screen.
  virtual void Present(Hwnd top, const Rect& windowRect, ImageSurface& pixels, const Rect& dirty) = 0;

  // A top-level window was shown or hidden, moved or restacked (frontToBack: every shown
  // top-level window, front first), or destroyed.
  virtual void TopLevelsChanged(const std::vector<Hwnd>& frontToBack) = 0;
  virtual void TopLevelDestroyed(Hwnd top) = 0;

  // The pointer shape over the program's windows changed (IDC_ARROW or a 'CURS' id).
  virtual void ShowCursor(Hcursor) {}
  // A top-level window's title changed (UTF-8), for the display's window list.
  virtual void TitleChanged(Hwnd, std::string_view) {}
};
