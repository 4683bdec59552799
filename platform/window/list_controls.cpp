// "LISTBOX" and "COMBOBOX" (drop-down list): lines of text with item data and one
// selected line. A list box selects by click and keys (LBN_SELCHANGE with LBS_NOTIFY, a
// double click LBN_DBLCLK). A combo box shows its selected line; a click, F4 or Alt+Down
// opens its list (CBN_DROPDOWN) in a pop-up tracked like a menu: Return or a click on a
// line ends with CBN_SELENDOK (and CBN_SELCHANGE when the line changed), Escape or a
// click elsewhere with CBN_SELENDCANCEL; CBN_CLOSEUP follows both. Closed, Up, Down and a
// letter change the line (CBN_SELCHANGE). Owner-drawn lines go to the parent as
// WM_DRAWITEM (ODT_LISTBOX, ODT_COMBOBOX).
#include <cctype>

#include "platform/window/controls_internal.h"
#include "platform/window/modal_loop.h"
#include "platform/window/owner_draw.h"

namespace {

constexpr int kLineHeight = 16;
constexpr const char* kDropClass = "ComboLBox";
// Rows of an open list whose combo has no field height set, and the page of Page Up and Page Down
// in a closed one.
constexpr int kMaxDropLines = 8;
constexpr std::uint32_t kDoubleClickTicks = 20;

// The list box messages on a list's lines; -2 for any other message.
LResult ListMessage(ListState& list, std::uint32_t m, WParam wp, LParam lp) {
  // Taken before any change, so LB_ADDSTRING can return it as the index of the new line. The casts
  // to int in the range check turn a WParam of -1 into a negative index, which is refused.
  const int count = static_cast<int>(list.lines.size());
  const auto at = [&](WParam i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
  const auto text = [&]() { return std::string(lp ? reinterpret_cast<const char*>(lp) : ""); };
  switch (m) {
    case LB_ADDSTRING:
      list.lines.push_back({text(), 0});
      return count;
    case LB_INSERTSTRING: {
      const int index = static_cast<int>(wp) < 0 || static_cast<int>(wp) > count ? count : static_cast<int>(wp);
      list.lines.insert(list.lines.begin() + index, {text(), 0});
      if (list.selected >= index) ++list.selected;
      return index;
    }
    case LB_DELETESTRING:
      if (!at(wp)) return -1;
      list.lines.erase(list.lines.begin() + static_cast<int>(wp));
      // Deleting the selected line leaves none selected, and a later selection moves up with its
      // line. The parent is not told.
      if (list.selected == static_cast<int>(wp)) list.selected = -1;
      else if (list.selected > static_cast<int>(wp)) --list.selected;
      return count - 1;
    case LB_RESETCONTENT:
      list.lines.clear();
      list.selected = -1;
      list.top = 0;
      return 0;
    case LB_SETCURSEL:
      list.selected = at(wp) ? static_cast<int>(wp) : -1;
      return at(wp) ? list.selected : -1;
    case LB_GETCURSEL: return list.selected;
    case LB_GETCOUNT: return count;
    case LB_GETTEXT:
      // lp is the address of a std::string to fill, not of a character buffer.
      if (!at(wp) || !lp) return -1;
      *reinterpret_cast<std::string*>(lp) = list.lines[wp].text;
      return static_cast<LResult>(list.lines[wp].text.size());
    case LB_GETITEMDATA: return at(wp) ? list.lines[wp].data : -1;
    case LB_SETITEMDATA:
      if (!at(wp)) return -1;
      list.lines[wp].data = lp;
      return 0;
    case LB_FINDSTRING: {
      const std::string prefix = text();
      for (int k = 1; k <= count; ++k) {
        const int i = (static_cast<int>(wp) + k + count) % count;
        const std::string& line = list.lines[static_cast<std::size_t>(i)].text;
        if (line.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), line.begin(),
                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); }))
          return i;
      }
      return -1;
    }
    // -1 is already the answer for a failure or for no selection, so this needs a value of its
    // own.
    default: return -2;  // not a list message
  }
}

