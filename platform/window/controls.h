// The built-in controls of the window layer, as window classes with the messages and
// notifications the framework sends and expects: "BUTTON" (push, default, check, radio,
// group and owner-drawn), "STATIC", "EDIT" (single and multi-line, selection, one level
// of undo, clipboard, read-only, password, limit), "LISTBOX", "COMBOBOX" (drop-down
// list), "SCROLLBAR", "msctls_trackbar32" (slider), "SysTabControl32" and
// "SysMonthCal32". A control tells its parent what happened with WM_COMMAND(
// MakeWParam(id, code), control), WM_NOTIFY(id, NotifyHeader*) or WM_HSCROLL/WM_VSCROLL.
// The text of a button, static or edit control is its window text.
//
// The controls draw themselves with the layer's device contexts, so they look the same on
// every host. One CControls registers the classes on one window system; it must outlive
// the controls made of them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/window/window_types.h"

class CWindowSystem;
class MClipboard;

// Styles.
constexpr std::uint32_t BS_PUSHBUTTON = 0x0, BS_DEFPUSHBUTTON = 0x1, BS_CHECKBOX = 0x2, BS_AUTOCHECKBOX = 0x3,
                        BS_RADIOBUTTON = 0x4, BS_GROUPBOX = 0x7, BS_AUTORADIOBUTTON = 0x9, BS_OWNERDRAW = 0xB,
                        BS_TYPEMASK = 0xF;
constexpr std::uint32_t WS_GROUP = 0x00020000u, WS_TABSTOP = 0x00010000u;
constexpr std::uint32_t ES_CENTER = 0x1, ES_RIGHT = 0x2, ES_MULTILINE = 0x4, ES_PASSWORD = 0x20,
                        ES_READONLY = 0x800, ES_WANTRETURN = 0x1000;
constexpr std::uint32_t LBS_NOTIFY = 0x1, LBS_OWNERDRAWFIXED = 0x10;
constexpr std::uint32_t CBS_DROPDOWNLIST = 0x3, CBS_OWNERDRAWFIXED = 0x10;
constexpr std::uint32_t SBS_HORZ = 0x0, SBS_VERT = 0x1, SBS_SIZEGRIP = 0x10;
constexpr std::uint32_t SS_LEFT = 0x0, SS_CENTER = 0x1, SS_RIGHT = 0x2;

// Buttons.
constexpr std::uint32_t BM_GETCHECK = 0xF0, BM_SETCHECK = 0xF1, BM_GETSTATE = 0xF2, BM_SETSTATE = 0xF3,
                        BM_CLICK = 0xF5;
constexpr int BST_UNCHECKED = 0, BST_CHECKED = 1, BST_PUSHED = 4;
constexpr int BN_CLICKED = 0;

// Edit fields.
constexpr std::uint32_t EM_GETSEL = 0xB0, EM_SETSEL = 0xB1, EM_GETLINECOUNT = 0xBA, EM_LIMITTEXT = 0xC5,
                        EM_CANUNDO = 0xC6, EM_UNDO = 0xC7, EM_REPLACESEL = 0xC2, EM_SETREADONLY = 0xCF,
                        WM_CUT = 0x300, WM_COPY = 0x301, WM_PASTE = 0x302, WM_CLEAR = 0x303, WM_UNDO = 0x304;
constexpr int EN_SETFOCUS = 0x100, EN_KILLFOCUS = 0x200, EN_CHANGE = 0x300, EN_MAXTEXT = 0x501;

// List boxes and combo boxes (LB_ERR and CB_ERR are -1).
constexpr std::uint32_t LB_ADDSTRING = 0x180, LB_INSERTSTRING = 0x181, LB_DELETESTRING = 0x182,
                        LB_RESETCONTENT = 0x184, LB_SETCURSEL = 0x186, LB_GETCURSEL = 0x188,
                        LB_GETTEXT = 0x189, LB_GETCOUNT = 0x18B, LB_FINDSTRING = 0x18F,
                        LB_GETITEMDATA = 0x199, LB_SETITEMDATA = 0x19A;
constexpr int LBN_SELCHANGE = 1, LBN_DBLCLK = 2;
constexpr std::uint32_t CB_ADDSTRING = 0x143, CB_DELETESTRING = 0x144, CB_GETCOUNT = 0x146, CB_GETCURSEL = 0x147,
                        CB_GETLBTEXT = 0x148, CB_INSERTSTRING = 0x14A, CB_RESETCONTENT = 0x14B,
                        CB_SETCURSEL = 0x14E, CB_SHOWDROPDOWN = 0x14F, CB_GETITEMDATA = 0x150,
                        CB_SETITEMDATA = 0x151, CB_SETITEMHEIGHT = 0x153, CB_GETITEMHEIGHT = 0x154,
                        CB_GETDROPPEDSTATE = 0x157;
