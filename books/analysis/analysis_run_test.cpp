// Analyses run on a copy of the sample document "Duvi Widgets", through the built-in
// Analyse and through the report runner, checked against independent sums: the ledgers'
// movements (GetMovement), hledger over the posted lines written as a journal, and the
// list form against the table form of the same analysis.
#include "books/analysis/analysis_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "dialogs/sample_books_test_util.h"
#include "books/analysis/analysis_file.h"
#include "books/analysis/analysis_text_test_util.h"
#include "books/analysis/context_selection.h"
#include "documents/document_session.h"
#include "foundation/dates.h"
#include "foundation/object.h"
#include "platform/testing/run_tool.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/report_device.h"
#include "reports/run/report_run.h"
#include "script/builtins/builtin_table.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "selection/search_expression.h"

namespace {

using analysis_test::Lines;
using analysis_test::SplitLines;

// A cell's number; a cell that is no number fails the test.
double Num(const std::string& cell) {
  // strtod stops at the first character it cannot use, so "12.5x" and "n/a" leave end short of the
  // terminator and fail. ADD_FAILURE does not stop the test; the value parsed so far is still
  // returned.
  char* end = nullptr;
  const double value = std::strtod(cell.c_str(), &end);
  if (cell.empty() || *end != 0) ADD_FAILURE() << "not a number: '" << cell << "'";
  return value;
}

// Gives each test the sample document, an interval of twelve periods ending with the current one,
// and a parser whose names include the built-ins. Text and Number evaluate a script expression and
// check the kind of its result, so the tests can compare Analyse with other built-ins.
class AnalysisSampleTest : public banking_test::SampleBooksTest {
 protected:
  void SetUp() override {
    SampleBooksTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // before the periods are used.
    if (HasFatalFailure()) return;
    periods = CPeriods::Installed();
    last = periods->Current();
    // Eleven periods back, with both ends counted, makes twelve.
    first = periods->AddPeriods(last, -11);
    // Expressions see every built-in, as a script does.
    MakeParser();
    mScripts = new CNameTable(gNameTable, "scripts");
    RegisterIntrinsics(mScripts, true);
  }
  void TearDown() override {
    // mScripts is still null when SetUp returned early.
    if (mScripts) mScripts->DisposeAll();
    DisposeParser();
    SampleBooksTest::TearDown();
  }

  ScriptValue Evaluate(const std::string& text) {
    ScriptValue value;
    CParser parser;
    parser.ParseExpression(text.c_str(), value, mScripts);
    return value;
  }
  // The string is copied out before Clear releases the value. A result of another kind is reported
  // and gives an empty string, so the test goes on.
  std::string Text(const std::string& expression) {
    ScriptValue value = Evaluate(expression);
    EXPECT_EQ(value.kind, kValueText) << expression << " gave kind " << value.kind << " code "
                                      << value.payload.code;
    const std::string text = value.kind == kValueText ? std::string(value.Text()) : std::string();
    value.Clear();
    return text;
  }
  double Number(const std::string& expression) {
    ScriptValue value = Evaluate(expression);
    EXPECT_EQ(value.kind, kValueNumber) << expression;
    // The payload is read as a number only when the kind says so; otherwise 0 stands in after the
    // reported failure.
    return value.kind == kValueNumber ? value.payload.number : 0;
  }
  // The interval as two script arguments, ready to be joined into a call.
  std::string Range() const { return std::to_string(first) + ", " + std::to_string(last); }

