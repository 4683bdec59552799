// Report settings: caller pairs become fixed constants of the right kind, custom controls
// follow variables of their names, and a file remembers a popup's choice.
#include "reports/run/report_settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/associative_list.h"
#include "foundation/blob_list.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "script/identifier.h"
#include "script/name_table.h"

namespace {

// Searches the table and its parents; null means that the name is missing or belongs to an
// identifier that is not a variable.
CVariable* Find(CNameTable& names, const std::string& name) {
  Str255 key;
  StringToPStr(name, key);
  CIdentifier* found = CNameTable::Lookup(&names, key, kWholeChain);
  return found ? found->AsVariable() : nullptr;
}

class ReportSettingsTest : public testing::Test {
 protected:
  // The test framework calls this before the fixture's members are destroyed, so the table still
  // exists while its settings are disposed of.
  void TearDown() override { DisposeReportSettings(names); }
  CNameTable names{nullptr, "caller"};
};

TEST_F(ReportSettingsTest, PairValuesBecomeDatesNumbersOrTexts) {
  struct Case {
    const char* value;
    std::int32_t kind;
    std::string text;  // the text, or the number / date as "%.10g" / YYYYMMDD
  };
  // Eight digits make a date only when the calendar has that day: 20240229 is a leap day, but
  // month 13 and 30 February fall back to numbers, as do eight zeros. Commas are dropped from a
  // number, yet ",." holds no digit and stays text, and so does a value with a dash or letter
  // inside.
  const Case cases[] = {
      {"123456", kValueNumber, "123456"},     {"20240229", kValueDate, "20240229"},
      {"20241301", kValueNumber, "20241301"}, {"20240230", kValueNumber, "20240230"},
      {"1,234.5", kValueNumber, "1234.5"},    {"12-3", kValueText, "12-3"},
      {"12a", kValueText, "12a"},             {"", kValueText, ""},
      {",.", kValueText, ",."},               {"00000000", kValueNumber, "0"},
  };
  AssociativeList pairs;
  // Each case gets a name of its own, v0 upwards, because a repeated name would keep only its
  // first value.
  for (std::size_t i = 0; i < std::size(cases); ++i) pairs.Add("v" + std::to_string(i), cases[i].value);
  SetReportSettingsFromPairs(names, pairs);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].value);
    CVariable* variable = Find(names, "v" + std::to_string(i));
    ASSERT_NE(variable, nullptr);
    EXPECT_FALSE(variable->IsAssignable()) << "a caller's value is a constant";
    // A mismatch must stop the test here, since the branches below read the payload member that
    // belongs to the expected kind.
    ASSERT_EQ(variable->mValue.kind, cases[i].kind);
    if (cases[i].kind == kValueNumber) {
      char text[64];
      std::snprintf(text, sizeof text, "%.10g", variable->mValue.payload.number);
      EXPECT_EQ(text, cases[i].text);
    } else if (cases[i].kind == kValueDate) {
      Str255 text;
      FmtDtoP_Fixed(kDateStyleDigits, variable->mValue.payload.date, text);
      EXPECT_EQ(PStrToString(text), cases[i].text);
    } else {
      std::string text;
      variable->GetStringValue(text);
      EXPECT_EQ(text, cases[i].text);
    }
  }
}

TEST_F(ReportSettingsTest, NamesAreCutAndTheFirstPairOfANameWins) {
  AssociativeList pairs;
  // Forty bytes, so eight more than the 32 a name keeps; the lookups below use the cut form.
  const std::string longName(40, 'n');
  pairs.Add(longName, "long");
  pairs.Add("Region", "North");
  pairs.Add("REGION", "South");
  // A name whose 32nd byte is inside a two-byte character loses the whole character.
  pairs.Add(std::string(31, 'x') + "\xC3\xA9tail", "cut");
  // Longer than the 255 bytes a text value may hold, so the last 45 are lost.
  pairs.Add("Value", std::string(300, 'v'));
  SetReportSettingsFromPairs(names, pairs);
  ASSERT_NE(Find(names, std::string(32, 'n')), nullptr);
  // Checks the stored name itself, as a successful lookup alone would not show its length.
  EXPECT_EQ(PStrToString(Find(names, std::string(32, 'n'))->mName), std::string(32, 'n'));
  std::string text;
  // The lookup ignores case, so "Region" and "REGION" are one name and the later "South" is
  // dropped.
  Find(names, "region")->GetStringValue(text);
  EXPECT_EQ(text, "North");
  // The 31 letters and the two-byte character make 33 bytes; a plain cut at 32 would leave half a
  // character, so the name ends at 31.
  EXPECT_NE(Find(names, std::string(31, 'x')), nullptr);
  Find(names, "Value")->GetStringValue(text);
  EXPECT_EQ(text.size(), 255u);
}

