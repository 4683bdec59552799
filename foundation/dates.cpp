// Date1904 calendar conversion, ticks and clocks. Formatting and parsing of dates live in
// dates_format.cpp and dates_parse.cpp.
#include "foundation/dates.h"

#include <ctime>

#include "foundation/document_settings.h"

namespace {

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kLastDate = 0xFFFFFFFFll;

// Days since 1 January 1970 of a proleptic Gregorian date (month 1..12).
constexpr std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
  // Years are counted from 1 March, so January and February belong to the year before and a leap
  // day comes last, where it shifts no other month.
  year -= month <= 2;
  std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  std::int64_t yearOfEra = year - era * 400;
  // The day within the March-based year, from 0. 1 January has month number 10: (153 * 10 + 2) / 5
  // = 306.
  std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 400 Gregorian years have 146097 days; 719468 is the number of days from 1 March of year 0 to 1
  // January 1970.
  return era * 146097 + dayOfEra - 719468;
}

// Negative, as 1904 lies before 1970: -24107 days, and 24107 * 86400 is kUnixEpochIn1904.
constexpr std::int64_t kDaysTo1904 = DaysFromCivil(1904, 1, 1);

// The monotonic millisecond count divided by 17.
std::uint32_t MonotonicTickCount() {
  std::timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  std::uint64_t milliseconds = std::uint64_t(now.tv_sec) * 1000 + std::uint64_t(now.tv_nsec) / 1000000;
  return std::uint32_t(std::uint32_t(milliseconds) / 17);
}

// The date of a broken-down local or UTC calendar time (time of day included).
Date1904 DateOfTm(const std::tm& tm) {
  DateFields fields;
  fields.year = tm.tm_year + 1900;
  fields.month = tm.tm_mon + 1;
  fields.day = tm.tm_mday;
  fields.hour = tm.tm_hour;
  fields.minute = tm.tm_min;
  // A leap second arrives as 60; left alone, it would push the date into the next minute.
  fields.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;
  return FieldsToDate(fields);
}

std::tm TmOfDate(Date1904 date) {
  std::tm tm{};
  DateToTm(&tm, date);
  return tm;
}

}  // namespace

std::uint32_t StartTick = MonotonicTickCount();

std::uint32_t Ticks() { return MonotonicTickCount() - StartTick; }

bool TicksElapsed(std::uint32_t stamp, std::uint32_t n) {
  std::uint32_t now = Ticks();
  std::uint32_t elapsed = now - stamp;
  if (now < stamp) elapsed -= 1;
  return elapsed >= n;
}

// The inverse of DaysFromCivil, with the time of day split off first. Date 0 traced through: days
// is -24107 + 719468 = 695361, era 4, dayOfEra 110973, yearOfEra 303, dayOfYear 306 and monthIndex
// 10, which gives 1 January of 303 + 1600 + 1 = 1904.
DateFields DateToFields(Date1904 date) {
  std::int64_t days = std::int64_t(date) / kSecondsPerDay + kDaysTo1904;
  std::int64_t seconds = std::int64_t(date) % kSecondsPerDay;
  // civil_from_days
  days += 719468;
  std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  std::int64_t dayOfEra = days - era * 146097;
  std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  DateFields fields;
  fields.day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  fields.month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  fields.year = int(yearOfEra + era * 400 + (fields.month <= 2));
  fields.hour = int(seconds / 3600);
  fields.minute = int(seconds / 60 % 60);
  fields.second = int(seconds % 60);
  // 1 January 1904 was a Friday.
  fields.weekday = int((std::int64_t(date) / kSecondsPerDay + 5) % 7);
  return fields;
}

Date1904 FieldsToDate(const DateFields& fields) {
  if (fields.month < 1 || fields.month > 12 || fields.day < 1) return 0;
  std::int64_t days = DaysFromCivil(fields.year, fields.month, fields.day) - kDaysTo1904;
  std::int64_t seconds = days * kSecondsPerDay + std::int64_t(fields.hour) * 3600 + fields.minute * 60 + fields.second;
  // The sum is made in 64 bits, so a date outside the range is seen here before the cast could
  // wrap it into a valid-looking one.
  if (seconds < 0 || seconds > kLastDate) return 0;
  return Date1904(seconds);
}

