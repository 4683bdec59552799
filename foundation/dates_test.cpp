/*
 * Checks date arithmetic, formatting, parsing and clocks through a fixture that puts shared global
 * state into a known condition. Each test starts in a day-first English locale and may switch
 * locale, time zone, country or document period, which TearDown then sets back. Expected values
 * are mostly written out by hand, but the stamp test also compares results with the date command
 * and Python, and skips when either can't be run. Switching locale also clears the cached date
 * separator, so tests that want a particular separator set it afterwards.
 */
#include "foundation/dates.h"

#include <gtest/gtest.h>

#include "platform/testing/run_tool.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "foundation/default_date.h"
#include "foundation/document_settings.h"
#include "foundation/failure.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring_test_util.h"
#include "foundation/spelling.h"
#include "platform/locale_settings.h"

namespace {

// A date counts seconds, so the time of day is simply added to midnight of the day.
Date1904 At(int day, int month, int year, int hour = 0, int minute = 0, int second = 0) {
  return MakeDate(day, month, year) + hour * 3600 + minute * 60 + second;
}

// The output lines of a program run with fixed arguments (no shell), or nullopt when it
// cannot be run or fails.
std::optional<std::vector<std::string>> RunTool(const std::vector<std::string>& argv) {
  std::optional<std::string> output = RunOracle(argv);
  if (!output) return std::nullopt;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A final newline adds no empty line at the end, and a last line without one is still kept.
  // Callers rely on this, as they compare the number of lines with the number of texts sent.
  while (start < output->size()) {
    std::size_t end = output->find('\n', start);
    if (end == std::string::npos) end = output->size();
    std::string text = output->substr(start, end - start);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back(text);
    start = end + 1;
  }
  return lines;
}

// Seconds since 1970 of each text as `date -d` reads it under the current TZ.
std::optional<std::vector<std::string>> DateReadings(const std::vector<std::string>& texts) {
  // The texts go through a file, one per line, so that a single run of date reads them all and its
  // answers come back in the same order.
  std::string path = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/date-texts.txt";
  FILE* file = std::fopen(path.c_str(), "w");
  if (!file) return std::nullopt;
  for (const std::string& text : texts) std::fprintf(file, "%s\n", text.c_str());
  std::fclose(file);
  return RunTool({"date", "-f", path, "+%s"});
}

// The instant (seconds since 1970) of a local wall-clock date under the current TZ.
long long InstantOf(Date1904 date) {
  std::tm tm{};
  DateToTm(&tm, date);
  // DateToTm leaves this field at 0, which would tell mktime that standard time applies. With -1
  // mktime works out daylight saving for the date itself.
  tm.tm_isdst = -1;
  return static_cast<long long>(mktime(&tm));
}

// Holds the set-up shared by the tests. The formatter, locale, separator, country, document
// settings and TZ belong to the whole process, so a change left behind would reach the next test.
class DatesTest : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // An unset TZ is remembered as nullopt, apart from an empty one, so that TearDown can remove
    // the variable again instead of setting it.
    mSavedTZ = tz ? std::optional<std::string>(tz) : std::nullopt;
    UseLocale(LocaleSettings::EnglishDayFirst());
  }
  void TearDown() override {
    if (mSavedTZ) setenv("TZ", mSavedTZ->c_str(), 1);
    else unsetenv("TZ");
    tzset();
    CountryType = 0;
    InstallCurrentPeriodEnd(nullptr);
    ResetDocumentSettings();
    UseLocale(LocaleSettings::EnglishMonthFirst());
  }
  // The locale has to be in place before the formatter is initialised again. Clearing
  // mDateOrderSet makes style 0 follow the locale's picture, and a separator of 0 makes the next
  // user look it up in the new locale.
  static void UseLocale(const LocaleSettings& locale) {
    SetCurrentLocale(locale);
    StartNumFormatter().INumFormatter();
    gNumFormatter->mDateOrderSet = false;
    DateSeparator = 0;
  }
  static void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library take up the changed TZ for the conversions that follow.
    tzset();
  }
  static std::string Format(std::int32_t style, Date1904 date) {
    Str255 out;
    return Text(StartNumFormatter().FormatDate(style, date, out));
  }
  static Date1904 ParseTyped(const std::string& text) { return StartNumFormatter().ParseDate(P(text)); }
  static Date1904 ParseBy(std::int32_t style, const std::string& text) {
    return ParseDateByFormat(style, P(text));
  }

 private:
  std::optional<std::string> mSavedTZ;
};

