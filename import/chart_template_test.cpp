// Chart templates read for one country: the effective letter and its column, the accounts a
// country leaves out, the tax codes and heading flags the plain chart text carries, the tax
// renamed for the country and the names the templates show as.
#include "import/chart_template.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Columns: A N X G S U C c E V F q M. OVERSEAS is not in the UK's chart; INTEREST takes the
// default code where its column is empty; HEAD is heading only.
const std::string kTemplate =
    "!AN-G---------\tTest\tTYPE\tDEPT\t\tCategory\tPL\t\tA\tN\t-\tG\t-\t-\t-\t-\t-\t-\t-\t-\t-\n"
    "/A comment\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    "#Income\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    "HEAD\tIncome\tIN\t\t*\t\tPL\t1\tG\tG\t\tV\t\t\t\t\t\t\t\t\t\n"
    "SALES\tSales\tIN\t\t*\tSAL\tPL\t0\tG\tG\t\tV\t\t\t\t\t\t\t\t\t\n"
    "INTEREST\tInterest\tIN\t\tE\t\tPL\t0\tF\t\t\t\t\t\t\t\t\t\t\t\t\n"
    "OVERSEAS\tExport Sales\tIN\t\t*\t\tPL\t0\tF\tZ\t\t-\t\t\t\t\t\t\t\t\t\n"
    "GSTPAID\tGST Paid\tGP\t\t*\t\t\t0\t\t\t\t\t\t\t\t\t\t\t\t\t\n"
    ">s\tSALES\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\n";

TEST(ChartTemplateTest, TheEffectiveLetterPicksTheColumn) {
  struct Case {
    char country;
    const char* province;
    char letter;
    int column;
  } cases[] = {{'A', "", 'A', 0},  {'N', "", 'N', 1},  {'G', "", 'G', 3},   {'U', "", 'U', 5},
               {'C', "AB", 'C', 6}, {'C', "ON", 'c', 7}, {'C', "NL", 'c', 7}, {'C', "QC", 'q', 11},
               {'M', "", 'M', 12}, {'Z', "", 'Z', 1},  {'N', "QC", 'N', 1}};
  for (const Case& c : cases) {
    const char letter = EffectiveChartLetter(c.country, c.province);
    EXPECT_EQ(letter, c.letter) << c.country << c.province;
    EXPECT_EQ(ChartTemplateColumn(letter), c.column) << c.country << c.province;
  }
}

TEST(ChartTemplateTest, OnlyTheLettersOfTheHeaderAreServed) {
  EXPECT_TRUE(ChartTemplateServes(kTemplate, 'A'));
  EXPECT_TRUE(ChartTemplateServes(kTemplate, 'G'));
  EXPECT_FALSE(ChartTemplateServes(kTemplate, 'M'));
  EXPECT_FALSE(ChartTemplateServes(kTemplate, '-'));
  EXPECT_FALSE(ChartTemplateServes("/no header\n", 'A'));
  EXPECT_FALSE(ChartTemplateServes("!AN", 'G')) << "a header cut short serves only what it holds";
}

TEST(ChartTemplateTest, ACountrysChartTakesItsColumnsCodesAndLeavesOutItsDashes) {
  EXPECT_EQ(ChartTemplateAsPlainChart(kTemplate, 'G'),
            "/A comment\r#Income\r"
            "HEAD\tIncome\tIN\t\tV\t\tPL\t\t\t\t\t\t\t\t1\r"
            "SALES\tSales\tIN\t\tV\tSAL\tPL\t\t\t\t\t\t\t\t0\r"
            "INTEREST\tInterest\tIN\t\tE\t\tPL\t\t\t\t\t\t\t\t0\r"
            "GSTPAID\tGST Paid\tGP\t\t*\t\t\t\t\t\t\t\t\t\t0\r"
            ">s\tSALES\r");
  const std::string australia = ChartTemplateAsPlainChart(kTemplate, 'A');
  EXPECT_NE(australia.find("OVERSEAS\tExport Sales\tIN\t\tF\t"), std::string::npos);
  EXPECT_NE(australia.find("INTEREST\tInterest\tIN\t\tF\t"), std::string::npos);
  // A letter without a column of its own reads New Zealand's.
  EXPECT_EQ(ChartTemplateAsPlainChart(kTemplate, 'Z'), ChartTemplateAsPlainChart(kTemplate, 'N'));
}

TEST(ChartTemplateTest, TheTaxTakesTheCountrysName) {
  EXPECT_EQ(ChartTextWithTaxName("GSTPAID\tGST Paid, gst and Gst", "VAT"), "VATPAID\tVAT Paid, VAT and VAT");
  EXPECT_EQ(ChartTextWithTaxName("GSTHOLD\tGST Holding", "HST"), "HSTHOLD\tHST Holding");
  EXPECT_EQ(ChartTextWithTaxName("GST Paid", "GST"), "GST Paid");
  EXPECT_EQ(ChartTextWithTaxName("GST Paid", "Tax"), "Tax Paid");
  EXPECT_EQ(ChartTextWithTaxName("GS", "VAT"), "GS");
}

TEST(ChartTemplateTest, ResourceNamesShowAsKindsOfBusiness) {
  EXPECT_EQ(ChartTemplateDisplayName("GENERAL_BUSINESS"), "General Business");
  EXPECT_EQ(ChartTemplateDisplayName("GENERAL_BUSINESS_"), "General Business ");
  EXPECT_EQ(ChartTemplateDisplayName("FARM0ORCHARD"), "Farm-orchard");
  EXPECT_EQ(ChartTemplateDisplayName("PRIMARY_SCHOOL__"), "Primary School  ");
}

}  // namespace