  CNameTable* mScripts = nullptr;
  const CPeriods* periods = nullptr;
  std::int16_t first = 0, last = 0;
};

// Ledger movements by account, and by period for one account, equal GetMovement's.
TEST_F(AnalysisSampleTest, LedgerMovementsEqualGetMovement) {
  const Lines byAccount = SplitLines(
      Text("Analyse(\"Ledger\", \"Account\", \"\", \"Ledger.AccountCode\", \"1, 2\", " + Range() + ", \"E\")"));
  ASSERT_GT(byAccount.size(), 10u);
  EXPECT_EQ(byAccount[0], (std::vector<std::string>{"AccountCode", "", ""}));
  // Counts the accounts that really moved, so the test cannot pass by comparing zeros with zeros.
  int compared = 0;
  for (std::size_t i = 1; i < byAccount.size(); ++i) {
    ASSERT_EQ(byAccount[i].size(), 3u);
    const std::string& code = byAccount[i][0];
    // After the C++ escapes the script sees GetMovement("AccountCode = \"4000\"", ...), so the
    // inner quotes are still escaped once for the script's own string.
    const double movement =
        Number("GetMovement(\"AccountCode = \\\"" + code + "\\\"\", " + Range() + ")");
    // Two value columns were asked for; the movement is the second, after the key in cell 0 and
    // the first column in cell 1.
    EXPECT_NEAR(Num(byAccount[i][2]), movement, 0.005) << code;
    compared += std::abs(movement) > 0.005;
  }
  EXPECT_GT(compared, 8);

  // Income negates ledger values; one row per period of the interval.
  const Lines byPeriod = SplitLines(Text("Analyse(\"Ledger\", \"Account\", \"Code = \\\"4000\\\"\", "
                                         "\"Transaction.Period\", \"2\", " + Range() + ", \"I\")"));
  // The heading and twelve periods.
  ASSERT_EQ(byPeriod.size(), 13u);
  std::int16_t period = first;
  // The expected period advances with the rows, so they have to come in period order with none
  // left out.
  for (std::size_t i = 1; i < byPeriod.size(); ++i, period = periods->AddPeriods(period, 1)) {
    const double movement = Number("GetMovement(\"AccountCode = \\\"4000\\\"\", " + std::to_string(period) + ", " +
                                   std::to_string(period) + ")");
    // Column "2" stands alone here, so the movement is in cell 1. The sign is turned because the
    // analysis was asked for income.
    EXPECT_NEAR(Num(byPeriod[i][1]), -movement, 0.005) << byPeriod[i][0];
  }
}

// Net by account over sales and purchases (in minus out) equals minus hledger's balance of
// the same posted lines of invoices (of any third letter), receipts and payments (two
// letters: those of invoice allocations do not count), generated system lines left out.
TEST_F(AnalysisSampleTest, NetByAccountEqualsHledgerOverThePostedLines) {
  if (!RunOracle({"hledger", "--version"})) GTEST_SKIP() << "hledger is not installed";
  const std::string journal = folder + "/lines.journal";
  {
    // The inner block closes the stream, which puts the whole journal on disk before hledger reads
    // it.
    std::ofstream out(journal);
    Owned<CSelection> transactions(NewSelection(kTransactionTable));
    transactions->SelectAll();
    Owned<CRecord> transaction(NewRecordForTable(kTransactionTable));
    transaction->AttachSelection(transactions.get());
    // One selection serves the lines of all transactions: the record stays attached to it while
    // each new search replaces its contents.
    Owned<CSelection> lines(NewSelection(kDetailTable));
    Owned<CRecord> line(NewRecordForTable(kDetailTable));
    line->AttachSelection(lines.get());
    for (std::int32_t t = 0; t < transactions->Count(); ++t) {
      ASSERT_TRUE(transaction->LoadAt(t));
      const auto period = std::int16_t(RawField16(*transaction, TransactionFields::Period));
      // Keeps the posted transactions inside the interval, the same span that is passed to
      // Analyse.
      if (transaction->GetFieldString(TransactionFields::Status) != "P" || period < first || period > last)
        continue;
      Str255 date;
      FmtDtoP_Fixed(kDateStyleISODate, RawField32(*transaction, TransactionFields::TransDate), date);
      // The text in parentheses is hledger's transaction code, which the code: query below filters
      // by. An entry starts like "2024-01-31 (DI) x".
      out << PStrToString(date) << " (" << transaction->GetFieldString(TransactionFields::Type) << ") x\n";
      lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual,
                    std::intptr_t(RawField32(*transaction, TransactionFields::SequenceNumber)));
      for (std::int32_t l = 0; l < lines->Count(); ++l) {
        ASSERT_TRUE(line->LoadAt(l));
        if (RawField16(*line, DetailFields::Flags) & kLineSystem) continue;  // generated lines are not analysed
        std::string account = line->GetFieldString(DetailFields::Account);
        // Cuts the account at its first hyphen: "4000-AB" becomes "4000". Without a hyphen, find
        // gives npos and the whole code is kept.
        account = account.substr(0, account.find('-'));
        // Amounts in the home currency: a foreign-currency line keeps its base-currency net.
        double value = line->GetNumber(DetailFields::Debit) - line->GetNumber(DetailFields::Credit);
        // The magnitude comes from the base-currency net and the sign from debit minus credit: a
        // credit of 100 with a net of 150 gives -150.
        if (RawField16(*line, DetailFields::Flags) & 0x100)
          value = std::copysign(std::abs(line->GetNumber(DetailFields::BaseCurrencyNet)), value);
        char amount[64];
        std::snprintf(amount, sizeof amount, "%.2f", value);
        // The letter a marks these accounts, so their rows can be told from "balancing" in the
        // result. The journal format needs at least two spaces between account and amount.
        out << "    a" << account << "  " << amount << "\n";
      }
      // A posting without an amount takes whatever makes the entry balance, so leaving lines out
      // does not make hledger reject the journal.
      out << "    balancing\n\n";
    }
  }
  // The pattern is anchored: DI and CI match with or without a third letter, CR and CP only as two
  // letters. -N leaves out the total row.
  const std::optional<std::string> csv =
      RunOracle({"hledger", "-f", journal, "bal", "-N", "--flat", "-O", "csv", "code:^(DI.?|CI.?|CR|CP)$"});
  ASSERT_TRUE(csv.has_value());
  std::map<std::string, double> hledger;
  std::istringstream rows(*csv);
  for (std::string row; std::getline(rows, row);) {
    const std::size_t comma = row.find("\",\"");
    // The column heading "account" also begins with an a, so it is excluded by name.
    if (row.rfind("\"a", 0) != 0 || row.rfind("\"account\"", 0) == 0 || comma == std::string::npos) continue;

    // For the row "a4000","-12.50" the separator is found at 6. Four characters from 2 give 4000,
    // and 16 - 6 - 4 = 6 characters from 9 give -12.50, without the closing quote.
    hledger[row.substr(2, comma - 2)] = Num(row.substr(comma + 3, row.size() - comma - 4));
  }
  const Lines analysis = SplitLines(Text("Analyse(\"Trans\", \"Account\", \"Code >= \\\"4000\\\" and Code < \\\"7000\\\"\", "
                                         "\"Detail.Account\", \"3^, 1\", " + Range() + ", \"IE\")"));
  ASSERT_GT(analysis.size(), 5u);
  EXPECT_EQ(analysis[0], (std::vector<std::string>{"Account", "Net", "Count"}));
  for (std::size_t i = 1; i < analysis.size(); ++i) {
    const std::string& code = analysis[i][0];
    // Stops the test if the account is absent, before operator[] could add it with a balance of 0.
    ASSERT_TRUE(hledger.count(code)) << code;
    // The journal holds debit minus credit and the analysis shows in minus out, so the signs are
    // opposite.
    EXPECT_NEAR(Num(analysis[i][1]), -hledger[code], 0.005) << code;
    // What stays in the map afterwards is what the analysis did not list.
    hledger.erase(code);
  }
  // A leftover account is acceptable only with a zero balance. The bounds are compared as text and
  // repeat those of the analysis's search, since the journal also holds accounts outside them.
  for (const auto& [code, balance] : hledger)
    if (code >= "4000" && code < "7000") EXPECT_NEAR(balance, 0, 0.005) << "not in the analysis: " << code;
}

