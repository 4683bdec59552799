// The QIF statement reader on statement files: sections and record ends, every field and
// its limits, the date and amount forms of real files, reading errors that name their line
// while the rest is read, and a file that is no statement.
#include "import/qif_statement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/dates.h"
#include "import/statement_test_util.h"

namespace {

using statement_test::StatementTest;

// The texts also pin which field goes where: without the swap option the payee lands in toFrom and
// the memo in description.
TEST_F(StatementTest, TheBankFixtureReadsEveryRecordOfItsBankSection) {
  std::vector<std::string> messages;
  const StatementLines lines = Read(Fixture("bank.qif"), &messages);
  // Indexing messages[0] does no harm when the vector is empty, since gtest evaluates the streamed
  // part only when the expectation fails.
  EXPECT_TRUE(messages.empty()) << messages[0];
  // An ASSERT, not an EXPECT: it leaves the test when the count differs, so that the loop below
  // never indexes past the end of lines.
  ASSERT_EQ(lines.size(), 3u);
  // MakeDate takes day, month, year, so MakeDate(12, 2, 2024) is 12 February. The default account
  // follows the sign of the amount: money in goes to 4000, money out to 5000.
  const struct {
    const char* type;
    double amount;
    Date1904 date;
    const char* reference;
    const char* toFrom;
    const char* description;
    const char* account;
  } expected[] = {
      {"CP", -42.10, MakeDate(5, 2, 2024), "", "Corner Store & Deli", "EFTPOS 04FEB", "5000"},
      {"CR", 1500, MakeDate(12, 2, 2024), "DEP0012", "CUST Limited", "Invoice INV7", "4000"},
      {"CP", -120, MakeDate(20, 2, 2024), "104", "Power Co", "Direct debit", "5000"},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lines[i].type, expected[i].type);
    EXPECT_DOUBLE_EQ(lines[i].amount, expected[i].amount);
    EXPECT_EQ(lines[i].date, expected[i].date);
    EXPECT_EQ(lines[i].reference, expected[i].reference);
    EXPECT_EQ(lines[i].toFrom, expected[i].toFrom);
    EXPECT_EQ(lines[i].description, expected[i].description);
    // Not coded by a rule: the default account for the whole amount, to be reconciled.
    EXPECT_EQ(lines[i].account, expected[i].account);
    // The line amount is compared with AbsoluteAmount() and not with amount, because amount is
    // negative on a "CP" line, as in the -42.10 of the first record.
    EXPECT_DOUBLE_EQ(lines[i].lineAmount, lines[i].AbsoluteAmount());
    EXPECT_FALSE(lines[i].coded);
    EXPECT_FALSE(lines[i].skip);
    EXPECT_TRUE(lines[i].reconcile);
    EXPECT_FALSE(lines[i].error);
  }
}

// Which records give lines: the section, the amount and the record's end decide.
TEST_F(StatementTest, OnlyEndedRecordsWithAnAmountInAReadSectionGiveLines) {
  // Each text differs from a plain readable statement in one respect, so a wrong count points at
  // one rule. In the Ccard case the T6 record is complete but stands in a section that is skipped,
  // which leaves 1 line.
  const struct {
    const char* text;
    std::size_t lines;
  } cases[] = {
      {"!Type:Invoice\nD1/2/24\nT5\n^\n", 0},                  // a section that is not read
      {"!type:bank\nD1/2/24\nT5\n^\n", 1},                     // letter case ignored
      {"!Type:Ccard\nD1/2/24\nT5\n^\n!Type:Memorized\nT6\n^\n", 1},
      {"!Type:Cash\nD1/2/24\nPNo amount\n^\n", 0},             // no T
      {"!Type:Oth\nD1/2/24\nT5\n^\nD1/2/24\nT6\n", 1},         // the last record never ended
      {"!Type:Invst\n\n\nD1/2/24\nT5\n\n^\n", 1},              // empty lines are nothing
      {"!Type:Bank\rD1/2/24\rT5\r^\rD1/2/24\rT6\r^\r", 2},     // carriage returns alone
  };
  // EXPECT_EQ lets the loop go on after a failure, and the streamed text tells which case it was.
  for (const auto& c : cases) EXPECT_EQ(Read(c.text).size(), c.lines) << c.text;
}

