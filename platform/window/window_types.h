// The vocabulary of the window layer: window handles, points, rectangles, messages and the
// numbers of messages, styles and commands. The numbers are the ones the window framework
// uses literally (message 513 is a left button press), so code written against them and
// stored data that carries them keep their meaning. Message names for traces come from
// tables/window_messages.tsv (WindowMessageName in window_system.h).
#pragma once

#include <cstdint>

#include "platform/geometry.h"

using Hwnd = std::uint32_t;  // 0 = no window
// A mouse pointer shape: a 'CURS' resource id, or one of the standard shapes below.
using Hcursor = std::uint32_t;  // 0 = none
constexpr Hcursor IDC_ARROW = 32512;
constexpr Hcursor IDC_SIZENWSE = 32642;  // the two-headed arrow of sizing by a corner
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;
using ColourRef = std::uint32_t;  // 0x00BBGGRR

constexpr ColourRef RGB(int r, int g, int b) {
  return static_cast<ColourRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

constexpr WParam MakeWParam(int low, int high) {
  return static_cast<WParam>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                             ((static_cast<std::uint32_t>(high) & 0xFFFF) << 16));
}
constexpr LParam MakeLParam(int low, int high) {
  return static_cast<LParam>(static_cast<std::int32_t>((static_cast<std::uint32_t>(low) & 0xFFFF) |
                                                       ((static_cast<std::uint32_t>(high) & 0xFFFF) << 16)));
}
constexpr int LowWord(std::uintptr_t v) { return static_cast<int>(v & 0xFFFF); }
constexpr int HighWord(std::uintptr_t v) { return static_cast<int>((v >> 16) & 0xFFFF); }
// Signed coordinates packed in an lParam.
constexpr int XFromLParam(LParam l) { return static_cast<std::int16_t>(l & 0xFFFF); }
constexpr int YFromLParam(LParam l) { return static_cast<std::int16_t>((l >> 16) & 0xFFFF); }

// One queued or sent message. time is in ticks (milliseconds / 17), pt in screen pixels.
struct Msg {
  Hwnd hwnd = 0;
  std::uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  std::uint32_t time = 0;
  Point pt;
  std::uint32_t character = 0;  // the character a key-down types, for TranslateMessage
};

// Messages.
constexpr std::uint32_t WM_NULL = 0, WM_CREATE = 1, WM_DESTROY = 2, WM_MOVE = 3, WM_SIZE = 5,
                        WM_ACTIVATE = 6, WM_SETFOCUS = 7, WM_KILLFOCUS = 8, WM_ENABLE = 10,
                        WM_PAINT = 15, WM_CLOSE = 16, WM_QUIT = 18, WM_ERASEBKGND = 20,
                        WM_SHOWWINDOW = 24, WM_CANCELMODE = 31, WM_GETMINMAXINFO = 36, WM_WINDOWPOSCHANGING = 70,
                        WM_WINDOWPOSCHANGED = 71, WM_NCCREATE = 129, WM_NCDESTROY = 130,
                        WM_NCCALCSIZE = 131, WM_NCPAINT = 133, WM_NCACTIVATE = 134,
                        WM_KEYDOWN = 256, WM_KEYUP = 257, WM_CHAR = 258, WM_SYSKEYDOWN = 260,
                        WM_SYSKEYUP = 261, WM_SYSCHAR = 262, WM_COMMAND = 273, WM_SYSCOMMAND = 274,
                        WM_TIMER = 275, WM_MOUSEMOVE = 512, WM_LBUTTONDOWN = 513,
                        WM_LBUTTONUP = 514, WM_RBUTTONDOWN = 516, WM_RBUTTONUP = 517,
                        WM_MBUTTONDOWN = 519, WM_MBUTTONUP = 520, WM_MOUSEWHEEL = 522,
                        WM_CAPTURECHANGED = 533, WM_NCLBUTTONDOWN = 161, WM_USER = 1024;
// Hit-test codes.
constexpr int HTCLIENT = 1, HTCAPTION = 2, HTMENU = 5, HTBORDER = 18;
// Messages of windows and controls that the layer passes on without acting on them.
constexpr std::uint32_t WM_CHILDACTIVATE = 34, WM_DRAWITEM = 43, WM_MEASUREITEM = 44,
                        WM_NOTIFY = 78, WM_HELP = 83, WM_CONTEXTMENU = 123, WM_NCHITTEST = 132,
                        WM_HSCROLL = 276, WM_VSCROLL = 277, WM_INITMENU = 278,
                        WM_MENUSELECT = 287, WM_CTLCOLOREDIT = 307, WM_CTLCOLORBTN = 309,
                        WM_CTLCOLORSTATIC = 312, WM_PALETTECHANGED = 785, WM_THEMECHANGED = 794;
// A control paints its client area into the device context in wParam (a CWindowDC*, its
// window origin set so that the control's client (0, 0) lands where the caller wants),
// whether or not it is shown: how a window shows a control it keeps hidden and inert.
constexpr std::uint32_t WM_PRINTCLIENT = 792;
// Multiple-document windows: the client window and its children.
constexpr std::uint32_t WM_MDICREATE = 544, WM_MDIDESTROY = 545, WM_MDIACTIVATE = 546,
                        WM_MDIRESTORE = 547, WM_MDINEXT = 548, WM_MDIMAXIMIZE = 549,
                        WM_MDICASCADE = 551, WM_MDIGETACTIVE = 553;
