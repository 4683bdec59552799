// Dates and times: Date1904 (seconds since 1 January 1904, local wall-clock time), the
// 60 Hz tick clock, calendar conversion, the date styles of CNumFormatter::FormatDate, the
// typed-date and known-style parsers, and the UTC clock helpers. Separators and the date
// order come from the number formatter (num_formatter.h).
#pragma once

#include <cstdint>
#include <ctime>

#include "foundation/types.h"

// Seconds since 1 January 1904 00:00:00 local time, no zone kept; 0 means no date. The
// range ends at 6 February 2040 06:28:15.
using Date1904 = std::uint32_t;

// Seconds from 1904 to 1970: a Date1904 less this is a time_t with the same wall clock.
constexpr std::uint32_t kUnixEpochIn1904 = 2082844800u;

// ---- Ticks: 17 ms units of the monotonic clock, counted from StartTick ----

// The tick count (monotonic milliseconds / 17) taken once when the program is loaded.
extern std::uint32_t StartTick;
// Ticks since StartTick; differences wrap in unsigned 32-bit arithmetic.
std::uint32_t Ticks();
// True when at least n ticks have passed since stamp, across the wrap of the count.
bool TicksElapsed(std::uint32_t stamp, std::uint32_t n);

// ---- Calendar ----

// Calendar fields of a date: month 1..12, day 1..31, weekday 0 = Sunday.
struct DateFields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, weekday = 0;
};

// The fields of a date (no time-zone change).
DateFields DateToFields(Date1904 date);
// The date of normalised fields (month 1..12, day within the month); 0 when they fall
// outside 1 January 1904 .. 6 February 2040 06:28:15.
Date1904 FieldsToDate(const DateFields& fields);

// Days in month of year, a month outside 1..12 carried into the year.
int DaysInMonth(int month, int year);
// The date at midnight; months outside 1..12 carry into the year, a day past the month's
// end into the next months; years 0..40 mean 2000..2040, 41..99 mean 1941..1999.
// Day and month both 0: year 0 gives 0, other years 31 December of the year before.
Date1904 MakeDate(int day, int month, int year);
// Current local date and time.
Date1904 DateTimeNow();
// Current UTC date and time in the same unit.
Date1904 UTCDateTimeNow();
// Today at midnight, local; while the sample document is open (and real is false) always
// 31 January 2025.
Date1904 DateToday(bool real = false);
int DateDay(Date1904 date);
int DateMonth(Date1904 date);
int DateYear(Date1904 date);

// Fills a standard-library tm from a date: weekday from the calendar, day of year and
// daylight flag 0.
void DateToTm(std::tm* out, Date1904 date);

// ---- Clocks ----

// Minutes by which local time is ahead of UTC at the instant date (read as UTC).
int LocalOffsetMinutes(Date1904 date);
// Minutes by which local time is ahead of UTC at the local wall-clock time date: the zone
// offset in force at that date (daylight saving included).
int LocalOffsetAtLocalDate(Date1904 date);

// Current UTC time: seconds since 1970 (64-bit, no 2038 wrap) and microseconds.
struct PreciseTime {
  std::int64_t seconds = 0;
  std::int32_t microseconds = 0;
};
// Fills out and returns 0.
int PreciseSystemTime(PreciseTime* out);

// ---- Formatting (styles: see CNumFormatter::FormatDate) ----

// Date styles: 3 "%d/%d/%d"; 2 month name date; 1 long date; 0 short date; -1/-2/-3 those
// dates with the time; -4/-5 time with/without seconds; -6 "d/m/yyyy h:mm:ss A|P";
// -7 yyyymmddhhmmss; -8 yyyymmdd; -9 yyyy-mm-dd; -10 raw seconds; -11 mail stamp and zone;
// -12 ISO stamp and zone; -13 "yyyy-mm-dd hh:mm:ss".
constexpr std::int32_t kDateStyleNumeric = 3;
constexpr std::int32_t kDateStyleMonthName = 2;
constexpr std::int32_t kDateStyleLong = 1;
constexpr std::int32_t kDateStyleShort = 0;
constexpr std::int32_t kDateStyleDigits = -8;
constexpr std::int32_t kDateStyleISODate = -9;
constexpr std::int32_t kDateStyleMail = -11;
constexpr std::int32_t kDateStyleISOStamp = -12;
constexpr std::int32_t kDateStyleDateTime = -13;

// The fixed styles (3, -6 .. -13); any other style ends the process (failure idiom).
StringPtr FmtDtoP_Fixed(std::int32_t style, Date1904 date, StringPtr out);
// Empty for 0, else FormatDate with the formatter's date style.
StringPtr FormatDateDefault(Date1904 date, StringPtr out);
// Style 0.
StringPtr FormatShortDate(Date1904 date, StringPtr out);
// The locale's date order: '0' MDY, '1' DMY, '2' YMD ('2' when it has none).
char LocaleDateOrder();
// "+hhmm" / "-hhmm" of the zone offset in force at the local wall-clock time date.
void ZoneOffsetText(Date1904 date, char out[6]);

// ---- Parsing (0 means no date) ----

// The parser for a text produced by a known style.
Date1904 ParseDateByFormat(std::int32_t style, ConstStr255Param text);
Date1904 ParseDateDMY(ConstStr255Param text);
Date1904 ParseDateMDY(ConstStr255Param text);
// separator 0 means DateSeparator.
Date1904 ParseDateYMD(ConstStr255Param text, unsigned char separator);
Date1904 ParseDateDigits(ConstStr255Param text);
Date1904 ParseDateTimeYMD(ConstStr255Param text);
// Rewrites a typed date in place ("12. 3. 2025" becomes "12/03/02025", "0311" a full date).
void NormaliseDateText(StringPtr text);
// Month 1..12 of a (prefix of a) month name, else 0.
int MonthFromName(ConstStr255Param name);
// Fills DateSeparator from the locale's short date.
void FindDateSeparator();
// Whether the locale's short date starts with the month.
bool IsMonthFirst();