// Only a first colon with text after it cuts the label, so "a:b:c" becomes "a". A leading digit is
// replaced but a later one stays, as "2nd Copy" and "Col 2" show, and an empty label gives an
// empty name.
TEST(ControlVariableNameTest, FollowsTheLabelRules) {
  const std::pair<const char*, const char*> cases[] = {
      {"Region", "Region"},        {"Region:", "Region_"},      {"Region: north", "Region"},
      {"2nd Copy", "_nd_Copy"},    {"Omit zero?", "Omit_zero_"}, {"a:b:c", "a"},
      {"Col 2", "Col_2"},          {"", ""},
  };
  for (const auto& [label, name] : cases) EXPECT_EQ(ControlVariableName(label), name) << label;
}

TEST_F(ReportSettingsTest, ControlsTakeTheValuesOfTheirVariables) {
  AssociativeList pairs;
  pairs.Add("Region", "North");
  pairs.Add("Copies", "2.6");
  pairs.Add("Stmt_Date", "20240131");
  SetReportSettingsFromPairs(names, pairs);
  CNameTable inner(&names, "inner");  // found through the parent table too
  // The labels cover a trailing colon, a plain name, a space that becomes '_' and a name no pair
  // supplies. The starting texts "South" and "keep" reveal whether a control was left alone.
  std::vector<CCustomControl> controls = {{1, "Region:", "", "South", ""},
                                          {1, "Copies", "", "1", ""},
                                          {3, "Stmt Date", "", "", ""},
                                          {1, "Unnamed", "", "keep", ""}};
  UpdateControlsFromNames(controls, &inner);
  EXPECT_EQ(controls[0].valueText, "South") << "\"Region:\" is the variable Region_";
  // The number 2.6 is written without decimals, which rounds it to 3.
  EXPECT_EQ(controls[1].valueText, "3");
  // "Stmt Date" finds Stmt_Date, and the date is written back in the same eight digits it was read
  // from.
  EXPECT_EQ(controls[2].valueText, "20240131");
  EXPECT_EQ(controls[3].valueText, "keep");
  // Now text follows the colon, so the label is cut to "Region" and the control takes the value it
  // missed before.
  controls[0].label = "Region: where";
  UpdateControlsFromNames(controls, &inner);
  EXPECT_EQ(controls[0].valueText, "North");
}

TEST(PopupChoiceTest, AFileRemembersTheChosenItem) {
  StBlobList owner;  // the list's resources go with it
  CBlobList& resources = owner.list;
  const std::vector<std::string> items = {"Screen", "Printer", "PDF"};
  // A missing resource reads as no match, which selects the first item.
  EXPECT_EQ(FindSavedPopupChoice(resources, items, 300), 1) << "no resource";
  SavePopupChoice(resources, "PDF", 300);
  EXPECT_EQ(FindSavedPopupChoice(resources, items, 300), 3);
  SavePopupChoice(resources, "Printer", 300);
  EXPECT_EQ(FindSavedPopupChoice(resources, items, 300), 2) << "the resource is replaced, not added to";
  // The saved text "Printer" is not among these items, so the choice falls back to 1 even though
  // the resource exists.
  EXPECT_EQ(FindSavedPopupChoice(resources, {"Fax"}, 300), 1);
  // Choices are kept by resource id, so what was saved under 300 does not show under 301.
  EXPECT_EQ(FindSavedPopupChoice(resources, items, 301), 1);
}

}  // namespace