TEST_F(DatesTest, CalendarFieldsRoundTripOverTheWholeRange) {
  EXPECT_EQ(DateToFields(0).weekday, 5);  // 1 January 1904 was a Friday
  // The largest 32-bit count of seconds falls on 6 February 2040 at 06:28:15, the last moment a
  // date can hold.
  DateFields last = DateToFields(0xFFFFFFFFu);
  EXPECT_EQ(last.year, 2040);
  EXPECT_EQ(last.month, 2);
  EXPECT_EQ(last.day, 6);
  EXPECT_EQ(last.hour * 3600 + last.minute * 60 + last.second, 6 * 3600 + 28 * 60 + 15);
  // The step is 37 days, one hour and one second, so the time of day moves along with the day over
  // some 1,340 samples. The counter has 64 bits because a 32-bit one would wrap past the end and
  // never stop.
  for (std::uint64_t date = 0; date <= 0xFFFFFFFFull; date += 86400ull * 37 + 3601) {
    EXPECT_EQ(FieldsToDate(DateToFields(Date1904(date))), Date1904(date));
  }
  // Midnight on 7 February 2040 is under 18 hours past the last value, and the last day of 1903 is
  // one day before the first. Neither can be held, so both give 0.
  DateFields outOfRange{2040, 2, 7};
  EXPECT_EQ(FieldsToDate(outOfRange), 0u);
  DateFields before{1903, 12, 31};
  EXPECT_EQ(FieldsToDate(before), 0u);
}

TEST_F(DatesTest, MakeDateCarriesMonthsDaysAndTwoDigitYears) {
  EXPECT_EQ(MakeDate(31, 4, 2024), MakeDate(1, 5, 2024));
  // Month 14 is 12 + 2, so it carries into February of the next year.
  EXPECT_EQ(MakeDate(1, 14, 2024), MakeDate(1, 2, 2025));
  EXPECT_EQ(MakeDate(1, 0, 2024), MakeDate(1, 12, 2023));
  // Parsed digits can be any int: carries far out of range give no date, never overflow.
  EXPECT_EQ(MakeDate(1, 2147483647, 2147483647), 0u);
  EXPECT_EQ(MakeDate(1, -2147483647 - 1, -2147483647 - 1), 0u);
  EXPECT_EQ(MakeDate(2147483647, 2147483647, 2022029222), 0u);
  // Month 0 is December of the year before, and twelve months further back is December 2022.
  EXPECT_EQ(MakeDate(1, -12, 2024), MakeDate(1, 12, 2022));
  // 40 and 41 lie on either side of the two-digit limit: 40 becomes 2040, the last year in range,
  // while 41 becomes 1941.
  EXPECT_EQ(DateYear(MakeDate(1, 1, 40)), 2040);
  EXPECT_EQ(DateYear(MakeDate(1, 1, 41)), 1941);
  // All zeros mean no date and are not carried back as the zero day and month of 2025 are below.
  EXPECT_EQ(MakeDate(0, 0, 0), 0u);
  // A day of 0 or less counts back from the month's first day.
  EXPECT_EQ(MakeDate(0, 3, 2024), MakeDate(29, 2, 2024));
  // Both carries apply: month 0 of 2025 is December 2024, and day 0 of that is 30 November.
  EXPECT_EQ(MakeDate(0, 0, 2025), MakeDate(30, 11, 2024));
  EXPECT_EQ(DaysInMonth(2, 2000), 29);
  EXPECT_EQ(DaysInMonth(2, 1900), 28);
  // Months outside 1 to 12 carry into the neighbouring year, which can matter for leap years:
  // month 14 of 2023 is February 2024, with 29 days.
  EXPECT_EQ(DaysInMonth(13, 2023), 31);
  EXPECT_EQ(DaysInMonth(0, 2024), 31);
  EXPECT_EQ(DaysInMonth(14, 2023), 29);
}

