/*
 * Lays a native edit control over a cell and keeps it in step with the cell, its text and its
 * calendar. InitOverCell builds the control, then Place positions it and TextChanged fits its
 * height, and these two run again on later scrolling and edits. The cell rectangle is the
 * reference for placement, so it has to move with the enclosure. LeaveField hides the text and
 * hands its disposal to a chore; the text and the chore point at each other, and whichever goes
 * first clears the other's pointer.
 */
#include "ui/framework/ad_hoc_text.h"

#include <algorithm>
#include <cmath>

#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "ui/framework/auto_complete.h"
#include "ui/framework/date_picker.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/machine_event.h"
#include "ui/framework/window.h"

namespace {

std::int32_t Ceil(double v) { return static_cast<std::int32_t>(std::ceil(v)); }

}  // namespace

// Both links are cut before Dispose, which would otherwise find releaseChore still set and call
// back into this chore.
void CAutoReleaseChore::Perform() {
  CAdHocText* text = mText;
  mText = nullptr;
  if (!text) return;
  text->releaseChore = nullptr;
  text->Dispose();
}

std::int32_t AdHocTextHeight(std::int32_t lines, std::int32_t lineHeight, double scale) {
  return std::clamp(lines, 1, kAdHocMaxLines) * lineHeight + Ceil(scale);
}

// The cut rectangle only decides whether anything shows. The result is the whole inset, so a
// half-scrolled text keeps its size: cell {10, 20, 90, 38} with 'L' gives {11, 22, 89, 36} even
// when the visible area ends at 30.
Rect AdHocPlacement(const Rect& cellRect, const Rect& visible, char alignment) {
  const std::int32_t side = alignment == 'L' || alignment == 0 ? 1 : 2;
  const Rect inset{cellRect.left + side, cellRect.top + 2, cellRect.right - side, cellRect.bottom - 2};
  const Rect cut{std::max(inset.left, visible.left), std::max(inset.top, visible.top), std::min(inset.right, visible.right),
                 std::min(inset.bottom, visible.bottom)};
  if (cut.left >= cut.right || cut.top >= cut.bottom) return {};
  return inset;
}

// At scale 1.5 the step is ceil(16.5) = 17 and the height ceil(13.5) = 14, so a 100 x 20 area
// gives {83, 3, 100, 17}, with 3 pixels left free below the box.
Rect LookupButtonRect(const Rect& visible, double scale) {
  const std::int32_t step = Ceil(11 * scale);
  const Rect box{visible.right - step, visible.bottom - step, visible.right - step + step, visible.bottom - step + Ceil(9 * scale)};
  return box;
}

// Alignment, readOnly, maxLength and dateCell are read only once for the control's style, limit
// and calendar hook, so set them before this call.
void CAdHocText::InitOverCell(CPane* newEnclosure, CBureaucrat* newSupervisor, const Rect& cellRect,
                              const std::string& text) {
  cell = cellRect;
  const Rect at = AdHocPlacement(cell, newEnclosure->visibleRect, alignment);
  // For a cell out of view the placement is empty, so the pane takes the cell's own size and Place
  // moves the control aside.
  const Rect place = at.left < at.right ? at : cell;
  InitPane(newEnclosure, newSupervisor, static_cast<std::int16_t>(place.Width()), static_cast<std::int16_t>(place.Height()),
           place.left, place.top, FIXEDSTICKY, FIXEDSTICKY);
  shown = active = activeLook = true;
  std::uint32_t style = ES_MULTILINE | ES_WANTRETURN;
  if (readOnly) style |= ES_READONLY;
  if (alignment == 'C') style |= ES_CENTER;
  else if (alignment == 'R' || alignment == 'D') style |= ES_RIGHT;
  MakeControlWindow("EDIT", text, style, 0);
  if (NativeWindow()) {
    gWindowSystem->SendMessage(hwnd, EM_LIMITTEXT, static_cast<WParam>(maxLength), 0);
    // Everything is selected, so the first character typed replaces the old text.
    gWindowSystem->SendMessage(hwnd, EM_SETSEL, 0, -1);
    gWindowSystem->SetFocus(hwnd);
  }
  ForwardFormKeys(false);  // typed letters and digits are the cell's text
  // The previous procedure is known only once SetWindowProc returns, after the lambda has been
  // made, so the two share it through a pointer. Up and Down return 0 without reaching the edit
  // control, which would move its caret; a click goes to the control first and opens the calendar
  // afterwards.
  if (dateCell && NativeWindow()) {
    // A click into a date cell may open its calendar; while it is open, Up and Down move it
    // a week back or on, into the cell, as in a date field.
    auto previous = std::make_shared<WndProc>();
    *previous = gWindowSystem->SetWindowProc(
        hwnd, [this, previous](CWindowSystem& ws, Hwnd h, std::uint32_t m, WParam wp, LParam lp) -> LResult {
          if (m == WM_KEYDOWN && (wp == VK_UP || wp == VK_DOWN) && gAutoComplete && gAutoComplete->field == this &&
              gAutoComplete->datePicker) {
            gAutoComplete->datePicker->DoKeyDown(wp == VK_UP ? 30 : 31, CMachineEvent{});
            return 0;
          }
          const LResult result = ws.CallWindowProc(*previous, h, m, wp, lp);
          if (m == WM_LBUTTONDOWN && DatePickerMode() == kPickerOnClick) OpenDatePicker();
          return result;
        });
  }
  Place();
  TextChanged();
  BecomeTarget();
  if (dateCell && DatePickerMode() == kPickerOnEntry) OpenDatePicker();
}

