// The window system core: windows with classes, styles, parents, owners and z-order; the
// message queue with sent and posted messages, input, paint and timer messages in the
// order a Win32 program expects; nested message loops; timers on the host's clock; update
// regions, invalidation and one persistent device context per window; focus, capture,
// activation, placement, monitors, system colours and metrics.
//
// Shape. The calls are the Win32 calls the window framework is written against, as
// methods of one object that owns every window: CreateWindowEx, SendMessage, GetMessage,
// BeginPaint and so on, with the same message numbers and the same order of messages.
// The display itself is an MWindowHost (window_host.h): the same calls run on the headless
// host in tests and on a real display for a user.
//
// Order of messages. CreateWindowEx sends WM_GETMINMAXINFO (top-level windows),
// WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, then shows a WS_VISIBLE window.
// Showing sends WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, the activation (WM_NCACTIVATE and
// WM_ACTIVATE to the old, then the new active window, whose default WM_ACTIVATE gives it
// the focus: WM_KILLFOCUS, WM_SETFOCUS), WM_WINDOWPOSCHANGED. SetWindowPos sends
// WM_WINDOWPOSCHANGING (whose default asks WM_GETMINMAXINFO and keeps the size inside it),
// WM_NCCALCSIZE when the size changes, WM_WINDOWPOSCHANGED (whose default sends WM_MOVE
// then WM_SIZE). DestroyWindow hides, destroys owned windows, then sends WM_DESTROY to the
// window and its children top-down and WM_NCDESTROY bottom-up.
//
// GetMessage answers, in this order: posted messages (a WM_CHAR that TranslateMessage
// made comes first), input (routed when it is taken, so a window a handler created in
// between receives it), WM_QUIT, WM_PAINT for the frontmost window with an update region
// (parents before children), WM_TIMER of a due timer; else it waits on the host. It
// answers -1 when the host says no input can ever come, so loops end instead of hanging.
// Loops nest: a handler may run its own GetMessage loop (a modal window) and return to
// the outer loop with the queue intact.
//
// Threads: PostMessage may be called from any thread; everything else from the thread
// that made the object. A window may be destroyed by any handler: the layer looks windows
// up by handle after every message it sends.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/thread_annotations.h"

#include "platform/window/device_context.h"
#include "platform/window/drawn_texts.h"
#include "platform/window/region.h"
#include "platform/window/window_host.h"
#include "platform/window/window_types.h"

class CWindowSystem;
class ImageSurface;

using WndProc = std::function<LResult(CWindowSystem&, Hwnd, std::uint32_t, WParam, LParam)>;
using TimerProc = std::function<void(CWindowSystem&, Hwnd, std::uintptr_t id, std::uint32_t tickMs)>;

struct WindowClass {
  std::string name;
  std::uint32_t style = 0;
  int background = 0;  // system colour index + 1 (COLOR_BTNFACE + 1), 0 = none
  WndProc proc;
};

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

struct CreateParams {
  std::string className;
  std::string title;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
  Hwnd parent = 0;  // the parent of a WS_CHILD window, else the owner
  std::intptr_t id = 0;
  void* param = nullptr;
};

struct PaintStruct {
  CWindowDC* dc = nullptr;
  bool erase = false;  // WM_ERASEBKGND answered 0: the painter erases
  Rect rcPaint;
  CRegion region;  // the update region being painted, client coordinates
};

// Flags of RedrawWindow.
constexpr std::uint32_t RDW_INVALIDATE = 0x1, RDW_ERASE = 0x4, RDW_VALIDATE = 0x8,
                        RDW_ALLCHILDREN = 0x80, RDW_UPDATENOW = 0x100, RDW_FRAME = 0x400;

// Region kinds GetUpdateRgn answers.
constexpr int NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3;

constexpr std::uint32_t SC_CLOSE = 0xF060;
constexpr std::uint32_t AW_HIDE = 0x10000, AW_ACTIVATE = 0x20000, AW_BLEND = 0x80000;

// The name of a message number for traces ("WM_PAINT"), or its number in decimal.
std::string WindowMessageName(std::uint32_t message);

class CWindowSystem {
 public:
  explicit CWindowSystem(MWindowHost& host);
  ~CWindowSystem();
  CWindowSystem(const CWindowSystem&) = delete;
  CWindowSystem& operator=(const CWindowSystem&) = delete;

