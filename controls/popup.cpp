#include "controls/popup.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "controls/data/label_widths_table.h"
#include "controls/field_options.h"
#include "controls/owner_draw.h"
#include "foundation/app_flags.h"
#include "foundation/draw_utils.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "platform/window/controls.h"
#include "platform/window/device_context.h"
#include "platform/window/menus.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/director.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/gdi_drawing.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/toolkit_books.h"
#include "ui/framework/window.h"

using controls_data::kLabelWidthsTable;

namespace {

constexpr std::uint32_t CBS_HASSTRINGS = 0x200;
constexpr int kMaxOpenLines = 15;
constexpr std::size_t kTypeAheadLength = 30;
constexpr std::uint32_t kTypeAheadTicks = 30;
constexpr std::int32_t kViewRelatedRecord = 3052;

// Shared by all popups, as is the time of the last key: the typed text belongs to the keyboard,
// not to one control.
std::string sTypeAhead;
std::uint32_t sLastTyped = 0;

const ProcessStateReset kReset([] {
  sTypeAhead.clear();
  sLastTyped = 0;
});

std::int32_t Up(double pixels) { return ScaledUp(pixels); }

// Takes an index from 0, unlike the public methods. This window system fills a std::string through
// the LParam, not a character buffer; a negative result, as for an index past the end, gives "".
std::string ComboLine(Hwnd combo, int index) {
  std::string text;
  if (gWindowSystem->SendMessage(combo, CB_GETLBTEXT, static_cast<WParam>(index), reinterpret_cast<LParam>(&text)) < 0)
    return {};
  return text;
}

// The trip through a Pascal string does the cutting, so the limit may be at most 255.
std::string Cut(const std::string& text, int limit) {
  Str255 p;
  CToPStr(text.c_str(), p, limit);
  return PStrToString(p);
}

}  // namespace

