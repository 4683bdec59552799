// What the built-in controls share: their state kept by CControls, the notifications to
// the parent and the frame drawing. Only the controls' own files include this.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/clipboard.h"
#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/edit_style_runs.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"

struct EditState {
  std::string text;  // as last seen: a different window text resets selection and undo
  std::size_t selStart = 0, selEnd = 0;  // byte offsets at character boundaries
  std::size_t anchor = 0;
  std::string undoText;
  std::size_t undoCaret = 0;
  bool canUndo = false;
  std::size_t limit = 30000;
  int firstLine = 0;
  bool keepFirstLine = false;  // EM_SETFIRSTVISIBLELINE chose it since the caret moved
  std::vector<EditStyleRun> runs;  // by start, not overlapping
  int backLine = -1;               // EM_SETLINEBACK
  ColourRef backColour = 0;
};

struct ControlListLine {
  std::string text;
  std::intptr_t data = 0;
};

struct ListState {
  std::vector<ControlListLine> lines;
  int selected = -1;
  int top = 0;
  bool dropped = false;  // combo box: its list is open
  Hwnd dropWindow = 0;
  int hot = -1;          // combo box: the line under the pointer or keys while open
  // Combo box: the selection field's height once CB_SETITEMHEIGHT(-1) set it (0: the whole
  // window is the field); then a window height asked for beyond it is the open list's.
  int fieldHeight = 0;
  int dropHeight = 0;
  int lineHeight = 16;
  std::uint32_t lastClickTick = 0;  // list box: the last click, for double clicks
  int lastClickLine = -1;
};

struct RangeState {
  ScrollInfo info;
  bool dragging = false;
  int dragOffset = 0;
};

struct TabState {
  std::vector<std::string> titles;
  int selected = -1;
};

struct CalendarState {
  SystemTime selected{2000, 1, 6, 1};
  SystemTime first = kCalendarFirstDay, last = kCalendarLastDay;
  int shownYear = 2000, shownMonth = 1;
};

struct CControls::State {
  State(CWindowSystem& w, MClipboard& c) : ws(w), clipboard(c) {}
  CWindowSystem& ws;
  MClipboard& clipboard;
  std::map<Hwnd, EditState> edits;
  std::map<Hwnd, ListState> lists;
  std::map<Hwnd, RangeState> ranges;
  std::map<Hwnd, TabState> tabs;
  std::map<Hwnd, CalendarState> calendars;
  std::map<Hwnd, int> buttons;  // BST_ bits
};

using ControlHandler = std::function<LResult(CControls::State&, Hwnd, std::uint32_t, WParam, LParam)>;
// Registers a control class whose procedure runs handler and forgets the control's state
// when it is destroyed.
using SharedControlState = std::shared_ptr<CControls::State>;
void RegisterControlClass(const SharedControlState& state, const char* name, ControlHandler handler);

void RegisterButtonClasses(const SharedControlState& state);
void RegisterEditClass(const SharedControlState& state);
void RegisterListClasses(const SharedControlState& state);
void RegisterRangeClasses(const SharedControlState& state);
void RegisterTabClass(const SharedControlState& state);
void RegisterCalendarClass(const SharedControlState& state);

// WM_COMMAND(MakeWParam(id, code), control) to the parent.
void NotifyParent(CWindowSystem& ws, Hwnd control, int code);
// WM_NOTIFY(id, header) to the parent; the parent's answer.
LResult NotifyParentByHeader(CWindowSystem& ws, Hwnd control, NotifyHeader& header, int code);
// A sunken (or raised) two-pixel frame just inside r.
void DrawEdge3D(CWindowSystem& ws, CWindowDC& dc, const Rect& r, bool raised);
// Paints through BeginPaint/EndPaint with the control's client rectangle (inside a
// WM_PRINTCLIENT, into the context it gave).
void PaintControl(CWindowSystem& ws, Hwnd h, const std::function<void(CWindowDC&, const Rect&)>& paint);
// The text colour for the control's state.
ColourRef ControlTextColour(CWindowSystem& ws, Hwnd h);
