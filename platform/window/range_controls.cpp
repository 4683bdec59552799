// "SCROLLBAR" and "msctls_trackbar32" (slider): a position in a range. A scroll bar only
// reports (WM_HSCROLL / WM_VSCROLL to the parent: SB_LINEUP/DOWN from the arrows,
// SB_PAGEUP/DOWN from the track, SB_THUMBTRACK while the thumb is dragged and
// SB_THUMBPOSITION where it is let go, SB_ENDSCROLL after each); the parent sets the
// position. A slider moves its own position by keys, clicks on the channel (a page
// towards the click) and dragging, and reports the same codes by WM_HSCROLL. A scroll bar
// with SBS_SIZEGRIP is a size grip instead (GripProc). A disabled scroll bar draws its
// arrows and track but no thumb.
#include "platform/window/controls_internal.h"
#include "platform/window/system_metrics.h"

namespace {

constexpr int kThumbLength = 11;

bool Vertical(CWindowSystem& ws, Hwnd h) {
  return ws.GetClassName(h) == "SCROLLBAR" && (ws.GetStyle(h) & SBS_VERT);
}

// A scroll bar's last position leaves a page showing; a slider's page is only its step.
int Clamp(const ScrollInfo& i, int pos, bool slider) {
  const int top = slider ? std::max(i.min, i.max) : std::max(i.min, i.max - std::max(0, i.page - 1));
  return std::clamp(pos, i.min, top);
}

// Along the bar: its length, the arrow size (0 for a slider) and the thumb's start.
struct Geometry {
  int length = 0, arrow = 0, thumb = 0, thumbSize = kThumbLength;
};

Geometry Measure(CWindowSystem& ws, Hwnd h, const ScrollInfo& info, bool slider) {
  const Rect r = ws.GetClientRect(h);
  Geometry g;
  const bool vertical = Vertical(ws, h);
  g.length = vertical ? r.Height() : r.Width();
  g.arrow = ws.GetClassName(h) == "SCROLLBAR" ? std::min(vertical ? r.Width() : r.Height(), g.length / 2) : 0;
  const int track = std::max(0, g.length - 2 * g.arrow);
  const int span = std::max(1, info.max - info.min + 1);
  if (info.page > 0 && !slider) g.thumbSize = std::max(8, track * info.page / span);
  g.thumbSize = std::min(g.thumbSize, track);
  const int range = std::max(1, Clamp(info, info.max, slider) - info.min);
  g.thumb = g.arrow + (track - g.thumbSize) * (info.pos - info.min) / range;
  return g;
}

// A slider's ticks: one at the thumb's middle for each position, three pixels long, at
// the top or the bottom edge, over the thumb too; at most one every other pixel.
void PaintTicks(CWindowSystem& ws, CWindowDC& dc, const Rect& r, const ScrollInfo& info, const Geometry& g, bool top) {
  const int range = std::max(1, Clamp(info, info.max, true) - info.min);
  const int track = g.length - g.thumbSize;
  const int step = std::max(1, 2 * range / std::max(1, track));
  const int y = top ? r.top + 1 : r.bottom - 4;
  for (int v = info.min; v <= info.max; v += step) {
    const int x = r.left + g.thumbSize / 2 + track * (v - info.min) / range;
    dc.FillRect({x, y, x + 1, y + 3}, ws.GetSysColor(COLOR_WINDOWTEXT));
  }
}

void Report(CWindowSystem& ws, Hwnd h, int code, int pos) {
  const Hwnd parent = ws.GetParent(h);
  if (!parent) return;
  const std::uint32_t message = Vertical(ws, h) ? WM_VSCROLL : WM_HSCROLL;
  ws.SendMessage(parent, message, MakeWParam(code, pos), static_cast<LParam>(h));
}

// The window a grip sizes: itself or the nearest window around it with a sizing frame.
Hwnd SizedWindow(CWindowSystem& ws, Hwnd h) {
  for (Hwnd w = ws.GetParent(h); w != 0; w = ws.GetParent(w))
    if (ws.GetStyle(w) & WS_THICKFRAME) return w;
  return 0;
}

}  // namespace