// A calendar already open on this text is left as it is, so repeated clicks don't restart it.
void CAdHocText::OpenDatePicker() {
  if (!dateCell || !NativeWindow() || !shown || (gAutoComplete && gAutoComplete->field == this)) return;
  const Date1904 date = ItemDate();
  StartDatePicker(this, date ? date : DateToday());
}

// gAutoComplete is shared, so a list or calendar belonging to another field is left alone.
void CAdHocText::CloseDatePicker() {
  if (gAutoComplete && gAutoComplete->field == this) DisposeAutoComplete();
}

// Date 0 stands for no date: the length byte stays 0 and the text is cleared.
void CAdHocText::SetItemDate(Date1904 date) {
  Str255 text;
  text[0] = 0;
  if (date) StartNumFormatter().FormatDate(0, date, text);
  SetText(PStrToString(text));
}

Date1904 CAdHocText::ItemDate() const {
  const std::string text = GetText().substr(0, 30);
  if (text.empty()) return 0;
  Str255 p;
  StringToPStr(text, p);
  return StartNumFormatter().ParseDate(p);
}

// Returns the earlier setting, so a caller can put it back.
bool CAdHocText::SetKeepAfterEdit(bool on) {
  const bool previous = keep;
  keep = on;
  return previous;
}

std::string CAdHocText::GetText() const { return NativeWindow() ? gWindowSystem->GetWindowText(hwnd) : std::string(); }

// A multi-line edit control sends no EN_CHANGE for text set by the program, so the height and
// calendar are updated here.
void CAdHocText::SetText(const std::string& text) {
  if (NativeWindow()) gWindowSystem->SetWindowText(hwnd, text);
  TextChanged();
}

void CAdHocText::Place() {
  if (!enclosure) return;
  auto* holder = dynamic_cast<CPane*>(enclosure);
  const Rect visible = holder ? holder->visibleRect : frame;
  const Rect at = AdHocPlacement(cell, visible, alignment);
  clippedOut = at.left >= at.right;
  std::int32_t w = width;
  if (lookupButton) {
    const std::int32_t b = Ceil(11 * UIScaleFactor());
    // Leaves room for the button and a gap: at scale 1 a width of 100 gives 100 - 11 - 4 = 85. A
    // narrow cell never goes below the button's own width.
    w = std::max(b, w - b - Ceil(4 * UIScaleFactor()));
  }
  if (NativeWindow()) {
    // Only the native window is shifted; the pane's frame and the cell stay put, so the next Place
    // can bring it back.
    const std::int32_t shift = clippedOut ? kClippedOutShift : 0;
    gWindowSystem->MoveWindow(hwnd, -originH + shift, -originV, w, height, true);
  }
}

void CAdHocText::TextChanged() {
  if (gAutoComplete && gAutoComplete->field == this && gAutoComplete->datePicker)
    if (const Date1904 typed = ItemDate()) gAutoComplete->datePicker->SetDate(typed);  // the calendar follows
  if (!grows || !NativeWindow()) return;
  const auto lines = static_cast<std::int32_t>(gWindowSystem->SendMessage(hwnd, EM_GETLINECOUNT, 0, 0));
  const std::int32_t wanted = AdHocTextHeight(lines, lineHeight, UIScaleFactor());
  // Stopping at an unchanged height spares a resize on each keystroke. From 17 to 49 pixels, the
  // delta below moves only the bottom edge, by 32, and Place then gives the native window the new
  // height.
  if (wanted == height) return;
  const Rect delta{0, 0, 0, wanted - height};
  ChangeSize(delta, true);
  Place();
}

void CAdHocText::ScrollBy(std::int32_t dh, std::int32_t dv, bool redraw) {
  // The cell moves before Place runs, since Place tests it against the visible area.
  cell = cell.Offset(dh, dv);
  CControl::ScrollBy(dh, dv, redraw);
  Place();
}

void CAdHocText::ControlCommand(int code) {
  if (code == EN_CHANGE) TextChanged();
  else if (code == EN_SETFOCUS) BecomeTarget();
}

void CAdHocText::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  // Tab, Return and Enter go to the grid, which checks the cell and closes the text only
  // when the cell takes it: a refused text stays, shown and editable.
  CControl::DoKeyDown(character, event);
}

bool CAdHocText::LeaveField() {
  CloseDatePicker();
  if (keep) return true;
  // A release is already queued; a second chore would dispose of the text twice.
  if (releaseChore) return true;
  Hide();
  releaseChore = new CAutoReleaseChore(this);
  if (gApplication) gApplication->PostChore(releaseChore);
  else {
    // Perform clears releaseChore and disposes of the text, so the chore is held in a local and no
    // member is read afterwards.
    CAutoReleaseChore* chore = releaseChore;
    chore->Perform();
    chore->Dispose();
  }
  return true;
}

void CAdHocText::Dispose() {
  CloseDatePicker();
  // The chore may still be queued. Once told to forget the text it runs without effect, instead of
  // reaching a text already disposed of.
  if (releaseChore) {
    releaseChore->Forget();
    releaseChore = nullptr;
  }
  CControl::Dispose();
}
