// The desktop host of the window layer on GTK 3, under X11 or Wayland as GTK chooses.
//
// Windows. Each top-level window of the layer is a GtkWindow holding one drawing area that
// shows the layer's image of the window straight from its cairo surface, only where it
// changed (Present's dirty rectangle; nothing is copied or converted beforehand).
// Captioned and overlapped windows are the window manager's: it decorates, places, stacks
// and focuses them, and the layer draws only their client area with its menu bar band
// (DrawsFrame). An owned window is transient for its owner (a dialog, or a tool window);
// a window shown while its owner is disabled is modal. Pop-ups without a caption (menus,
// tips, drop-down lists) are GTK pop-up windows placed relative to their owner and shown
// only while the owner is. Positions: the layer's rectangle of a decorated window is its
// client area on the screen, the gravity static so that a placement never drifts by the
// frame; under Wayland, where no client knows where its windows are, the layer keeps its
// own positions and only sizes come back.
//
// Input. Pointer events come in the coordinates of the layer's rectangle of the window they
// came to, with that window named; keys through a GtkIMContext, so dead keys and compose
// sequences arrive as what they compose; moves, resizes, minimise, maximise, focus and the
// close box come as host events (window_host.h). A click's time is the server's, moved by
// the least lag seen, so a busy program still sees a double click. Keys the display sent to
// a window before it is hidden or destroyed are taken first and go where the layer routes
// keys then; every hide, destroy and activation is flushed to the display at once, so that
// the window manager moves the focus while the program may still be busy.
//
// The clipboard is GtkClipboard's CLIPBOARD: text as UTF8_STRING, STRING, TEXT and
// text/plain, registered formats as their MIME types (clipboard.h). Drops from a file
// manager (text/uri-list) and the program's own formats offered with a drag go to the
// layer's CDragDrop. No X error ends the process: each is logged on standard error and
// passed over. One thread runs the host; Wake may be called from any thread.
#pragma once

#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/clipboard.h"
#include "platform/window/drag_drop.h"
#include "platform/window/window_host.h"

class CGtkHost : public MWindowHost, public MClipboard {
 public:
  // A host on the display GTK opens (GDK_BACKEND, WAYLAND_DISPLAY and DISPLAY choose it);
  // null when there is none.
  static std::unique_ptr<CGtkHost> Open();
  ~CGtkHost() override;
  CGtkHost(const CGtkHost&) = delete;
  CGtkHost& operator=(const CGtkHost&) = delete;

  // MWindowHost.
  std::uint32_t Milliseconds() override;
  bool WaitForInput(std::optional<std::uint32_t> deadlineMs, std::vector<HostEvent>& out) override;
  void Wake() override;
  std::vector<MonitorInfo> Monitors() override;
  void Present(Hwnd top, const Rect& windowRect, ImageSurface& pixels, const Rect& dirty) override;
  void TopLevelsChanged(const std::vector<Hwnd>& frontToBack) override;
  void TopLevelDestroyed(Hwnd top) override;
  // IDC_ARROW and IDC_SIZENWSE are the theme's, a 'CURS' id its picture with its hot spot.
  void ShowCursor(Hcursor cursor) override;
  void TitleChanged(Hwnd top, std::string_view title) override;
  bool DrawsFrame(std::uint32_t style, std::uint32_t exStyle) override;
  void TopLevelTraitsChanged(Hwnd top, const TopLevelTraits& traits) override;
  void PlaceTopLevel(Hwnd top, const Rect& windowRect) override;
  // The window manager's own resize by the south-east corner (gtk_window_begin_resize_drag).
  bool BeginResizeDrag(Hwnd top, Point screenAt, int button) override;
  void TopLevelActivated(Hwnd top) override;
  // The scale of the window's monitor (GDK's, GDK_SCALE where it is set).
  int WindowScale(Hwnd top) override;
  void Beep() override;
  // The icon from the user's icon theme (GtkIconTheme), drawn at size pixels.
  std::unique_ptr<ImageSurface> ThemeIcon(std::string_view name, int size) override;

