// The standard codes of a new document by locale: their rates, changeover dates, types and
// control accounts (the Quebec and PST accounts included), and how they load once saved.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "accounting/tax_table.h"
#include "foundation/dates.h"
#include "records/field_numbers.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"

namespace {

using namespace record_test;

// Answers from plain fields what CreateStandardTaxRates reads through TaxDocumentSettings().
// Country letter and sublocale are both cut from locale, so one assignment keeps the three
// consistent: "C-QC" gives 'C' and "QC".
class SettingsDouble : public MTaxDocumentSettings {
 public:
  char CountryLetter() override { return locale[0]; }
  std::string LocaleCode() override { return locale; }
  // substr(2) skips the country letter and the hyphen; a bare "N" is too short and has no
  // sublocale.
  std::string Sublocale() override { return locale.size() > 2 ? locale.substr(2) : ""; }
  std::string TaxName() override { return taxName; }
  std::string PstSuspenseAccount() override { return pst; }
  std::string locale = "N", taxName = "GST", pst;
};

std::string Text(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return PStrToString(text);
}

// The one buffer behind P: each call overwrites it, so a result must be used before the next call.
Str255 gCode;
ConstStr255Param P(const std::string& text) {
  CToPStr(text.c_str(), gCode);
  return gCode;
}

class StandardRatesTest : public RecordDatabaseTest {
 protected:
  StandardRatesTest() : RecordDatabaseTest(&CurrentSchema()) {}
  void SetUp() override {
    RecordDatabaseTest::SetUp();
    SetTaxDocumentSettings(&settings);
  }
  // The settings are a member of this fixture, so the global pointer to them is dropped before
  // they are destroyed.
  void TearDown() override {
    SetTaxDocumentSettings(nullptr);
    RecordDatabaseTest::TearDown();
  }
  // Accounts must be stored before Standard runs, because the control accounts are looked up while
  // the codes are created.
  void StoreAccount(const std::string& code, const char system[3]) {
    Owned<CRecord> account = Attached(NewRecordForTable, kAccountTable);
    SetText(*account, AccountFields::Code, code);
    SetCode(*account, AccountFields::System, system);
    ASSERT_EQ(account->Write(), noErr);
  }
  // A new table of the locale's codes.
  Owned<CTaxTab> Standard(const std::string& locale) {
    settings.locale = locale;
    Owned<CTaxTab> tab(new CTaxTab);
    CreateStandardTaxRates(*tab);
    EXPECT_TRUE(tab->Changed());
    return tab;
  }
  // Entries count from 1 and come in list order, here the order of creation, each as "code:type".
  static std::string Listing(CTaxTab& tab) {
    std::string out;
    for (std::int32_t i = 1; i <= tab.EntryCount(); ++i) {
      CTaxRate& entry = *tab.EntryAt(i);
      out += (i > 1 ? " " : "") + Text(entry, TaxRateFields::TaxCode) + ":" +
             std::to_string(RawValue<std::int16_t>(entry, TaxRateFields::Type));
    }
    return out;
  }
  // Paid account first, then received, as in "2200/2100". The code must exist: the lookup is
  // dereferenced unchecked.
  static std::string Accounts(CTaxTab& tab, const char* code) {
    CTaxRate& entry = *tab.FindRate(P(code));
    return Text(entry, TaxRateFields::PaidAccount) + "/" + Text(entry, TaxRateFields::RecAccount);
  }
  SettingsDouble settings;
};

TEST_F(StandardRatesTest, CodesOfEachLocale) {
  // The locale is compared whole and by case, so "R" and "c" match no row and keep only the "*"
  // entry. "A:0" is an all-tax code: its infinite rate ends the row before a Type is written.
  struct {
    const char* locale;
    const char* listing;
  } cases[] = {
      {"N", "*:1 G:1 E:1 Z:1 A:0"},
      {"A", "*:1 G:1 I:1 C:1 ADJ:1 F:1 X:1 W:1 P:1 U:1 A:0"},
      {"C", "*:1 T:3 G:1 P:2"},
      {"C-ON", "*:1 H:1 Z:1 E:1 A:0"},
      {"C-YT", "*:1 T:1 G:1 A:0 E:1 Z:1"},
      {"U", "*:2 STA:2 CIT:2 CTY:2 USE:2 ZER:2 EXE:2 TAX:3"},
      {"R", "*:1"},
      {"c", "*:1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Listing(*Standard(c.locale)), c.listing) << c.locale;

  Owned<CTaxTab> singapore = Standard("S");
  EXPECT_EQ(singapore->EntryCount(), 26);
  // A reversed code keeps its percentages in the ReversedRate fields, so its ordinary Rate2 stays
  // 0.
  CTaxRate& reversed = *singapore->FindRate(P("LVRC"));
  EXPECT_EQ(RawValue<std::int16_t>(reversed, TaxRateFields::Type), kTaxReversed);
  EXPECT_EQ(reversed.GetNumber(TaxRateFields::Rate2), 0);
  EXPECT_EQ(reversed.GetNumber(TaxRateFields::ReversedRate2), 9);
  EXPECT_TRUE(singapore->IsStarOrKind4Code(P("LVRC")));
  EXPECT_EQ(Text(*singapore->FindRate(P("CAG")), TaxRateFields::RateName),
            "TXCA Std-rated purchase of prescribed gds subject to CA");
}

TEST_F(StandardRatesTest, RatesChangeOnTheirDatesAndAllTaxCodesLoadTyped) {
  StoreAccount("2100", "GR");
  StoreAccount("2200", "GP");
  Owned<CTaxTab> tab = Standard("N");
  CTaxRate& none = *tab->FindRate(P("*"));
  EXPECT_EQ(Text(none, TaxRateFields::RateName), "System (GST n/a)");
  // The "*" entry gets only a code, a name and a type, never accounts.
  EXPECT_EQ(Accounts(*tab, "*"), "/");
  EXPECT_EQ(Accounts(*tab, "G"), "2200/2100");
  EXPECT_EQ(Accounts(*tab, "A"), "2200/2100");
  const Date1904 changeover = MakeDate(1, 10, 2010);
  EXPECT_EQ(RawValue<Date1904>(*tab->FindRate(P("G")), TaxRateFields::Date), changeover);
  // Percentages come back as fractions: 12.5 gives 0.125 up to the last moment before the
  // changeover, and 15 gives 0.15 from the date itself.
  EXPECT_DOUBLE_EQ(tab->RateForCode(P("G"), changeover - 1), 0.125);
  EXPECT_DOUBLE_EQ(tab->RateForCode(P("G"), changeover), 0.15);
  EXPECT_EQ(RawValue<Date1904>(*tab->FindRate(P("E")), TaxRateFields::Date), 0u);
  EXPECT_EQ(tab->RateForCode(P("A"), changeover), std::numeric_limits<double>::infinity());
  // With true the popup leaves out "*" and the all-tax code "A".
  EXPECT_EQ(tab->FillTaxPopup("", true), (std::vector<std::string>{"G", "E", "Z"}));

  tab->Save();
  Owned<CTaxTab> loaded(new CTaxTab);
  loaded->Load();
  // Loading sorts by code and gives the untyped "A" type 1, which creation had left at 0.
  EXPECT_EQ(Listing(*loaded), "*:1 A:1 E:1 G:1 Z:1");
  EXPECT_EQ(Accounts(*loaded, "A"), "2200/2100");
}

TEST_F(StandardRatesTest, QuebecAndPstControlAccounts) {
  StoreAccount("2050", "GR");  // the PST suspense account comes first in code order
  StoreAccount("2100", "GR");
  StoreAccount("2110", "GR");
  StoreAccount("2200", "GP");
  StoreAccount("2210", "GP");
  settings.pst = "2050";
  Owned<CTaxTab> canada = Standard("C");
  // The suspense account 2050 is skipped in the search for "GR", so G gets 2100; P gets 2050
  // because that account has System "GR".
  EXPECT_EQ(Accounts(*canada, "G"), "2200/2100");
  EXPECT_EQ(Accounts(*canada, "P"), "2200/2050");
  EXPECT_EQ(Text(*canada->FindRate(P("T")), TaxRateFields::Combination), "G+P");

  Owned<CTaxTab> quebec = Standard("C-QC");
  EXPECT_EQ(Accounts(*quebec, "G"), "2200/2100");
  // With 2050 skipped, the "GR" accounts are 2100 and 2110; Q takes the second of each kind, hence
  // 2110 and 2210.
  EXPECT_EQ(Accounts(*quebec, "Q"), "2210/2110");
  EXPECT_NEAR(quebec->RateForCode(P("T"), MakeDate(1, 6, 2024)), 0.14975, 1e-12);
  EXPECT_NEAR(quebec->RateForCode(P("T"), MakeDate(1, 6, 2007)), 0.15975, 1e-12);

  settings.pst = "2999";  // not an account: PST goes to the GST received account
  Owned<CTaxTab> columbia = Standard("C-BC");
  // Skipping 2999 leaves out no stored account, so 2050 is now the first "GR" account and serves
  // both codes.
  EXPECT_EQ(Accounts(*columbia, "G"), "2200/2050");
  EXPECT_EQ(Accounts(*columbia, "P"), "2200/2050");
}

}  // namespace