// Changes the item as well as the popup: title, bounds and title width are written back. The combo
// box must exist before lines are appended, since AppendItems does nothing without one.
void CPopup::InitFromItem(CView* enclosure, CForm& form, FormItemSpec& item, std::int16_t n) {
  if (!item.title.empty() && item.title.back() == '*') item.title.pop_back();
  const std::int32_t minimum = Up(20);
  // Grows by 2 at both edges so the popup stays centred on its place: with a minimum of 20, a
  // height of 15 becomes 19, then 23.
  while (item.bounds.Height() < minimum) {
    item.bounds.bottom += 2;
    item.bounds.top -= 2;
  }
  InitPane(enclosure, &form, static_cast<std::int16_t>(item.bounds.Width()), static_cast<std::int16_t>(item.bounds.Height()),
           item.bounds.left, item.bounds.top, item.hSizing, item.vSizing);
  shown = (item.flags & kItemVisible) != 0;
  active = activeLook = (item.flags & kItemEnabled) != 0;
  itemNumber = n;
  focusLevel = 1;  // tabbed to among the text fields, so Tab from it goes on to the next field
  label = item.title;
  // A title of blanks only has no first non-blank, so the whole of it is erased and the popup
  // counts as unlabelled.
  label.erase(0, label.find_first_not_of(' ') == std::string::npos ? label.size() : label.find_first_not_of(' '));
  label = Cut(label, 32);
  item.bounds.top -= 2;
  if (item.titleWidth == -1) {
    item.titleWidth = 0;
    // "To:" is measured as "From:", so popups with either label get the same title width and their
    // boxes line up.
    const bool to = label == "To:";
    Str255 measured;
    StringToPStr(to ? "From:" : label, measured);
    SetDefaultFont();
    item.titleWidth = static_cast<std::int16_t>(StringWidth(measured) + 3);
  } else {
    // At scale 1 a measured width of 16 gives 16 * 1.15 + 2 = 20.4, rounded up to 21. Any width
    // the item brought is replaced.
    item.titleWidth = static_cast<std::int16_t>(std::ceil((MeasureLabel(label) * 1.15 + 2) * UIScaleFactor()));
  }
  // An offset set before this call is kept; only 0 is worked out from the title.
  if (!label.empty() && labelOffset == 0) labelOffset = static_cast<std::int16_t>(item.titleWidth - Up(5));
  if (item.fontSize > 11) item.bounds.bottom = item.bounds.top + static_cast<std::int32_t>(22 * UIScaleFactor());
  Str255 list;
  StringToPStr(item.text, list);
  // The output destinations' lines carry icons and are taller.
  icons = PStrMatchC(list, "Preview;Printer;@") == 0;
  const std::int16_t lineHeight = icons ? 20 : kOwnerDrawnLineHeight;
  const std::int16_t e = labelOffset;
  // Offsets 1 to 29 move the box 4 to the right, so 16 becomes 20; offsets from 30 stay. Below 1,
  // as without a label, the box moves left instead.
  labelAdjust = static_cast<std::int16_t>(e >= 1 && e <= 29 ? 4 : e < 1 ? Up(-4) : 0);
  labelOffset = static_cast<std::int16_t>(e + labelAdjust);
  if (item.bounds.Width() < GetSysMetricValue(SM_CXVSCROLL)) {
    item.bounds.right = item.bounds.left + GetSysMetricValue(SM_CXVSCROLL);
    labelOffset = static_cast<std::int16_t>(Up(-10));
  }
  fontSize = item.fontSize;
  command = kItemHitBit | static_cast<std::uint16_t>(n);
  MakeComboBox();
  if (item.flags & kItemUseResource) {
    const Hmenu fixed = NewPopupMenu(item.resId);
    const int count = fixed ? gMenus->GetMenuItemCount(fixed) : 0;
    for (int position = 1; position <= count; ++position) {
      const std::string text = GetMenuItemTextAt(fixed, position);
      // The menu reports a separator as "-", but the lines mark it "(-". Without the change it
      // could be chosen like any other line.
      AppendItems(text == "-" ? "(-" : text);
    }
    colourSwatches = item.resId >= 225 && item.resId <= 230;
    DisposeMenu(fixed);
  } else {
    AppendItems(item.text);
  }
  if (const Hwnd combo = NativeWindow()) {
    // Index 0 sets the height of the list's lines, -1 that of the closed field. Both must be set
    // before the SizeDropDown below, which reads them back; the sizing done while appending used
    // the earlier heights.
    gWindowSystem->SendMessage(combo, CB_SETITEMHEIGHT, 0, Up(lineHeight));
    gWindowSystem->SendMessage(combo, CB_SETITEMHEIGHT, static_cast<WParam>(-1), Up(fontSize >= 12 ? 17 : 15));
  }
  SizeDropDown();
  // With an empty list currentItem still becomes 1, while GetValue answers 0 because nothing is
  // selected.
  SetValue(1);
  InvalidateRect(frame);
}

