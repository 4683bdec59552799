// The line arithmetic against amounts worked out by hand: a line's tax from its net or its
// gross at a rate (half cents, an all-tax code, out-of-range totals), typed percentages, the
// totals over lines by type, and the footer cells by layout.
#include "books/line_amounts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "accounting/detail_lines.h"
#include "foundation/money.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/record_test_util.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// Detail lines on a scratch document of the current schema.
class LineAmounts : public record_test::RecordDatabaseTest {
 public:
  LineAmounts() : RecordDatabaseTest(&CurrentSchema()) {}
  // The caller owns the line: a test wraps it in Owned or lets Lines dispose of it. The selection
  // is attached before Clear runs, so the line already has it by then.
  CDetail* NewLine() {
    auto* line = static_cast<CDetail*>(NewRecordForTable(kDetailTable));
    line->AttachSelection(NewSelection(kDetailTable));
    line->ownsSelection = 1;
    line->Clear();
    return line;
  }
};

struct Amounts {
  double net, tax, gross;
};

// The net goes through RNet because the side that holds it depends on the type, while tax and
// gross have one field each.
Amounts Of(CDetail& line, std::uint16_t type) {
  return {line.RNet(type), line.GetNumber(DetailFields::Tax), line.GetNumber(DetailFields::Gross)};
}