// Three records share one file read with the swap on: an over-long reference and memo, a plain
// payee and memo, and a payee that is not UTF-8.
TEST_F(StatementTest, ReferencesAndTextsKeepTheirLimitsAndTheSwapOption) {
  StatementReadOptions swapped = ReadOptions();
  swapped.swapPayeeAndMemo = true;
  // 300 bytes is past the limit of 255 for texts, so the cut must show in the size checked below.
  const std::string memo(300, 'm');
  const StatementLines lines =
      Read("!Type:Bank\nD1/2/24\nT0\nN0000000012345678\nM" + memo + "\n^\nD1/2/24\nT-12.50\nPPayee\nMMemo\n^\n"
           "D1/2/24\nT3\nPCaf\xE9\n^\n",
           nullptr, swapped);
  ASSERT_EQ(lines.size(), 3u);
  // The type comes from the sign, and zero falls on the side of money paid, so T0 still gives a
  // line.
  EXPECT_EQ(lines[0].type, "CP");  // 0 is money paid
  // The reference has 16 digits and its end is kept, not its start: the first five zeros go and 11
  // characters stay.
  EXPECT_EQ(lines[0].reference, "00012345678");
  EXPECT_EQ(lines[0].toFrom.size(), 255u);  // swapped: the memo is the to/from
  EXPECT_EQ(lines[1].description, "Payee");
  EXPECT_EQ(lines[1].toFrom, "Memo");
  EXPECT_DOUBLE_EQ(lines[1].amount, -12.5);
  // The single byte E9 followed by a line end is not valid UTF-8, so the text is converted from
  // Windows-1252, where E9 is an e with an acute accent; in UTF-8 that takes the two bytes C3 A9.
  EXPECT_EQ(lines[2].description, "Caf\xC3\xA9");  // Windows-1252 read as such
}