void CPopup::MakeComboBox() {
  // A self-drawn popup has no combo box; the methods that use one check for it and return.
  if (selfDrawn || !enclosure) return;
  const std::uint32_t style = WS_CHILD | WS_VSCROLL | WS_TABSTOP | CBS_HASSTRINGS | CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST;
  // The combo box covers the pane right of the label: made on the pane, then moved there.
  const Hwnd combo = MakeControlWindow("COMBOBOX", label, style, itemNumber);
  if (!combo) return;
  std::int32_t left = -originH + labelOffset + 4, right = -originH + width - Up(5);
  // Without a label and this narrow, only the arrow button is kept, at the right edge.
  // SizeDropDown makes the same test and the two must agree.
  if (label.empty() && width < Up(28)) left = right - GetSysMetricValue(SM_CXVSCROLL);
  gWindowSystem->MoveWindow(combo, left, -originV, std::max(right - left, 1), Up(180), false);
  // The handler is built before SetWindowProc returns the old procedure, so it holds a shared slot
  // that is filled by the assignment.
  auto previous = std::make_shared<WndProc>();
  *previous = gWindowSystem->SetWindowProc(
      combo, [this, previous](CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
        const auto key = static_cast<int>(wp);
        // These four keys have the same number as virtual key and as character, so one test serves
        // both WM_KEYDOWN and WM_CHAR.
        const bool passed = key == VK_TAB || key == VK_BACK || key == VK_RETURN || key == VK_ESCAPE;
        switch (m) {
          case WM_KEYDOWN: {
            if (key == VK_F5 || key == VK_F6) return ws.SendMessage(ws.GetParent(h), m, wp, lp);
            if (key == VK_DOWN && ws.GetKeyState(VK_CONTROL) < 0) {
              DoCommand(kViewRelatedRecord);
              return 0;
            }
            if (!passed) break;
            // The key goes on as a character event, the form in which DoKeyDown changes Return to
            // Tab. The WM_CHAR that follows is swallowed below, or the key would act twice.
            Msg msg;
            msg.hwnd = h;
            msg.message = WM_CHAR;
            msg.wParam = wp;
            msg.time = ws.GetMessageTime();
            DoKeyDown(static_cast<std::int16_t>(key), CMachineEvent::From(msg));
            return 0;
          }
          case WM_CHAR:
            if (passed) return 0;
            // Without the preference the character falls through to the combo box's own handling.
            if (key >= 32 && key < 256 && ToolkitBooks().PreferenceOn("comb")) {
              TypeAhead(static_cast<char>(key));
              return 0;
            }
            break;
          case WM_SYSCHAR:
            return ws.SendMessage(ws.GetParent(h), m, wp, lp);
          case WM_RBUTTONUP:
            // The popup's options, when its window keeps any for it (as a text field's).
            if (auto* window = dynamic_cast<MFieldOptions*>(supervisor);
                window && ShowFieldOptions(*window, itemNumber, ws.GetCursorPos(), h))
              return 0;
            break;
          case WM_MOUSEMOVE:
            if (supervisor) supervisor->DoCommand(static_cast<std::int32_t>(kItemHelpBit | static_cast<std::uint16_t>(itemNumber)));
            break;
          default:
            break;
        }
        return ws.CallWindowProc(*previous, h, m, wp, lp);
      });
}

// Adds the character to the text typed so far and selects the first line beginning with it: "C",
// then "h", looks for "Ch@" and finds "Cheque". A character that matches nothing stays in the
// text, so later ones fail too until a pause clears it.
void CPopup::TypeAhead(char character) {
  const std::uint32_t now = gWindowSystem->TickCount();
  // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFB to 5 is 10, still
  // the same word.
  if (now - sLastTyped >= kTypeAheadTicks) sTypeAhead.clear();
  sLastTyped = now;
  if (sTypeAhead.size() >= kTypeAheadLength) return;
  sTypeAhead += character;
  if (const std::int16_t found = FindItem(sTypeAhead + "@")) {
    SetValue(found);
    Hit(true);
  }
}

std::int16_t CPopup::LineCount() const {
  const Hwnd combo = ownsWindow ? hwnd : 0;
  return combo ? static_cast<std::int16_t>(gWindowSystem->SendMessage(combo, CB_GETCOUNT, 0, 0)) : 0;
}

// Does not call Hit; callers acting for the user do that afterwards.
void CPopup::SetValue(std::int16_t n) {
  const std::int16_t count = LineCount();
  if (n < 1 || n > count) n = 1;
  if (const Hwnd combo = NativeWindow()) gWindowSystem->SendMessage(combo, CB_SETCURSEL, static_cast<WParam>(n - 1), 0);
  currentItem = n;
  if (IsVisible()) DrawAll(frame);
}

std::int16_t CPopup::GetValue() {
  const Hwnd combo = NativeWindow();
  if (!combo) return 0;
  const LResult selected = gWindowSystem->SendMessage(combo, CB_GETCURSEL, 0, 0);
  // With nothing selected currentItem keeps its old number, though the answer is 0.
  if (selected < 0) return 0;
  currentItem = static_cast<std::int16_t>(selected + 1);
  return currentItem;
}

std::string CPopup::GetItemText(std::int16_t n) const {
  if (n < 1 || !ownsWindow) return {};
  std::string text = ComboLine(hwnd, n - 1);
  if (text == "(-") return "-";
  if (!text.empty() && text[0] == '(') text.erase(0, 1);
  return Cut(text, 255);
}

