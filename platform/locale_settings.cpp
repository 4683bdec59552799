/*
 * Fills a set of regional settings from the environment's locale and lays out numbers, dates and
 * times by such settings. Reading starts from the English defaults and replaces just what the
 * locale answers with usable text, so a gap in the locale leaves a default standing. One
 * process-wide object holds the settings in force, and SetCurrentLocale overwrites it. The two
 * formatters do not consult that object: they work from the settings or format passed in.
 */
#include "platform/locale_settings.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

namespace {

// The environment is read once, at the first call, even when that call comes from
// SetCurrentLocale; later changes to LANG or LC_ALL go unnoticed.
LocaleSettings& Current() {
  static LocaleSettings settings = LocaleSettingsFromEnvironment();
  return settings;
}

std::optional<std::string> NonEmpty(const char* text) {
  if (!text || !*text) return std::nullopt;
  return std::string(text);
}

// A strftime date format ("%d/%m/%Y") as a date picture ("dd/MM/yyyy"); empty when it
// holds a conversion the pictures do not know.
std::string PictureOfStrftime(std::string_view format) {
  std::string picture;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      picture += format[i];
      continue;
    }
    if (++i >= format.size()) return {};
    switch (format[i]) {
      case 'd': picture += "dd"; break;
      case 'e': picture += "d"; break;
      case 'm': picture += "MM"; break;
      case 'y': picture += "yy"; break;
      case 'Y': picture += "yyyy"; break;
      case 'b': picture += "MMM"; break;
      case 'B': picture += "MMMM"; break;
      case 'a': picture += "ddd"; break;
      case 'A': picture += "dddd"; break;
      default: return {};
    }
  }
  return picture;
}

// The order of day, month and year in a date picture: '0', '1', '2', or nullopt.
std::optional<char> OrderOfPicture(std::string_view picture) {
  auto day = picture.find('d'), month = picture.find('M'), year = picture.find('y');
  if (day == std::string_view::npos || month == std::string_view::npos || year == std::string_view::npos)
    return std::nullopt;
  // Positions decide: "yyyy-MM-dd" has year 0, month 5, day 8 and gives '2'; "dd/MM/yyyy" has day
  // 0 before month 3 and gives '1'; "MM/dd/yy" falls through to '0'.
  if (year < month && month < day) return '2';
  if (day < month) return '1';
  return '0';
}

// Takes a strftime date format as the short date picture and the date order,
// when the pictures can show it.
void ApplyDateFormat(LocaleSettings& settings, const char* format) {
  std::string picture = PictureOfStrftime(format);
  // A format that cannot be shown comes back as an empty picture, which has no fields and so no
  // order; picture and order then both keep their old values and cannot disagree.
  if (auto order = OrderOfPicture(picture)) {
    settings.shortDatePicture = picture;
    settings.dateOrder = order;
    if (*order == '1') settings.longDatePicture = "dddd, d MMMM yyyy";
    if (*order == '2') settings.longDatePicture = "yyyy MMMM d, dddd";
  }
}

// Whether a locale name (as the environment gives it) names the C locale:
// unset, empty, "C", "POSIX", or the C library's C.UTF-8, whose conventions are
// the C locale's (unless LOCPATH may hold another locale of that name).
bool NamesCLocale(const char* name) {
  if (!name || !*name) return true;
  std::string_view text(name);
  if (text == "C" || text == "POSIX") return true;
  return (text == "C.UTF-8" || text == "C.utf8") && !std::getenv("LOCPATH");
}

// Whether newlocale(LC_ALL_MASK, "") would give the C locale's conventions:
// LC_ALL names it, or every category (its LC_ variable, else LANG) does. Every
// category counts, since one the C library cannot load makes newlocale fail.
bool EnvironmentNamesCLocale() {
  const char* all = std::getenv("LC_ALL");
  if (all && *all) return NamesCLocale(all);
  static constexpr const char* kCategories[] = {"LC_CTYPE",    "LC_NUMERIC",   "LC_TIME",        "LC_COLLATE",
                                                "LC_MONETARY", "LC_MESSAGES",  "LC_PAPER",       "LC_NAME",
                                                "LC_ADDRESS",  "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};
  for (const char* category : kCategories) {
    const char* name = std::getenv(category);
    if (name && *name && !NamesCLocale(name)) return false;
  }
  // LANG must pass even if every category is set. A false answer costs only a trip through
  // newlocale, while a wrong true would skip a real locale.
  return NamesCLocale(std::getenv("LANG"));
}

void AppendNumber(std::string& out, int value, int minimumDigits) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) out += '-';
  for (int i = int(digits.size()); i < minimumDigits; ++i) out += '0';
  out += digits;
}

}  // namespace

