// The host of the window layer: what the layer needs from the display it runs on. The
// layer (CWindowSystem) keeps every window, message, timer and pixel itself; a host only
// tells the time, hands over input, says what monitors there are and shows the pixels of
// top-level windows. Two hosts implement it: the headless host of tests and CI (in-memory
// screen, virtual clock, injected input) and the desktop host on GTK that a user runs, whose
// window manager decorates, places and focuses the top-level windows. Callers of the layer
// never see which one runs.
//
// A managed desktop decides for itself: the host tells the layer what the user or the
// window manager did (a window moved, resized, minimised, maximised, given the focus, the
// program's windows left for another program's) as host events, and the layer answers them
// with the messages a window expects (WM_WINDOWPOSCHANGED, WM_SIZE, WM_ACTIVATE and so on)
// without asking the host to do them again. What the layer does of its own accord (a window
// placed, shown maximised) it asks of the host through PlaceTopLevel and TopLevelTraitsChanged.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/window/embedded_browser.h"
#include "platform/window/window_types.h"

class ImageSurface;
class SpeechEngine;

// One input event in screen coordinates, as the host saw it.
struct HostEvent {
  // kClose: the user asked the display to close the top-level window `window`.
  // kPlaced: the display moved or resized `window` to rect (its window rectangle).
  // kShowState: the display minimised, maximised or restored `window` (showState).
  // kActivate: the display gave `window` the keyboard focus.
  // kDeactivate: the program's windows lost the keyboard focus to another program's.
  // kRescaled: `window` went to a monitor of another scale (WindowScale answers the new one).
  enum class Kind {
    kMouseMove, kButtonDown, kButtonUp, kWheel, kKeyDown, kKeyUp, kClose,
    kPlaced, kShowState, kActivate, kDeactivate, kRescaled
  };
  Kind kind = Kind::kMouseMove;
  Point pt;                     // screen position of the pointer
  int button = 0;               // VK_LBUTTON, VK_RBUTTON or VK_MBUTTON
  int virtualKey = 0;           // key events
  std::uint32_t character = 0;  // the character a key-down types (0 = none)
  int wheelDelta = 0;           // multiples or parts of 120
  std::uint32_t timeMs = 0;     // host clock when it happened
  // kClose, kPlaced, kShowState, kActivate; for the mouse the top-level window the pointer
  // event came to (0: the layer finds it by the point, as the headless host's script has it).
  Hwnd window = 0;
  Rect rect;                    // kPlaced
  int showState = 0;            // kShowState: SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
};

// What a host needs to know of a top-level window to show it as its kind: a decorated
// window of the desktop, an owned dialog or tool window, or a pop-up (menu, tip, drop-down).
struct TopLevelTraits {
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  Hwnd owner = 0;
  bool enabled = true;
  int showState = 1;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
  bool activatedWhenShown = true;  // false: shown without activation (SW_SHOWNOACTIVATE)
};

// Whether a desktop's window manager draws the frame and caption of a top-level window of
// these styles: captioned and overlapped windows; the layer keeps drawing the borders of
// pop-ups without a caption.
constexpr bool DesktopDecorates(std::uint32_t style) {
  return (style & 0x00C00000u) == 0x00C00000u || !(style & 0x80000000u);  // WS_CAPTION, WS_POPUP
}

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
  // The image stays the window's until the next Present names another (or the window goes).
  virtual void Present(Hwnd top, const Rect& windowRect, ImageSurface& pixels, const Rect& dirty) = 0;

  // A top-level window was shown or hidden, moved or restacked (frontToBack: every shown
  // top-level window, front first), or destroyed.
  virtual void TopLevelsChanged(const std::vector<Hwnd>& frontToBack) = 0;
  virtual void TopLevelDestroyed(Hwnd top) = 0;

  // The pointer shape over the program's windows changed (IDC_ARROW or a 'CURS' id).
  virtual void ShowCursor(Hcursor) {}
  // A top-level window's title changed (UTF-8), for the display's window list.
  virtual void TitleChanged(Hwnd, std::string_view) {}

  // Whether the display draws the frame and caption of a top-level window of these styles
  // (then the layer's non-client insets of it are none, and its image is its client area
  // with the menu bar band); the layer draws every frame unless the host says so.
  virtual bool DrawsFrame(std::uint32_t /*style*/, std::uint32_t /*exStyle*/) { return false; }
  // A top-level window was made, or its styles, owner, enabling or show state changed.
  virtual void TopLevelTraitsChanged(Hwnd, const TopLevelTraits&) {}
  // The layer moved or resized a top-level window of its own accord (not answering a
  // kPlaced): the display places it there as far as its window manager lets it.
  virtual void PlaceTopLevel(Hwnd, const Rect& /*windowRect*/) {}
  // A size grip was pressed at screenAt (button held): the display's window manager sizes
  // the top-level window by its bottom-right corner from there, telling the layer by kPlaced
  // as it goes. False when the display cannot (the layer then sizes the window itself).
  virtual bool BeginResizeDrag(Hwnd /*top*/, Point /*screenAt*/, int /*button*/) { return false; }
  // Pixels per unit of the layer of the monitor a top-level window lies on (2 on a monitor
  // of twice the density): the layer draws the window's image at that scale, so that it
  // shows sharp at the same size.
  virtual int WindowScale(Hwnd) { return 1; }
  // The layer made this top-level window the active one: the display gives it the focus.
  virtual void TopLevelActivated(Hwnd) {}
  // The display's bell.
  virtual void Beep() {}
  // The icon of exactly this freedesktop name from the host's icon theme, size pixels
  // square; null when the theme lacks it (theme_icons.h walks the fallback names).
  virtual std::unique_ptr<ImageSurface> ThemeIcon(std::string_view /*name*/, int /*size*/) { return nullptr; }
  // A web engine to show over part of the top-level window (embedded_browser.h); null when
  // the display has none.
  virtual std::unique_ptr<MEmbeddedBrowser> MakeBrowser(Hwnd /*top*/) { return nullptr; }
  // The host's own text to speech, for a host with no sound of the desktop's; null: the
  // desktop's speech service speaks.
  virtual SpeechEngine* Speech() { return nullptr; }
};
