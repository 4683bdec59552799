// "SysTabControl32": a row of tabs above a body. A click on a tab, or Left and Right,
// asks the parent with TCN_SELCHANGING (an answer of 1 keeps the current tab), then
// selects it and tells TCN_SELCHANGE. TCM_SETCURSEL selects without notifying.
#include "platform/window/controls_internal.h"

namespace {

// In pixels. The tabs end at y 22 and the body's edge starts at 21, so the two overlap by one row.
constexpr int kTabHeight = 22, kTabPadding = 8;

// Tab rectangles in client coordinates, used for both clicks and painting so that the two agree. A
// title 30 pixels wide gives a tab of 46, from x 2 to 48, and the next starts at 48. The margin of
// 2 leaves room for the selected tab to grow.
std::vector<Rect> TabRects(CWindowSystem& ws, Hwnd h, const TabState& tabs) {
  std::vector<Rect> rects;
  int x = 2;
  for (const std::string& title : tabs.titles) {
    const int width = ws.GetDC(h)->GetTextExtent(title).x + 2 * kTabPadding;
    rects.push_back({x, 2, x + width, kTabHeight});
    x += width;
  }
  return rects;
}

// The range check lets callers pass selected - 1 or + 1 blindly: the arrow keys simply stop at
// either end. During TCN_SELCHANGING the old tab is still selected; by TCN_SELCHANGE the new one
// is.
void Choose(CWindowSystem& ws, Hwnd h, TabState& tabs, int to) {
  if (to < 0 || to >= static_cast<int>(tabs.titles.size()) || to == tabs.selected) return;
  NotifyHeader header;
  if (NotifyParentByHeader(ws, h, header, TCN_SELCHANGING) != 0) return;
  tabs.selected = to;
  ws.InvalidateRect(h, nullptr, false);
  NotifyParentByHeader(ws, h, header, TCN_SELCHANGE);
}

LResult TabProc(CControls::State& state, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  CWindowSystem& ws = state.ws;
  TabState& tabs = state.tabs[h];
  const int count = static_cast<int>(tabs.titles.size());
  switch (m) {
    case TCM_INSERTITEM: {
      // A position past the end appends, a negative one inserts at the front; the answer is the
      // position really used.
      const int at = std::clamp(static_cast<int>(wp), 0, count);
      tabs.titles.insert(tabs.titles.begin() + at, lp ? reinterpret_cast<const char*>(lp) : "");
      // The first tab inserted becomes the selected one. Later, an insertion at or before the
      // selected tab moves its index along, so the same tab stays selected: 1 becomes 2 when a tab
      // goes in at 0.
      if (tabs.selected < 0) tabs.selected = 0;
      else if (tabs.selected >= at && count > 0) ++tabs.selected;
      ws.InvalidateRect(h, nullptr, false);
      return at;
    }
    case TCM_DELETEITEM:
      if (static_cast<int>(wp) >= count) return 0;
      tabs.titles.erase(tabs.titles.begin() + static_cast<int>(wp));
      // Keeps the index within the shortened row; deleting the sole tab leaves -1, which insertion
      // reads as no selection.
      if (tabs.selected >= static_cast<int>(tabs.titles.size())) tabs.selected = static_cast<int>(tabs.titles.size()) - 1;
      ws.InvalidateRect(h, nullptr, false);
      return 1;
    case TCM_DELETEALLITEMS:
      tabs = {};
      ws.InvalidateRect(h, nullptr, false);
      return 1;
    case TCM_GETITEMCOUNT: return count;
    case TCM_GETCURSEL: return tabs.selected;
    case TCM_SETCURSEL: {
      const int previous = tabs.selected;
      // An index past the end answers -1 and changes nothing, while -1 itself is accepted and
      // leaves no tab selected.
      if (static_cast<int>(wp) >= count) return -1;
      tabs.selected = static_cast<int>(wp);
      ws.InvalidateRect(h, nullptr, false);
      return previous;
    }
    case WM_LBUTTONDOWN: {
      ws.SetFocus(h);
      // Taken before Choose runs, so a parent that changes the tabs while being notified does not
      // alter this loop's bounds.
      const std::vector<Rect> rects = TabRects(ws, h, tabs);
      for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains({XFromLParam(lp), YFromLParam(lp)})) Choose(ws, h, tabs, static_cast<int>(i));
      return 0;
    }
    case WM_KEYDOWN:
      if (wp == static_cast<WParam>(VK_LEFT)) Choose(ws, h, tabs, tabs.selected - 1);
      if (wp == static_cast<WParam>(VK_RIGHT)) Choose(ws, h, tabs, tabs.selected + 1);
      return 0;
    case WM_PAINT:
      PaintControl(ws, h, [&](CWindowDC& dc, const Rect& r) {
        dc.FillRect(r, ws.GetSysColor(COLOR_BTNFACE));
        DrawEdge3D(ws, dc, {r.left, kTabHeight - 1, r.right, r.bottom}, true);
        const std::vector<Rect> rects = TabRects(ws, h, tabs);
        dc.SetTextColor(ControlTextColour(ws, h));
        for (std::size_t i = 0; i < rects.size(); ++i) {
          Rect tab = rects[i];
          // The selected tab is drawn larger than its neighbours: {2, 2, 48, 22} becomes {0, 0,
          // 50, 23}, reaching down over the top of the body's edge.
          if (static_cast<int>(i) == tabs.selected) tab = {tab.left - 2, tab.top - 2, tab.right + 2, tab.bottom + 1};
          dc.FillRect(tab, ws.GetSysColor(static_cast<int>(i) == tabs.selected ? COLOR_WINDOW : COLOR_BTNFACE));
          DrawEdge3D(ws, dc, {tab.left, tab.top, tab.right, tab.bottom + 2}, true);
          const Point extent = dc.GetTextExtent(tabs.titles[i]);
          dc.TextOut({tab.left + (tab.Width() - extent.x) / 2, tab.top + (tab.Height() - extent.y) / 2}, tabs.titles[i]);
        }
      });
      return 0;
    default: return ws.DefWindowProc(h, m, wp, lp);
  }
}

}  // namespace

void RegisterTabClass(const SharedControlState& state) { RegisterControlClass(state, "SysTabControl32", TabProc); }