  MWindowHost& Host() { return mHost; }

  // Classes and windows.
  bool RegisterClass(const WindowClass& windowClass);
  Hwnd CreateWindowEx(const CreateParams& params);
  bool DestroyWindow(Hwnd hwnd);
  bool IsWindow(Hwnd hwnd) const;
  Hwnd GetParent(Hwnd hwnd) const;
  Hwnd GetOwner(Hwnd hwnd) const;
  Hwnd GetTopLevel(Hwnd hwnd) const;  // the window itself when it is not a child
  bool IsChild(Hwnd parent, Hwnd hwnd) const;  // hwnd lies below parent
  std::vector<Hwnd> GetChildren(Hwnd parent) const;  // front to back
  std::vector<Hwnd> GetTopLevelWindows() const;      // front to back, hidden ones too
  Hwnd FindWindow(std::string_view className, std::string_view title) const;
  std::string GetClassName(Hwnd hwnd) const;
  std::uint32_t GetStyle(Hwnd hwnd) const;
  std::uint32_t GetExStyle(Hwnd hwnd) const;
  void SetStyle(Hwnd hwnd, std::uint32_t style);
  std::intptr_t GetUserData(Hwnd hwnd) const;
  std::intptr_t SetUserData(Hwnd hwnd, std::intptr_t data);
  std::intptr_t GetDlgCtrlID(Hwnd hwnd) const;
  // Subclassing: the new procedure replaces the window's; the old one is answered, for
  // CallWindowProc.
  WndProc SetWindowProc(Hwnd hwnd, WndProc proc);
  std::string GetWindowText(Hwnd hwnd) const;
  bool SetWindowText(Hwnd hwnd, std::string_view text);

