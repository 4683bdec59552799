/*
 * Runs texts through LocaliseSpelling and checks the country, tax, report and currency lookups
 * beside it. Alert parameters, CountryType and the tax names are shared by the whole process, so
 * the fixture clears them after each test, and a test that doesn't choose a country runs as New
 * Zealand. Expected words come from the data tables, so a change to a table can fail a test here
 * without a change to the code.
 */
#include "foundation/spelling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/param_text.h"
#include "foundation/pstring_test_util.h"

namespace {

// Takes the length byte after the call, since localising can lengthen or shorten the text.
std::string Localised(const std::string& text) {
  P p(text);
  LocaliseSpelling(p.s);
  return std::string(reinterpret_cast<const char*>(p.s + 1), p.s[0]);
}

class Spelling : public testing::Test {
 protected:
  void SetUp() override { ClearAlertParameters(); }
  void TearDown() override {
    ClearAlertParameters();
    ResetLocalisation();
  }
};

TEST_F(Spelling, FillsPlaceholders) {
  P name("Acme Ltd"), code("^1"), empty("");
  // The arguments fill ^0 to ^3 in order, so ^1 has the literal value "^1", which shows that the
  // backward scan doesn't fill it a second time.
  ParamText(name.s, code.s, empty.s, nullptr);
  // ^2 is empty and ^3 unset: both removed. A parameter's own "^1" is not filled again.
  EXPECT_EQ(Localised("Open “^0” [^1] (^2^3)"), "Open “Acme Ltd” [^1] ()");
  EXPECT_EQ(Localised("^4 / ^5 / ^6 / ^7"),
            "Brantovale / Brantovale 9 Standard Plug-Ins / Brantovale Custom Plug-Ins / Ctrl");
  EXPECT_EQ(Localised("^9"), "Brantovale Zint");
  EXPECT_EQ(Localised("ends with ^"), "ends with ^");
  EXPECT_EQ(Localised("^x stays"), "^x stays");
  EXPECT_EQ(Localised("Delete ^0?"), "Delete Acme Ltd?");
  P ellipsis("Acme\x85");
  // The 0x85 byte becomes the last byte of the filled text, which is what turns it into three
  // dots.
  ParamText(ellipsis.s, nullptr, nullptr, nullptr);
  EXPECT_EQ(Localised("Saving ^0"), "Saving Acme...");
  ClearAlertParameters();
  EXPECT_EQ(Localised("Delete ^0?"), "Delete ?");
  // Passes if it returns without touching the null pointer.
  LocaliseSpelling(nullptr);
}

// The limit for parameters counts the placeholder: 234 + 2 + 20 = 256 is too long, so "^0" just
// disappears. Fixed texts are cut instead: after 250 bytes, 255 - 250 = 5 remain, enough for
// "Brant".
TEST_F(Spelling, TextStaysWithin255Bytes) {
  P long20(std::string(20, 'p'));
  ParamText(long20.s, nullptr, nullptr, nullptr);
  EXPECT_EQ(Localised(std::string(231, 'x') + "^0").size(), 251u);             // 231 + 2 + 20 < 254
  EXPECT_EQ(Localised(std::string(234, 'x') + "^0"), std::string(234, 'x'));  // would reach 254
  // A fixed text is cut to the room left.
  EXPECT_EQ(Localised(std::string(250, 'x') + "^5"), std::string(250, 'x') + "Brant");
}

TEST_F(Spelling, BackslashesAndPlatformAlternatives) {
  // The second path keeps its backslashes because of the colon after "C". In the row with two
  // groups only the first is resolved, and the malformed groups stay as they are.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"one\\two", "one two"},
      {"C:\\Books\\file", "C:\\Books\\file"},
      {"Save {Command,Ctrl}-S", "Save Ctrl-S"},
      {"{Command,Ctrl}-S or {Option,Alt}", "Ctrl-S or {Option,Alt}"},
      {"{a,}", "{a,}"},  // the "}" only 3 bytes after the "{"
      {"{no comma}", "{no comma}"},
  };
  for (const auto& c : cases) EXPECT_EQ(Localised(c.text), c.shown) << c.text;
}

TEST_F(Spelling, TaxRenamedForTheCountry) {
  const std::string title = "GST Report for gst";
  EXPECT_EQ(Localised(title), title) << "New Zealand keeps GST";
  // Both spellings become "VAT": the match ignores case and the label is copied as it stands.
  LocaliseForCountry('G', "");
  EXPECT_EQ(Localised(title), "VAT Report for VAT");
  LocaliseForCountry('C', "");
  EXPECT_EQ(Localised("gst"), "Tax");
  // Type 1 lies below the first renaming type, so the text stays unchanged whatever the label is.
  LocaliseForCountry('A', "");
  EXPECT_EQ(Localised(title), title);
}