TEST_F(DatesTest, FixedStyles) {
  // Styles -11 and -12 print the zone offset, which in Auckland is +1300 in early March, while
  // daylight saving is still on.
  UseZone("Pacific/Auckland");
  Date1904 date = At(4, 3, 2025, 13, 5, 9);
  struct Case {
    std::int32_t style;
    Date1904 date;
    const char* expected;
  };
  const Case cases[] = {
      {3, date, "4/3/2025"},
      {-6, At(4, 3, 2025, 0, 5, 9), "4/3/2025 12:05:09 A"},
      {-6, date, "4/3/2025 1:05:09 P"},
      {-6, At(4, 3, 2025, 12, 0, 0), "4/3/2025 12:00:00 P"},
      {-7, date, "20250304130509"},
      {-8, date, "20250304"},
      {-9, date, "2025-03-04"},
      {-11, date, "Tue, 04 Mar 2025 13:05:09 +1300"},
      {-12, date, "2025-03-04T13:05:09.000+1300"},
      {-13, date, "2025-03-04 13:05:09"},
      {-8, 0, "19040101"},
      {-10, 0, "0"},
      {-10, 4294967295u, "4294967295"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.style, c.date), c.expected) << c.style;
  Str255 out;
  // Calls the fixed formatter directly, because FormatDate would send style 1 to the locale styles
  // and never reach the failure.
  EXPECT_THROW(FmtDtoP_Fixed(1, date, out), FatalExit);
}

// Auckland and St John's have summer at opposite times of the year, so an offset taken from today
// would fail for one of the dates. St John's also covers a negative offset with a half hour: -210
// minutes is "-0330".
TEST_F(DatesTest, ZoneOffsetIsTheOneInForceAtTheDate) {
  UseZone("Pacific/Auckland");
  EXPECT_EQ(Format(-12, At(4, 7, 2025, 12, 0, 0)), "2025-07-04T12:00:00.000+1200");
  EXPECT_EQ(Format(-12, At(4, 1, 2025, 12, 0, 0)), "2025-01-04T12:00:00.000+1300");
  UseZone("America/St_Johns");
  EXPECT_EQ(Format(-12, At(4, 1, 2025, 12, 0, 0)), "2025-01-04T12:00:00.000-0330");
  EXPECT_EQ(Format(-12, At(4, 7, 2025, 12, 0, 0)), "2025-07-04T12:00:00.000-0230");
  UseZone("UTC");
  EXPECT_EQ(Format(-11, At(1, 1, 2000)), "Sat, 01 Jan 2000 00:00:00 +0000");
}