// A result of 0 stands for a refused text. Two-digit years fall in either century: 24 is read as
// 2024 and 99 as 1999. A month that cannot be is not taken for a day: "13/01/2024" is refused when
// the month comes first, although it would be 13 January with the day first.
TEST_F(StatementTest, QIFDatesInTheirFormsAndImpossibleDates) {
  // "5/3" has no year and takes the current one, so its expected date has to be worked out from
  // today and cannot be a constant.
  const Date1904 today = DateToday();
  const struct {
    const char* text;
    bool dayFirst;
    Date1904 date;
  } cases[] = {
      {"1/15/24", false, MakeDate(15, 1, 2024)},    {"01/15/2024", false, MakeDate(15, 1, 2024)},
      {"1/15'24", false, MakeDate(15, 1, 2024)},    {" 1/ 5'24", false, MakeDate(5, 1, 2024)},
      {"1/15'04", false, MakeDate(15, 1, 2004)},    {"12/31/99", false, MakeDate(31, 12, 1999)},
      {"15/01/2024", true, MakeDate(15, 1, 2024)},  {"15.01.24", true, MakeDate(15, 1, 2024)},
      {"2024-01-15", false, MakeDate(15, 1, 2024)}, {"20240115", false, MakeDate(15, 1, 2024)},
      {"5/3", true, MakeDate(5, 3, DateYear(today))},
      {"2/30/2024", false, 0},                      {"13/01/2024", false, 0},
      {"31/04/2024", true, 0},                      {"2/29/2023", false, 0},
      {"Jan 15 2024", false, 0},                    {"", false, 0},
      {"1/2/3/4", false, 0},                        {"2024-13-01", false, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadQIFDate(c.text, c.dayFirst), c.date) << c.text;
}

// One separator alone is judged by the digits after it: "1,234" has three and is grouping, giving
// 1234, while "12,34" has two and is a decimal part, giving 12.34. With both kinds present the
// last one is the decimal point, so "1.234,56" gives 1234.56. Groups of the wrong length, as in
// "1,23,4", refuse the whole text, and so does a number as long as "999999999999".
TEST_F(StatementTest, AmountsInTheFormsBanksWriteThem) {
  const struct {
    const char* text;
    bool read;
    double amount;
  } cases[] = {
      {"-1,234.56", true, -1234.56}, {"1.234,56", true, 1234.56},   {"12,34", true, 12.34},
      {"-12,345,678.90", true, -12345678.9}, {"1,234", true, 1234}, {"+5", true, 5},
      {" - 42.10 ", true, -42.1},    {"0", true, 0},                 {"5.", true, 5},
      {"", false, 0},                {"12x", false, 0},              {"--5", false, 0},
      {"1,23,4", false, 0},          {"1,234.567,8", false, 0},      {"1e5", false, 0},
      {"$12.00", false, 0},          {"1.234.56", false, 0},         {"999999999999", false, 0},
  };
  for (const auto& c : cases) {
    double amount = 0;
    EXPECT_EQ(CImportQIF::ReadStatementAmount(c.text, amount), c.read) << c.text;
    // For a refused text the value left in amount is not checked, so callers must go by the result
    // before they use it.
    if (c.read) EXPECT_DOUBLE_EQ(amount, c.amount) << c.text;
  }
}

// A bad date and a bad amount are reported with their file lines; the records around them
// are read, and the two are handed over flagged.
TEST_F(StatementTest, ReadingErrorsNameTheirLinesAndTheRestIsRead) {
  // The numbers beside the text are the file lines the messages must name. Four records end with
  // "^": three are faulty, each in its own way, and the last is good.
  std::vector<std::string> messages;
  const StatementLines lines = Read(
      "!Type:Bank\n"     // 1
      "D2/30/2024\n"     // 2
      "T-10.00\n"        // 3
      "^\n"              // 4
      "D2/10/2024\n"     // 5
      "T12.3x\n"         // 6
      "^\n"              // 7
      "T7\n"             // 8: no date
      "^\n"              // 9
      "D2/11/2024\n"     // 10
      "T5.00\n"          // 11
      "^\n",
      &messages);
  ASSERT_EQ(messages.size(), 3u);
  // A date that cannot be read is reported at its own D line, with the text as the file gave it.
  EXPECT_EQ(messages[0], "Line 2: Invalid transaction date. \"2/30/2024\"");
  EXPECT_EQ(messages[1], "Line 6: Bad field type (T). \"12.3x\"");
  // A missing date has no D line to name, so the message gives the line where the record began,
  // here its T line.
  EXPECT_EQ(messages[2], "Line 8: Invalid transaction date. (the record has no date)");
  // An amount that cannot be read still counts as an amount given, so the second record yields a
  // line too and all four arrive.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_TRUE(lines[0].error && lines[1].error && lines[2].error);
  EXPECT_FALSE(lines[3].error);
  EXPECT_DOUBLE_EQ(lines[3].amount, 5);
}

// Three outcomes are kept apart: sections of which none is read (a message), a read section
// without records (empty but no message), and no section at all (refused by OpenSource).
TEST_F(StatementTest, AFileThatIsNoStatementIsReportedNotReadAsEmpty) {
  std::vector<std::string> messages;
  EXPECT_TRUE(Read("!Type:Invoice\nD1/2/24\nT5\n^\n", &messages).empty());
  EXPECT_EQ(messages, std::vector<std::string>{"Invalid record format. The QIF file holds no section of bank, card, "
                                               "cash, investment or other transactions."});
  EXPECT_TRUE(Read("!Type:Bank\n", &messages).empty());  // a statement without transactions
  // The vector still held the message of the first Read, so this also needs Read to replace its
  // contents.
  EXPECT_TRUE(messages.empty());

  // The explicit length of 10 keeps the two zero bytes at the end, which a string built from the
  // bare literal would lose at the first zero.
  for (const std::string text : {std::string(), std::string("Date,Amount\n2024-02-01,5\n"),
                                 std::string("\x89PNG\r\n\x1A\n\0\0", 10)}) {
    StatementLines lines;
    CImportQIF reader(ReadOptions(), lines);
    EXPECT_FALSE(reader.OpenSource(text));
    ASSERT_EQ(reader.Messages().size(), 1u);
    EXPECT_EQ(reader.Messages()[0],
              "Invalid record format. The file is not a QIF statement: it has no \"!Type:\" line.");
  }
}

// The letter M and 60000 characters make a line of 60001 bytes, over the limit. The record before
// it stays, while the complete T2 record after it is never reached, hence one line and one
// message.
TEST_F(StatementTest, ALineTooLongEndsTheReadingThereReported) {
  std::vector<std::string> messages;
  const StatementLines lines =
      Read("!Type:Bank\nD2/1/24\nT1\n^\nM" + std::string(60000, 'x') + "\nD2/1/24\nT2\n^\n", &messages);
  EXPECT_EQ(lines.size(), 1u);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "Line 5: Record too long.");
}

}  // namespace