TEST_F(LineAmounts, TaxFollowsTheNetOrTheGrossAtTheRate) {
  // An infinite rate stands for an all-tax code: the whole amount is tax and the net ends at 0.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    std::uint16_t type;
    double net, gross, rate;
    bool fromGross;
    Amounts expected;
  };
  // Halves show the rounding rule: 6187.50 × 0.15 is 928.125 and goes down to 928.12, while
  // 2812.50 × 0.15 is 421.875 and goes up to 421.88. From a gross of 100, 100 / 1.15 gives
  // 86.9565, so the net is 86.96 and the tax 13.04, which together make 100 again.
  const Case cases[] = {
      {"15% from the net of a sale", kTransDI, 100, 0, 0.15, false, {100, 15, 115}},
      {"15% from the net of a purchase", kTransCI, 180, 0, 0.15, false, {180, 27, 207}},
      {"half a cent rounds to the even cent: down", kTransDI, 6187.50, 0, 0.15, false, {6187.50, 928.12, 7115.62}},
      {"half a cent rounds to the even cent: up", kTransDI, 2812.50, 0, 0.15, false, {2812.50, 421.88, 3234.38}},
      {"15% from the gross", kTransDI, 0, 57.50, 0.15, true, {50, 7.50, 57.50}},
      {"from a gross that does not divide: net, tax and gross still add up", kTransDI, 0, 100, 0.15, true,
       {86.96, 13.04, 100}},
      {"an exempt code", kTransCP, 4200, 0, 0, false, {4200, 0, 4200}},
      {"an all-tax code from the net makes the whole net tax", kTransCP, 40, 0, kInf, false, {0, 40, 40}},
      {"an all-tax code from the gross", kTransCR, 0, 12.34, kInf, true, {0, 12.34, 12.34}},
      {"a negative line (a credit)", kTransDI, -20, 0, 0.15, false, {-20, -3, -23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Owned<CDetail> owned(NewLine());
    CDetail& line = *owned;
    line.WNet(c.net, c.type);
    SetMoneyField(line, DetailFields::Gross, c.gross);
    // The return value tells an all-tax code from a finite rate, so it must be true just for the
    // infinite cases.
    EXPECT_EQ(RecalcLineTax(line, c.type, c.fromGross, c.rate), std::isinf(c.rate));
    const Amounts got = Of(line, c.type);
    EXPECT_NEAR(got.net, c.expected.net, 0.00001);
    EXPECT_NEAR(got.tax, c.expected.tax, 0.00001);
    EXPECT_NEAR(got.gross, c.expected.gross, 0.00001);
    // Checked on the stored amounts themselves, so a net and a tax rounded separately cannot drift
    // a cent from the gross.
    EXPECT_NEAR(got.net + got.tax, got.gross, 0.00001);
  }
}

TEST_F(LineAmounts, AnOutOfRangeTotalZeroesTheLine) {
  Owned<CDetail> owned(NewLine());
  CDetail& line = *owned;
  // At 15% this net would need a tax of 13.5 billion and a gross of 103.5 billion. The line must
  // then read 0 in all three amounts, not keep a net without its tax.
  line.WNet(90000000000.0, kTransDI);
  RecalcLineTax(line, kTransDI, false, 0.15);
  const Amounts got = Of(line, kTransDI);
  EXPECT_EQ(got.net, 0);
  EXPECT_EQ(got.tax, 0);
  EXPECT_EQ(got.gross, 0);
}

TEST_F(LineAmounts, APercentageIsTheNumberBeforeThePercentSign) {
  // Spaces around the number and thousands commas are accepted. Without the sign, or without a
  // number before it, the answer is nullopt, so a plain 25 stays distinct from 25%.
  EXPECT_EQ(TypedPercentage("25%"), 25.0);
  EXPECT_EQ(TypedPercentage(" 12.5 %"), 12.5);
  EXPECT_EQ(TypedPercentage("1,000%"), 1000.0);
  EXPECT_EQ(TypedPercentage("25"), std::nullopt);
  EXPECT_EQ(TypedPercentage("%"), std::nullopt);
}

// Lines of the type with net, tax and gross; owned by the test.
struct Lines {
  Lines(LineAmounts& test, std::uint16_t type, std::initializer_list<Amounts> amounts) {
    for (const Amounts& a : amounts) {
      CDetail* line = test.NewLine();
      // For a journal the sign of the net picks the side: 100 goes to Debit, -100 goes to Credit
      // as 100.
      if (type == kTransJN) {
        SetMoneyField(*line, a.net >= 0 ? DetailFields::Debit : DetailFields::Credit, std::fabs(a.net));
      } else {
        line->WNet(a.net, type);
      }
      SetMoneyField(*line, DetailFields::Tax, a.tax);
      SetMoneyField(*line, DetailFields::Gross, a.gross);
      lines.push_back(line);
    }
  }
  // The vector holds plain pointers, so the records are released here. Keep a Lines as a local: a
  // copy would dispose of the same records again.
  ~Lines() {
    for (CDetail* line : lines) line->Dispose();
  }
  std::vector<CDetail*> lines;
};

TEST_F(LineAmounts, TotalsSumTheLinesBySide) {
  Lines sale(*this, kTransDI, {{4050, 607.50, 4657.50}, {35, 5.25, 40.25}});
  const LineTotals s = SumLines(sale.lines, kTransDI, 0, false, false);
  EXPECT_NEAR(s.credits, 4085, 0.00001);
  EXPECT_NEAR(s.debits, 0, 0.00001);
  EXPECT_NEAR(s.tax, 612.75, 0.00001);
  EXPECT_NEAR(s.gross, 4697.75, 0.00001);

  // A journal's lines take their net as their gross.
  Lines journal(*this, kTransJN, {{100, 0, 0}, {-100, 0, 0}});
  const LineTotals j = SumLines(journal.lines, kTransJN, 0, false, false);
  EXPECT_NEAR(j.debits, 100, 0.00001);
  EXPECT_NEAR(j.credits, 100, 0.00001);
  EXPECT_NEAR(j.gross, 200, 0.00001);

  // An order adds its freight to its side and its total.
  Lines order(*this, kTransSO, {{100, 15, 115}});
  // The last two arguments are the freight, 20, and its tax, 3: credits 100 + 20, tax 15 + 3,
  // gross 115 + 23.
  const LineTotals o = SumLines(order.lines, kTransSO, 0, true, true, 20, 3);
  EXPECT_NEAR(o.credits, 120, 0.00001);
  EXPECT_NEAR(o.tax, 18, 0.00001);
  EXPECT_NEAR(o.gross, 138, 0.00001);
}

TEST_F(LineAmounts, TaxRoundingMovesHalfCentLinesFirstAndRefusesLargeDifferences) {
  // Exact taxes 1.005, 2.1 and 3.005 at 12.5%, stored to the even cent: 1.00, 2.10, 3.00.
  const auto rate = [](CDetail&) { return 0.125; };
  Lines three(*this, kTransDI, {{8.04, 1.00, 9.04}, {16.80, 2.10, 18.90}, {24.04, 3.00, 27.04}});
  // The gap is the fourth argument less the third, here two cents down. The two half-cent lines
  // give up one cent each and the 2.10 line stays; the gross follows its tax, 27.04 to 27.03.
  ASSERT_TRUE(AdjustTaxRounding(three.lines, kTransDI, 55.00, 54.98, rate));
  EXPECT_NEAR(three.lines[0]->GetNumber(DetailFields::Tax), 0.99, 0.00001);
  EXPECT_NEAR(three.lines[1]->GetNumber(DetailFields::Tax), 2.10, 0.00001);
  EXPECT_NEAR(three.lines[2]->GetNumber(DetailFields::Tax), 2.99, 0.00001);
  EXPECT_NEAR(three.lines[2]->GetNumber(DetailFields::Gross), 27.03, 0.00001);
  // Short by a cent with no half-cent line: the next pass takes the first line.
  Lines one(*this, kTransDI, {{16.80, 2.10, 18.90}, {16.80, 2.10, 18.90}});
  ASSERT_TRUE(AdjustTaxRounding(one.lines, kTransDI, 37.80, 37.81, rate));
  EXPECT_NEAR(one.lines[0]->GetNumber(DetailFields::Tax), 2.11, 0.00001);
  EXPECT_NEAR(one.lines[1]->GetNumber(DetailFields::Tax), 2.10, 0.00001);
  // A total typed with more decimals still ends; three cents over two lines is refused.
  EXPECT_TRUE(AdjustTaxRounding(one.lines, kTransDI, 37.81, 37.8149, rate));
  // A refusal must leave the lines alone, so the first tax is still the 2.11 of the earlier
  // adjustment.
  EXPECT_FALSE(AdjustTaxRounding(one.lines, kTransDI, 37.81, 37.78, rate));
  EXPECT_NEAR(one.lines[0]->GetNumber(DetailFields::Tax), 2.11, 0.00001);
}

TEST_F(LineAmounts, TheFooterShowsTheTotalsWhereTheLayoutHasThem) {
  LineTotals t;
  t.debits = 10;
  t.credits = 20;
  t.tax = 3;
  t.gross = 23;
  const auto extensionColumn = [](std::int16_t field) { return field == DetailFields::Debit ? 10 : -1; };
  struct Case {
    const char* what;
    std::uint16_t type;
    std::int16_t kind;
    bool order, items, tax;
    std::int32_t lines;
    std::vector<FooterCell> expected;
  };
  // Each expected cell is a column, a row and its text. The sale shows its credits, 20.00, the
  // purchase its debits, 10.00. Without tax the tax cell is expected with an empty text, not left
  // out. Transfer and revaluation show debits less credits, 10 - 20 = -10.00.
  const Case cases[] = {
      {"account lines of a sale", kTransDI, 0, false, false, true, 1, {{5, 1, "3.00"}, {6, 1, "23.00"}, {3, 1, "20.00"}}},
      {"account lines of a purchase without tax", kTransCI, 0, false, false, false, 1,
       {{5, 1, ""}, {6, 1, "23.00"}, {3, 1, "10.00"}}},
      {"item lines", kTransDI, 0, false, true, true, 3, {{6, 1, "20.00"}, {6, 2, "3.00"}, {6, 3, "23.00"}, {3, 1, ""}}},
      {"an order", kTransPO, 0, true, true, true, 3, {{10, 1, "10.00"}, {10, 2, "3.00"}, {10, 3, "23.00"}}},
      {"a general journal", kTransJN, 0, false, false, true, 1, {{3, 1, "10.00"}, {4, 1, "20.00"}}},
      {"a transfer journal", kTransJN, 6, false, true, true, 1, {{4, 1, "-10.00"}}},
      {"a revaluation", kTransJN, 7, false, true, true, 1, {{5, 1, "-10.00"}}},
      {"a make journal: the larger side", kTransJN, 1, false, true, true, 1, {{4, 1, "20.00"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FooterCells(t, c.type, c.kind, c.order, c.items, c.lines, c.tax, extensionColumn), c.expected);
  }
}

}  // namespace
