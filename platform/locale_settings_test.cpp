#include "platform/locale_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

TEST(LocaleSettingsTest, PicturesFormatEveryField) {
  LocaleSettings settings = LocaleSettings::EnglishDayFirst();
  LocaleDateTime when;
  when.year = 2025;
  when.month = 3;
  when.day = 4;
  when.weekday = 2;
  when.hour = 13;
  when.minute = 5;
  when.second = 9;
  struct Case {
    const char* picture;
    const char* expected;
  };
  const Case cases[] = {
      {"d dd ddd dddd", "4 04 Tue Tuesday"},
      {"M MM MMM MMMM", "3 03 Mar March"},
      {"y yy yyyy", "25 25 2025"},
      {"h hh H HH m mm s ss t tt", "1 01 13 13 5 05 9 09 P PM"},
      {"h':'mm' 'tt", "1:05 PM"},
      {"dd MMMM yyyy", "04 March 2025"},
      {"MMMM dd',' yyyy", "March 04, 2025"},
      {"'d''s' d", "d's 4"},
      {"''", "'"},
      {"'open", "open"},
  };
  for (const Case& c : cases) EXPECT_EQ(LocaleFormatPicture(settings, c.picture, when), c.expected) << c.picture;
  when.hour = 0;
  EXPECT_EQ(LocaleFormatPicture(settings, "h tt", when), "12 AM");
  when.hour = 12;
  EXPECT_EQ(LocaleFormatPicture(settings, "h tt", when), "12 PM");
}

TEST(LocaleSettingsTest, EnvironmentLocaleFillsWhatItKnows) {
  const char* saved = std::getenv("LC_ALL");
  std::string savedValue = saved ? saved : "";
  setenv("LC_ALL", "C", 1);
  LocaleSettings settings = LocaleSettingsFromEnvironment();
  if (saved) setenv("LC_ALL", savedValue.c_str(), 1);
  else unsetenv("LC_ALL");
  // The C locale's "%m/%d/%y", and the English defaults where it has nothing (currency,
  // thousands separators).
  EXPECT_EQ(settings.shortDatePicture, "MM/dd/yy");
  EXPECT_EQ(settings.dateOrder, '0');
  EXPECT_EQ(settings.decimalSeparator, ".");
  EXPECT_EQ(settings.monetaryThousandsSeparator, ",");
  EXPECT_EQ(settings.currencySymbol, "$");
  EXPECT_EQ(settings.monthNames[10], "November");
  EXPECT_EQ(settings.abbreviatedDayNames[0], "Sun");
  EXPECT_EQ(settings.amDesignator, "AM");
}

TEST(LocaleSettingsTest, CLocaleGuardSwitchesPrintfAndPutsTheLocaleBack) {
  locale_t before = uselocale(locale_t(0));
  {
    StCLocale cLocale;
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 2.5);
    EXPECT_STREQ(text, "2.5");
    EXPECT_EQ(uselocale(locale_t(0)), StCLocale::Handle());
  }
  EXPECT_EQ(uselocale(locale_t(0)), before);
}

}  // namespace