constexpr int CBN_SELCHANGE = 1, CBN_DROPDOWN = 7, CBN_CLOSEUP = 8, CBN_SELENDOK = 9, CBN_SELENDCANCEL = 10;
// LB_GETTEXT and CB_GETLBTEXT copy the line into the std::string lParam points at.
// CB_SETITEMHEIGHT and CB_GETITEMHEIGHT: wParam -1 the selection field, 0 the lines. Once
// the field's height is set, the combo box is as high as its field and any greater height
// it is given (made, moved or sized) is the room of its open list, as in a drop-down list
// of the system; the open list shows as many whole lines as fit there once the field's
// frame and the list's border (8 pixels) are taken off. Without it the whole
// window is the field and the list shows at most 8 lines. An owner-drawn combo box asks
// its parent for its line height (WM_MEASUREITEM) when it is made.

// A "SCROLLBAR" with SBS_SIZEGRIP is a size grip: a press sizes the nearest window around
// it that has a sizing frame (WS_THICKFRAME) by its corner (CWindowSystem::BeginSizeDrag);
// it never takes the focus.
// Scroll bars and sliders: WM_HSCROLL / WM_VSCROLL codes and the range messages.
constexpr int SB_LINEUP = 0, SB_LINEDOWN = 1, SB_PAGEUP = 2, SB_PAGEDOWN = 3, SB_THUMBPOSITION = 4,
              SB_THUMBTRACK = 5, SB_TOP = 6, SB_BOTTOM = 7, SB_ENDSCROLL = 8;
constexpr std::uint32_t SBM_SETPOS = 0xE0, SBM_GETPOS = 0xE1, SBM_SETRANGE = 0xE2, SBM_SETSCROLLINFO = 0xE9,
                        SBM_GETSCROLLINFO = 0xEA;
// SBM_GETSCROLLINFO fills the whole record (answering 1; 0 from a window that is no range
// control). trackPos is the thumb's place while it is dragged, else the position; the bar
// keeps it itself, so SBM_SETSCROLLINFO leaves it as it was. It is whole where the
// WM_HSCROLL / WM_VSCROLL word keeps only 16 bits.
struct ScrollInfo {
  int min = 0, max = 100, page = 0, pos = 0;
  int trackPos = 0;
};
// A slider with TBS_AUTOTICKS draws a tick at each position of its range, above its
// channel with TBS_TOP and below it otherwise.
constexpr std::uint32_t TBS_AUTOTICKS = 0x1, TBS_TOP = 0x4;
constexpr std::uint32_t TBM_GETPOS = 0x400, TBM_GETRANGEMIN = 0x401, TBM_GETRANGEMAX = 0x402,
                        TBM_SETPOS = 0x405, TBM_SETRANGE = 0x406, TBM_SETPAGESIZE = 0x415;

// Notifications by WM_NOTIFY.
struct NotifyHeader {
  Hwnd hwndFrom = 0;
  std::intptr_t idFrom = 0;
  int code = 0;
};
// Tab controls: TCM_INSERTITEM takes the title as const char* in lParam.
constexpr std::uint32_t TCM_GETITEMCOUNT = 0x1304, TCM_DELETEITEM = 0x1308, TCM_DELETEALLITEMS = 0x1309,
                        TCM_GETCURSEL = 0x130B, TCM_SETCURSEL = 0x130C, TCM_INSERTITEM = 0x133E;
constexpr int TCN_SELCHANGE = -551, TCN_SELCHANGING = -552;  // answering 1 to SELCHANGING keeps the tab
// Month calendars: dates as SystemTime (month 1-12); MCM_SETRANGE takes SystemTime[2].
struct SystemTime {
  int year = 0, month = 0, dayOfWeek = 0, day = 0;
  friend bool operator==(const SystemTime& a, const SystemTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
  }
};
constexpr std::uint32_t MCM_GETCURSEL = 0x1001, MCM_SETCURSEL = 0x1002, MCM_GETRANGE = 0x1011,
                        MCM_SETRANGE = 0x1012;
constexpr int MCN_SELCHANGE = -749;
struct NmSelChange {
  NotifyHeader hdr;
  SystemTime selStart, selEnd;
};
// The dates a calendar offers unless narrowed: 1 January 1904 to 6 February 2040.
constexpr SystemTime kCalendarFirstDay{1904, 1, 5, 1};
constexpr SystemTime kCalendarLastDay{2040, 2, 1, 6};

class CWindowDC;

// The ridges of a size grip across the bottom-right corner of r (over what is there): what a
// size grip control paints on its face, for grips a program draws itself.
void DrawSizeGrip(CWindowSystem& ws, CWindowDC& dc, const Rect& r);

class CControls {
 public:
  // Registers the classes; edit fields cut, copy and paste through clipboard.
  CControls(CWindowSystem& ws, MClipboard& clipboard);
  ~CControls();
  CControls(const CControls&) = delete;
  CControls& operator=(const CControls&) = delete;

  // Makes a control (a visible child of parent).
  Hwnd Create(const char* className, std::string_view text, std::uint32_t style, const Rect& rect, Hwnd parent,
              std::intptr_t id);

  // The clipboard the edit fields cut, copy and paste through.
  MClipboard& Clipboard();

  struct State;  // the per-control state, kept here until the control is destroyed

 private:
  CWindowSystem& mWs;
  std::shared_ptr<State> mState;  // shared with the class procedures, which may outlive this
};