// The table form's total column is the list form's figure, and types print as Income and
// Expenses.
TEST_F(AnalysisSampleTest, TableTotalsEqualTheListAndTypesAreNamed) {
  // Both calls ask for the same figure by name; the second breaks it down by period as well, and
  // mode "3#" lays those periods out across the columns.
  const Lines list = SplitLines(Text("Analyse(\"Trans\", \"Name\", \"\", \"Transaction.NameCode\", \"3\", " + Range() +
                                     ", \"I\")"));
  const Lines table = SplitLines(Text("Analyse(\"Trans\", \"Name\", \"\", \"Transaction.NameCode, Transaction.Period\", "
                                      "\"3#\", " + Range() + ", \"I\")"));
  ASSERT_GT(list.size(), 3u);
  // Spreading the periods over columns must not add or lose a name, so both forms have the same
  // number of rows.
  ASSERT_EQ(table.size(), list.size());
  EXPECT_EQ(table[0].front(), "NameCode");
  EXPECT_EQ(table[0].back(), "Total");
  for (std::size_t i = 1; i < list.size(); ++i) {
    EXPECT_EQ(table[i].front(), list[i].front());
    double across = 0;
    // Skips the key in cell 0 and the total in the last cell: with 14 cells it adds cells 1 to 12.
    for (std::size_t c = 1; c + 1 < table[i].size(); ++c) across += Num(table[i][c]);
    EXPECT_NEAR(Num(table[i].back()), Num(list[i][1]), 0.005) << list[i][0];
    // The period cells are added up separately from the printed total, so a wrong cell is caught
    // even when the total is right.
    EXPECT_NEAR(across, Num(list[i][1]), 0.005) << list[i][0];
  }
  const Lines types = SplitLines(Text("Analyse(\"Trans\", \"Transaction\", \"\", \"Transaction.Type\", \"1\", " + Range() + ", \"IE\")"));
  // The heading, one row for income and one for expenses.
  ASSERT_EQ(types.size(), 3u);
  EXPECT_EQ(types[1][0], "Income");  // the keys "In" and "Out" in their order
  EXPECT_EQ(types[2][0], "Expenses");
}