  // Multiple-document windows. The class "MDICLIENT" is built in: a child window of that
  // class holds document windows made with CreateMDIWindow (params.parent is the client),
  // which it activates, restores, maximises, cascades and destroys on WM_MDIACTIVATE,
  // WM_MDIRESTORE, WM_MDIMAXIMIZE, WM_MDICASCADE and WM_MDIDESTROY, and names on
  // WM_MDIGETACTIVE. Activation sends WM_MDIACTIVATE(wParam = the window losing it,
  // lParam = the one gaining it) to both. Document windows pass what they do not handle
  // to DefMDIChildProc.
  Hwnd CreateMDIWindow(const CreateParams& params);
  LResult DefMDIChildProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);

  // Showing and enabling.
  bool ShowWindow(Hwnd hwnd, int command);  // answers whether it was visible
  // Shows or hides the window the way a fade would end (AW_HIDE hides, AW_ACTIVATE shows
  // and activates); the hosts show no animation.
  bool AnimateWindow(Hwnd hwnd, std::uint32_t milliseconds, std::uint32_t flags);
  bool IsWindowVisible(Hwnd hwnd) const;    // it and every parent shown
  bool IsIconic(Hwnd hwnd) const;
  bool IsZoomed(Hwnd hwnd) const;
  bool EnableWindow(Hwnd hwnd, bool enable);  // answers whether it was disabled
  bool IsWindowEnabled(Hwnd hwnd) const;

  // Geometry. Window rectangles are in screen coordinates, client rectangles start at 0.
  bool SetWindowPos(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, std::uint32_t flags);
  bool MoveWindow(Hwnd hwnd, int x, int y, int cx, int cy, bool repaint);
  Rect GetWindowRect(Hwnd hwnd) const;
  Rect GetClientRect(Hwnd hwnd) const;
  // Grows a client rectangle into the window rectangle for these styles.
  void AdjustWindowRectEx(Rect& rect, std::uint32_t style, bool menu, std::uint32_t exStyle) const;
  Point ClientToScreen(Hwnd hwnd, Point p) const;
  Point ScreenToClient(Hwnd hwnd, Point p) const;
  // Client coordinates of from into client coordinates of to (0 = the screen).
  void MapWindowPoints(Hwnd from, Hwnd to, std::vector<Point>& points) const;
  Hwnd WindowFromPoint(Point screen) const;
  Hwnd ChildWindowFromPoint(Hwnd parent, Point client) const;
  bool GetWindowPlacement(Hwnd hwnd, WindowPlacement& placement) const;
  bool SetWindowPlacement(Hwnd hwnd, const WindowPlacement& placement);
  bool BringWindowToTop(Hwnd hwnd);

  // Activation, focus and capture.
  Hwnd SetActiveWindow(Hwnd hwnd);  // answers the previous active window
  Hwnd GetActiveWindow() const { return mActive; }
  Hwnd SetFocus(Hwnd hwnd);  // answers the previous focus window
  Hwnd GetFocus() const { return mFocus; }
  Hwnd SetCapture(Hwnd hwnd);
  bool ReleaseCapture();
  Hwnd GetCapture() const { return mCapture; }
  // Sizes a window by its bottom-right corner from a press of the left button at screenAt
  // (a size grip): a top-level window by the display's window manager when the host can,
  // otherwise by the layer, which follows the pointer until the button is let go (the
  // pointer's input meanwhile goes to no window), never below the smallest window size.
  void BeginSizeDrag(Hwnd hwnd, Point screenAt);
  bool SizeDragging() const { return mSizeDrag.window != 0; }

  // Messages.
  LResult SendMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);
  bool PostMessage(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);  // any thread
  void PostQuitMessage(int exitCode);
  // 1 with a message, 0 for WM_QUIT, -1 when no message can ever come.
  int GetMessage(Msg& msg, Hwnd filter = 0, std::uint32_t first = 0, std::uint32_t last = 0);
  bool PeekMessage(Msg& msg, Hwnd filter, std::uint32_t first, std::uint32_t last, bool remove);
  LResult DispatchMessage(const Msg& msg);
  bool TranslateMessage(const Msg& msg);
  LResult DefWindowProc(Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);
  LResult CallWindowProc(const WndProc& proc, Hwnd hwnd, std::uint32_t message, WParam wParam, LParam lParam);
  // Runs every message that is there now or due now (no waiting); answers how many ran.
  int RunUntilIdle();
  std::uint32_t GetMessageTime() const { return mLastMessageTime; }

  // Timers and time. Ticks are milliseconds / 17.
  std::uintptr_t SetTimer(Hwnd hwnd, std::uintptr_t id, std::uint32_t milliseconds, TimerProc proc = {});
  bool KillTimer(Hwnd hwnd, std::uintptr_t id);
  std::uint32_t Milliseconds() { return mHost.Milliseconds(); }
  std::uint32_t TickCount() { return mHost.Milliseconds() / 17; }

  // Painting.
  bool InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase);  // null: the client area
  bool InvalidateRgn(Hwnd hwnd, const CRegion& region, bool erase);
  bool ValidateRect(Hwnd hwnd, const Rect* rect);
  int GetUpdateRgn(Hwnd hwnd, CRegion& region, bool erase);
  bool UpdateWindow(Hwnd hwnd);
  bool RedrawWindow(Hwnd hwnd, const Rect* rect, const CRegion* region, std::uint32_t flags);
  CWindowDC* BeginPaint(Hwnd hwnd, PaintStruct& paint);
  void EndPaint(Hwnd hwnd, PaintStruct& paint);
  // The window's own device context: the same object for the window's whole life.
  CWindowDC* GetDC(Hwnd hwnd);
  // The image of a top-level window (outer frame included); null for other windows.
  ImageSurface* GetWindowImage(Hwnd top);
  // Sends the changed top-level images to the host, each with the rectangle around what was
  // drawn since its last present. Off, every present names the whole image (the general
  // path, which tests compare with).
  void PresentChanges();
  // From now on the texts drawn on top-level images are kept (platform/window/drawn_texts.h),
  // for a reader of the screen; off by default.
  void KeepDrawnTexts(bool keep) { mKeepTexts = keep; }
  // The texts that show on a top-level window as drawn, oldest first, in screen coordinates
  // (none while they are not kept).
  std::vector<DrawnText> GetDrawnTexts(Hwnd top) const;
  void SetPresentChangedOnly(bool on) { mPresentChangedOnly = on; }

  // The menu bar band: height pixels between the caption and the client area of a
  // top-level window (0 removes it). The client area shrinks (WM_SIZE) and the frame is
  // painted again; the band painter draws the band after the frame, in band coordinates
  // (origin at its top left). A left press in the band arrives as WM_NCLBUTTONDOWN with
  // HTMENU and the screen point.
  using BandPainter = std::function<void(Hwnd, CWindowDC&, const Rect& band)>;
  void SetMenuBand(Hwnd hwnd, int height);
  void SetBandPainter(BandPainter painter) { mBandPainter = std::move(painter); }
  Rect GetMenuBandRect(Hwnd hwnd) const;  // screen coordinates; empty when none

  // Keys, buttons and the pointer. GetKeyState is the state as of the last input message
  // taken from the queue (high bit: down; low bit: toggled); GetAsyncKeyState is now.
  std::int16_t GetKeyState(int virtualKey) const;
  std::int16_t GetAsyncKeyState(int virtualKey) const;
  Point GetCursorPos() const { return mCursor; }
  // The pointer shape: answers the one it replaces. The host shows it over every window
  // of the program until it is set again (there is no per-class cursor).
  Hcursor SetCursor(Hcursor cursor);
  Hcursor GetCursor() const { return mPointerShape; }

  // Monitors (handles are 1-based; 0 = none), metrics and colours.
  std::vector<MonitorInfo> Monitors() { return mHost.Monitors(); }
  int MonitorFromPoint(Point p, int flags);
  int MonitorFromRect(const Rect& r, int flags);
  int MonitorFromWindow(Hwnd hwnd, int flags);
  bool GetMonitorInfo(int monitor, MonitorInfo& info);
  int GetDpiForWindow(Hwnd hwnd);  // of the monitor that holds most of it
  int GetSystemMetrics(int index);
  ColourRef GetSysColor(int index) const;
  int WheelScrollLines() const { return mWheelScrollLines; }
  void SetWheelScrollLines(int lines) { mWheelScrollLines = lines; }

 private:
  struct Window;
  struct Timer;

  Window* Find(Hwnd hwnd);
  const Window* Find(Hwnd hwnd) const;
  LResult Send(Window* window, std::uint32_t message, WParam wParam, LParam lParam);
  MinMaxInfo MinMaxDefaults(const Window& w);
  Rect Insets(std::uint32_t style, std::uint32_t exStyle, bool topLevel) const;
  Rect InsetsOf(const Window& w) const;
  Rect ClientRectIn(const Window& w) const;  // client area in parent client coordinates
  Point WindowOriginInImage(const Window& w) const;
  Point ClientOriginOnScreen(const Window& w) const;
  Window* Root(Window* w);
  bool Shown(const Window& w) const;  // it and its parents shown and not minimised
  bool Enabled(const Window& w) const;
  void Restack(Window& w, Hwnd insertAfter);
  void BringToFront(Window& w);
  void KeepOwnedInFront(Hwnd owner);
  void ActivateNextAfter(Hwnd leaving);
  void DestroyTree(Hwnd hwnd, std::vector<Hwnd>& order);
  void Unlink(Window& w);
  void NotifyTopLevels();
  void NotifyTraits(const Window& w);
  // The display moved or resized a top-level window: the layer follows without asking it back.
  void HostPlaced(Hwnd hwnd, const Rect& rect);
  // The display gave a top-level window the focus: it, or the window that holds its
  // activation while it is disabled (a modal window over it), becomes the active one.
  void HostActivated(Hwnd hwnd);
  // WM_CANCELMODE for the window that has the capture (a menu being tracked closes).
  std::optional<Msg> CancelMode() const;
  // The display moved a top-level window to a monitor of another scale: its image is made
  // again at the new scale and painted whole.
  void HostRescaled(Hwnd hwnd);
  Hwnd DescendFromPoint(Hwnd top, Point screen) const;
  bool SetWindowPosInternal(Hwnd hwnd, Hwnd insertAfter, int x, int y, int cx, int cy, std::uint32_t flags);
  bool ShowInternal(Hwnd hwnd, bool show, bool activate);
  // fromHost: the display changed the state itself (and places the window itself).
  void ApplyShowState(Hwnd hwnd, int command, bool fromHost = false);

  // Multiple-document windows.
  bool IsMdiClient(const Window& w) const;
  void RegisterMdiClientClass();
  LResult MdiClientProc(Hwnd client, std::uint32_t message, WParam wParam, LParam lParam);
  void MdiActivate(Hwnd client, Hwnd child);
  Hwnd MdiChildAt(Hwnd hwnd) const;  // the document window that holds hwnd, or 0
  void MdiActivateNext(Hwnd client, Hwnd leaving);

  // Queue.
  bool TakeMessage(Msg& msg, Hwnd filter, std::uint32_t first, std::uint32_t last, bool remove);
  bool TakeInput(Msg& msg, Hwnd filter, std::uint32_t first, std::uint32_t last, bool remove);
  std::optional<Msg> RouteInput(const HostEvent& event);
  void NoteAsyncInput(const HostEvent& event);
  void PullHostInput(std::optional<std::uint32_t> deadline, bool& anyCanCome);
  std::optional<std::uint32_t> NextTimerDue(Hwnd filter) const;
  bool TakeTimer(Msg& msg, Hwnd filter, bool remove);
  bool TakePaint(Msg& msg, Hwnd filter);
  Window* FindPaintTarget(Window& w, Hwnd filter);
  WParam MouseKeyFlags() const;
  static void NoteKey(std::uint8_t (&state)[256], int virtualKey, bool down);
  void NoteKeyTaken(const Msg& msg);
  Msg Stamp(Msg msg);

  // Painting.
  void InvalidateInternal(Window& w, const CRegion& clientRegion, bool erase, bool children);
  // The children of w (but except) under the region of w's client area paint it again,
  // frames and all.
  void InvalidateChildrenUnder(Window& w, const CRegion& clientRegion, bool erase, Hwnd except = 0);
  DcTarget TargetOf(Hwnd hwnd);
  CDrawnTexts* KeptTexts(Window& root);  // null while texts are not kept
  CRegion VisibleWindowArea(const Window& w) const;  // image coordinates
  CRegion VisibleClientArea(const Window& w, bool clipChildren) const;  // image coordinates
  Point ClientOriginInImage(const Window& w) const;
  void SendEraseBackground(Window& w);
  void PaintNonClient(Window& w);
  void ResizeImage(Window& root);
  std::unique_ptr<ImageSurface> MakeImage(const Window& root);
  void MarkDirty(Window& root);
  void MarkDirty(Window& root, const Rect& area);  // area in image coordinates

  MWindowHost& mHost;
  std::unordered_map<std::string, std::shared_ptr<WindowClass>> mClasses;
  std::unordered_map<Hwnd, std::unique_ptr<Window>> mWindows;
  std::vector<Hwnd> mTopLevels;  // front to back
  Hwnd mNextHandle = 0x10000;
  Hwnd mActive = 0;
  Hwnd mFocus = 0;
  Hwnd mCapture = 0;
  struct SizeDrag {
    Hwnd window = 0;  // the window being sized by the layer, 0 none
    Point pressedAt;  // screen
    Point sizeThen;   // its window rectangle's size at the press
  };
  SizeDrag mSizeDrag;
  // A pointer event while the layer sizes a window: the window follows it.
  void FollowSizeDrag(const HostEvent& event);
  Hwnd mSettingFocus = 0;  // SetFocus is activating this window's top level
  int mDefaultPlacements = 0;
  int mMdiPlacements = 0;
  int mActivationState = WA_ACTIVE;  // WA_CLICKACTIVE while a click activates
  Hwnd mHostPlacing = 0;  // HostPlaced is placing this window where the display has it
  Rect mHostPlacedRect;
  bool mPresentChangedOnly = true;

  CMutex mPostedMutex;
  std::deque<Msg> mPosted GUARDED_BY(mPostedMutex);
  std::deque<HostEvent> mRawInput;
  std::deque<Msg> mInput;
  bool mQuit = false;
  int mQuitCode = 0;
  std::vector<Timer> mTimers;
  std::uintptr_t mNextTimerId = 1;
  std::uint32_t mLastMessageTime = 0;

  std::uint8_t mKeyState[256] = {};
  std::uint8_t mRoutedKeyState[256] = {};  // as of the last input routed (queued in order)
  std::uint8_t mAsyncKeyState[256] = {};
  Point mCursor;
  Hcursor mPointerShape = IDC_ARROW;
  int mWheelScrollLines = 3;
  BandPainter mBandPainter;
  bool mKeepTexts = false;
};