// Three ridges across the corner, each a light line over two dark ones.
void DrawSizeGrip(CWindowSystem& ws, CWindowDC& dc, const Rect& r) {
  const ColourRef light = ws.GetSysColor(COLOR_BTNHIGHLIGHT), dark = ws.GetSysColor(COLOR_BTNSHADOW);
  const int size = std::min(r.Width(), r.Height());
  for (int ridge = 0; ridge < 3; ++ridge) {
    for (int line = 0; line < 3; ++line) {
      const int from = 4 * ridge + line + 2;  // pixels in from the corner along each edge
      if (from >= size) continue;
      const ColourRef colour = line == 0 ? light : dark;
      for (int t = 0; t < from; ++t) dc.FillRect({r.right - from + t, r.bottom - 1 - t, r.right - from + t + 1, r.bottom - t}, colour);
    }
  }
}

namespace {

// A press sizes the nearest window with a sizing frame by its corner (BeginSizeDrag).
LResult GripProc(CControls::State& state, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  CWindowSystem& ws = state.ws;
  switch (m) {
    case WM_PAINT:
      PaintControl(ws, h, [&](CWindowDC& dc, const Rect& r) {
        dc.FillRect(r, ws.GetSysColor(COLOR_BTNFACE));
        DrawSizeGrip(ws, dc, r);
      });
      return 0;
    case WM_LBUTTONDOWN:
      if (const Hwnd sized = SizedWindow(ws, h); sized != 0)
        ws.BeginSizeDrag(sized, ws.ClientToScreen(h, {XFromLParam(lp), YFromLParam(lp)}));
      return 0;
    default: return ws.DefWindowProc(h, m, wp, lp);
  }
}

LResult RangeProc(CControls::State& state, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  CWindowSystem& ws = state.ws;
  if (ws.GetClassName(h) == "SCROLLBAR" && (ws.GetStyle(h) & SBS_SIZEGRIP)) return GripProc(state, h, m, wp, lp);
  RangeState& range = state.ranges[h];
  ScrollInfo& info = range.info;
  const bool slider = ws.GetClassName(h) != "SCROLLBAR";
  const bool vertical = Vertical(ws, h);
  const auto along = [&](LParam l) { return vertical ? YFromLParam(l) : XFromLParam(l); };
  const auto move = [&](int code, int to) {
    if (slider) {
      info.pos = Clamp(info, to, slider);
      ws.InvalidateRect(h, nullptr, false);
    }
    Report(ws, h, code, slider ? info.pos : to);
  };
  const int page = std::max(1, info.page > 0 ? info.page : (info.max - info.min) / 5);
  switch (m) {
    case WM_CREATE:
      if (slider) info = {0, 100, 20, 0};
      return 0;
    case SBM_SETPOS:
    case TBM_SETPOS: {
      const int previous = info.pos;
      info.pos = Clamp(info, static_cast<int>(m == TBM_SETPOS ? lp : static_cast<LParam>(wp)), slider);
      ws.InvalidateRect(h, nullptr, false);
      return previous;
    }
    case SBM_GETPOS:
    case TBM_GETPOS: return info.pos;
    case WM_ENABLE:  // the thumb comes or goes
      ws.InvalidateRect(h, nullptr, false);
      return 0;
    case SBM_SETRANGE:
      info.min = static_cast<int>(wp);
      info.max = static_cast<int>(lp);
      info.pos = Clamp(info, info.pos, slider);
      ws.InvalidateRect(h, nullptr, false);
      return 0;
    case TBM_SETRANGE:
      info.min = static_cast<std::int16_t>(LowWord(static_cast<WParam>(lp)));
      info.max = static_cast<std::int16_t>(HighWord(static_cast<WParam>(lp)));
      info.pos = Clamp(info, info.pos, slider);
      ws.InvalidateRect(h, nullptr, false);
      return 0;
    case TBM_GETRANGEMIN: return info.min;
    case TBM_GETRANGEMAX: return info.max;
    case TBM_SETPAGESIZE: {
      const int previous = info.page;
      info.page = static_cast<int>(lp);
      return previous;
    }
    case SBM_SETSCROLLINFO: {
      const int track = info.trackPos;
      if (lp) info = *reinterpret_cast<const ScrollInfo*>(lp);
      info.trackPos = track;
      info.pos = Clamp(info, info.pos, slider);
      ws.InvalidateRect(h, nullptr, false);
      return info.pos;
    }
    case SBM_GETSCROLLINFO:
      if (!lp) return 0;
      *reinterpret_cast<ScrollInfo*>(lp) = info;
      if (!range.dragging) reinterpret_cast<ScrollInfo*>(lp)->trackPos = info.pos;
      return 1;
    case WM_PAINT:
      PaintControl(ws, h, [&](CWindowDC& dc, const Rect& r) {
        const Geometry g = Measure(ws, h, info, slider);
        const auto span = [&](int from, int to) {
          return vertical ? Rect{r.left, from, r.right, to} : Rect{from, r.top, to, r.bottom};
        };
        if (slider) {
          dc.FillRect(r, ws.GetSysColor(COLOR_BTNFACE));
          const int mid = (vertical ? r.Width() : r.Height()) / 2;
          dc.FillRect(vertical ? Rect{mid - 2, 0, mid + 2, r.bottom} : Rect{0, mid - 2, r.right, mid + 2},
                      ws.GetSysColor(COLOR_BTNSHADOW));
        } else {
          dc.FillRect(r, ws.GetSysColor(0));  // COLOR_SCROLLBAR
          for (const Rect& arrow : {span(0, g.arrow), span(g.length - g.arrow, g.length)}) {
            dc.FillRect(arrow, ws.GetSysColor(COLOR_BTNFACE));
            DrawEdge3D(ws, dc, arrow, true);
          }
        }
        // A disabled scroll bar has nothing to scroll: its track shows no thumb.
        if (slider || ws.IsWindowEnabled(h)) {
          const Rect thumb = span(g.thumb, g.thumb + g.thumbSize);
          dc.FillRect(thumb, ws.GetSysColor(COLOR_BTNFACE));
          DrawEdge3D(ws, dc, thumb, true);
        }
        if (slider && (ws.GetStyle(h) & TBS_AUTOTICKS)) PaintTicks(ws, dc, r, info, g, (ws.GetStyle(h) & TBS_TOP) != 0);
      });
      return 0;
    case WM_LBUTTONDOWN: {
      ws.SetFocus(h);
      const Geometry g = Measure(ws, h, info, slider);
      const int at = along(lp);
      if (at >= g.thumb && at < g.thumb + g.thumbSize) {
        range.dragging = true;
        info.trackPos = info.pos;
        range.dragOffset = at - g.thumb;
        ws.SetCapture(h);
      } else if (at < g.arrow) {
        move(SB_LINEUP, info.pos - 1);
      } else if (at >= g.length - g.arrow) {
        move(SB_LINEDOWN, info.pos + 1);
      } else {
        move(at < g.thumb ? SB_PAGEUP : SB_PAGEDOWN, at < g.thumb ? info.pos - page : info.pos + page);
      }
      if (!range.dragging) Report(ws, h, SB_ENDSCROLL, info.pos);
      return 0;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: {
      if (!range.dragging) return 0;
      const Geometry g = Measure(ws, h, info, slider);
      const int track = std::max(1, g.length - 2 * g.arrow - g.thumbSize);
      const int to = info.min + (along(lp) - range.dragOffset - g.arrow) * std::max(0, Clamp(info, info.max, slider) - info.min) / track;
      info.trackPos = Clamp(info, to, slider);
      if (m == WM_MOUSEMOVE) {
        move(SB_THUMBTRACK, info.trackPos);
        return 0;
      }
      range.dragging = false;
      ws.ReleaseCapture();
      move(SB_THUMBPOSITION, Clamp(info, to, slider));
      Report(ws, h, SB_ENDSCROLL, info.pos);
      return 0;
    }
    case WM_KEYDOWN: {
      if (!slider) return 0;
      int code = -1, to = info.pos;
      switch (static_cast<int>(wp)) {
        case VK_LEFT: case VK_UP: code = SB_LINEUP; to -= 1; break;
        case VK_RIGHT: case VK_DOWN: code = SB_LINEDOWN; to += 1; break;
        case VK_PRIOR: code = SB_PAGEUP; to -= page; break;
        case VK_NEXT: code = SB_PAGEDOWN; to += page; break;
        case VK_HOME: code = SB_TOP; to = info.min; break;
        case VK_END: code = SB_BOTTOM; to = info.max; break;
        default: return 0;
      }
      move(code, to);
      Report(ws, h, SB_ENDSCROLL, info.pos);
      return 0;
    }
    default: return ws.DefWindowProc(h, m, wp, lp);
  }
}

}  // namespace

void RegisterRangeClasses(const SharedControlState& state) {
  RegisterControlClass(state, "SCROLLBAR", RangeProc);
  RegisterControlClass(state, "msctls_trackbar32", RangeProc);
}