TEST_F(AnalysisSampleTest, ArgumentErrorsAndEmptyResults) {
  // A field no table has: error 29 raised.
  ScriptValue bad = Evaluate("Analyse(\"Trans\", \"Account\", \"\", \"Detail.Nothing\", \"3\", " + Range() + ")");
  EXPECT_TRUE(bad.IsError());
  // A search that cannot run: the error value 21 as the result, not raised.
  ScriptValue failed = Evaluate("Analyse(\"Trans\", \"Account\", \"Code = = 1\", \"Account.Code\", \"3\", " + Range() + ")");
  EXPECT_EQ(failed.kind, kValueError);
  EXPECT_EQ(failed.payload.code, 21);
  // A level the basis cannot reach (a ledger has no name) fails the load the same way.
  failed = Evaluate("Analyse(\"Ledger\", \"Account\", \"\", \"Name.Code\", \"2\", " + Range() + ")");
  EXPECT_EQ(failed.kind, kValueError);
  EXPECT_EQ(failed.payload.code, 21);
  // No records, and a selection of another table: empty text.
  EXPECT_EQ(Text("Analyse(\"Trans\", \"Account\", \"Code = \\\"none\\\"\", \"Account.Code\", \"3\", " + Range() + ")"),
            "");
  EXPECT_EQ(Text("Analyse(\"Trans\", \"Account\", \"[Name:]\", \"Account.Code\", \"3\", " + Range() + ")"), "");
  // A breakdown expression keeps its commas; its text is the key (two columns: a list).
  const std::string text = Text("Analyse(\"Trans\", \"Account\", \"Code = \\\"4000\\\"\", "
                                "\"[Left(Code, 2)], Account.Code\", \"1, 3\", " + Range() + ", \"I\")");
  const Lines expression = SplitLines(text);
  // The search leaves one account, so there is one row under the heading. The comma inside
  // Left(Code, 2) has not split the level: the first two characters of 4000 give "40" and the
  // second level gives the full code.
  ASSERT_EQ(expression.size(), 2u) << text;
  EXPECT_EQ(expression[1][0], "40");
  EXPECT_EQ(expression[1][1], "4000") << text;
}