// Checks the stamps in three ways: by reading them back with ParseDateByFormat, by the date
// command inside each zone, and by Python for the two forms that carry an offset.
TEST_F(DatesTest, StampsRoundTripAcrossDaylightSavingAndAgreeWithDate) {
  std::vector<std::string> mailStamps, isoStamps;
  std::vector<long long> instants;
  for (const char* zone : {"Pacific/Auckland", "Europe/London"}) {
    UseZone(zone);
    // Dates in both halves of the year and next to each change of 2025.
    const Date1904 dates[] = {At(15, 1, 2025, 9, 30, 0), At(15, 7, 2025, 9, 30, 0), At(6, 4, 2025, 1, 59, 59),
                              At(6, 4, 2025, 4, 0, 0),   At(28, 9, 2025, 1, 0, 0),   At(28, 9, 2025, 4, 0, 1),
                              At(30, 3, 2025, 0, 59, 59), At(30, 3, 2025, 2, 0, 0),  At(26, 10, 2025, 3, 0, 0)};
    std::vector<std::string> stamps;
    std::vector<long long> zoneInstants;
    for (Date1904 date : dates) {
      // Style -11 isn't read back here; the two outside tools check it further down.
      for (std::int32_t style : {-12, -13, -9, -8, -7, -6, 3, -10}) {
        std::string text = Format(style, date);
        // Styles -9, -8 and 3 print no time, so reading them back can only give midnight of that
        // day.
        Date1904 expected = (style == -9 || style == -8 || style == 3) ? MakeDate(DateDay(date), DateMonth(date), DateYear(date)) : date;
        EXPECT_EQ(ParseBy(style, text), expected) << zone << " style " << style << " " << text;
      }
      for (std::int32_t style : {-12, -13, -11, -9}) stamps.push_back(Format(style, date));
      long long instant = InstantOf(date);
      long long midnight = InstantOf(MakeDate(DateDay(date), DateMonth(date), DateYear(date)));
      // Four values per date, in the order the four stamps were added above. The last is midnight
      // because style -9 has no time.
      zoneInstants.insert(zoneInstants.end(), {instant, instant, instant, midnight});
      mailStamps.push_back(Format(-11, date));
      isoStamps.push_back(Format(-12, date));
      instants.push_back(instant);
    }
    // Has to run inside the loop while the zone is still set, since styles -13 and -9 carry no
    // offset and are read as local time.
    auto readings = DateReadings(stamps);
    if (!readings) GTEST_SKIP() << "date is not available";
    ASSERT_EQ(readings->size(), stamps.size());
    for (std::size_t i = 0; i < stamps.size(); ++i)
      EXPECT_EQ(std::stoll((*readings)[i]), zoneInstants[i]) << zone << " " << stamps[i];
  }
  // One interpreter for every stamp: the mail form by email.utils, the ISO form by datetime.
  std::vector<std::string> argv = {"python3", "-c",
                                   "import sys,email.utils,datetime\n"
                                   "n=(len(sys.argv)-1)//2\n"
                                   "for s in sys.argv[1:1+n]: print(int(email.utils.parsedate_to_datetime(s).timestamp()))\n"
                                   "for s in sys.argv[1+n:]: print(int(datetime.datetime.fromisoformat(s).timestamp()))\n"};
  // The script halves its arguments, so all the mail stamps must come first, followed by equally
  // many ISO stamps. Two zones of nine dates make 18 of each: sys.argv then has 37 entries and n
  // is 18.
  argv.insert(argv.end(), mailStamps.begin(), mailStamps.end());
  argv.insert(argv.end(), isoStamps.begin(), isoStamps.end());
  auto parsed = RunTool(argv);
  if (!parsed) GTEST_SKIP() << "python3 is not available";
  ASSERT_EQ(parsed->size(), 2 * instants.size());
  for (std::size_t i = 0; i < instants.size(); ++i) {
    // The first half of the output answers the mail stamps and the second half the ISO ones, both
    // matching the same list of instants.
    EXPECT_EQ(std::stoll((*parsed)[i]), instants[i]) << mailStamps[i];
    EXPECT_EQ(std::stoll((*parsed)[instants.size() + i]), instants[i]) << isoStamps[i];
  }
}

