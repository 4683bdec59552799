/*
 * Shows a month calendar in the completer's popup and hands the chosen day to the field below
 * which it opened. Notifications, clicks and arrow keys all end in TakeSelection, which writes the
 * date and then reports a hit of the field to its form. gAutoComplete holds the one open popup, so
 * it is both the way to the field and the test that keeps a second popup from opening.
 */
#include "ui/framework/date_picker.h"

#include <algorithm>

#include "platform/window/window_system.h"
#include "ui/framework/application.h"
#include "ui/framework/auto_complete.h"
#include "ui/framework/form.h"
#include "ui/framework/form_item.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/toolkit_books.h"
#include "ui/framework/view.h"
#include "ui/framework/x_window.h"

namespace {

constexpr std::int64_t kDay = 86400, kWeek = 604800;
// MCM_SETRANGE's flags: both limits given.
constexpr WParam kBothLimits = 1 | 2;
// Clicks this many pixels below the calendar's top are on days, not on its month title.
constexpr std::int32_t kTitleBand = 22;

}  // namespace

Date1904 MovePickedDate(Date1904 date, std::int16_t key) {
  std::int64_t step = 0;
  switch (key) {
    case 28: step = -kDay; break;
    case 29: step = kDay; break;
    case 30: step = -kWeek; break;
    case 31: step = kWeek; break;
    default: return date;
  }
  // Worked out in 64 bits, because Date1904 would wrap: date 0 with key 28 gives -86400, which is
  // below the range, so 0 is returned. Whole days are added, so the time of day stays.
  const std::int64_t moved = static_cast<std::int64_t>(date) + step;
  if (moved < static_cast<std::int64_t>(kFirstPickerDate) || moved > static_cast<std::int64_t>(kLastPickerDate)) return date;
  return static_cast<Date1904>(moved);
}

// Only year, month and day are carried over, so a date that goes through the calendar and back
// loses its time of day.
SystemTime PickerDay(Date1904 date) {
  const DateFields fields = DateToFields(date);
  SystemTime day;
  day.year = fields.year;
  day.month = fields.month;
  day.day = fields.day;
  return day;
}

Date1904 PickerDate(const SystemTime& day) { return MakeDate(day.day, day.month, day.year); }

void CDatePickerPane::InitPicker(CView* popup, CBureaucrat* newSupervisor, std::int16_t w, std::int16_t h) {
  InitPane(popup, newSupervisor, w, h, 0, 0, ELASTIC, ELASTIC);
  // Set before the window is made, since MakeControlWindow reads shown and active.
  shown = active = activeLook = true;
  wantsClicks = true;
  MakeControlWindow("SysMonthCal32", "", WS_VISIBLE, 0);
  SystemTime range[2] = {kCalendarFirstDay, kCalendarLastDay};
  gWindowSystem->SendMessage(hwnd, MCM_SETRANGE, kBothLimits, reinterpret_cast<LParam>(range));
  // The caller must have set date beforehand. The range is in place by now, as the calendar
  // refuses a selection outside it.
  SetDate(date);
}

void CDatePickerPane::SetDate(Date1904 newDate) {
  date = newDate;
  if (!NativeWindow()) return;
  SystemTime day = PickerDay(date);
  gWindowSystem->SendMessage(hwnd, MCM_SETCURSEL, 0, reinterpret_cast<LParam>(&day));
}

void CDatePickerPane::TakeSelection(Date1904 chosen) {
  date = chosen;
  CAutoComplete* completer = gAutoComplete;
  if (!completer || !completer->field) return;
  // The field gets the date before its form hears of the hit, so the form's handler reads the new
  // value.
  if (auto* item = dynamic_cast<MFormItem*>(completer->field)) item->SetItemDate(chosen);
  // The field's form hears the change as a hit of the field.
  if (completer->field->supervisor) {
    std::int16_t number = 0;
    if (auto* form = dynamic_cast<CForm*>(completer->field->supervisor)) number = form->ItemOf(completer->field);
    // Item number 0 means the field is not an item of the form. The unsigned cast keeps a sign
    // from spreading into the command's upper bits.
    if (number) completer->field->supervisor->DoCommand(static_cast<std::int32_t>(kItemHitBit | static_cast<std::uint16_t>(number)));
  }
}

void CDatePickerPane::ControlNotify(int code) {
  if (code != MCN_SELCHANGE || !NativeWindow()) return;
  SystemTime day;
  // The notification code carries no date, so the selection is read back from the calendar.
  gWindowSystem->SendMessage(hwnd, MCM_GETCURSEL, 0, reinterpret_cast<LParam>(&day));
  TakeSelection(PickerDate(day));
}

bool CDatePickerPane::DoClick(Point point, const CMachineEvent&) {
  if (NativeWindow()) {
    SystemTime day;
    gWindowSystem->SendMessage(hwnd, MCM_GETCURSEL, 0, reinterpret_cast<LParam>(&day));
    TakeSelection(PickerDate(day));
  }
  // With frame.top 0, a double click at y 22 leaves the calendar open and one at y 23 closes it.
  if (gClickCount == 2 && point.y > frame.top + kTitleBand) DisposeAutoComplete();
  return true;
}

void CDatePickerPane::DoKeyDown(std::int16_t character, const CMachineEvent& event) {
  if (character == 9) {
    CAutoComplete* completer = gAutoComplete;
    if (completer && completer->field) completer->field->DoKeyDown(character, event);
    return;
  }
  const Date1904 moved = MovePickedDate(date, character);
  // Equal both for keys that do not move the date and for moves past either end of the range.
  if (moved == date) return;
  SetDate(moved);
  TakeSelection(moved);
}

namespace {
int sPickerHolds = 0;  // the StDatePickerHeld alive
}  // namespace

// Holds may nest: the count goes from 0 to 2 and back, and calendars open again only at 0.
StDatePickerHeld::StDatePickerHeld() { ++sPickerHolds; }
StDatePickerHeld::~StDatePickerHeld() { --sPickerHolds; }

void StartDatePicker(CPane* field, Date1904 date) {
  if (gAutoComplete || sPickerHolds > 0) return;
  auto* completer = new CAutoComplete;
  gAutoComplete = completer;
  completer->field = field;
  completer->form = field ? dynamic_cast<CDirector*>(field->supervisor) : nullptr;
  completer->MakePopup(kDatePickerWidth, kDatePickerHeight);
  auto* pane = new CDatePickerPane;
  pane->date = date;
  const Rect client = gWindowSystem->GetClientRect(completer->window->hwnd);
  pane->InitPicker(completer->window, completer, static_cast<std::int16_t>(client.Width()),
                   static_cast<std::int16_t>(client.Height()));
  completer->datePicker = pane;
  // Shown without activation, so the keyboard stays with the field. This bypasses the window's own
  // Show, so its shown flag is set by hand.
  gWindowSystem->ShowWindow(completer->window->hwnd, SW_SHOWNOACTIVATE);
  completer->window->shown = true;
}

std::int16_t DatePickerMode() {
  return ToolkitBooks().DatePickerMode();
}