// A saved analysis runs through the report runner, whose interval is written back.
TEST_F(AnalysisSampleTest, SavedAnalysisRunsAsAReport) {
  AnalysisSettings settings;
  settings.sourceTable = kAccountTable;
  settings.arrangement = kArrangementList;
  settings.searchExpression = "Code >= \"4000\" and Code < \"5000\"";
  settings.levelCount = 1;
  settings.levels[0] = {kDetailTable, std::uint16_t(DetailFields::Account), "Account", ""};
  settings.columnCount = 1;
  settings.columns[0] = {kValueNet, "Net"};
  settings.flags = kAnalysisIncludeIncome;
  // The document is saved with all twelve periods, while the request below asks for the last
  // three, so the written-back interval can be told from the stored one.
  settings.fromPeriod = first;
  settings.toPeriod = last;
  const std::string document = folder + "/Sales by Account.adf_";
  ASSERT_EQ(SaveAnalysisFile(settings, document), noErr);

  std::string text;
  ReportRequest request;
  request.destination = 4;
  request.output = &text;
  request.from = std::uint32_t(periods->AddPeriods(last, -2));
  request.to = std::uint32_t(last);
  ASSERT_TRUE(RunReportFile(document, &request, nullptr));
  // The run's outcome is in the request's result, so it is checked apart from the return value.
  EXPECT_EQ(request.result, 0) << request.message;
  const Lines printed = SplitLines(text);
  // The same analysis through the built-in, over the request's interval and not the document's,
  // gives the total to expect.
  const Lines expected = SplitLines(Text("Analyse(\"Trans\", \"Account\", \"Code >= \\\"4000\\\" and Code < \\\"5000\\\"\", "
                                         "\"Detail.Account\", \"3\", " + std::to_string(request.from) + ", " +
                                         std::to_string(last) + ", \"I\")"));
  double total = 0;
  for (std::size_t i = 1; i < expected.size(); ++i) total += Num(expected[i][1]);
  // Without this flag, output that had no total line would pass unnoticed.
  bool found = false;
  for (const auto& line : printed) {
    if (line.empty() || line[0].find("TOTAL") == std::string::npos) continue;
    found = true;
    // The analysis has a single value column, so the last cell is its total.
    EXPECT_NEAR(Num(line.back()), total, 0.005) << text;
  }
  EXPECT_TRUE(found) << text;
  AnalysisSettings after;
  ASSERT_EQ(LoadAnalysisFile(document, after), noErr);
  EXPECT_EQ(after.fromPeriod, std::int16_t(request.from));
  EXPECT_EQ(after.toPeriod, last);

  // Run parameters from 9999 on are dates.
  request.from = 3786825600u;  // 1 January 2024
  request.to = 3818447999u;
  text.clear();
  ASSERT_TRUE(RunReportFile(document, &request, nullptr));
  ASSERT_EQ(LoadAnalysisFile(document, after), noErr);
  // The document was saved without this flag, so finding it set shows that the date run switched
  // it on and wrote it back.
  EXPECT_TRUE(after.flags & kAnalysisUseDateRange);
  EXPECT_EQ(after.fromDate, request.from);
}

// The Report arrangement: a summary heading per customer, the months under it, a total
// line per customer, and the grand total of them all.
TEST_F(AnalysisSampleTest, ReportArrangementPrintsSummariesAndTotals) {
  AnalysisSettings settings;
  settings.sourceTable = kNameTable;
  settings.arrangement = kArrangementReport;
  settings.levelCount = 2;
  settings.levels[0] = {kTransactionTable, std::uint16_t(TransactionFields::NameCode), "Customer", ""};
  settings.levels[1] = {kTransactionTable, std::uint16_t(TransactionFields::Period), "Month", ""};
  settings.columnCount = 2;
  settings.columns[0] = {kValueNet, "Net"};
  settings.columns[1] = {kValueUnitPrice, "Average price"};
  settings.flags = kAnalysisIncludeIncome;
  settings.fromPeriod = first;
  settings.toPeriod = last;
  settings.destination = 4;
  std::string text;
  CReport report;
  report.Setup("Sales", nullptr, nullptr);
  // RunAnalysisToReport is called directly here, so the test itself gives the device the string
  // that RunAnalysisDocument would take from a request.
  report.textResult = &text;
  ASSERT_TRUE(RunAnalysisToReport(settings, report, "Sales"));
  const Lines list = SplitLines(Text("Analyse(\"Trans\", \"Name\", \"\", \"Transaction.NameCode\", \"3\", " + Range() +
                                     ", \"I\")"));
  std::map<std::string, double> expected;
  double all = 0;
  // Stores each customer's figure and adds it to the overall sum in one statement; row 0 is the
  // heading.
  for (std::size_t i = 1; i < list.size(); ++i) all += expected[list[i][0]] = Num(list[i][1]);
  int summaries = 0, totals = 0;
  bool grand = false;
  for (const auto& line : SplitLines(text)) {
    // rfind with position 0 looks only at the start of the string, which makes it a prefix test.
    if (line[0].rfind("Summary for Customer = ", 0) == 0) ++summaries;
    if (line[0].rfind("total for ", 0) == 0) {
      ++totals;
      // "total for " is 10 characters long, so the rest is the customer's code as it stands in the
      // list form.
      const std::string name = line[0].substr(10);
      ASSERT_EQ(line.size(), 4u) << name;  // label, tab string, Net, "n/a" for the average
      // A name the list form does not have is looked up as 0 and added to the map, which also
      // raises the size the counts below are compared with.
      EXPECT_NEAR(Num(line[2]), expected[name], 0.005) << name;
      EXPECT_EQ(line[3], "n/a");
    }
    if (line[0] == "TOTAL") {
      grand = true;
      // Counted from the end: the last cell is the average price and the one before it Net,
      // however many cells come before them.
      EXPECT_NEAR(Num(line[line.size() - 2]), all, 0.005);
    }
  }
  // One summary heading and one total line for each customer in the list form.
  EXPECT_EQ(summaries, int(expected.size())) << text;
  EXPECT_EQ(totals, int(expected.size())) << text;
  EXPECT_TRUE(grand) << text;
}

