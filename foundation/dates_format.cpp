// Date styles of CNumFormatter::FormatDate: the locale's short and long dates, the month
// name date, times with the locale's AM/PM, and the fixed machine styles with zone offset.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/dates.h"
#include "foundation/failure.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/spelling.h"
#include "platform/locale_settings.h"

namespace {

// Turns a C++ string into a Pascal string: the first byte holds the length, so a longer text is
// cut to 255 bytes. The limit of 256 handed to PStrCopyMax is that length byte plus the 255 of
// text.
StringPtr SetText(StringPtr out, const std::string& text) {
  Str255 source;
  std::size_t length = std::min<std::size_t>(text.size(), 255);
  source[0] = static_cast<unsigned char>(length);
  std::memcpy(source + 1, text.data(), length);
  PStrCopyMax(source, out, 256);
  return out;
}

LocaleDateTime LocaleFieldsOf(Date1904 date) {
  DateFields fields = DateToFields(date);
  LocaleDateTime when;
  when.year = fields.year;
  when.month = fields.month;
  when.day = fields.day;
  when.weekday = fields.weekday;
  when.hour = fields.hour;
  when.minute = fields.minute;
  when.second = fields.second;
  return when;
}

std::string FormatPicture(const std::string& picture, Date1904 date) {
  return LocaleFormatPicture(CurrentLocale(), picture, LocaleFieldsOf(date));
}

std::string LocaleShortDate(Date1904 date) { return FormatPicture(CurrentLocale().shortDatePicture, date); }

// The styles accepted here must stay in step with the cases of FmtDtoP_Fixed, as one accepted
// without a case there ends in BV_FAIL.
bool IsFixedStyle(std::int32_t style) { return style == 3 || (style <= -6 && style >= -13); }

// strftime of the date in the "C" locale, at most 255 bytes.
std::string StrftimeC(const char* format, Date1904 date) {
  std::tm tm{};
  DateToTm(&tm, date);
  char buffer[256];
  // Has to be alive while strftime runs, because %a and %b take their day and month names from the
  // current C locale.
  StCLocale cLocale;
  std::size_t length = std::strftime(buffer, sizeof buffer, format, &tm);
  return std::string(buffer, length);
}

// Style 0 while the date order was set explicitly: a numeric date by that order.
std::string ExplicitOrderDate(const CNumFormatter& formatter, Date1904 date) {
  if (DateSeparator == 0) FindDateSeparator();
  char separator = char(DateSeparator);
  // Years before 2000 are written with four digits, later ones with two: 1999 stays 1999, while
  // 2025 becomes 25.
  char yearLetter = DateYear(date) < 2000 ? 'Y' : 'y';
  char picture[64];
  // snprintf builds a strftime format here, so each doubled percent sign comes out single. Order
  // '1' with '/' and a 2025 date gives "%d/%m/%y".
  if (formatter.mDateOrder == '1')
    std::snprintf(picture, sizeof picture, "%%d%c%%m%c%%%c", separator, separator, yearLetter);
  else if (formatter.mDateOrder == '0')
    std::snprintf(picture, sizeof picture, "%%m%c%%d%c%%%c", separator, separator, yearLetter);
  else if (formatter.mDateOrder == '2')
    std::snprintf(picture, sizeof picture, "%%Y%c%%m%c%%d", separator, separator);
  else
    std::snprintf(picture, sizeof picture, "%s", "%a, %d %b %Y %H:%M:%S ");
  std::tm tm{};
  DateToTm(&tm, date);
  char buffer[256];
  std::size_t length = std::strftime(buffer, sizeof buffer, picture, &tm);
  return std::string(buffer, length);
}

// Builds the text in two steps, date then time. Styles of 0 and above return after the date, -1 to
// -3 add a blank and the time, and -4 and -5 skip the date.
std::string FormatDateText(const CNumFormatter& formatter, std::int32_t style, Date1904 date) {
  const LocaleSettings& locale = CurrentLocale();
  std::string text;
  if (style != -4 && style != -5) {
    // A zero date means no date and leaves the whole text empty. The time-only styles never get
    // here, so for them zero is simply midnight.
    if (date == 0) return {};
    if (style == -3) {
      text = LocaleShortDate(date);
    } else {
      if (style == 0 && formatter.mDateOrderSet) return ExplicitOrderDate(formatter, date);
      bool monthFirst = formatter.mDateOrderSet ? formatter.mDateOrder == '0' : CountryType == 3;
      if (style == 2 || style == -2)
        text = FormatPicture(monthFirst ? "MMMM dd',' yyyy" : "dd MMMM yyyy", date);
      else
        text = FormatPicture(style == 0 ? locale.shortDatePicture : locale.longDatePicture, date);
      if (style >= 0) return text;
    }
    text += ' ';
  }
  text += FormatPicture(style == -5 ? "h':'mm' 'tt" : "h':'mm':'ss' 'tt", date);
  return text;
}

}  // namespace

