// The user's regional settings (separators, currency, date order and pictures, AM/PM,
// month and day names) and the locale's number, date and time formatters built on them.
// Filled from the C library's locale, or set explicitly (tests), and read by the number
// formatter and the date code.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <locale.h>

// A missing (nullopt) value is a setting the locale does not give; readers keep their own.
struct LocaleSettings {
  std::optional<std::string> decimalSeparator = ".";
  std::optional<std::string> thousandsSeparator = ",";           // for plain numbers
  std::optional<std::string> monetaryThousandsSeparator = ",";   // for amounts
  int grouping = 3;                                              // digits per group
  std::optional<std::string> currencySymbol = "$";
  // '0' symbol before, '1' after, '2' before with a blank, '3' after with a blank.
  std::optional<char> currencyPlacement = '0';
  int negativeNumberForm = 1;                                    // 0 "(1.1)", 1 "-1.1"
  std::optional<char> dateOrder = '0';                           // '0' MDY, '1' DMY, '2' YMD
  // Date pictures: d dd ddd dddd, M MM MMM MMMM, y yy yyyy; text in '' is literal.
  std::string shortDatePicture = "M/d/yyyy";
  std::string longDatePicture = "dddd, MMMM d, yyyy";
  std::string amDesignator = "AM";
  std::string pmDesignator = "PM";
  std::array<std::string, 12> monthNames{"January", "February", "March",     "April",   "May",      "June",
                                         "July",    "August",   "September", "October", "November", "December"};
  std::array<std::string, 12> abbreviatedMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 7> dayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::array<std::string, 7> abbreviatedDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

  // English with the month first (M/d/yyyy): the defaults above.
  static LocaleSettings EnglishMonthFirst();
  // English with the day first (dd/MM/yyyy, "dddd, d MMMM yyyy").
  static LocaleSettings EnglishDayFirst();

  bool operator==(const LocaleSettings&) const = default;
};

// The settings in force for the process (main thread); the environment's until set.
const LocaleSettings& CurrentLocale();
void SetCurrentLocale(const LocaleSettings& settings);
// English month-first defaults overlaid with what the environment's C locale
// (LANG/LC_*) gives through localeconv and nl_langinfo. When the environment names the
// C locale, its conventions are answered without loading it.
LocaleSettings LocaleSettingsFromEnvironment();
// English month-first defaults overlaid with what the locale gives.
LocaleSettings LocaleSettingsOfLocale(locale_t locale);

// How LocaleFormatNumber lays out a number.
struct LocaleNumberFormat {
  int digits = 2;                 // digits after the decimal separator
  bool leadingZero = true;        // "0.5" rather than ".5"
  int grouping = 3;               // 0: no grouping
  std::string decimalSeparator = ".";
  std::string thousandsSeparator = ",";
  int negativeOrder = 1;          // 0 parentheses, 1 leading '-'
};
// Lays out a plain number text ("-1234.5": optional '-', digits, optional '.' and digits)
// with the format: rounds or pads to the digit count, groups, applies the negative form
// (none when every digit is 0). Empty when the text is not such a number.
std::string LocaleFormatNumber(std::string_view number, const LocaleNumberFormat& format);

// Calendar fields for the date and time pictures (month 1..12, weekday 0 = Sunday).
struct LocaleDateTime {
  int year = 0, month = 1, day = 1, weekday = 0, hour = 0, minute = 0, second = 0;
};
// Formats a date or time picture: d dd ddd dddd, M MM MMM MMMM, y yy yyyy, h hh H HH,
// m mm, s ss, t tt; text between apostrophes is literal ('' is an apostrophe).
std::string LocaleFormatPicture(const LocaleSettings& settings, std::string_view picture,
                                const LocaleDateTime& when);

// Switches the calling thread to the "C" locale for a scope (printf, strtod and strftime
// then use '.' and English names) and puts back the locale that was in force.
class StCLocale {
 public:
  StCLocale();
  ~StCLocale();
  StCLocale(const StCLocale&) = delete;
  StCLocale& operator=(const StCLocale&) = delete;

  // The "C" locale object, for the *_l functions.
  static locale_t Handle();

 private:
  locale_t mPrevious;
};
