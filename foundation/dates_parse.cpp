// Date parsers: the tolerant parser for typed dates (partial dates completed from today,
// two-digit years, month names, several separators) and the parser for texts of a known
// date style, with their zone offsets.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/default_date.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {


void SetText(StringPtr out, const std::string& text) {
  std::size_t length = std::min<std::size_t>(text.size(), 255);
  out[0] = static_cast<unsigned char>(length);
  std::memcpy(out + 1, text.data(), length);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(const std::string& text, std::size_t from, std::size_t to) {
  if (to > text.size() || from >= to) return false;
  for (std::size_t i = from; i < to; ++i)
    if (!IsDigit(text[i])) return false;
  return true;
}

// Reads a field as "%ld" does; false (value untouched) when it holds no number.
bool ReadLong(const std::string& field, long* value) {
  const char* start = field.c_str();
  char* end = nullptr;
  long read = std::strtol(start, &end, 10);
  if (end == start) return false;
  *value = read;
  return true;
}

// The value of two digit bytes.
int PairValue(const std::string& text, std::size_t at) { return 10 * (text[at] - '0') + (text[at + 1] - '0'); }

unsigned char KnownDateSeparator() {
  if (DateSeparator == 0) FindDateSeparator();
  return DateSeparator;
}

// Fields of a date text: split at DateSeparator when the text holds it, else at its first
// byte that is not a digit; with neither, one field. At most three fields: the third keeps
// whatever follows the second separator.
std::vector<std::string> SplitDateFields(const std::string& text) {
  char separator = 0;
  if (DateSeparator != 0 && text.find(char(DateSeparator)) != std::string::npos) {
    separator = char(DateSeparator);
  } else {
    for (char c : text)
      if (!IsDigit(c)) {
        separator = c;
        break;
      }
  }
  std::vector<std::string> fields;
  if (separator == 0) return {text};
  std::size_t start = 0;
  while (fields.size() < 2) {
    std::size_t at = text.find(separator, start);
    if (at == std::string::npos) break;
    fields.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  fields.push_back(text.substr(start));
  return fields;
}

// A month field: a name when it starts with a byte of 'A' or above, else a number.
bool ReadMonth(const std::string& field, long* month) {
  if (!field.empty() && static_cast<unsigned char>(field[0]) >= 'A') {
    Str255 name;
    SetText(name, field);
    *month = MonthFromName(name);
    return true;
  }
  return ReadLong(field, month);
}

// The date plus a time of day, or 0 when there is no date or the sum does not fit.
Date1904 AddTime(Date1904 date, long seconds) {
  if (date == 0) return 0;
  long long sum = static_cast<long long>(date) + seconds;
  if (sum <= 0 || sum > 0xFFFFFFFFll) return 0;
  return Date1904(sum);
}

// The local wall-clock value of a UTC instant given as a Date1904 count.
Date1904 LocalOfUTC(long long utc) {
  long long local = utc + 60ll * LocalOffsetMinutes(Date1904(utc));
  if (utc <= 0 || local <= 0 || local > 0xFFFFFFFFll) return 0;
  return Date1904(local);
}

// Zone suffix of a time part: "Z" and "+0000" mark UTC, "+hhmm"/"-hhmm" an offset; any
// other rest leaves the value as local time.
Date1904 ApplyZone(Date1904 value, std::string rest) {
  rest.erase(0, std::min<std::size_t>(8, rest.size()));
  if (!rest.empty() && rest[0] == '.') rest.erase(0, std::min<std::size_t>(4, rest.size()));
  rest.erase(0, std::min(rest.find_first_not_of(' '), rest.size()));
  Str255 zone;
  SetText(zone, rest);
  if (PStrMatchC(zone, "Z@") == 0 || PStrMatchC(zone, "+0000@") == 0) return LocalOfUTC(value);
  if (rest.size() >= 5 && (rest[0] == '+' || rest[0] == '-') && AllDigits(rest, 1, 5)) {
    long offset = PairValue(rest, 1) * 3600l + PairValue(rest, 3) * 60l;
    return LocalOfUTC(rest[0] == '+' ? (long long)value - offset : (long long)value + offset);
  }
  return value;
}

// Hours, minutes and seconds of a time part "h:mm:ss", with an AM/PM mark.
long TimeOfDay(const std::string& time) {
  long hours = 0, minutes = 0, seconds = 0;
  std::size_t first = time.find(':');
  ReadLong(time.substr(0, first), &hours);
  if (first != std::string::npos) {
    std::size_t second = time.find(':', first + 1);
    ReadLong(time.substr(first + 1, second == std::string::npos ? second : second - first - 1), &minutes);
    if (second != std::string::npos) ReadLong(time.substr(second + 1, 2), &seconds);
  }
  bool pm = time.find('P') != std::string::npos || time.find('p') != std::string::npos;
  bool am = time.find('A') != std::string::npos || time.find('a') != std::string::npos;
  if (pm) {
    if (hours < 12) hours += 12;
  } else if (am && hours == 12) {
    hours = 0;
  }
  return hours * 3600 + minutes * 60 + seconds;
}

// The year typed dates without one take: that of the default date, one less when the typed
// month lies more than two months after the default date's month (or is December in January).
int YearForTypedMonth(int typedMonth) {
  Date1904 base = DocumentHasPeriods() ? DefaultDate() : DateToday();
  int year = DateYear(base);
  if (typedMonth > DateMonth(base) + 2 || (typedMonth == 12 && DateMonth(DateToday()) == 1)) --year;
  return year;
}

}  // namespace

int MonthFromName(ConstStr255Param name) {
  static const char* const kPatterns[12] = {"Ja@", "F@", "Mar@", "Ap@", "May", "Jun@",
                                            "Jul@", "Au@", "S@", "O@", "N@", "D@"};
  for (int month = 1; month <= 12; ++month)
    if (PStrMatchC(name, kPatterns[month - 1]) == 0) return month;
  return 0;
}

void NormaliseDateText(StringPtr text) {
  std::string s = PStrToString(text);
  s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
  char separator = char(KnownDateSeparator());
  for (char& c : s)
    if (c == ' ' || c == '-' || c == '.' || c == '/' || c == '\\') c = separator;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i] == separator && s[i - 1] == separator) s[i] = '0';
  if (s.find(separator) == std::string::npos && AllDigits(s, 0, s.size())) {
    char buffer[64];
    if (s.size() == 4) {
      int typedMonth = IsMonthFirst() ? PairValue(s, 0) : PairValue(s, 2);
      std::snprintf(buffer, sizeof buffer, "%d%c%d%c%d", PairValue(s, 0), separator, PairValue(s, 2), separator,
                    YearForTypedMonth(typedMonth));
      s = buffer;
    } else if (s.size() == 6) {
      std::snprintf(buffer, sizeof buffer, "%d%c%d%c%d", PairValue(s, 0), separator, PairValue(s, 2), separator,
                    PairValue(s, 4));
      s = buffer;
    } else if (s.size() == 8) {
      std::snprintf(buffer, sizeof buffer, "%d%c%d%c%s", PairValue(s, 0), separator, PairValue(s, 2), separator,
                    s.substr(4).c_str());
      s = buffer;
    }
  }
  SetText(text, s);
}