LocaleSettings LocaleSettings::EnglishMonthFirst() { return LocaleSettings(); }

LocaleSettings LocaleSettings::EnglishDayFirst() {
  LocaleSettings settings;
  settings.dateOrder = '1';
  settings.shortDatePicture = "dd/MM/yyyy";
  settings.longDatePicture = "dddd, d MMMM yyyy";
  return settings;
}

const LocaleSettings& CurrentLocale() { return Current(); }

// Assigns in place, so a reference obtained earlier from CurrentLocale stays valid and shows the
// new values.
void SetCurrentLocale(const LocaleSettings& settings) { Current() = settings; }

LocaleSettings LocaleSettingsOfLocale(locale_t locale) {
  LocaleSettings settings;
  // localeconv takes no locale argument and reads the thread's current one, hence the switch. The
  // strings it points to belong to the C library, so NonEmpty copies them.
  locale_t previous = uselocale(locale);
  const std::lconv* conventions = std::localeconv();
  if (auto decimal = NonEmpty(conventions->decimal_point)) settings.decimalSeparator = decimal;
  if (auto thousands = NonEmpty(conventions->thousands_sep)) settings.thousandsSeparator = thousands;
  if (auto thousands = NonEmpty(conventions->mon_thousands_sep)) settings.monetaryThousandsSeparator = thousands;
  if (auto symbol = NonEmpty(conventions->currency_symbol)) {
    settings.currencySymbol = symbol;
    // A symbol after the amount with a blank (p_cs_precedes 0, p_sep_by_space 1) gives '3'. An
    // unspecified CHAR_MAX reads as before, without a blank.
    bool after = conventions->p_cs_precedes == 0;
    bool blank = conventions->p_sep_by_space == 1;
    settings.currencyPlacement = after ? (blank ? '3' : '1') : (blank ? '2' : '0');
  }
  ApplyDateFormat(settings, nl_langinfo_l(D_FMT, locale));
  if (auto am = NonEmpty(nl_langinfo_l(AM_STR, locale))) settings.amDesignator = *am;
  if (auto pm = NonEmpty(nl_langinfo_l(PM_STR, locale))) settings.pmDesignator = *pm;
  for (int i = 0; i < 12; ++i) {
    if (auto name = NonEmpty(nl_langinfo_l(nl_item(MON_1 + i), locale))) settings.monthNames[i] = *name;
    if (auto name = NonEmpty(nl_langinfo_l(nl_item(ABMON_1 + i), locale))) settings.abbreviatedMonthNames[i] = *name;
  }
  // DAY_1 is Sunday, so index 0 agrees with weekday 0 in LocaleDateTime.
  for (int i = 0; i < 7; ++i) {
    if (auto name = NonEmpty(nl_langinfo_l(nl_item(DAY_1 + i), locale))) settings.dayNames[i] = *name;
    if (auto name = NonEmpty(nl_langinfo_l(nl_item(ABDAY_1 + i), locale))) settings.abbreviatedDayNames[i] = *name;
  }
  // Must happen before the caller frees the locale, which no thread may still be using then.
  uselocale(previous);
  return settings;
}

LocaleSettings LocaleSettingsFromEnvironment() {
  if (EnvironmentNamesCLocale()) {
    // The C locale's conventions: '.', no separators or currency symbol (the
    // defaults stay), the defaults' English names and "%m/%d/%y"; its files are
    // not loaded.
    LocaleSettings settings;
    ApplyDateFormat(settings, "%m/%d/%y");
    return settings;
  }
  locale_t locale = newlocale(LC_ALL_MASK, "", locale_t(0));
  if (!locale) return LocaleSettings();
  LocaleSettings settings = LocaleSettingsOfLocale(locale);
  freelocale(locale);
  return settings;
}

