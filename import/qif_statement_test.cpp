// The QIF statement reader on statement texts: sections, record ends, fields, amounts in
// either locale, dates in both orders, references and descriptions cut to their widths.
#include "import/qif_statement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"

namespace {

std::vector<StatementLine> Read(const std::string& text, bool dayFirst = true, bool swap = false) {
  return ReadQIFStatement(text, QIFStatementOptions{dayFirst, swap});
}

TEST(QIFStatementTest, ReadsEveryFieldOfABankRecord) {
  const std::vector<StatementLine> lines =
      Read("!Type:Bank\r\nD21/12/2024\r\nT3,234.38\r\nNR0027\r\nPCorner Tool Shop\r\nMDirect credit\r\nLSales\r\n^\r\n"
           "D01/12/24\r\nT-2,070.00\r\nNRENT11\r\n^\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].type, "CR");
  EXPECT_DOUBLE_EQ(lines[0].amount, 3234.38);
  EXPECT_EQ(lines[0].date, MakeDate(21, 12, 2024));
  EXPECT_EQ(lines[0].reference, "R0027");
  EXPECT_EQ(lines[0].toFrom, "Corner Tool Shop");
  EXPECT_EQ(lines[0].description, "Direct credit");
  EXPECT_EQ(lines[1].type, "CP");
  EXPECT_DOUBLE_EQ(lines[1].amount, 2070);
  EXPECT_EQ(lines[1].date, MakeDate(1, 12, 2024));
}

// Which records give lines: the section, the amount and the record's end decide.
TEST(QIFStatementTest, OnlyEndedRecordsWithAnAmountInAReadSectionGiveLines) {
  const struct {
    const char* text;
    std::size_t lines;
  } cases[] = {
      {"D01/02/2024\nT5\n^\n", 0},                           // before any section
      {"!Type:Invoice\nT5\n^\n", 0},                         // a section that is not read
      {"!type:bank\nT5\n^\n", 1},                            // letter case ignored
      {"!Type:Ccard\nT5\n^\n!Type:Memorized\nT6\n^\n", 1},   // a later ignored section
      {"!Type:Cash\nD01/02/2024\nPNo amount\n^\n", 0},       // no T
      {"!Type:Oth\nT5\n^\nT6\n", 1},                         // the last record never ended
      {"!Type:Invst\n\n\nT5\n\n^\n", 1},                     // empty lines are nothing
      {"!Type:Bank\rT5\r^\rT6\r^\r", 2},                     // carriage returns alone
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.text).size(), c.lines) << c.text;
}

TEST(QIFStatementTest, AmountsReferencesAndTextsKeepTheirLimits) {
  const std::string memo(300, 'm');
  const std::vector<StatementLine> lines =
      Read("!Type:Bank\nT0\nN0000000012345678\nM" + memo + "\n^\nT-12.50\nPPayee\nMMemo\n^\n", true, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].type, "CP");  // 0 is money paid
  EXPECT_EQ(lines[0].amount, 0);
  EXPECT_EQ(lines[0].reference, "00012345678");
  EXPECT_EQ(lines[0].toFrom.size(), 255u);  // swapped: the memo is the to/from
  EXPECT_EQ(lines[1].description, "Payee");
  EXPECT_EQ(lines[1].toFrom, "Memo");
  EXPECT_DOUBLE_EQ(lines[1].amount, 12.5);
}

TEST(QIFStatementTest, GroupedAmountsReadTheSameWithCommaDecimals) {
  const unsigned char decimal = DecimalSeparator;
  Str255 grouping;
  std::memcpy(grouping, ThousandsSeparator, sizeof grouping);
  DecimalSeparator = ',';
  StringToPStr(".", ThousandsSeparator);
  EXPECT_EQ(NormaliseAmountText("1,234.56"), "1.234,56");
  EXPECT_EQ(NormaliseAmountText("-12,345,678.90"), "-12.345.678,90");
  EXPECT_EQ(NormaliseAmountText("5.5"), "5.5");  // too short to have a decimal part to move
  DecimalSeparator = decimal;
  std::memcpy(ThousandsSeparator, grouping, sizeof grouping);
  EXPECT_DOUBLE_EQ(Read("!Type:Bank\nT1,234.56\n^\n")[0].amount, 1234.56);
}

TEST(QIFStatementTest, DayFirstDatesTakeMissingPartsFromToday) {
  const Date1904 today = DateToday();
  EXPECT_EQ(Read("!Type:Bank\nD05/03'24\nT1\n^\n")[0].date, MakeDate(5, 3, 2024));
  EXPECT_EQ(Read("!Type:Bank\nD5/3\nT1\n^\n")[0].date, MakeDate(5, 3, DateYear(today)));
  EXPECT_EQ(Read("!Type:Bank\nD31/02/2024\nT1\n^\n")[0].date, 0u);  // no such day
}

TEST(QIFStatementTest, ALineTooLongEndsTheReadingThere) {
  const std::vector<StatementLine> lines = Read("!Type:Bank\nT1\n^\nM" + std::string(60000, 'x') + "\nT2\n^\n");
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