Date1904 ParseDateDMY(ConstStr255Param text) {
  DateFields today = DateToFields(DateToday());
  long day = today.day, month = today.month, year = today.year;
  std::vector<std::string> fields = SplitDateFields(PStrToString(text));
  ReadLong(fields[0], &day);
  if (fields.size() > 1) {
    ReadMonth(fields[1], &month);
    if (month == 0) return 0;
  }
  if (fields.size() > 2) ReadLong(fields[2], &year);
  return MakeDate(int(day), int(month), int(year));
}

Date1904 ParseDateMDY(ConstStr255Param text) {
  Str255 normalised;
  PStrCopyMax(text, normalised, 256);
  NormaliseDateText(normalised);
  DateFields today = DateToFields(DateToday());
  long day = today.day, month = today.month, year = today.year;
  std::vector<std::string> fields = SplitDateFields(PStrToString(normalised));
  long first = 0;
  ReadMonth(fields[0], &first);
  if (first == 0) return 0;
  if (fields.size() == 1) {
    day = first;
  } else {
    month = first;
    ReadLong(fields[1], &day);
    if (fields.size() > 2) ReadLong(fields[2], &year);
  }
  return MakeDate(int(day), int(month), int(year));
}

Date1904 ParseDateYMD(ConstStr255Param text, unsigned char separator) {
  if (separator == 0) separator = KnownDateSeparator();
  DateFields today = DateToFields(DateToday());
  long day = today.day, month = today.month, year = today.year;
  std::string s = PStrToString(text);
  std::size_t first = s.find(char(separator));
  ReadLong(s.substr(0, first), &year);
  if (year == 0) return 0;
  if (first != std::string::npos) {
    std::size_t second = s.find(char(separator), first + 1);
    ReadLong(s.substr(first + 1, second == std::string::npos ? second : second - first - 1), &month);
    if (second != std::string::npos) ReadLong(s.substr(second + 1), &day);
  }
  return MakeDate(int(day), int(month), int(year));
}