void CPopup::SetItemText(std::int16_t n, const std::string& text) {
  const Hwnd combo = NativeWindow();
  if (!combo || n < 1 || n > LineCount()) return;
  // The line is replaced by deleting and inserting at the same index, so the other lines keep
  // their numbers. Deleting the selected line loses the selection, which is why the current line
  // is selected again at the end.
  gWindowSystem->SendMessage(combo, CB_DELETESTRING, static_cast<WParam>(n - 1), 0);
  gWindowSystem->SendMessage(combo, CB_INSERTSTRING, static_cast<WParam>(n - 1), reinterpret_cast<LParam>(text.c_str()));
  SizeDropDown();
  if (n == currentItem) SetValue(n);
}

// Compares the text without its "(", so disabled lines are found too: "card" finds "(Card".
std::int16_t CPopup::FindItem(const std::string& pattern) const {
  Str255 wanted, line;
  StringToPStr(pattern, wanted);
  const std::int16_t count = LineCount();
  for (std::int16_t n = 1; n <= count; ++n) {
    StringToPStr(GetItemText(n), line);
    if (PStrMatch(line, wanted) == 0) return n;
  }
  return 0;
}

void CPopup::AppendItems(const std::string& list) {
  const Hwnd combo = NativeWindow();
  if (!combo || list.empty()) return;
  std::size_t start = 0;
  // An empty piece between two ";" becomes an empty line, but a final ";" adds nothing, as the
  // loop ends once start reaches the size.
  while (start < list.size()) {
    const std::size_t end = std::min(list.find(';', start), list.size());
    const std::string piece = list.substr(start, end - start);
    gWindowSystem->SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(piece.c_str()));
    start = end + 1;
  }
  SizeDropDown();
}

void CPopup::AppendLiteralItem(const std::string& text) {
  const Hwnd combo = NativeWindow();
  if (!combo) return;
  gWindowSystem->SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(text.c_str()));
  SizeDropDown();
}

// Unlike AppendItems, a final ";" adds an empty line here, and so does an empty text.
void CPopup::AppendItemsFromString(const std::string& text) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(';', start);
    const std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!piece.empty() && piece[0] == '(') {
      AppendItems(piece);
    } else if (const Hwnd combo = NativeWindow()) {
      // A placeholder is added first, then replaced by the piece through SetItemText.
      gWindowSystem->SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LParam>(" "));
      SetItemText(LineCount(), piece);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

void CPopup::DeleteItem(std::int16_t n) {
  if (const Hwnd combo = NativeWindow()) gWindowSystem->SendMessage(combo, CB_DELETESTRING, static_cast<WParam>(n - 1), 0);
  SizeDropDown();
}

void CPopup::DeleteAllItems() {
  // From the last line down, so the numbers of the lines still to go do not shift.
  for (std::int16_t n = LineCount(); n >= 1; --n) DeleteItem(n);
}

void CPopup::EnableItem(std::int16_t n) {
  if (!NativeWindow() || n < 1) return;
  // Reads the raw line, because GetItemText would hide the "(" being looked for.
  const std::string text = ComboLine(hwnd, n - 1);
  if (!text.empty() && text[0] == '(') SetItemText(n, text.substr(1));
}

void CPopup::DisableItem(std::int16_t n) {
  if (!NativeWindow() || n < 1) return;
  const std::string text = ComboLine(hwnd, n - 1);
  // The test keeps a second call from adding another "(", which EnableItem would not fully remove.
  if (text.empty() || text[0] != '(') SetItemText(n, Cut("(" + text, 255));
}

