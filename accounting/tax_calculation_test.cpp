// Tax calculation: a line's tax split into GST and secondary parts by code type, the
// shares of a composite code capped by the line's tax and by its sign, composite first and
// secondary rates, reversed rates around their changeover date, unknown codes refused.
#include "accounting/tax_calculation.h"

#include <gtest/gtest.h>

#include "accounting/gst_test_util.h"

namespace {

using gst_test::GSTBooksTest;

class TaxCalculationTest : public GSTBooksTest {
 protected:
  void SetUp() override {
    GSTBooksTest::SetUp();
    AddRate("G", 5, kTaxGST);
    AddRate("P", 7, kTaxSecondary);
    AddRate("Q", 9.975, kTaxGST);
    AddRate("T", 0, kTaxComposite, "G+P");
    AddRate("TQ", 0, kTaxComposite, "G*Q");
    AddRate("BAD", 0, kTaxComposite, "G+NONE");
    AddRate("R4", 0, kTaxReversed);
  }
  // A line of net and tax (not written).
  static OwnedRecord Line(double net, double tax) {
    OwnedRecord line = NewRecordOnSelection(kDetailTable);
    SetMoneyField(*line, DetailFields::Tax, tax);
    SetMoneyField(*line, DetailFields::Gross, net + tax);
    return line;
  }
  static Str255& P(const char* code) {
    static Str255 text;
    StringToPStr(code, text);
    return text;
  }
};

TEST_F(TaxCalculationTest, SplitsALinesTaxByTheCodesType) {
  const Date1904 day = MakeDate(1, 3, 2025);
  struct {
    const char* code;
    double net, tax, gst, pst;
  } cases[] = {
      {"G", 100, 5, 5, 0},           {"P", 100, 7, 0, 7},
      {"R4", 100, 3, 0, 0},          {"T", 100, 12, 5, 7},
      {"T", 100, 11, 5, 6},          // the second share is cut back to what is left
      {"T", -100, -12, -5, -7},      {"T", -100, -11, -5, -6},  // credits cap symmetrically
      {"T", 100, -1, 0, 0},          // shares of the wrong sign become 0
      {"TQ", 100, 15.47, 15.47, 0},  // G 5.00 and Q 10.47375 rounded, both GST
  };
  for (const auto& c : cases) {
    OwnedRecord line = Line(c.net, c.tax);
    double gst = -1, pst = -1;
    EXPECT_TRUE(CalculateByType(*table, P(c.code), *line, day, gst, pst)) << c.code;
    EXPECT_NEAR(gst, c.gst, 1e-9) << c.code << " " << c.tax;
    EXPECT_NEAR(pst, c.pst, 1e-9) << c.code << " " << c.tax;
  }
}

TEST_F(TaxCalculationTest, UnknownCodesAndComponentsAreRefusedWithNothingSplit) {
  OwnedRecord line = Line(100, 12);
  for (const char* code : {"NONE", "BAD"}) {
    double gst = -1, pst = -1;
    EXPECT_FALSE(CalculateByType(*table, P(code), *line, MakeDate(1, 3, 2025), gst, pst)) << code;
    EXPECT_EQ(gst, 0);
    EXPECT_EQ(pst, 0);
  }
}

TEST_F(TaxCalculationTest, FirstSecondaryAndReversedRates) {
  const Date1904 changeover = MakeDate(1, 1, 2024);
  OwnedRecord reversed = NewRecordOnSelection(kTaxRateTable);
  reversed->Clear();
  SetTextField(*reversed, TaxRateFields::TaxCode, "LVRC");
  const double before = 0, after = 9;
  const std::int16_t type = kTaxReversed;
  reversed->SetField(TaxRateFields::ReversedRate1, &before);
  reversed->SetField(TaxRateFields::ReversedRate2, &after);
  reversed->SetField(TaxRateFields::Date, &changeover);
  reversed->SetField(TaxRateFields::Type, &type);
  ASSERT_EQ(reversed->Write(), noErr);
  table->Load();

  const Date1904 day = MakeDate(1, 3, 2025);
  EXPECT_NEAR(FirstComponentRate(*table, P("T"), day), 0.05, 1e-12);
  EXPECT_NEAR(SecondaryRate(*table, P("T"), day), 0.07, 1e-12);
  EXPECT_NEAR(SecondaryRate(*table, P("TQ"), day), 1.05 * 1.09975 - 1 - 0.05, 1e-12);
  EXPECT_NEAR(FirstComponentRate(*table, P("P"), day), 0.07, 1e-12);
  EXPECT_EQ(SecondaryRate(*table, P("G"), day), 0);
  EXPECT_EQ(FirstComponentRate(*table, P("NONE"), day), 0);
  EXPECT_EQ(ReversedRateForCode(*table, P("LVRC"), changeover - 86400), 0);
  EXPECT_NEAR(ReversedRateForCode(*table, P("LVRC"), changeover), 0.09, 1e-12);
  EXPECT_EQ(ReversedRateForCode(*table, P("G"), day), 0);  // not a reversed code
  EXPECT_EQ(table->RateForCode(P("LVRC"), day), 0);         // the transaction bears no tax
}

}  // namespace