constexpr std::uint32_t MDIS_ALLCHILDSTYLES = 0x1;

// Window styles.
constexpr std::uint32_t WS_OVERLAPPED = 0, WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u,
                        WS_MINIMIZE = 0x20000000u, WS_VISIBLE = 0x10000000u,
                        WS_DISABLED = 0x08000000u, WS_CLIPSIBLINGS = 0x04000000u,
                        WS_CLIPCHILDREN = 0x02000000u, WS_MAXIMIZE = 0x01000000u,
                        WS_CAPTION = 0x00C00000u, WS_BORDER = 0x00800000u,
                        WS_DLGFRAME = 0x00400000u, WS_VSCROLL = 0x00200000u,
                        WS_HSCROLL = 0x00100000u, WS_SYSMENU = 0x00080000u,
                        WS_THICKFRAME = 0x00040000u, WS_MINIMIZEBOX = 0x00020000u,
                        WS_MAXIMIZEBOX = 0x00010000u,
                        WS_OVERLAPPEDWINDOW = 0x00CF0000u;
constexpr std::uint32_t WS_EX_DLGMODALFRAME = 0x1, WS_EX_TOPMOST = 0x8, WS_EX_MDICHILD = 0x40,
                        WS_EX_TOOLWINDOW = 0x80,
                        WS_EX_WINDOWEDGE = 0x100, WS_EX_CLIENTEDGE = 0x200,
                        WS_EX_CONTROLPARENT = 0x10000, WS_EX_COMPOSITED = 0x02000000u,
                        WS_EX_OVERLAPPEDWINDOW = 0x300;

// Class styles.
constexpr std::uint32_t CS_VREDRAW = 0x1, CS_HREDRAW = 0x2, CS_DBLCLKS = 0x8, CS_OWNDC = 0x20;

// Show commands.
constexpr int SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3,
              SW_MAXIMIZE = 3, SW_SHOWNOACTIVATE = 4, SW_SHOW = 5, SW_MINIMIZE = 6,
              SW_SHOWNA = 8, SW_RESTORE = 9;

// SetWindowPos flags and the z-order positions.
constexpr std::uint32_t SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4,
                        SWP_NOREDRAW = 0x8, SWP_NOACTIVATE = 0x10, SWP_SHOWWINDOW = 0x40,
                        SWP_HIDEWINDOW = 0x80;
constexpr Hwnd HWND_TOP = 0, HWND_BOTTOM = 1, HWND_TOPMOST = 0xFFFFFFFFu, HWND_NOTOPMOST = 0xFFFFFFFEu;

// WM_SIZE kinds, WM_ACTIVATE states, mouse key flags.
constexpr int SIZE_RESTORED = 0, SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
constexpr int WA_INACTIVE = 0, WA_ACTIVE = 1, WA_CLICKACTIVE = 2;
constexpr WParam MK_LBUTTON = 0x1, MK_RBUTTON = 0x2, MK_SHIFT = 0x4, MK_CONTROL = 0x8, MK_MBUTTON = 0x10;

// Virtual keys.
constexpr int VK_LBUTTON = 1, VK_RBUTTON = 2, VK_CANCEL = 3, VK_MBUTTON = 4, VK_BACK = 8,
              VK_TAB = 9, VK_CLEAR = 12, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
              VK_MENU = 18, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
              VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40,
              VK_INSERT = 45, VK_DELETE = 46, VK_HELP = 47, VK_F1 = 112, VK_F4 = 115,
              VK_F5 = 116, VK_F6 = 117, VK_F10 = 121;

// Monitor choice.
constexpr int MONITOR_DEFAULTTONULL = 0, MONITOR_DEFAULTTOPRIMARY = 1, MONITOR_DEFAULTTONEAREST = 2;

// The structures messages point at (lParam).
struct CreateStruct {
  void* createParams = nullptr;
  Hwnd parent = 0;
  Hwnd owner = 0;
  int cy = 0, cx = 0, y = 0, x = 0;
  std::uint32_t style = 0;
  std::uint32_t exStyle = 0;
};

struct MinMaxInfo {
  Point reserved;
  Point maxSize;
  Point maxPosition;
  Point minTrackSize;
  Point maxTrackSize;
};

struct WindowPos {
  Hwnd hwnd = 0;
  Hwnd insertAfter = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::uint32_t flags = 0;
};

// The placement record: 44 bytes when stored (length, flags, show command, minimised
// position, maximised position, normal rectangle; little-endian 32-bit fields).
struct WindowPlacement {
  std::uint32_t length = 44;
  std::uint32_t flags = 0;
  std::uint32_t showCmd = SW_SHOWNORMAL;
  Point minPosition{-1, -1};
  Point maxPosition{-1, -1};
  Rect normalPosition;
};

struct MonitorInfo {
  Rect monitor;
  Rect work;
  bool primary = false;
  int dpi = 96;
};