// Fits place, width and height in the parent's coordinates. The window's height includes the open
// list: field 17, lines of 16 and 20 lines give 17 + 16 * 15 + 20 = 277. While deferSizing is set
// nothing happens, so whoever clears it must call this.
void CPopup::SizeDropDown() {
  const Hwnd combo = NativeWindow();
  if (deferSizing || !combo) return;
  const int lines = LineCount();
  const auto field = static_cast<int>(gWindowSystem->SendMessage(combo, CB_GETITEMHEIGHT, static_cast<WParam>(-1), 0));
  const auto line = static_cast<int>(gWindowSystem->SendMessage(combo, CB_GETITEMHEIGHT, 0, 0));
  const Rect now = gWindowSystem->GetWindowRect(combo);
  const Point at = gWindowSystem->ScreenToClient(gWindowSystem->GetParent(combo), {now.left, now.top});
  const bool arrowOnly = label.empty() && width < Up(28);
  const std::int32_t left = arrowOnly ? at.x : labelOffset - originH + 4;
  const std::int32_t boxWidth = arrowOnly ? now.Width() : width - labelOffset - 5;
  gWindowSystem->MoveWindow(combo, left, -originV, std::max(boxWidth, 1), field + line * std::min(lines, kMaxOpenLines) + 20, false);
  if (IsVisible()) Refresh();
}

std::int16_t CPopup::MeasureLabel(const std::string& text) const {
  const std::size_t column = kLabelWidthsTable.Column(fontSize >= 12 ? "standard" : "small");
  int sum = 0;
  for (const unsigned char c : text)
    if (c >= 32) sum += std::atoi(kLabelWidthsTable.Cell(static_cast<std::size_t>(c - 32), column));
  return static_cast<std::int16_t>(sum * 1.1);
}

void CPopup::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  CMachineEvent passed = event;
  const bool control = !HeadlessFlag && gWindowSystem->GetKeyState(VK_CONTROL) < 0;
  const bool paging = event.message == WM_KEYDOWN && (event.wParam == static_cast<WParam>(VK_HOME) ||
                                                      event.wParam == static_cast<WParam>(VK_END) ||
                                                      event.wParam == static_cast<WParam>(VK_PRIOR) ||
                                                      event.wParam == static_cast<WParam>(VK_NEXT));
  // Only the event's wParam changes; character is still passed as 13. With Ctrl held, Return stays
  // Return.
  if (!control && !paging && character == 13) passed.wParam = 9;  // Return moves to the next field
  if (supervisor) supervisor->DoKeyDown(character, passed);
}

void CPopup::BecomeTarget() {
  if (!shown || !IsActive()) return;
  CPane::BecomeTarget();
  // The base class may leave the target elsewhere; then neither the director's saved target nor
  // the focus may change.
  if (gGopher != this) return;
  if (CWindow* top = TopWindow(); top && top->Director()) top->Director()->savedTarget = this;
  if (NativeWindow() && gWindowSystem->GetFocus() != hwnd) gWindowSystem->SetFocus(hwnd);
  if (supervisor) supervisor->DoCommand(static_cast<std::int32_t>(kItemHelpBit | static_cast<std::uint16_t>(itemNumber)));
}

void CPopup::ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw) {
  // Invalidated before and after the move, so both the old and the new place are redrawn.
  InvalidateRect(frame);
  CPane::ScrollBy(dh, dv, redraw);
  SizeDropDown();
  InvalidateRect(frame);
}

void CPopup::ChangeSize(const Rect& delta, bool redraw) {
  CPane::ChangeSize(delta, redraw);
  SizeDropDown();
  InvalidateRect(frame);
}