Date1904 ParseDateDigits(ConstStr255Param text) {
  std::string s = PStrToString(text);
  if (!AllDigits(s, 0, 8)) return 0;
  Date1904 date = MakeDate(PairValue(s, 6), PairValue(s, 4), PairValue(s, 0) * 100 + PairValue(s, 2));
  static const long kUnits[3] = {3600, 60, 1};
  long seconds = 0;
  for (std::size_t i = 0, at = 8; i < 3 && AllDigits(s, at, at + 2); ++i, at += 2)
    seconds += PairValue(s, at) * kUnits[i];
  return AddTime(date, seconds);
}

Date1904 ParseDateTimeYMD(ConstStr255Param text) {
  std::string s = PStrToString(text);
  if ((s.size() == 8 || s.size() == 14) && AllDigits(s, 0, s.size() - 1)) return ParseDateDigits(text);
  if (s.size() < 5) return 0;
  Date1904 date = ParseDateYMD(text, static_cast<unsigned char>(s[4]));
  std::size_t split = s.find(' ');
  if (split == std::string::npos) split = s.find('T');
  if (split == std::string::npos) return date;
  std::string time = s.substr(split + 1);
  static const long kUnits[3] = {3600, 60, 1};
  long seconds = 0;
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (!AllDigits(time, at, at + 2)) break;
    seconds += PairValue(time, at) * kUnits[i];
    at += 2;
    if (at < time.size() && !IsDigit(time[at])) ++at;
  }
  return AddTime(date, seconds);
}

Date1904 CNumFormatter::ParseDate(ConstStr255Param text) const {
  std::string s = PStrToString(text);
  if (s.empty()) return 0;
  if ((s.size() == 8 || s.size() == 14) && AllDigits(s, 0, 8)) return ParseDateDigits(text);
  if (s.size() == 10 && AllDigits(s, 0, 4) && s[4] == '-') return ParseDateYMD(text, '-');
  if (s.size() == 19 && AllDigits(s, 0, 4) && s[4] == '-' && s[16] == ':') return ParseDateTimeYMD(text);

  KnownDateSeparator();
  Str255 normalised;
  PStrCopyMax(text, normalised, 256);
  NormaliseDateText(normalised);
  std::string n = PStrToString(normalised);
  if (n.size() <= 5 || (n.size() == 6 && AllDigits(n, 0, 6)))
    return IsMonthFirst() ? ParseDateMDY(normalised) : ParseDateDMY(normalised);
  if (n[0] == '@' || mDateOrder == 0) return 0;
  if (mDateOrder == '0' || std::isalpha(static_cast<unsigned char>(n[0]))) return ParseDateMDY(normalised);
  if (mDateOrder == '2') return ParseDateYMD(normalised, 0);
  return ParseDateDMY(normalised);
}

Date1904 ParseDateByFormat(std::int32_t style, ConstStr255Param text) {
  if (text[0] == 0) return 0;
  std::string s = PStrToString(text);
  switch (style) {
    case 3: {
      DateSeparator = '/';
      Date1904 date = ParseDateDMY(text);
      DateSeparator = 0;
      return date;
    }
    case -10: {
      char* end = nullptr;
      unsigned long value = std::strtoul(s.c_str(), &end, 10);
      return end == s.c_str() || value > 0xFFFFFFFFul ? 0 : Date1904(value);
    }
    case -8:
    case -7:
      return ParseDateDigits(text);
    case -9:
      return ParseDateYMD(text, '-');
    default:
      break;
  }
  // A date, a blank or 'T', and a time with an optional zone.
  std::size_t split = s.find(' ');
  if (split == std::string::npos || split >= 18) split = s.find('T');
  Str255 datePart;
  SetText(datePart, s.substr(0, split));
  Date1904 date = StartNumFormatter().ParseDate(datePart);
  if (split == std::string::npos) return date;
  std::string time = s.substr(split + 1);
  Date1904 value = AddTime(date, TimeOfDay(time));
  if (value == 0) return 0;
  return ApplyZone(value, time);
}