  // MClipboard.
  bool SetText(std::string_view text) override;
  std::optional<std::string> GetText() override;
  bool SetData(std::string_view format, std::string_view bytes) override;
  std::optional<std::string> GetData(std::string_view format) override;
  void Clear() override;

  // Drops go to this (null: drops are refused).
  void SetDropTargets(CDragDrop* targets) { mDrops = targets; }

  // Runs what GTK has to do now and waits, at most a few seconds, until every window shown
  // has drawn what was presented; for tests that read the screen.
  void Flush();
  // The GtkOverlay that holds a top-level window's drawing, for web views laid over it
  // (null before the window first shows).
  void* OverlayOf(Hwnd top);
  // A WebKitGTK view over the window (gtk_browser.cpp).
  std::unique_ptr<MEmbeddedBrowser> MakeBrowser(Hwnd top) override;

  // "x11" or "wayland".
  std::string Backend() const;
  // The X window of a top-level window's drawing (0 under Wayland, or before it shows).
  unsigned long XWindowOf(Hwnd top) const;
  // How many display errors were passed over since the process started.
  static int ErrorsPassedOver();

  struct Shown;

 private:
  CGtkHost();
  Shown* Find(Hwnd top);
  Shown& Ensure(Hwnd top);
  void Realize(Hwnd top, Shown& shown);
  void ApplyTraits(Shown& shown);
  void ApplyGeometry(Shown& shown);
  void ShowOnScreen(Shown& shown, bool show);
  // Takes the keys the display has sent so far (a round trip makes sure of all of them)
  // before a window stops showing: GTK drops input for a window no longer shown, and keys
  // typed ahead while the program was busy belong to whichever window the layer gives the
  // keys to next. Other events stay queued for the loop, in their order.
  void TakeWaitingKeys();
  void KeepOnWorkArea(Shown& shown);
  // The pop-up's position as GTK places it: its offset from its owner's client area added
  // to where GTK has that client area.
  Point PopupPosition(const Shown& popup) const;
  Shown* OwnerOf(const Shown& shown);
  void NoteGeometry(Shown& shown);

  friend struct CGtkHostSignals;
  std::uint32_t InputTime(std::uint32_t serverTime, bool sent);
  void Push(HostEvent event);
  void NoteKeyHeld(int virtualKey, bool down);
  void ReleaseKeysNotSeenUp(Hwnd focused);
  void Announce();  // the clipboard's targets to the display
  bool Texty(std::string_view target) const;

  std::chrono::steady_clock::time_point mStart;
  std::atomic<bool> mWoken{false};
  std::vector<HostEvent> mEvents;
  std::map<Hwnd, std::unique_ptr<Shown>> mShown;
  bool mPositionsKnown = true;  // false under Wayland
  std::optional<std::uint32_t> mServerLag;
  std::uint32_t mLastServerTime = 0;
  Hwnd mActive = 0;          // the layer's active window
  Hwnd mPresenting = 0;      // asked to take the focus, at mPresentingSince
  std::uint32_t mPresentingSince = 0;
  bool mDeactivationPending = false;
  std::bitset<256> mKeysHeld;  // keys the display gave down to a window of the program, not yet up
  unsigned mDeactivationIdle = 0;
  Hcursor mCursorShape = IDC_ARROW;
  void* mCursor = nullptr;  // GdkCursor of mCursorShape
  CDragDrop* mDrops = nullptr;
  struct Drag;
  std::unique_ptr<Drag> mDrag;
  std::map<std::string, std::string> mClipboard;  // target -> bytes while owned ("" = text)
  std::vector<std::string> mAnnounced;  // the targets announced, by their info numbers
  bool mOwnClipboard = false;
  bool mAnnouncing = false;
  bool mTakingKeys = false;
};
