#include "foundation/spelling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/param_text.h"
#include "foundation/pstring_test_util.h"

namespace {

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
    CountryType = 0;
  }
};

TEST_F(Spelling, FillsPlaceholders) {
  P name("Acme Ltd"), code("^1"), empty("");
  ParamText(name.s, code.s, empty.s, nullptr);
  P folder("Samples");
  SetStartupFolderName(folder.s);
  // ^2 is empty and ^3 unset: both removed. A parameter's own "^1" is not filled again.
  EXPECT_EQ(Localised("Open “^0” [^1] (^2^3)"), "Open “Acme Ltd” [^1] ()");
  EXPECT_EQ(Localised("^4 / ^5 / ^6 / ^7"), "Brantovale / Samples / Brantovale Custom Plug-Ins / Ctrl");
  EXPECT_EQ(Localised("^9"), "Brantovale Zint");
  EXPECT_EQ(Localised("ends with ^"), "ends with ^");
  LocaliseSpelling(nullptr);
}

TEST_F(Spelling, PlaceholderThatWouldReach254BytesIsRemoved) {
  P long20(std::string(20, 'p'));
  ParamText(long20.s, nullptr, nullptr, nullptr);
  EXPECT_EQ(Localised(std::string(231, 'x') + "^0").size(), 251u);  // 231 + 20 = 251 fits
  EXPECT_EQ(Localised(std::string(234, 'x') + "^0"), std::string(234, 'x'));  // 254 would not
}

TEST_F(Spelling, AmericanSpellingOnlyForTheUnitedStates) {
  const std::string british = "Colour of the Centre: finalising the organisation's cheques; Enquiry. Realism!";
  EXPECT_EQ(Localised(british), british);
  CountryType = 3;
  EXPECT_EQ(Localised(british), "Color of the Center: finalizing the organization's checks; Inquiry. Realism!");
  EXPECT_EQ(Localised("CENTRED, recolour, advise, Finalise"), "CENTERED, recolour, advise, Finalize");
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
  const Case cases[] = {
      {"gbp", 0, "pound", "pounds", "penny", "pence"},
      {"EUR", 2, "euro", "euro", "cent", "cents"},
      {"INR", 0, "rupee", "rupees", "paisa", "paisa"},
      {"QQQ", 2, "dollar", "dollars", "cent", "cents"},  // unknown code
      {"", 2, "pound", "pounds", "penny", "pence"},
      {"", 13, "rupee", "rupees", "paisa", "paisa"},
      {"", 16, "euro", "euro", "cent", "cents"},
      {"", 3, "dollar", "dollars", "cent", "cents"},
  };
  for (const Case& c : cases) {
    CountryType = c.country;
    P code(c.code);
    EXPECT_STREQ(CurrencyUnitWord(code.s, false), c.unit) << c.code << c.country;
    EXPECT_STREQ(CurrencyUnitWord(code.s, true), c.units) << c.code << c.country;
    EXPECT_STREQ(CurrencySubunitWord(code.s, false), c.subunit) << c.code << c.country;
    EXPECT_STREQ(CurrencySubunitWord(code.s, true), c.subunits) << c.code << c.country;
  }
  CountryType = 16;
  EXPECT_STREQ(CurrencyUnitWord(nullptr, true), "euro");
}

}  // namespace