TEST_F(Spelling, AmericanSpellingOnlyForTheUnitedStates) {
  const std::string british = "Customise colour: Cheque Enquiries at the centre, analyse; finalise the organisation";
  // Run as New Zealand first, to show that the same text is left alone until the country is the
  // United States.
  EXPECT_EQ(Localised(british), british);
  EXPECT_STREQ(ChequeWord(true), "Cheque");
  LocaliseForCountry('U', "");
  EXPECT_STREQ(ChequeWord(true), "Check");
  EXPECT_STREQ(ChequeWord(false), "check");
  EXPECT_EQ(Localised(british), "Customize color: Check Inquiries at the center, analyze; finalize the organization");
  EXPECT_EQ(Localised("GST"), "Tax") << "and the tax is Tax";
}

// For Canada, QC and ON share the number label, which comes from the country's row, but differ in
// tax names, which come from the rows for "C-QC" and "C-ON".
TEST_F(Spelling, CountriesAndTaxNames) {
  const struct {
    char letter;
    const char* sublocale;
    int type;
    const char* label20;
    const char* label;
    const char* label23;
  } cases[] = {
      {'N', "", 0, "GST Reg No", "GST", "   "},
      {'C', "QC", 9, "GST#", "Tax", "QST"},
      {'C', "ON", 9, "GST#", "HST", "   "},
      {'G', "", 2, "VAT Reg No", "VAT", "   "},
      {'U', "", 3, "Sales Tax ID", "Tax", "   "},
      {'X', "", 13, "TPIN", "VAT", "   "},
      {'?', "", 0, "GST Reg No", "GST", "   "},  // not a country letter: New Zealand
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    // Without this a locale code that has no row would pass or fail on the names of the case
    // before.
    ResetLocalisation();
    LocaliseForCountry(c.letter, c.sublocale);
    EXPECT_EQ(CountryType, c.type);
    EXPECT_EQ(GetTaxNumberLabel(20), c.label20);
    EXPECT_EQ(TaxLabel(), c.label);
    EXPECT_EQ(GetTaxNumberLabel(23), c.label23);
  }
  EXPECT_EQ(CountryLocaleCode('C', "QC"), "C-QC");
  // A code without a row keeps the names it had.
  LocaliseForCountry('G', "");
  // The country type does change to 6 here; only the tax names stay those of 'G'.
  LocaliseForCountry('R', "");
  EXPECT_EQ(TaxLabel(), "VAT");
  EXPECT_EQ(GetTaxNumberLabel(99), "");
}

// Two rules meet here: VAT and GST reports are judged by the tax names, with Canada hiding both,
// and the rest by a country tag in parentheses. "(by month)" is no country, so that report stays
// visible.
TEST_F(Spelling, ReportsOfOtherCountriesAreHidden) {
  const struct {
    char letter;
    const char* report;
    bool hidden;
  } cases[] = {
      {'N', "(UK) Sales Summary", true},
      {'N', "(NZ) Sales Summary", false},
      {'N', "Sales Summary (NZ)", true},  // the tag must lead the name
      {'N', "Sales (by month)", false},
      {'N', "GST Report", false},
      {'N', "VAT Report", true},
      {'G', "VAT Report", false},
      {'G', "GST Report", true},
      {'C', "GST Report", true},
  };
  for (const auto& c : cases) {
    ResetLocalisation();
    // The empty sub-locale makes the code the bare letter, so the names are the country's general
    // ones.
    LocaliseForCountry(c.letter, "");
    EXPECT_EQ(HideReportForCountry(c.report), c.hidden) << c.letter << " " << c.report;
  }
}

TEST_F(Spelling, CurrencyWords) {
  struct Case {
    const char* code;
    int country;
    const char* unit;
    const char* units;
    const char* subunit;
    const char* subunits;
  };
  // Codes are given in both cases. "QQQ" is paired with country 2, whose own word is "pound", so
  // "dollar" proves that an unknown code doesn't fall back to the country.
  const Case cases[] = {
      {"gbp", 0, "pound", "pounds", "penny", "pence"},
      {"EUR", 2, "euro", "euro", "cent", "cents"},
      {"INR", 0, "rupee", "rupees", "paisa", "paisa"},
      {"QQQ", 2, "dollar", "dollars", "cent", "cents"},  // unknown code
      {"", 2, "pound", "pounds", "penny", "pence"},
      {"", 13, "rupee", "rupees", "paisa", "paisa"},
      {"npr", 0, "rupee", "rupees", "paisa", "paisa"},
      {"", 16, "euro", "euro", "cent", "cents"},
      {"", 3, "dollar", "dollars", "cent", "cents"},
  };
  for (const Case& c : cases) {
    // Set directly, as currency words depend on the type and not on the tax names; TearDown puts
    // it back.
    CountryType = c.country;
    P code(c.code);
    EXPECT_STREQ(CurrencyUnitWord(code.s, false), c.unit) << c.code << c.country;
    EXPECT_STREQ(CurrencyUnitWord(code.s, true), c.units) << c.code << c.country;
    EXPECT_STREQ(CurrencySubunitWord(code.s, false), c.subunit) << c.code << c.country;
    EXPECT_STREQ(CurrencySubunitWord(code.s, true), c.subunits) << c.code << c.country;
  }
  CountryType = 16;
  // A null code counts as empty, so the word comes from country 16.
  EXPECT_STREQ(CurrencyUnitWord(nullptr, true), "euro");
}

}  // namespace