// Works on the decimal text itself, so no binary floating-point error enters and no numeric type
// limits the length of the number.
std::string LocaleFormatNumber(std::string_view number, const LocaleNumberFormat& format) {
  bool negative = !number.empty() && number[0] == '-';
  if (negative) number.remove_prefix(1);
  std::string whole, fraction;
  auto point = number.find('.');
  whole = std::string(number.substr(0, point));
  if (point != std::string_view::npos) fraction = std::string(number.substr(point + 1));
  if (whole.empty() && fraction.empty()) return {};
  for (char c : whole + fraction)
    if (c < '0' || c > '9') return {};

  // Round half up on the digits beyond the digit count, carrying into the whole part.
  int digits = format.digits < 0 ? 0 : format.digits;
  // The deciding digit is read before resize cuts it off. The sign is already gone, so halves move
  // away from zero: "-2.5" with no digits becomes "-3".
  bool roundUp = int(fraction.size()) > digits && fraction[digits] >= '5';
  fraction.resize(digits, '0');
  if (roundUp) {
    // "9.995" at two digits arrives as "9" and "99": the joined "999" turns to "000", the loop
    // runs off the front, and the inserted '1' makes "1000", split again into "10" and "00".
    std::string all = whole + fraction;
    int i = int(all.size()) - 1;
    for (; i >= 0 && all[i] == '9'; --i) all[i] = '0';
    if (i < 0) all.insert(all.begin(), '1');
    else ++all[i];
    whole = all.substr(0, all.size() - digits);
    fraction = all.substr(all.size() - digits);
  }
  // For a whole part of zeros find_first_not_of returns npos, and min limits the erase to the full
  // text; the empty result is then left to leadingZero.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty() && format.leadingZero) whole = "0";
  // Tested after rounding, so "-0.004" at two digits prints "0.00" without a sign.
  if ((whole + fraction).find_first_not_of('0') == std::string::npos) negative = false;

  std::string grouped;
  int size = int(whole.size());
  for (int i = 0; i < size; ++i) {
    // Counts the digits still to come: in "1234567" separators go before i = 1 and i = 4, giving
    // "1,234,567".
    if (format.grouping > 0 && i > 0 && (size - i) % format.grouping == 0) grouped += format.thousandsSeparator;
    grouped += whole[i];
  }
  if (digits > 0) grouped += format.decimalSeparator + fraction;
  if (!negative) return grouped;
  return format.negativeOrder == 0 ? "(" + grouped + ")" : "-" + grouped;
}

// Walks the picture in runs of one repeated character, whose length picks the form of the field.
// The month must be at least 1 and the weekday not negative, as both index the name arrays.
std::string LocaleFormatPicture(const LocaleSettings& settings, std::string_view picture,
                                const LocaleDateTime& when) {
  std::string out;
  std::size_t i = 0;
  while (i < picture.size()) {
    char c = picture[i];
    // Comes before the quoted-text case, so a doubled apostrophe outside quotes prints one
    // apostrophe and does not open an empty quotation.
    if (c == '\'' && i + 1 < picture.size() && picture[i + 1] == '\'') {
      out += '\'';
      i += 2;
      continue;
    }
    // A quotation left open runs to the end of the picture.
    if (c == '\'') {
      // Quoted text up to the closing apostrophe; a doubled one stands for itself.
      for (++i; i < picture.size(); ++i) {
        if (picture[i] != '\'') {
          out += picture[i];
        } else if (i + 1 < picture.size() && picture[i + 1] == '\'') {
          out += '\'';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    int hour12 = when.hour % 12 == 0 ? 12 : when.hour % 12;
    const std::string& designator = when.hour < 12 ? settings.amDesignator : settings.pmDesignator;
    switch (c) {
      case 'd':
        if (run >= 4) out += settings.dayNames[when.weekday % 7];
        else if (run == 3) out += settings.abbreviatedDayNames[when.weekday % 7];
        else AppendNumber(out, when.day, int(run));
        break;
      case 'M':
        if (run >= 4) out += settings.monthNames[(when.month - 1) % 12];
        else if (run == 3) out += settings.abbreviatedMonthNames[(when.month - 1) % 12];
        else AppendNumber(out, when.month, int(run));
        break;
      case 'y':
        // 2005 gives "5" for y and "05" for yy; three or more letters give the full year,
        // unpadded.
        if (run <= 2) AppendNumber(out, when.year % 100, int(run));
        else AppendNumber(out, when.year, 1);
        break;
      case 'h': AppendNumber(out, hour12, int(std::min<std::size_t>(run, 2))); break;
      case 'H': AppendNumber(out, when.hour, int(std::min<std::size_t>(run, 2))); break;
      case 'm': AppendNumber(out, when.minute, int(std::min<std::size_t>(run, 2))); break;
      case 's': AppendNumber(out, when.second, int(std::min<std::size_t>(run, 2))); break;
      case 't':
        if (run == 1) out += designator.substr(0, 1);
        else out += designator;
        break;
      default: out.append(run, c); break;
    }
    i += run;
  }
  return out;
}

// Created at the first call and kept from then on, so the guards share one object and none of them
// frees it.
locale_t StCLocale::Handle() {
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return cLocale;
}

// uselocale installs the new locale and returns the old one in a single call. Guards may nest,
// provided they end in reverse order on the same thread.
StCLocale::StCLocale() : mPrevious(uselocale(Handle())) {}

StCLocale::~StCLocale() { uselocale(mPrevious); }