TEST_F(DatesTest, ParsesStampsWithZones) {
  UseZone("Pacific/Auckland");
  EXPECT_EQ(ParseBy(-12, "2025-03-04T00:05:09.000+0000"), At(4, 3, 2025, 13, 5, 9));
  EXPECT_EQ(ParseBy(-12, "2025-03-04T00:05:09.000Z"), At(4, 3, 2025, 13, 5, 9));
  // A negative offset is added to reach UTC: 00:05:09 plus five hours is 05:05:09, and Auckland's
  // 13 hours make it 18:05:09. In July, on the next line, 12 hours make it 17:05:09.
  EXPECT_EQ(ParseBy(-12, "2025-03-04T00:05:09.000-0500"), At(4, 3, 2025, 18, 5, 9));
  EXPECT_EQ(ParseBy(-12, "2025-07-04T00:05:09.000-0500"), At(4, 7, 2025, 17, 5, 9));
  EXPECT_EQ(ParseBy(-13, "2025-03-04 13:05:09"), At(4, 3, 2025, 13, 5, 9));
  // What follows the fraction is neither a UTC mark nor a signed offset, so the time is taken as
  // local already.
  EXPECT_EQ(ParseBy(-12, "2025-03-04T13:05:09.000 local"), At(4, 3, 2025, 13, 5, 9));
  // With an A the hour 12 turns into 0, while with a P it stays 12.
  EXPECT_EQ(ParseBy(-6, "4/3/2025 12:05:09 A"), At(4, 3, 2025, 0, 5, 9));
  EXPECT_EQ(ParseBy(-6, "4/3/2025 12:05:09 P"), At(4, 3, 2025, 12, 5, 9));
  EXPECT_EQ(ParseBy(-3, "4/3/2025 1:05:09 PM"), At(4, 3, 2025, 13, 5, 9));
  EXPECT_EQ(ParseBy(-13, "2025-03-04"), At(4, 3, 2025));  // no time part: midnight
  EXPECT_EQ(ParseBy(-10, "123"), 123u);
  // One above the largest 32-bit value, so it is refused rather than wrapped to 0 or cut off.
  EXPECT_EQ(ParseBy(-10, "4294967296"), 0u);
  EXPECT_EQ(ParseBy(-12, ""), 0u);
  // Style 3 reads day-first with '/' and forgets the separator afterwards.
  DateSeparator = '.';
  EXPECT_EQ(ParseBy(3, "4/3/2025"), At(4, 3, 2025));
  EXPECT_EQ(DateSeparator, 0);
}

TEST_F(DatesTest, LocaleStylesAndTimes) {
  Date1904 date = At(4, 3, 2025, 13, 5, 9);
  struct Case {
    std::int32_t style;
    const char* expected;
  };
  const Case dayFirst[] = {
      {0, "04/03/2025"},
      {1, "Tuesday, 4 March 2025"},
      {7, "Tuesday, 4 March 2025"},
      {2, "04 March 2025"},
      {-1, "Tuesday, 4 March 2025 1:05:09 PM"},
      {-20, "Tuesday, 4 March 2025 1:05:09 PM"},
      {-2, "04 March 2025 1:05:09 PM"},
      {-3, "04/03/2025 1:05:09 PM"},
      {-4, "1:05:09 PM"},
      {-5, "1:05 PM"},
  };
  for (const Case& c : dayFirst) EXPECT_EQ(Format(c.style, date), c.expected) << c.style;
  // With no explicit date order, country 3 alone puts the month first in styles 2 and -2.
  CountryType = 3;
  EXPECT_EQ(Format(2, date), "March 04, 2025");
  UseLocale(LocaleSettings::EnglishMonthFirst());
  CountryType = 0;
  EXPECT_EQ(Format(0, date), "3/4/2025");
  EXPECT_EQ(Format(1, date), "Tuesday, March 4, 2025");
  // Still day first although the locale is month first, because style 2 looks at CountryType and
  // not at the locale's order.
  EXPECT_EQ(Format(2, date), "04 March 2025");
  EXPECT_EQ(Format(-4, At(4, 3, 2025, 0, 0, 0)), "12:00:00 AM");
  for (std::int32_t style : {-3, -2, -1, 0, 1, 2}) EXPECT_EQ(Format(style, 0), "") << style;
  // The time-only styles don't treat 0 as a missing date and print its midnight.
  EXPECT_EQ(Format(-5, 0), "12:00 AM");
  Str255 out;
  EXPECT_EQ(Text(FormatDateDefault(0, out)), "");
  gNumFormatter->mDateStyle = -8;
  EXPECT_EQ(Text(FormatDateDefault(date, out)), "20250304");
  // FormatShortDate asks for style 0 itself, so the mDateStyle set above has no effect on it.
  EXPECT_EQ(Text(FormatShortDate(date, out)), "3/4/2025");
}

