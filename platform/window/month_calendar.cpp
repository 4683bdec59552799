// "SysMonthCal32": one month as a grid of six weeks (Sunday first) under a title with
// previous and next arrows. A click on a day, the arrow keys (a day, a week) and Page Up
// and Page Down (a month) select a date inside the range and tell the parent by
// MCN_SELCHANGE; a date outside it is never selected. The range is never wider than
// 1 January 1904 to 6 February 2040, the dates the program can hold.
#include <cstdio>

#include "platform/window/controls_internal.h"

namespace {

constexpr int kTitleHeight = 20, kWeekdayHeight = 16, kRowHeight = 16;
constexpr std::uint32_t GDTR_MIN = 1, GDTR_MAX = 2;
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kWeekdays[] = {"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"};

// Days since 1 January 1970 of a proleptic Gregorian date, and back.
long DaysFromCivil(int y, int m, int d) {
  // Years run from March, so January and February belong to the year before and a leap day is the
  // last day of its year.
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  // Counts the days before the month from March: for April (153 * 1 + 2) / 5 = 31.
  const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 is the count from 1 March of year 0 to 1 January 1970,
  // which so comes out as 0.
  return era * 146097 + doe - 719468;
}

SystemTime CivilFromDays(long z) {
  z += 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  // Takes out the leap days before dividing: the last day of an era, 146096, gives (146096 - 100 +
  // 4 - 1) / 365 = 399 and not 400.
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  SystemTime t;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  // The first % 7 may be negative; adding 11 keeps the result in 0 to 6: day 0 gives 4, day -1
  // gives 3.
  t.dayOfWeek = static_cast<int>(((z - 719468) % 7 + 11) % 7);  // 1 January 1970 was a Thursday
  return t;
}

long Days(const SystemTime& t) { return DaysFromCivil(t.year, t.month, t.day); }

bool Valid(const SystemTime& t) {
  if (t.month < 1 || t.month > 12 || t.day < 1 || t.year < 1 || t.year > 9999) return false;
  // A day past the end of its month rolls over, so 31 April comes back as 1 May and differs.
  return CivilFromDays(Days(t)) == t;
}

// The first day shown in the grid: the Sunday on or before the 1st of the shown month.
long GridStart(const CalendarState& c) {
  const long first = DaysFromCivil(c.shownYear, c.shownMonth, 1);
  // At most six days of the month before come first, so 6 + 31 = 37 fits the 42 cells.
  return first - CivilFromDays(first).dayOfWeek;
}

// Each change of the selection passes through here. std::clamp needs first <= last, which
// MCM_SETRANGE keeps by refusing a crossed range.
void Select(CWindowSystem& ws, Hwnd h, CalendarState& c, long day, bool notify) {
  day = std::clamp(day, Days(c.first), Days(c.last));
  const SystemTime chosen = CivilFromDays(day);
  c.shownYear = chosen.year;
  c.shownMonth = chosen.month;
  ws.InvalidateRect(h, nullptr, false);
  // The month shown is set and repainted even when the date stays; the parent hears only of a new
  // date, so Right on the last day of the range sends nothing.
  if (chosen == c.selected) return;
  c.selected = chosen;
  if (!notify) return;
  NmSelChange change;
  change.selStart = change.selEnd = chosen;
  NotifyParentByHeader(ws, h, change.hdr, MCN_SELCHANGE);
}

long AddMonths(const SystemTime& t, int months) {
  int m = t.month - 1 + months;
  // Plain division towards zero would miss the step back: January less 1 gives m = -1, and (-1 -
  // 11) / 12 = -1 goes to the year before, for December.
  int y = t.year + (m >= 0 ? m / 12 : (m - 11) / 12);
  m = ((m % 12) + 12) % 12 + 1;
  const int length = static_cast<int>(DaysFromCivil(m == 12 ? y + 1 : y, m == 12 ? 1 : m + 1, 1) - DaysFromCivil(y, m, 1));
  // A shorter month cuts the day: 31 January plus 1 is 28 or 29 February.
  return DaysFromCivil(y, m, std::min(t.day, length));
}

LResult CalendarProc(CControls::State& state, Hwnd h, std::uint32_t m, WParam wp, LParam lp) {
  CWindowSystem& ws = state.ws;
  CalendarState& c = state.calendars[h];
  const Rect r = ws.GetClientRect(h);
  const int cell = std::max(1, r.Width() / 7);
  switch (m) {
    case MCM_GETCURSEL:
      if (lp) *reinterpret_cast<SystemTime*>(lp) = c.selected;
      return 1;
    case MCM_SETCURSEL: {
      if (!lp) return 0;
      const SystemTime t = *reinterpret_cast<const SystemTime*>(lp);
      // Out of range is refused here, while keys and clicks are pulled to the nearest limit by
      // Select.
      if (!Valid(t) || Days(t) < Days(c.first) || Days(t) > Days(c.last)) return 0;
      Select(ws, h, c, Days(t), false);
      return 1;
    }
    case MCM_GETRANGE:
      if (lp) {
        reinterpret_cast<SystemTime*>(lp)[0] = c.first;
        reinterpret_cast<SystemTime*>(lp)[1] = c.last;
      }
      return GDTR_MIN | GDTR_MAX;
    case MCM_SETRANGE: {
      if (!lp) return 0;
      const SystemTime* limits = reinterpret_cast<const SystemTime*>(lp);
      SystemTime first = kCalendarFirstDay, last = kCalendarLastDay;
      // Limits can only narrow the widest range; one that is not flagged, not valid or too wide
      // leaves the widest in place.
      if ((wp & GDTR_MIN) && Valid(limits[0]) && Days(limits[0]) > Days(first)) first = limits[0];
      if ((wp & GDTR_MAX) && Valid(limits[1]) && Days(limits[1]) < Days(last)) last = limits[1];
      if (Days(first) > Days(last)) return 0;
      c.first = CivilFromDays(Days(first));
      c.last = CivilFromDays(Days(last));
      // Pulls the selection into the new range, without telling the parent.
      Select(ws, h, c, Days(c.selected), false);
      return 1;
    }
    case WM_LBUTTONDOWN: {
      ws.SetFocus(h);
      const Point p{XFromLParam(lp), YFromLParam(lp)};
      if (p.y < kTitleHeight) {
        if (p.x < cell) Select(ws, h, c, AddMonths(c.selected, -1), true);
        if (p.x >= r.Width() - cell) Select(ws, h, c, AddMonths(c.selected, 1), true);
        return 0;
      }
      const int row = (p.y - kTitleHeight - kWeekdayHeight) / kRowHeight;
      // The test on y is needed beside row: y = 25 gives (25 - 36) / 16 = 0, which would pass for
      // the first week.
      if (p.y < kTitleHeight + kWeekdayHeight || row >= 6) return 0;
      // Width left over after seven cells counts as Saturday: at 145 wide a cell is 20, and x =
      // 143 gives 7, cut to 6.
      Select(ws, h, c, GridStart(c) + row * 7 + std::min(6, p.x / cell), true);
      return 0;
    }
    case WM_KEYDOWN: {
      const long day = Days(c.selected);
      switch (static_cast<int>(wp)) {
        case VK_LEFT: Select(ws, h, c, day - 1, true); break;
        case VK_RIGHT: Select(ws, h, c, day + 1, true); break;
        case VK_UP: Select(ws, h, c, day - 7, true); break;
        case VK_DOWN: Select(ws, h, c, day + 7, true); break;
        case VK_PRIOR: Select(ws, h, c, AddMonths(c.selected, -1), true); break;
        case VK_NEXT: Select(ws, h, c, AddMonths(c.selected, 1), true); break;
        default: break;
      }
      return 0;
    }
    case WM_PAINT:
      PaintControl(ws, h, [&](CWindowDC& dc, const Rect& area) {
        dc.FillRect(area, ws.GetSysColor(COLOR_WINDOW));
        dc.SetTextColor(ws.GetSysColor(COLOR_WINDOWTEXT));
        char title[40];
        std::snprintf(title, sizeof title, "%s %d", kMonths[c.shownMonth - 1], c.shownYear);
        const Point extent = dc.GetTextExtent(title);
        dc.TextOut({(area.Width() - extent.x) / 2, (kTitleHeight - extent.y) / 2}, title);
        dc.TextOut({cell / 3, (kTitleHeight - extent.y) / 2}, "<");
        dc.TextOut({area.Width() - cell + cell / 3, (kTitleHeight - extent.y) / 2}, ">");
        for (int d = 0; d < 7; ++d) dc.TextOut({d * cell + 3, kTitleHeight}, kWeekdays[d]);
        const long start = GridStart(c);
        for (int i = 0; i < 42; ++i) {
          const SystemTime t = CivilFromDays(start + i);
          const Rect box{(i % 7) * cell, kTitleHeight + kWeekdayHeight + (i / 7) * kRowHeight, 0, 0};
          const Rect day{box.left, box.top, box.left + cell, box.top + kRowHeight};
          const bool inRange = start + i >= Days(c.first) && start + i <= Days(c.last);
          const bool chosen = t == c.selected;
          if (chosen) dc.FillRect(day, ws.GetSysColor(COLOR_HIGHLIGHT));
          // Grey marks days of the neighbouring months and days out of range; the selected day is
          // tested first and keeps its highlight text.
          dc.SetTextColor(ws.GetSysColor(chosen ? COLOR_HIGHLIGHTTEXT
                                                : (t.month != c.shownMonth || !inRange) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
          dc.TextOut({day.left + 3, day.top}, std::to_string(t.day));
        }
      });
      return 0;
    default: return ws.DefWindowProc(h, m, wp, lp);
  }
}

}  // namespace

void RegisterCalendarClass(const SharedControlState& state) { RegisterControlClass(state, "SysMonthCal32", CalendarProc); }