// Writes a sign and four digits from an offset in minutes: -210 gives 210 / 60 = 3 and 210 % 60 =
// 30, hence "-0330". The hours are kept below 100 so that the five characters and the terminator
// fill out exactly.
void ZoneOffsetText(Date1904 date, char out[6]) {
  int offset = LocalOffsetAtLocalDate(date);
  int minutes = std::abs(offset);
  std::snprintf(out, 6, "%c%02d%02d", offset >= 0 ? '+' : '-', minutes / 60 % 100, minutes % 60);
}

// Unlike the locale styles, a zero date isn't blanked here: style -8 prints it as 19040101.
StringPtr FmtDtoP_Fixed(std::int32_t style, Date1904 date, StringPtr out) {
  DateFields f = DateToFields(date);
  char buffer[256];
  switch (style) {
    case 3:
      std::snprintf(buffer, sizeof buffer, "%d/%d/%d", f.day, f.month, f.year);
      break;
    case -6:
      // On the 12-hour clock both 0 and 12 are shown as 12, so five past midnight is 12:05 A and
      // five past noon 12:05 P.
      std::snprintf(buffer, sizeof buffer, "%d/%d/%02d %d:%02d:%02d %s", f.day, f.month, f.year,
                    f.hour % 12 == 0 ? 12 : f.hour % 12, f.minute, f.second, f.hour < 12 ? "A" : "P");
      break;
    case -7:
      std::snprintf(buffer, sizeof buffer, "%04d%02d%02d%02d%02d%02d", f.year, f.month, f.day, f.hour, f.minute,
                    f.second);
      break;
    case -8:
      std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", f.year, f.month, f.day);
      break;
    case -9:
      std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", f.year, f.month, f.day);
      break;
    case -10:
      std::snprintf(buffer, sizeof buffer, "%u", unsigned(date));
      break;
    case -11:
    case -12: {
      char zone[6];
      ZoneOffsetText(date, zone);
      // The fraction is a constant .000 because the date counts whole seconds.
      std::string stamp = StrftimeC(style == -11 ? "%a, %d %b %Y %H:%M:%S " : "%Y-%m-%dT%H:%M:%S.000", date);
      return SetText(out, stamp + zone);
    }
    case -13:
      std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                    f.second);
      break;
    default:
      BV_FAIL("Unknown fixed date style");
  }
  return SetText(out, buffer);
}

StringPtr CNumFormatter::FormatDate(std::int32_t style, Date1904 date, StringPtr out) const {
  // Styles outside -13 to 3 fall back to the long date: 7 acts as 1, and -20 acts as -1, which
  // adds the time.
  if (style >= 4) style = 1;
  if (style <= -14) style = -1;
  if (IsFixedStyle(style)) return FmtDtoP_Fixed(style, date, out);
  return SetText(out, FormatDateText(*this, style, date));
}

StringPtr FormatDateDefault(Date1904 date, StringPtr out) {
  // Handled before the style is looked at, since a fixed mDateStyle such as -8 would print a zero
  // date.
  if (date == 0) {
    out[0] = 0;
    return out;
  }
  const CNumFormatter& formatter = StartNumFormatter();
  return formatter.FormatDate(formatter.mDateStyle, date, out);
}

StringPtr FormatShortDate(Date1904 date, StringPtr out) { return StartNumFormatter().FormatDate(0, date, out); }

char LocaleDateOrder() {
  const auto& order = CurrentLocale().dateOrder;
  return order ? *order : '2';
}

void FindDateSeparator() {
  // The locale's own short date: with an explicitly set date order, style 0 is built from
  // DateSeparator itself.
  std::string text = LocaleShortDate(MakeDate(12, 12, 1992));
  // Stays in force when the short date holds nothing but digits.
  DateSeparator = '/';
  for (char byte : text) {
    if (byte < '0' || byte > '9') {
      DateSeparator = static_cast<unsigned char>(byte);
      break;
    }
  }
}

// Judges by a sample, 30 November 2012. Month first gives "11/30/2012", whose second byte is '1',
// or a month name, whose first byte is 'A' or above; "30/11/2012" and "2012/11/30" have '0' in
// second place. Going through style 0 lets an explicitly set date order count too.
bool IsMonthFirst() {
  Str255 text;
  StartNumFormatter().FormatDate(0, MakeDate(30, 11, 2012), text);
  return text[0] >= 1 && (text[1] >= 'A' || (text[0] >= 2 && text[2] == '1'));
}