TEST_F(DatesTest, ExplicitDateOrderBuildsNumericShortDates) {
  gNumFormatter->mDateOrderSet = true;
  struct Case {
    char order;
    Date1904 date;
    const char* expected;
  };
  // The 1999 case keeps four year digits where 2025 has two, and order '2' has four throughout. An
  // order of 0 falls through to the mail-like picture, which ends in a blank.
  const Case cases[] = {
      {'1', At(4, 3, 2025), "04/03/25"},  {'1', At(4, 3, 1999), "04/03/1999"}, {'0', At(4, 3, 2025), "03/04/25"},
      {'2', At(4, 3, 2025), "2025/03/04"}, {0, At(4, 3, 2025), "Tue, 04 Mar 2025 00:00:00 "},
  };
  for (const Case& c : cases) {
    gNumFormatter->mDateOrder = c.order;
    EXPECT_EQ(Format(0, c.date), c.expected) << c.order;
  }
  gNumFormatter->mDateOrder = '0';
  CountryType = 0;
  EXPECT_EQ(Format(2, At(4, 3, 2025)), "March 04, 2025");  // month first by the forced order
}

TEST_F(DatesTest, SeparatorAndMonthOrderComeFromTheShortDate) {
  LocaleSettings dotted = LocaleSettings::EnglishDayFirst();
  dotted.shortDatePicture = "dd.MM.yyyy";
  UseLocale(dotted);
  FindDateSeparator();
  EXPECT_EQ(DateSeparator, '.');
  EXPECT_FALSE(IsMonthFirst());
  LocaleSettings named = LocaleSettings::EnglishMonthFirst();
  // The sample date becomes "Nov 30 2012", so the month is recognised by its leading letter and
  // not by the digit '1' used for numeric dates.
  named.shortDatePicture = "MMM d yyyy";
  UseLocale(named);
  EXPECT_TRUE(IsMonthFirst());
  UseLocale(LocaleSettings::EnglishMonthFirst());
  EXPECT_TRUE(IsMonthFirst());
  FindDateSeparator();
  EXPECT_EQ(DateSeparator, '/');
}

TEST_F(DatesTest, MonthNames) {
  struct Case {
    const char* name;
    int month;
  };
  // Names match regardless of case and need only enough letters to be unique, so "J", "Ju" and
  // "Ma" give 0. "Mayo" fails because the pattern for May takes no further letters, whereas the
  // others allow a longer ending.
  const Case cases[] = {{"ja", 1},  {"Jan", 1}, {"January", 1}, {"may", 5}, {"Mayo", 0}, {"J", 0},
                        {"Ju", 0},  {"Ma", 0},  {"jun", 6},     {"JULY", 7}, {"sept", 9}, {"Dec", 12},
                        {"", 0},    {"Xmas", 0}};
  for (const Case& c : cases) EXPECT_EQ(MonthFromName(P(c.name)), c.month) << c.name;
}

