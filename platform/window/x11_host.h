// The X11 host of the window layer (Xlib): each top-level window of the layer becomes one
// X window showing the layer's image of it, pixel for pixel (24-bit TrueColor visuals),
// and X input becomes host events with the layer's virtual keys. Typing goes through the
// display's input method (XIM: an input-method server, or Xlib's own compose tables for
// dead keys and Compose sequences), so composed characters arrive as what they compose. The host also serves
// the CLIPBOARD selection (text as UTF8_STRING, STRING and TEXT, registered formats as
// their MIME types) and accepts XDND drops of uri-lists, handing them to a CDragDrop.
//
// Child windows, menus and controls are drawn by the layer into the top-level images, so
// the screen shows exactly what the headless host keeps in memory. One thread runs the
// host; Wake may be called from any thread.
#pragma once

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

class CDragDrop;
struct _XDisplay;
union _XEvent;
struct _XIM;
struct _XIC;

class CX11Host : public MWindowHost, public MClipboard {
 public:
  // A host on the display (null: $DISPLAY); null when it cannot be opened or its default
  // visual is not 24-bit TrueColor.
  static std::unique_ptr<CX11Host> Open(const char* displayName = nullptr);
  ~CX11Host() override;
  CX11Host(const CX11Host&) = delete;
  CX11Host& operator=(const CX11Host&) = delete;

  // MWindowHost.
  std::uint32_t Milliseconds() override;
  bool WaitForInput(std::optional<std::uint32_t> deadlineMs, std::vector<HostEvent>& out) override;
  void Wake() override;
  std::vector<MonitorInfo> Monitors() override;
  void Present(Hwnd top, const Rect& windowRect, ImageSurface& pixels, const Rect& dirty) override;
  void TopLevelsChanged(const std::vector<Hwnd>& frontToBack) override;
  void TopLevelDestroyed(Hwnd top) override;
  // The shape is set on every X window of the program: IDC_ARROW is the display's arrow,
  // a 'CURS' id its picture in two colours (dark and light) with its hot spot.
  void ShowCursor(Hcursor cursor) override;
  // Sets WM_NAME and _NET_WM_NAME.
  void TitleChanged(Hwnd top, std::string_view title) override;

  // MClipboard: the CLIPBOARD selection. Reading asks the owner and waits at most the
  // clipboard time-out, serving other X events meanwhile.
  bool SetText(std::string_view text) override;
  std::optional<std::string> GetText() override;
  bool SetData(std::string_view format, std::string_view bytes) override;
  std::optional<std::string> GetData(std::string_view format) override;
  void Clear() override;

  // Drops arriving by XDND go to this (null: drops are refused).
  void SetDropTargets(CDragDrop* targets) { mDrops = targets; }

  // The bell.
  void Beep();
  // Sends what was drawn and handles the X events that are there (exposures, selection
  // requests) without waiting; for tests that read the screen.
  void Flush();

  // The X window that shows a top-level window (0 when none yet), and the connection.
  unsigned long XWindowOf(Hwnd top) const;
  _XDisplay* XDisplay() { return mDisplay; }

  static constexpr int kClipboardTimeoutMs = 2000;

 private:
  using XId = unsigned long;  // X windows, atoms and times
  struct Shown {
    XId window = 0;
    Rect rect;
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB as last presented
    bool mapped = false;
    std::string title;
    _XIC* input = nullptr;  // the window's input context, when there is an input method
  };
  struct Drag {
    XId source = 0;
    bool uriList = false;
    DropData data;
    bool entered = false;
    Point last;
  };

  struct Deferred;

  CX11Host(_XDisplay* display, int wakeRead, int wakeWrite);
  Shown& Ensure(Hwnd top);
  // The X cursor of a shape, made on first use (0 when the shape has no picture).
  XId CursorFor(Hcursor cursor);
  void PutTitle(const Shown& shown);
  void PutPixels(const Shown& shown, const Rect& area);
  // Handles one X event; appends what the layer must see to out.
  void Handle(const _XEvent& event, std::vector<HostEvent>& out);
  void TranslateKey(const _XEvent& key, std::vector<HostEvent>& out);
  // The host clock's time of an input event that the X server stamped at serverTime: that
  // time moved by the least lag (handled minus stamped) seen so far, so that however late a
  // busy program handles two clicks the time between them stays theirs (a double click
  // stays one). Events another client sent, and CurrentTime, carry the time they are handled.
  std::uint32_t InputTime(const _XEvent& event, XId serverTime);
  void AnswerSelectionRequest(const _XEvent& request);
  void HandleXdnd(const _XEvent& message);
  // Waits for the SelectionNotify of a conversion into mUtility; the property's bytes.
  std::optional<std::string> Convert(XId selection, XId target, XId time);
  bool OwnClipboard();
  Hwnd TopOf(XId window) const;
  XId Intern(const char* name);

  // Opens the input method of the display in a UTF-8 character type.
  void OpenInputMethod();

  _XDisplay* mDisplay;
  _XIM* mInputMethod = nullptr;
  int mWakeRead, mWakeWrite;
  XId mUtility = 0;  // owns selections and receives conversions
  std::map<Hwnd, Shown> mShown;
  std::unique_ptr<Deferred> mDeferred;  // events met while waiting for a conversion
  std::map<std::string, std::string> mClipboard;  // target atom name -> bytes, while owned
  bool mOwnClipboard = false;
  CDragDrop* mDrops = nullptr;
  Drag mDrag;
  std::chrono::steady_clock::time_point mStart;
  XId mLastTime = 0;  // CurrentTime until an event brings the server's time
  std::optional<std::uint32_t> mServerLag;  // the least lag of InputTime
  std::map<Hcursor, XId> mCursors;
  Hcursor mCursorShape = IDC_ARROW;
};