int DaysInMonth(int month, int year) {
  if (month < 1 || month > 12) {
    int index = month - 1;
    // Rounds down for negative indexes too: month 0 has index -1 and carry -1, so it becomes
    // December of the year before; month 14 becomes February of the next.
    int carry = index >= 0 ? index / 12 : -((-index + 11) / 12);
    year += carry;
    month = index - carry * 12 + 1;
  }
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

Date1904 MakeDate(int day, int monthIn, int yearIn) {
  // Wide arithmetic: parsed digits can hold any int, and the carries must not overflow.
  std::int64_t month = monthIn;
  std::int64_t year = yearIn;
  if (day == 0 && month == 0) {
    if (year == 0) return 0;
    month = 12;
    year -= 1;
  }
  if (month <= 0) {
    // Month -1 gives m = 1: one year back, month 11. Month -12 gives m = 12: two years back, month
    // 12.
    std::int64_t m = -month;
    year -= m / 12 + 1;
    month = 12 - m % 12;
  } else if (month > 12) {
    // Month 25 adds 12 / 12 + 1 = 2 years and becomes month 1.
    year += (month - 13) / 12 + 1;
    month = (month - 13) % 12 + 1;
  }
  if (year < 100) year += year >= 41 ? 1900 : 2000;
  // Far outside the dates a Date1904 holds; also keeps DaysFromCivil's sums small.
  if (year < 1000 || year > 9999) return 0;
  // A day past the month's end carries into the following months; a day of 0 or less
  // counts back from the month's first day.
  std::int64_t days = DaysFromCivil(year, int(month), 1) + day - 1 - kDaysTo1904;
  std::int64_t seconds = days * kSecondsPerDay;
  if (seconds < 0 || seconds > kLastDate) return 0;
  return Date1904(seconds);
}

Date1904 DateTimeNow() {
  // A second's local time is worked out once: the record journal stamps every entry with it.
  // A zone set since (tzset) is worked out afresh.
  struct Zone {
    long offset;
    int daylight;
    const char* names[2];
    // The names are compared as pointers, not as text.
    bool operator==(const Zone&) const = default;
  };
  // Each thread has its own cache, so no lock is needed. The start value -1 matches no current
  // time, which makes the first call fill it.
  thread_local std::time_t second = -1;
  thread_local Zone zone{};
  thread_local Date1904 local = 0;
  const std::time_t now = std::time(nullptr);
  const Zone nowZone{::timezone, ::daylight, {::tzname[0], ::tzname[1]}};
  if (now == second && nowZone == zone) return local;
  std::tm tm{};
  localtime_r(&now, &tm);
  second = now;
  // Read again rather than copied from nowZone, because localtime_r may itself load the zone and
  // change these globals; the older values would then miss on the next call.
  zone = Zone{::timezone, ::daylight, {::tzname[0], ::tzname[1]}};
  local = DateOfTm(tm);
  return local;
}

Date1904 UTCDateTimeNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  return DateOfTm(tm);
}

Date1904 DateToday(bool real) {
  if (!real && IsSampleDocument()) return MakeDate(31, 1, 25);
  Date1904 now = DateTimeNow();
  // Date1904 counts from a midnight, so the remainder of a day is the time of day.
  return now - now % kSecondsPerDay;
}

// These three run the full conversion on each call; code that needs several fields does better
// with one DateToFields.
int DateDay(Date1904 date) { return DateToFields(date).day; }
int DateMonth(Date1904 date) { return DateToFields(date).month; }
int DateYear(Date1904 date) { return DateToFields(date).year; }

void DateToTm(std::tm* out, Date1904 date) {
  DateFields fields = DateToFields(date);
  *out = std::tm{};
  out->tm_sec = fields.second;
  out->tm_min = fields.minute;
  out->tm_hour = fields.hour;
  out->tm_mday = fields.day;
  out->tm_mon = fields.month - 1;
  out->tm_year = fields.year - 1900;
  out->tm_wday = fields.weekday;
}

int LocalOffsetMinutes(Date1904 date) {
  // Subtracts in 64 bits, so a date before 1970 becomes a negative time_t instead of wrapping.
  std::time_t instant = std::time_t(std::int64_t(date) - kUnixEpochIn1904);
  std::tm local{};
  localtime_r(&instant, &local);
  // timegm and mktime may both rewrite their argument, so each gets its own copy and mktime still
  // sees the daylight flag set by localtime_r.
  std::tm asLocal = local;
  std::time_t utcReading = timegm(&local);
  std::time_t localReading = mktime(&asLocal);
  // The same wall clock read as UTC less its true instant: if 14:00 UTC is 16:00 local, the
  // readings differ by 7200 seconds, giving 120.
  return int((utcReading - localReading) / 60);
}

int LocalOffsetAtLocalDate(Date1904 date) {
  std::tm wallClock = TmOfDate(date);
  // Lets mktime find out whether daylight saving applies. The 0 left by DateToTm would have a
  // summer date read as standard time.
  wallClock.tm_isdst = -1;
  std::time_t instant = mktime(&wallClock);
  std::tm local{};
  localtime_r(&instant, &local);
  return int(local.tm_gmtoff / 60);
}

int PreciseSystemTime(PreciseTime* out) {
  std::timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  out->seconds = std::int64_t(now.tv_sec);
  out->microseconds = std::int32_t(now.tv_nsec / 1000);
  return 0;
}