TEST_F(AnalysisSampleTest, ContextSelectionsOfAHeadlessRun) {
  Owned<CSelection> all(NewSelection(kAccountTable));
  // The number of records in the table, used below as the count for whole-file selections.
  const std::int32_t accounts = all->TableRecordCount();
  struct Case {
    SelectionSpecifierKind kind;
    std::int32_t count;
  };
  // In a headless run there is nothing highlighted, so that kind gives no records; the other kinds
  // here fall back to the whole file.
  for (const Case& c : {Case{kSpecifierAll, accounts}, Case{kSpecifierHighlighted, 0}, Case{kSpecifierFound, accounts},
                        Case{kSpecifierFoundOrAll, accounts}, Case{kSpecifierMovements, accounts}}) {
    std::string description;
    Owned<CSelection> selection(GetContextSelection(kAccountTable, &description, true, c.kind, true));
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->Count(), c.count) << c.kind;
    // The description carries the count of the selection returned, so it begins with 0 for the
    // highlighted kind.
    EXPECT_EQ(description, std::to_string(c.kind == kSpecifierHighlighted ? 0 : accounts) +
                               " Accounts in file to analyse")
        << c.kind;
  }
  // Searches take specifiers through the same context.
  for (const Case& c : {Case{kSpecifierAll, accounts}, Case{kSpecifierHighlighted, 0}}) {
    Owned<CSelection> searched(NewSelection(kAccountTable));
    // "*" and "*Highlight" are the written forms of the two kinds, and must give the same counts
    // as asking for the kinds directly.
    ASSERT_TRUE(RunSearchExpression(c.kind == kSpecifierAll ? "*" : "*Highlight", searched.get(), false, true, nullptr,
                                    false));
    EXPECT_EQ(searched->Count(), c.count) << c.kind;
  }
  // The report context selection answers for its own table only.
  Owned<CSelection> context(NewSelection(kTransactionTable));
  context->SelectAll();
  // Leaving one record out makes the context differ from the whole table, so the count below shows
  // which of the two was used.
  context->RemoveCurrentRecordFromSelection();
  SetReportContextSelection(context.get());
  Owned<CSelection> transactions(GetContextSelection(kTransactionTable, nullptr, false, kSpecifierAll, true));
  // The context in force holds transactions, so a request for names passes it by and finds nothing
  // highlighted.
  Owned<CSelection> names(GetContextSelection(kNameTable, nullptr, false, kSpecifierHighlighted, true));
  // Taken out before the selection it points to is freed at the end of the test, and before
  // another test could meet it.
  SetReportContextSelection(nullptr);
  EXPECT_EQ(transactions->Count(), context->Count());
  EXPECT_EQ(names->Count(), 0);
}

}  // namespace