void CPopup::Draw(const Rect& r) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  dc->SelectFont(fontSize < 12 ? SmallStandardFont() : StandardFont());
  const std::int32_t labelEnd = labelOffset - 2;
  const Rect left = Rect{frame.left, frame.top, frame.left + labelEnd, frame.bottom}.Intersect(r);
  if (!left.IsEmpty()) dc->FillRect(left, gWindowSystem->GetSysColor(COLOR_BTNFACE));
  if (!label.empty()) {
    Rect text{frame.left - Up(2), frame.top + 1, frame.left + labelOffset + (fontSize < 12 ? 4 : 0), frame.bottom - 1};
    // The shift depends on the scale: 1 down when Up(4) is 4, but 3 up when it is 8, and at scale
    // 2 or more a further Up(3) up.
    text = text.Offset(0, 1 + 4 - Up(4));
    if (UIScaleFactor() >= 2) text = text.Offset(0, -Up(3));
    dc->SetTextColor(IsActive() ? 0 : gWindowSystem->GetSysColor(COLOR_GRAYTEXT));
    CDcDrawContext context(*dc);
    const std::int32_t textLeft = std::max(text.left, frame.left);
    DrawTextInRect(context, label.c_str(), static_cast<std::int16_t>(label.size()),
                   {textLeft, text.top, text.right, text.bottom}, 'L');
    dc->SetTextColor(0);
  }
  if (!ToolkitBooks().WindowsCompositing() || !selfDrawn) return;
  // The closed box of a popup without a live combo box.
  const std::int32_t s1 = Up(1);
  Rect box{frame.left + labelOffset + Up(3), frame.top, frame.right - 1, frame.bottom - 1};
  dc->FillRect(box, gWindowColour);
  PenSpec pen;
  pen.colour = gFrameGrey;
  dc->SelectPen(pen);
  dc->SelectBrush({true, 0});
  dc->Rectangle(box);
  const std::int32_t middle = (box.top + box.bottom) / 2;
  dc->TextOut({box.left + Up(2), box.top + Up(2)}, currentText);
  pen.colour = 0;
  dc->SelectPen(pen);
  // The arrow is an open V: with the right edge at 100, middle 10 and scale 1 it runs (90, 9),
  // (94, 13), (98, 9).
  dc->MoveTo({box.right - Up(10), middle - s1});
  dc->LineTo({box.right - Up(6), middle + Up(3)});
  dc->LineTo({box.right - Up(2), middle - s1});
}

void CPopup::DrawAll(const Rect& r) {
  Prepare();
  DrawInTopWindow(r);
}

void CPopup::ControlCommand(int code) {
  const Hwnd combo = NativeWindow();
  if (!combo) return;
  switch (code) {
    case CBN_DROPDOWN:
    case CBN_CLOSEUP: {
      const Rect box = gWindowSystem->GetWindowRect(combo);
      // Measured at the right edge, which stays in place while the box widens to the left and
      // narrows again.
      const Point at = gWindowSystem->ScreenToClient(gWindowSystem->GetParent(combo), {box.right, box.top});
      if (code == CBN_DROPDOWN && box.Width() < Up(28)) {
        narrowWidth = box.Width();
        gWindowSystem->SetWindowPos(combo, 0, at.x - Up(120), at.y, Up(120), box.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
      } else if (code == CBN_CLOSEUP && narrowWidth) {
        const int narrow = GetSysMetricValue(SM_CXVSCROLL);
        gWindowSystem->SetWindowPos(combo, 0, at.x - narrow, at.y, narrow, box.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        narrowWidth = 0;
      }
      return;
    }
    case CBN_SELCHANGE:
      // Up, Down or a letter in the closed box moved its line: taken as a choice. After a
      // choice in the open list the line is already the popup's value.
      if (gWindowSystem->SendMessage(combo, CB_GETCURSEL, 0, 0) == currentItem - 1) return;
      [[fallthrough]];
    case CBN_SELENDOK: {
      const std::int16_t previous = currentItem;
      const int count = LineCount();
      int index = static_cast<int>(gWindowSystem->SendMessage(combo, CB_GETCURSEL, 0, 0));
      const int step = index < previous ? -1 : 1;
      int chosen = -1;
      for (int tried = 0; tried < 9 && index >= 0 && index < count; ++tried, index += step) {
        const std::string text = ComboLine(combo, index);
        if (text.empty() || text[0] != '(') {
          chosen = index;
          break;
        }
      }
      SetValue(chosen >= 0 ? static_cast<std::int16_t>(chosen + 1) : previous);
      Hit(true);
      return;
    }
    case CBN_SELENDCANCEL:
      // Puts the combo box's selection back to the value held before the list was opened.
      SetValue(currentItem);
      return;
    default:
      CXButton::ControlCommand(code);
  }
}

void CPopup::DrawOwnerItem(const DrawItemStruct& draw) { DrawPopupLine(*this, draw); }
