// Font names: the substitution table by prefix in any letter case, the name a font number
// draws with (installed names kept, missing ones substituted, the default for 0 and beyond
// the list), and a read list's missing fonts replaced with one alert each. The tests run
// with the fonts tools/setup.sh installs (DejaVu and Liberation, which fontconfig offers
// for Arial and Times New Roman).
#include "output/font_names.h"

#include <gtest/gtest.h>

#include "platform/drawing/graphics.h"
#include "platform/ui_port.h"

namespace {

TEST(FontNamesTest, MapFontNameByPrefixInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"Helvetica Neue", "Arial"},     {"Times Roman", "Times New Roman"}, {"monaco", "Lucida Console"},
      {"Zapf Chancery", "Arial"},      {"", "Arial"},                      {"COURIER", "Courier New"},
      {"Lucida Grande", "Lucida Sans"}, {"Georgia Pro", "Georgia"},
  };
  for (const auto& [name, substitute] : cases) EXPECT_EQ(MapFontName(name), substitute) << name;
}

TEST(FontNamesTest, TheFontANumberDrawsWith) {
  if (!FontFamilyInstalled("Arial") || !FontFamilyInstalled("DejaVu Sans"))
    GTEST_SKIP() << "the test fonts are not installed";
  const std::vector<std::string> fonts = {"DejaVu Sans", "Helvetica", "No Such Font Family 42"};
  EXPECT_EQ(GetFontNameFor(fonts, 0, "Verdana"), "Verdana");
  EXPECT_EQ(GetFontNameFor(fonts, 1, "Verdana"), "DejaVu Sans");
  EXPECT_EQ(GetFontNameFor(fonts, 3, "Verdana"), "Arial");
  EXPECT_EQ(GetFontNameFor(fonts, 9, "Verdana"), "Arial");  // beyond the list: the empty name's substitute
}

TEST(FontNamesTest, MissingFontsOfAListAreReplacedWithOneAlertEach) {
  if (!FontFamilyInstalled("DejaVu Sans")) GTEST_SKIP() << "the test fonts are not installed";
  TheHeadlessUIPort().Reset();
  std::vector<std::string> fonts = {"DejaVu Sans", "Geneva Missing Family", "Times Missing Family"};
  EXPECT_TRUE(SubstituteMissingFonts(fonts, false));
  EXPECT_EQ(fonts, (std::vector<std::string>{"DejaVu Sans", "Arial", "Times New Roman"}));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 2u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message,
            "The font “Geneva Missing Family”, used in this document is not installed on your computer. A substitute "
            "font (“Arial”) will be used.");
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(SubstituteMissingFonts(fonts, false));
  std::vector<std::string> quiet = {"Geneva Missing Family"};
  EXPECT_TRUE(SubstituteMissingFonts(quiet, true));
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
}

TEST(FontNamesTest, UseFontCountsUsesAndAppendsArialToAnEmptyList) {
  std::vector<std::string> fonts;
  std::vector<std::int32_t> uses;
  UseFont(fonts, uses, 1, "Verdana");
  EXPECT_EQ(fonts, std::vector<std::string>{"Arial"});
  EXPECT_EQ(uses, std::vector<std::int32_t>{1});
  fonts.push_back("DejaVu Sans");
  const std::pair<int, std::vector<std::int32_t>> steps[] = {
      {2, {1, 1}}, {2, {1, 2}}, {7, {2, 2}} /* beyond the list: font 1 */, {0, {2, 2}}, {-3, {2, 2}}};
  for (const auto& [n, counts] : steps) {
    UseFont(fonts, uses, n, "Verdana");
    EXPECT_EQ(uses, counts) << n;
  }
  EXPECT_EQ(fonts.size(), 2u);
}

TEST(FontNamesTest, InstalledIndexesAndTheNumbersOfInstalledFonts) {
  const std::vector<std::string>& installed = InstalledFontList();
  const std::int32_t dejaVu = InstalledIndexOfName("dejavu sans");
  if (dejaVu < 0) GTEST_SKIP() << "the test fonts are not installed";
  EXPECT_EQ(installed[std::size_t(dejaVu) - 1], "DejaVu Sans");
  EXPECT_EQ(InstalledIndexOfName("No Such Font Family 42"), -1);

  std::vector<std::string> fonts = {"Helvetica", "DEJAVU SANS"};
  EXPECT_EQ(InstalledIndexOf(fonts, 2, "Verdana"), dejaVu);
  std::vector<std::int32_t> uses;
  EXPECT_EQ(UseFont(fonts, uses, 2, "Verdana"), dejaVu);
  EXPECT_EQ(NumberForInstalled(fonts, dejaVu), 2);  // found in any case, not appended
  EXPECT_EQ(NumberForInstalled(fonts, 0), 3);       // outside the installed list: "Arial", appended
  EXPECT_EQ(NumberForInstalled(fonts, std::int32_t(installed.size()) + 1), 3);
  EXPECT_EQ(fonts.back(), "Arial");
  const std::int32_t last = std::int32_t(installed.size());
  EXPECT_EQ(NumberForInstalled(fonts, last), installed.back() == "DejaVu Sans" ? 2 : 4);
  EXPECT_EQ(InstalledIndexOfName(fonts[std::size_t(NumberForInstalled(fonts, last)) - 1]), last);
}

}  // namespace
