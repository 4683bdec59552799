#include "platform/locale_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// Sets the locale variables for a scope and puts back what was there.
class ScopedLocaleEnvironment {
 public:
  static constexpr const char* kVariables[] = {
      "LC_ALL",     "LANG",         "LC_CTYPE",       "LC_NUMERIC",        "LC_TIME",
      "LC_COLLATE", "LC_MONETARY",  "LC_MESSAGES",    "LC_PAPER",          "LC_NAME",
      "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION", "LOCPATH"};
  ScopedLocaleEnvironment() {
    for (const char* variable : kVariables) {
      const char* value = std::getenv(variable);
      mSaved.emplace_back(variable, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(variable);
    }
  }
  ~ScopedLocaleEnvironment() {
    for (const auto& [variable, value] : mSaved) {
      if (value) setenv(variable, value->c_str(), 1);
      else unsetenv(variable);
    }
  }
  // Sets the variable, or unsets it for nullptr.
  static void Set(const char* variable, const char* value) {
    if (value) setenv(variable, value, 1);
    else unsetenv(variable);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> mSaved;
};

// What the C library's own reading of the environment gives.
std::optional<LocaleSettings> SettingsThroughNewlocale() {
  locale_t locale = newlocale(LC_ALL_MASK, "", locale_t(0));
  if (!locale) return std::nullopt;
  LocaleSettings settings = LocaleSettingsOfLocale(locale);
  freelocale(locale);
  return settings;
}

// The environments that name the C locale are answered without loading it, with what
// loading it would give; any other name still goes through the C library.
TEST(LocaleSettingsTest, CLocaleShortcutAgreesWithTheCLibrary) {
  ScopedLocaleEnvironment environment;
  const char* const cNames[] = {nullptr, "", "C", "POSIX", "C.UTF-8", "C.utf8"};
  for (const char* variable : {"LC_ALL", "LANG"}) {
    for (const char* name : cNames) {
      ScopedLocaleEnvironment::Set(variable, name);
      if (std::string_view(variable) == "LC_ALL") ScopedLocaleEnvironment::Set("LANG", "C.UTF-8");
      std::optional<LocaleSettings> expected = SettingsThroughNewlocale();
      ASSERT_TRUE(expected) << variable << "=" << (name ? name : "(unset)");
      EXPECT_EQ(LocaleSettingsFromEnvironment(), *expected) << variable << "=" << (name ? name : "(unset)");
      ScopedLocaleEnvironment::Set(variable, nullptr);
      ScopedLocaleEnvironment::Set("LANG", nullptr);
    }
  }
  // Each category read, named alone beside a C LANG.
  for (const char* category : {"LC_NUMERIC", "LC_MONETARY", "LC_TIME", "LC_CTYPE"}) {
    for (const char* name : {"POSIX", "C.utf8"}) {
      ScopedLocaleEnvironment::Set("LANG", "C");
      ScopedLocaleEnvironment::Set(category, name);
      EXPECT_EQ(LocaleSettingsFromEnvironment(), SettingsThroughNewlocale()) << category << "=" << name;
      ScopedLocaleEnvironment::Set(category, nullptr);
    }
  }
  // A locale the C library cannot load fails newlocale whichever category names it: the
  // defaults, not the C locale's "MM/dd/yy".
  for (const char* category : {"LC_ALL", "LC_TIME", "LC_PAPER", "LANG"}) {
    ScopedLocaleEnvironment::Set(category, "xx_NOWHERE.UTF-8");
    EXPECT_FALSE(SettingsThroughNewlocale()) << category;
    EXPECT_EQ(LocaleSettingsFromEnvironment(), LocaleSettings()) << category;
    ScopedLocaleEnvironment::Set(category, nullptr);
  }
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
