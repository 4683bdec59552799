// The date picker: a month calendar under a date field, in the completer's popup window
// (auto_complete.h), so a field shows either completions or a calendar. Choosing a day
// writes the date into the field at once; Left and Right move a day, Up and Down a week;
// Tab goes to the field (which moves on, closing the calendar); a double click closes it.
// Dates outside 1 January 1904 to 6 February 2040 06:28:15 cannot be chosen. Fields are
// panes that are form items (form_item.h). Main thread only.
#pragma once

#include <cstdint>

#include "foundation/dates.h"
#include "platform/window/controls.h"
#include "ui/framework/control.h"

// The range of the calendar.
constexpr Date1904 kFirstPickerDate = 0;
constexpr Date1904 kLastPickerDate = 0xFFFFFFFFu;

// The date a key moves the selection to (28 left, 29 right: a day; 30 up, 31 down: a
// week), kept within the range; other keys leave it.
Date1904 MovePickedDate(Date1904 date, std::int16_t key);
SystemTime PickerDay(Date1904 date);
Date1904 PickerDate(const SystemTime& day);

class CDatePickerPane : public CControl {
 public:
  Date1904 date = 0;

  // Makes the calendar in the popup window, on the date, within the range.
  void InitPicker(CView* popup, CBureaucrat* supervisor, std::int16_t w, std::int16_t h);
  void SetDate(Date1904 newDate);
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void ControlNotify(int code) override;

 private:
  // The selection became the date: into the field, which runs its edit handling.
  void TakeSelection(Date1904 chosen);
};

// Opens the calendar below the field on the date; nothing while any completer is open or
// a StDatePickerHeld lives.
void StartDatePicker(CPane* field, Date1904 date);
// While one lives no calendar opens: a window coming back to the front gives its date field
// the keys again without the user entering it.
class StDatePickerHeld {
 public:
  StDatePickerHeld();
  ~StDatePickerHeld();
  StDatePickerHeld(const StDatePickerHeld&) = delete;
  StDatePickerHeld& operator=(const StDatePickerHeld&) = delete;
};
// The user's preference "datePickerMode": 1 opens the date picker on entering a date
// field, 2 on clicking into it, anything else never.
constexpr std::int16_t kPickerOnEntry = 1, kPickerOnClick = 2;
std::int16_t DatePickerMode();
// The size of the calendar popup.
constexpr std::int16_t kDatePickerWidth = 168, kDatePickerHeight = 160;