// Combo box messages as the list box messages that do the same.
std::uint32_t AsListMessage(std::uint32_t m) {
  // The answer 0 tells ComboProc that the message is not one for the list.
  switch (m) {
    case CB_ADDSTRING: return LB_ADDSTRING;
    case CB_INSERTSTRING: return LB_INSERTSTRING;
    case CB_DELETESTRING: return LB_DELETESTRING;
    case CB_RESETCONTENT: return LB_RESETCONTENT;
    case CB_SETCURSEL: return LB_SETCURSEL;
    case CB_GETCURSEL: return LB_GETCURSEL;
    case CB_GETCOUNT: return LB_GETCOUNT;
    case CB_GETLBTEXT: return LB_GETTEXT;
    case CB_GETITEMDATA: return LB_GETITEMDATA;
    case CB_SETITEMDATA: return LB_SETITEMDATA;
    default: return 0;
  }
}

// Whether a list message changes the lines or the selection (and so repaints): owner
// drawing reads the lines back while it paints.
bool ChangesList(std::uint32_t m) {
  // Decided by exclusion: a message newly handled by ListMessage counts as a change until it is
  // named here.
  return m != LB_GETCURSEL && m != LB_GETCOUNT && m != LB_GETTEXT && m != LB_GETITEMDATA && m != LB_FINDSTRING;
}