TEST_F(DatesTest, NormalisesTypedDates) {
  struct Case {
    const char* typed;
    const char* normalised;
  };
  // Dots, blanks, dashes and slashes all turn into the separator, and the second of two in a row
  // becomes '0'. So "12. 3. 2025" gives "12/03/02025", whose fields still read as 12, 3 and 2025.
  // Only runs of four, six or eight digits are split, which leaves "12345" alone.
  const Case cases[] = {
      {"12. 3. 2025", "12/03/02025"}, {"  3 4", "3/4"},   {"3-4\\25", "3/4/25"},
      {"040325", "4/3/25"},           {"04032025", "4/3/2025"}, {"12345", "12345"},
      {"June", "June"},  // four bytes that are not digits stay as typed
  };
  DateSeparator = '/';
  for (const Case& c : cases) {
    P text(c.typed);
    NormaliseDateText(text);
    EXPECT_EQ(Text(text), c.normalised) << c.typed;
  }
}

TEST_F(DatesTest, TypedDatesInADayFirstLocale) {
  DateFields today = DateToFields(DateToday());
  struct Case {
    const char* text;
    Date1904 expected;
  };
  // "Nov 13" and "Nov 3" part ways on length. Five bytes or fewer follow the locale's order, so in
  // "Nov/3" the name is no day number, today's day stays and 3 becomes the month. With six bytes,
  // "Nov/13" goes to the month-first parser because it starts with a letter.
  const Case cases[] = {
      {"3", MakeDate(3, today.month, today.year)},
      {"3/4", MakeDate(3, 4, today.year)},
      {"12. 3. 2025", At(12, 3, 2025)},
      {"3 Nov 25", At(3, 11, 2025)},
      {"3-November-2025", At(3, 11, 2025)},
      {"Nov 13", MakeDate(13, 11, today.year)},
      {"Nov 3", MakeDate(today.day, 3, today.year)},
      {"4/3/40", At(4, 3, 2040)},
      {"4/3/41", At(4, 3, 1941)},
      {"040325", At(4, 3, 2025)},
      {"04032025", 0},  // eight digits are read year first
      {"20250304", At(4, 3, 2025)},
      {"20250304130509", At(4, 3, 2025, 13, 5, 9)},
      {"2025-03-04", At(4, 3, 2025)},
      {"2025-03-04 13:05:09", At(4, 3, 2025, 13, 5, 9)},
      {"2025-03-04T13:05:09", At(4, 3, 2025, 13, 5, 9)},
      {"", 0},
      {"@12/3/2025", 0},
      {"4/0/2025", 0},
      {"4/Xyz/2025", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTyped(c.text), c.expected) << c.text;
}

TEST_F(DatesTest, TypedDatesInAMonthFirstLocale) {
  UseLocale(LocaleSettings::EnglishMonthFirst());
  DateFields today = DateToFields(DateToday());
  EXPECT_EQ(ParseTyped("3/4"), MakeDate(4, 3, today.year));
  EXPECT_EQ(ParseTyped("3/4/2025"), At(4, 3, 2025));
  EXPECT_EQ(ParseTyped("Nov 3"), MakeDate(3, 11, today.year));
  // In the month-first parser a first field of 0 means no date and isn't carried back to December.
  EXPECT_EQ(ParseTyped("0/4"), 0u);
  LocaleSettings ymd = LocaleSettings::EnglishMonthFirst();
  // Must be changed before UseLocale, which initialises the formatter for the locale it is given.
  ymd.dateOrder = '2';
  ymd.shortDatePicture = "yyyy/MM/dd";
  UseLocale(ymd);
  EXPECT_EQ(ParseTyped("2025/3/4"), At(4, 3, 2025));
  // Without a date order, longer texts give no date.
  gNumFormatter->mDateOrder = 0;
  EXPECT_EQ(ParseTyped("2025/3/4"), 0u);
}

// A four-digit text has no year, so normalising writes one in before parsing. Here the base month
// is March, and 3 + 2 = 5 is the last month that still belongs to 2024.
TEST_F(DatesTest, FourDigitDatesTakeTheYearOfTheDefaultDate) {
  // A document whose current period ended on 15 March 2024.
  InstallCurrentPeriodEnd([] { return At(15, 3, 2024); });
  // Asserted first, because every year expected below is worked out from this date.
  ASSERT_EQ(DefaultDate(), At(15, 3, 2024));
  EXPECT_EQ(ParseTyped("0305"), At(3, 5, 2024));   // May is two months after March
  EXPECT_EQ(ParseTyped("0311"), At(3, 11, 2023));  // November is more: the year before
  EXPECT_EQ(ParseTyped("0301"), At(3, 1, 2024));
  // The default date is today when the period ends later.
  InstallCurrentPeriodEnd([] { return Date1904(0xFFFFFFF0u); });
  EXPECT_EQ(DefaultDate(), DateToday());
}

TEST_F(DatesTest, SampleDocumentIsAlwaysOnItsOwnDay) {
  gSampleDocumentMarker = -1;
  EXPECT_EQ(DateToday(), At(31, 1, 2025));
  // Passing true gets past the sample document's fixed day.
  EXPECT_NE(DateToday(true), At(31, 1, 2025));
}

TEST_F(DatesTest, ClocksAndTicks) {
  PreciseTime now;
  EXPECT_EQ(PreciseSystemTime(&now), 0);
  static_assert(sizeof(now.seconds) == 8, "seconds must not wrap in 2038");
  // The two clocks are read one after the other, so a second may turn between them.
  EXPECT_LE(std::llabs(now.seconds - static_cast<long long>(std::time(nullptr))), 2);
  EXPECT_GE(now.microseconds, 0);
  EXPECT_LT(now.microseconds, 1000000);

  std::uint32_t stamp = Ticks();
  EXPECT_TRUE(TicksElapsed(stamp, 0));
  EXPECT_FALSE(TicksElapsed(stamp, 1000));
  EXPECT_TRUE(TicksElapsed(stamp - 1000, 500));  // also when the stamp wrapped below 0

  UseZone("Pacific/Auckland");
  EXPECT_EQ(LocalOffsetMinutes(At(1, 1, 2025)), 13 * 60);
  EXPECT_EQ(LocalOffsetMinutes(At(1, 7, 2025)), 12 * 60);
  UseZone("America/New_York");
  EXPECT_EQ(LocalOffsetMinutes(At(1, 1, 2025)), -5 * 60);
  // DateTimeNow and UTCDateTimeNow differ by the current offset.
  Date1904 local = DateTimeNow(), utc = UTCDateTimeNow();
  // Dates are unsigned, and in New York local time is behind UTC, so subtracting them directly
  // would wrap. As doubles the difference can be negative.
  EXPECT_NEAR(double(local) - double(utc), 60.0 * LocalOffsetMinutes(utc), 2.0);
  // A second's local time is kept, but not across a change of zone within that second.
  UseZone("Pacific/Auckland");
  local = DateTimeNow();
  utc = UTCDateTimeNow();
  EXPECT_NEAR(double(local) - double(utc), 60.0 * LocalOffsetMinutes(utc), 2.0);
  // Auckland is at least 12 hours ahead of UTC, so a local time kept from New York would miss this
  // by many hours.
  EXPECT_GE(double(local) - double(utc), 12 * 3600.0 - 2);
}

TEST_F(DatesTest, DateToTmFillsCalendarFields) {
  std::tm tm{};
  DateToTm(&tm, At(4, 3, 2025, 13, 5, 9));
  // The C fields count years from 1900 and months from 0, so 2025 is 125 and March is 2.
  EXPECT_EQ(tm.tm_year, 125);
  EXPECT_EQ(tm.tm_mon, 2);
  EXPECT_EQ(tm.tm_mday, 4);
  EXPECT_EQ(tm.tm_hour, 13);
  EXPECT_EQ(tm.tm_wday, 2);
  // 4 March would be day 62 counted from 0, but DateToTm doesn't work out the day of the year, so
  // a format that prints it can't rely on this field.
  EXPECT_EQ(tm.tm_yday, 0);
  EXPECT_EQ(tm.tm_isdst, 0);
}

}  // namespace