// owner is the control whose parent and id the drawing request uses; drawn is the window painted
// on. They differ for an open combo list, where the combo box owns the lines and the pop-up shows
// them. An index of -1 stands for an empty combo field.
void PaintLine(CWindowSystem& ws, Hwnd owner, Hwnd drawn, CWindowDC& dc, const ListState& list, int index,
               const Rect& r, bool highlighted, std::uint32_t ownerDrawType) {
  if (ownerDrawType) {
    DrawItemStruct draw;
    draw.ctlType = ownerDrawType;
    draw.ctlId = static_cast<std::uint32_t>(ws.GetDlgCtrlID(owner));
    draw.itemId = static_cast<std::uint32_t>(index);
    draw.itemState = highlighted ? ODS_SELECTED : 0;
    draw.hwndItem = drawn;
    draw.dc = &dc;
    draw.rcItem = r;
    draw.itemData = index >= 0 ? static_cast<std::uintptr_t>(list.lines[static_cast<std::size_t>(index)].data) : 0;
    // The structure lives on this stack frame and points at dc, so the handler may use both only
    // during the call.
    ws.SendMessage(ws.GetParent(owner), WM_DRAWITEM, draw.ctlId, reinterpret_cast<LParam>(&draw));
    return;
  }
  // The background comes before the index test, so an empty field is still cleared and
  // highlighted.
  dc.FillRect(r, ws.GetSysColor(highlighted ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  if (index < 0) return;
  dc.SetTextColor(ws.GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  const std::string& text = list.lines[static_cast<std::size_t>(index)].text;
  dc.TextOut({r.left + 2, r.top + (r.Height() - dc.GetTextExtent(text).y) / 2}, text);
}

void ScrollIntoView(ListState& list, int visible) {
  if (list.selected < 0) return;
  if (list.selected < list.top) list.top = list.selected;
  if (list.selected >= list.top + visible) list.top = list.selected - visible + 1;
}

// Returns the line a key leads to, without changing the list; -1 only if the list is empty or if
// nothing is selected and the key leads nowhere.
int KeyTarget(const ListState& list, int key, int visible) {
  const int count = static_cast<int>(list.lines.size());
  if (count == 0) return -1;
  int to = list.selected;
  switch (key) {
    case VK_UP: to = std::max(0, to - 1); break;
    case VK_DOWN: to = std::min(count - 1, to + 1); break;
    case VK_PRIOR: to = std::max(0, to - visible); break;
    case VK_NEXT: to = std::min(count - 1, to < 0 ? visible - 1 : to + visible); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: {
      if (key < '0' || key > 'Z') return list.selected;
      ListState copy = list;
      const char letter[2] = {static_cast<char>(key), 0};
      // The search begins after the selected line, so pressing the same letter again steps through
      // the lines that start with it. The copy is there because ListMessage takes a list it may
      // change.
      const LResult found = ListMessage(copy, LB_FINDSTRING, static_cast<WParam>(list.selected), reinterpret_cast<LParam>(letter));
      return found < 0 ? list.selected : static_cast<int>(found);
    }
  }
  return to;
}

LResult ListBoxProc(CControls::State& state, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  CWindowSystem& ws = state.ws;
  ListState& list = state.lists[h];
  // At least 1, so that the scrolling sums hold in a window lower than one line.
  const int visible = std::max(1, ws.GetClientRect(h).Height() / kLineHeight);
  const bool notify = (ws.GetStyle(h) & LBS_NOTIFY) != 0;
  const LResult answer = ListMessage(list, m, wp, lp);
  if (answer != -2) {
    // Queries leave before the repaint; changes scroll to the selection and repaint, but send no
    // LBN_SELCHANGE. That notification comes from choose alone, for clicks and keys.
    if (!ChangesList(m)) return answer;
    ScrollIntoView(list, visible);
    ws.InvalidateRect(h, nullptr, false);
    return answer;
  }
  const auto choose = [&](int to) {
    // The same line again is no change, and the -1 KeyTarget gives for an empty list is ignored.
    if (to == list.selected || to < 0) return;
    list.selected = to;
    ScrollIntoView(list, visible);
    ws.InvalidateRect(h, nullptr, false);
    // Sent last, so a parent that asks for the selection in its handler gets the new line.
    if (notify) NotifyParent(ws, h, LBN_SELCHANGE);
  };
  switch (m) {
    case WM_PAINT:
      PaintControl(ws, h, [&](CWindowDC& dc, const Rect& r) {
        dc.FillRect(r, ws.GetSysColor(COLOR_WINDOW));
        const std::uint32_t od = (ws.GetStyle(h) & LBS_OWNERDRAWFIXED) ? ODT_LISTBOX : 0;
        // A line cut off by the bottom edge is drawn too: a height of 40 shows lines at 0, 16 and
        // 32.
        for (int i = list.top; i < static_cast<int>(list.lines.size()) && (i - list.top) * kLineHeight < r.bottom; ++i) {
          const int y = (i - list.top) * kLineHeight;
          PaintLine(ws, h, h, dc, list, i, {0, y, r.right, y + kLineHeight}, i == list.selected, od);
        }
      });
      return 0;
    case WM_LBUTTONDOWN: {
      ws.SetFocus(h);
      const int line = list.top + YFromLParam(lp) / kLineHeight;
      // A click below the last line takes the focus but leaves the selection alone.
      if (line >= static_cast<int>(list.lines.size())) return 0;
      choose(line);
      const std::uint32_t now = ws.GetMessageTime();
      // The selection was already notified by choose, so the parent hears LBN_SELCHANGE before
      // LBN_DBLCLK.
      const bool twice = line == list.lastClickLine && now - list.lastClickTick <= kDoubleClickTicks;
      // Forgetting the line after a double click makes a third quick click count as a first one,
      // not as another double click.
      list.lastClickLine = twice ? -1 : line;
      list.lastClickTick = now;
      if (twice && notify) NotifyParent(ws, h, LBN_DBLCLK);
      return 0;
    }
    case WM_KEYDOWN: choose(KeyTarget(list, static_cast<int>(wp), visible)); return 0;
    case WM_MOUSEWHEEL: {
      // Turning the wheel up is positive and must lower top: a delta of 120 with 3 lines a notch
      // gives -3.
      const int lines = -static_cast<std::int16_t>(HighWord(wp)) / 120 * ws.WheelScrollLines();
      list.top = std::clamp(list.top + lines, 0, std::max(0, static_cast<int>(list.lines.size()) - visible));
      ws.InvalidateRect(h, nullptr, false);
      return 0;
    }
    default: return ws.DefWindowProc(h, m, wp, lp);
  }
}

// The open list of a combo box, tracked until a choice or a cancel.
void DropDown(CControls::State& state, Hwnd combo) {
  CWindowSystem& ws = state.ws;
  ListState& list = state.lists[combo];
  // An open list is not opened again by a message that arrives while its loop runs.
  if (list.dropped) return;
  NotifyParent(ws, combo, CBN_DROPDOWN);
  // The parent may have destroyed the combo box in its handler. It may also have filled the list
  // there, which is why the lines are counted only after this.
  if (!ws.IsWindow(combo)) return;
  const Rect outer = ws.GetWindowRect(combo);
  // The room below the field also holds the field's frame and the list's border (8
  // pixels), as in the system: whole lines fill the rest.
  const int room = list.fieldHeight > 0 ? std::max(1, (list.dropHeight - 8) / list.lineHeight) : kMaxDropLines;
  // A dropHeight of 100 with lines of 16 leaves room for (100 - 8) / 16 = 5 lines. A list of 3
  // opens 3 rows, and an empty one still opens one.
  const int lines = std::clamp(static_cast<int>(list.lines.size()), 1, room);
  const int lineHeight = list.lineHeight;
  list.dropped = true;
  // hot is the line highlighted while the list is open. selected stays untouched until a choice,
  // so a cancel has nothing to restore.
  list.hot = list.selected;
  list.top = std::max(0, std::min(list.selected, static_cast<int>(list.lines.size()) - lines));
  const Hwnd drop = CreateTrackedPopup(ws, kDropClass, {outer.left, outer.bottom, outer.right, outer.bottom + lines * lineHeight + 2},
                                       ws.GetTopLevel(combo));
  list.dropWindow = drop;
  // DropProc finds the lines to paint through this handle, so it is set before the window is
  // shown.
  ws.SetUserData(drop, static_cast<std::intptr_t>(combo));
  ws.ShowWindow(drop, SW_SHOWNA);
  ws.SetCapture(drop);
  int outcome = 0;  // 1 chosen, -1 cancelled
  Msg msg;
  while (outcome == 0) {
    // Asked again each round, because a message dispatched below can destroy either window.
    if (!ws.IsWindow(combo) || !ws.IsWindow(drop)) {
      outcome = -1;
      break;
    }
    if (!GetModalMessage(ws, msg)) {
      outcome = -1;
      break;
    }
    const Point client{XFromLParam(msg.lParam), YFromLParam(msg.lParam)};
    const bool inside = msg.hwnd == drop && ws.GetClientRect(drop).Contains(client);
    const auto hover = [&](int to) {
      // Callers make sure the list has lines: std::clamp needs its upper bound not to be below the
      // lower one.
      list.hot = std::clamp(to, 0, static_cast<int>(list.lines.size()) - 1);
      if (list.hot < list.top) list.top = list.hot;
      if (list.hot >= list.top + lines) list.top = list.hot - lines + 1;
      ws.InvalidateRect(drop, nullptr, false);
    };
    switch (msg.message) {
      case WM_MOUSEMOVE:
        if (inside && !list.lines.empty()) hover(list.top + client.y / lineHeight);
        break;
      case WM_LBUTTONDOWN:
        // A press outside cancels at once, while a press inside waits for the release that
        // chooses.
        if (!inside) outcome = -1;
        break;
      case WM_CANCELMODE: outcome = -1; break;
      case WM_LBUTTONUP:
        // A release outside does nothing, so letting go of the button over the field after the
        // click that opened the list keeps it open.
        if (inside && !list.lines.empty()) {
          hover(list.top + client.y / lineHeight);
          outcome = 1;
        }
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN: {
        const int key = static_cast<int>(msg.wParam);
        // Return, F4 and Alt+Up take the highlighted line, or cancel when there is none; the other
        // keys move the highlight.
        if (key == VK_ESCAPE) outcome = -1;
        else if (key == VK_RETURN || key == VK_F4 || (key == VK_UP && msg.message == WM_SYSKEYDOWN)) outcome = list.hot >= 0 ? 1 : -1;
        else if (!list.lines.empty()) {
          // KeyTarget counts from selected, so a copy carries the highlighted line in its place.
          ListState probe = list;
          probe.selected = list.hot;
          hover(KeyTarget(probe, key, lines));
        }
        break;
      }
      // Dropped here, so that key releases and characters typed during tracking do not reach the
      // window with the focus.
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_CHAR:
      case WM_SYSCHAR: break;
      default: ws.DispatchMessage(msg);
    }
  }
  if (ws.IsWindow(drop)) {
    if (ws.GetCapture() == drop) ws.ReleaseCapture();
    ws.DestroyWindow(drop);
  }
  if (!ws.IsWindow(combo)) return;
  ListState& after = state.lists[combo];
  // Closed before the parent is told, so CB_GETDROPPEDSTATE answers 0 in the handlers below.
  after.dropped = false;
  after.dropWindow = 0;
  if (outcome > 0) {
    // As in the system: the chosen line is the selection when CBN_SELENDOK arrives.
    const bool changed = after.hot != after.selected;
    // changed has to be worked out before this line makes the two equal.
    after.selected = after.hot;
    NotifyParent(ws, combo, CBN_SELENDOK);
    // Each handler may destroy the combo box, hence the test before the next notification; changed
    // is a local copy that outlives it.
    if (ws.IsWindow(combo) && changed) NotifyParent(ws, combo, CBN_SELCHANGE);
  } else {
    NotifyParent(ws, combo, CBN_SELENDCANCEL);
  }
  if (ws.IsWindow(combo)) {
    ws.InvalidateRect(combo, nullptr, false);
    NotifyParent(ws, combo, CBN_CLOSEUP);
  }
}

LResult ComboProc(CControls::State& state, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  CWindowSystem& ws = state.ws;
  ListState& list = state.lists[h];
  if (const std::uint32_t asList = AsListMessage(m)) {
    const LResult answer = ListMessage(list, asList, wp, lp);
    // The combo box repaints, but a selection set by message sends no CBN_SELCHANGE.
    if (ChangesList(asList)) ws.InvalidateRect(h, nullptr, false);
    return answer;
  }
  switch (m) {
    case WM_CREATE:
      if (ws.GetStyle(h) & CBS_OWNERDRAWFIXED) {
        MeasureItemStruct measure;
        measure.ctlType = ODT_COMBOBOX;
        measure.ctlId = static_cast<std::uint32_t>(ws.GetDlgCtrlID(h));
        // The present height goes along as the proposal, so a parent that does not answer leaves
        // it unchanged, and an answer of 0 is ignored below.
        measure.itemHeight = static_cast<std::uint32_t>(list.lineHeight);
        ws.SendMessage(ws.GetParent(h), WM_MEASUREITEM, measure.ctlId, reinterpret_cast<LParam>(&measure));
        if (measure.itemHeight > 0) list.lineHeight = static_cast<int>(measure.itemHeight);
      }
      return 0;
    case CB_SETITEMHEIGHT:
      if (lp <= 0) return -1;
      // Item 0 stands for the lines of the list; any other value, such as -1, stands for the
      // field.
      if (static_cast<int>(wp) == 0) {
        list.lineHeight = static_cast<int>(lp);
      } else {
        // Read before the resize, while the window still has its full height: 120 with a field of
        // 20 leaves 100 for the list. On a later call the window is only as high as the field, and
        // the max keeps the 100.
        const int height = ws.GetWindowRect(h).Height();
        list.fieldHeight = static_cast<int>(lp);
        list.dropHeight = std::max(list.dropHeight, height - list.fieldHeight);
        // fieldHeight is already set, so WM_WINDOWPOSCHANGING finds the height it expects and
        // leaves dropHeight alone.
        ws.SetWindowPos(h, 0, 0, 0, ws.GetWindowRect(h).Width(), list.fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case CB_GETITEMHEIGHT:
      if (static_cast<int>(wp) == 0) return list.lineHeight;
      return list.fieldHeight > 0 ? list.fieldHeight : ws.GetClientRect(h).Height();
    case WM_WINDOWPOSCHANGING: {
      auto* pos = reinterpret_cast<WindowPos*>(lp);
      // Once a field height is set, a new window height means field and list together: 200 with a
      // field of 20 keeps the window at 20 and gives the list 180. A height equal to the field's
      // changes nothing.
      if (list.fieldHeight > 0 && pos && !(pos->flags & SWP_NOSIZE) && pos->cy != list.fieldHeight) {
        list.dropHeight = std::max(0, pos->cy - list.fieldHeight);
        pos->cy = list.fieldHeight;
      }
      return 0;
    }
    case WM_PAINT:
      PaintControl(ws, h, [&](CWindowDC& dc, const Rect& r) {
        const int button = GetSysMetricValue(SM_CXVSCROLL);
        const Rect field{r.left, r.top, r.right - button, r.bottom};
        const std::uint32_t od = (ws.GetStyle(h) & CBS_OWNERDRAWFIXED) ? ODT_COMBOBOX : 0;
        // The field is highlighted only while the list is closed; when it is open, the highlight
        // belongs to the line under tracking.
        PaintLine(ws, h, h, dc, list, list.selected, field, ws.GetFocus() == h && !list.dropped, od);
        const Rect arrow{r.right - button, r.top, r.right, r.bottom};
        dc.FillRect(arrow, ws.GetSysColor(COLOR_BTNFACE));
        DrawEdge3D(ws, dc, arrow, true);
        const Point tip{arrow.left + arrow.Width() / 2, arrow.top + arrow.Height() / 2 + 2};
        // Four rows from the tip upwards, 1, 3, 5 and 7 pixels wide, make an arrow pointing down.
        for (int d = 0; d < 4; ++d) dc.FillRect({tip.x - d, tip.y - d, tip.x + d + 1, tip.y - d + 1}, ControlTextColour(ws, h));
      });
      return 0;
    case CB_SHOWDROPDOWN:
      // DropDown runs its own message loop, so the sender gets its answer only after the list has
      // closed again.
      if (wp && !list.dropped) DropDown(state, h);
      return 1;
    case CB_GETDROPPEDSTATE: return list.dropped ? 1 : 0;
    case WM_LBUTTONDOWN:
      ws.SetFocus(h);
      DropDown(state, h);
      return 0;
    case WM_SYSKEYDOWN:
      // Alt+Down arrives as a system key; the other system keys must still reach the default
      // handling.
      if (wp == static_cast<WParam>(VK_DOWN)) {
        DropDown(state, h);
        return 0;
      }
      return ws.DefWindowProc(h, m, wp, lp);
    case WM_KEYDOWN: {
      if (wp == static_cast<WParam>(VK_F4)) {
        DropDown(state, h);
        return 0;
      }
      const int to = KeyTarget(list, static_cast<int>(wp), kMaxDropLines);
      if (to >= 0 && to != list.selected) {
        // Set before the notification, so the parent reads the new line; keys that lead to the
        // same line notify nothing.
        list.selected = to;
        ws.InvalidateRect(h, nullptr, false);
        NotifyParent(ws, h, CBN_SELCHANGE);
      }
      return 0;
    }
    default: return ws.DefWindowProc(h, m, wp, lp);
  }
}

LResult DropProc(CControls::State& state, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  CWindowSystem& ws = state.ws;
  if (m == WM_GETMINMAXINFO) {
    AllowAnySize(lp);
    return 0;
  }
  if (m != WM_PAINT) return ws.DefWindowProc(h, m, wp, lp);
  const Hwnd combo = static_cast<Hwnd>(ws.GetUserData(h));
  PaintControl(ws, h, [&](CWindowDC& dc, const Rect& r) {
    dc.FillRect(r, ws.GetSysColor(COLOR_WINDOW));
    // Uses find because indexing would create an entry for a combo box that is gone.
    auto found = state.lists.find(combo);
    if (found == state.lists.end()) return;
    const ListState& list = found->second;
    const std::uint32_t od = (ws.GetStyle(combo) & CBS_OWNERDRAWFIXED) ? ODT_COMBOBOX : 0;
    const int lineHeight = list.lineHeight;
    for (int i = list.top; i < static_cast<int>(list.lines.size()) && (i - list.top) * lineHeight < r.bottom; ++i) {
      const int y = (i - list.top) * lineHeight;
      // Highlights hot, not selected, and names the combo box as owner, so WM_DRAWITEM goes to its
      // parent with its id.
      PaintLine(ws, combo, h, dc, list, i, {0, y, r.right, y + lineHeight}, i == list.hot, od);
    }
  });
  return 0;
}

}  // namespace

void RegisterListClasses(const SharedControlState& state) {
  RegisterControlClass(state, "LISTBOX", ListBoxProc);
  RegisterControlClass(state, "COMBOBOX", ComboProc);
  // The class DropDown makes its pop-up from; a combo box cannot open its list unless it is
  // registered.
  RegisterControlClass(state, kDropClass, DropProc);
}
