// Account and ledger parts run end to end: which accounts and ledgers each kind lists
// (codes, types, categories, ranges, searches, loops, floating accounts, accountant's
// codes, departments, zero balances), sub-summaries of up to five levels against golden
// files, a balance sheet of posted books against hledger's balances, a trial balance
// against GetBalance, and the break keys' comparisons and the Sort popup's choices.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/testing/run_tool.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "reports/interp/report_break_table.h"
#include "reports/interp/report_run_test_util.h"
#include "script/name_table.h"

namespace {

using namespace interp_test;

// Writes a record of the table with text fields.
void AddRecord(std::int16_t table, std::initializer_list<std::pair<std::int16_t, std::string>> fields) {
  OwnedRecord record = NewRecordOnSelection(table);
  record->Clear();
  for (const auto& [field, text] : fields) SetTextField(*record, field, text);
  ASSERT_EQ(record->Write(), noErr);
}

// An account of the chart with its category, group, accountant's code and type.
void AddChartAccount(const char* code, const char* type, const char* name, const char* category,
                     const char* accountant = "", std::uint16_t flags = 0) {
  OwnedRecord record = NewRecordOnSelection(kAccountTable);
  record->Clear();
  SetTextField(*record, AccountFields::Code, code);
  SetField16(*record, AccountFields::Type, TwoCharCode(type[0], type[1]));
  SetTextField(*record, AccountFields::Description, name);
  SetTextField(*record, AccountFields::Category, category);
  SetTextField(*record, AccountFields::AccountantCode, accountant);
  SetField16(*record, AccountFields::Flags, flags);
  ASSERT_EQ(record->Write(), noErr);
}

// A chart over two departments with balances at the end of period 202 that add to zero:
// an overdrawn bank, stock, debtors, creditors, tax, income and sales split by department,
// purchases and wages.
class AccountPartsTest : public ReportRunTest {
 protected:
  void SetUp() override {
    ReportRunTest::SetUp();
    AddRecord(kGeneralTable, {{GeneralFields::Code, "CASSET"}, {GeneralFields::Description, "Assets"}});
    AddRecord(kGeneralTable, {{GeneralFields::Code, "CLIAB"}, {GeneralFields::Description, "Liabilities"}});
    AddRecord(kGeneralTable, {{GeneralFields::Code, "CINC"}, {GeneralFields::Description, "Income"}});
    AddRecord(kGeneralTable, {{GeneralFields::Code, "CEXP"}, {GeneralFields::Description, "Expenses"}});
    AddRecord(kDepartmentTable, {{DepartmentFields::Code, "NTH"}, {DepartmentFields::Description, "North"}});
    AddRecord(kDepartmentTable, {{DepartmentFields::Code, "STH"}, {DepartmentFields::Description, "South"}});
    AddChartAccount("1000", "CA", "Bank", "ASSET", "100");
    AddChartAccount("1100", "CA", "Debtors", "ASSET", "100");
    AddChartAccount("1200", "CA", "Stock", "ASSET", "100");
    AddChartAccount("2000", "CL", "Creditors", "LIAB", "200");
    AddChartAccount("2100", "CL", "Tax", "LIAB");
    AddChartAccount("4000", "IN", "Sales", "INC");
    AddChartAccount("4100", "SA", "Services", "INC");
    AddChartAccount("5000", "EX", "Purchases", "EXP");
    AddChartAccount("5100", "EX", "Wages", "EXP");
    book_test::AddLedger("1000", "", "CA", {{202, -150}});
    book_test::AddLedger("1100", "", "CA", {{202, 900}});
    book_test::AddLedger("1200", "", "CA", {{202, 300}});
    book_test::AddLedger("2000", "", "CL", {{202, -300}});
    book_test::AddLedger("2100", "", "CL", {{202, 50}});
    book_test::AddLedger("4000", "NTH", "IN", {{202, -700}});
    book_test::AddLedger("4000", "STH", "IN", {{202, -500}});
    book_test::AddLedger("4100", "", "SA", {{202, -100}});
    book_test::AddLedger("5000", "", "EX", {{202, 250}});
    book_test::AddLedger("5100", "NTH", "EX", {{202, 120}});
    book_test::AddLedger("5100", "STH", "EX", {{202, 130}});
  }

  // Code, name and balance; the balance column's Signs are Normal (debit positive).
  static CReportDocument Listing(CRGPart part) {
    CReportDocument doc;
    doc.reportFlags = 0;
    doc.columns = {MakeColumn(0, "Code", "Code", 60), MakeColumn(1, "Name", "Name", 120),
                   MakeColumn(19, "Bal", "Balance", 90)};
    doc.columns[2].signs = 2;
    doc.parts = {std::move(part)};
    return doc;
  }
};

CRGPart Range(const char* first, const char* last, std::uint32_t flags = 0) {
  CRGPart part = MakePart(kPartAccountRange, "", flags);
  part.SetRange(first, last);
  return part;
}

// Which accounts or ledgers each kind of part lists and with what figures.
TEST_F(AccountPartsTest, EachKindListsItsAccountsOrLedgers) {
  struct Case {
    const char* what;
    CRGPart part;
    std::uint32_t options;
    const char* expected;
  };
  const Case cases[] = {
      {"one account", MakePart(kPartAccountCode, "1100"), 0, "1100\tDebtors\t900.00\r\n"},
      {"one account, one department", MakePart(kPartAccountCode, "4000-NTH"), 0, "4000\tSales\t(700.00)\r\n"},
      {"a wildcard code", MakePart(kPartAccountCode, "1?00"), 0,
       "1000\tBank\t(150.00)\r\n1100\tDebtors\t900.00\r\n1200\tStock\t300.00\r\n"},
      {"income and sales", MakePart(kPartAccountsOfType, "IN"), 0, "4000\tSales\t(1,200.00)\r\n4100\tServices\t(100.00)\r\n"},
      {"income alone", MakePart(kPartAccountsOfType, "I_"), 0, "4000\tSales\t(1,200.00)\r\n"},
      {"a category", MakePart(kPartAccountsOfCategory, "LIAB"), 0, "2000\tCreditors\t(300.00)\r\n2100\tTax\t50.00\r\n"},
      {"a range", Range("1100", "2000"), 0,
       "1100\tDebtors\t900.00\r\n1200\tStock\t300.00\r\n2000\tCreditors\t(300.00)\r\n"},
      {"a search", MakePart(kPartFindAccounts, "Code = \"5000\" or Code = \"5100\""), 0,
       "5000\tPurchases\t250.00\r\n5100\tWages\t250.00\r\n"},
      {"found ledgers", MakePart(kPartFindLedgers, "Department = \"STH\""), 0,
       "4000-STH\tSales (South)\t(500.00)\r\n5100-STH\tWages (South)\t130.00\r\n"},
      {"by description", Range("1000", "2100"), kOptSortByDescription,
       "1000\tBank\t(150.00)\r\n2000\tCreditors\t(300.00)\r\n1100\tDebtors\t900.00\r\n1200\tStock\t300.00\r\n"
       "2100\tTax\t50.00\r\n"},
      {"one line per accountant's code", Range("1000", "2100"), kOptSortByAccountant,
       "<no code>\tTax\t50.00\r\n100\tStock\t1,050.00\r\n200\tCreditors\t(300.00)\r\n"},
      {"a line per department", MakePart(kPartAccountCode, "4000"), kOptShowDepartments,
       "4000-NTH\tSales (North)\t(700.00)\r\n4000-STH\tSales (South)\t(500.00)\r\n"},
      {"zero balances omitted", MakePart(kPartAccountCode, "9999", kPartTotalsAtBottom), kOptOmitZero, ""},
      {"an empty part's total", MakePart(kPartAccountCode, "9999", kPartTotalsAtBottom), 0, "\t\t0.00\r\n"},
      {"a summary only", MakePart(kPartAccountsOfCategory, "EXP", kPartSummaryOnly), 0, "\t\t500.00\r\n"},
  };
  for (const Case& c : cases) {
    ReportParams params;
    params.flags = c.options;
    ASSERT_TRUE(RunReport(Listing(c.part), 202, 202, params)) << c.what << ": " << terp->alertDetail;
    EXPECT_EQ(output, c.expected) << c.what;
  }
}

// An Accounts of Type part marked floating also lists the accounts of the opposite type
// whose balance lies on its side, and leaves out its own type's accounts on the other.
TEST_F(AccountPartsTest, FloatingAccountsMoveToThePartOfTheirBalance) {
  CReportDocument doc = Listing(MakePart(kPartAccountsOfType, "CA", kPartFloating | kPartTotalsAtBottom));
  doc.parts.push_back(MakePart(kPartAccountsOfType, "CL", kPartFloating | kPartTotalsAtBottom));
  doc.columns[2].signs = 3;  // Adjusted: liabilities show as positive figures
  ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
  EXPECT_EQ(output,
            "1100\tDebtors\t900.00\r\n1200\tStock\t300.00\r\n2100\tTax\t50.00\r\n\t\t1,250.00\r\n"
            "1000\tBank\t150.00\r\n2000\tCreditors\t300.00\r\n\t\t450.00\r\n");
  // Below account level (a sub-summary by category) floating changes nothing.
  CRGPart part = MakePart(kPartAccountsOfType, "CA", kPartFloating | kPartTotalsAtBottom);
  SubSummarySpec byCategory;
  byCategory.levelCount = 1;
  byCategory.levels[0] = {kBreakAccountTable, AccountFields::Category, 7, "", ""};
  part.subSummary = byCategory;
  ASSERT_TRUE(RunReport(Listing(part))) << terp->alertDetail;
  EXPECT_EQ(output, "ASSET\tAssets\t1,050.00\r\n\t\t1,050.00\r\n");
}

// A Find Ledgers part inside a loop over departments lists that department's ledgers.
TEST_F(AccountPartsTest, LoopsOverDepartmentsNarrowTheLedgers) {
  CReportDocument doc = Listing(ForEach(6, "D", "1"));
  doc.parts[0].sortField1 = 4;
  doc.parts.push_back(MakePart(kPartHeading, "=D.Description"));
  doc.parts.push_back(MakePart(kPartFindLedgers, "AccountCode = \"5100\" or AccountCode = \"4000\""));
  doc.parts.push_back(MakePart(kPartAccountCode, "5100"));
  doc.parts.push_back(MakePart(kPartEndFor));
  ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
  EXPECT_EQ(output,
            "North\r\n4000-NTH\tSales (North)\t(700.00)\r\n5100-NTH\tWages (North)\t120.00\r\n5100\tWages\t120.00\r\n"
            "South\r\n4000-STH\tSales (South)\t(500.00)\r\n5100-STH\tWages (South)\t130.00\r\n5100\tWages\t130.00\r\n");
}

TEST_F(AccountPartsTest, ABadSearchStopsTheRunWithItsError) {
  ASSERT_FALSE(RunReport(Listing(MakePart(kPartFindAccounts, "Code = = 1"))));
  EXPECT_EQ(terp->errorCode, kTerpBadSearch);
  EXPECT_EQ(terp->alertMessage, "Got an error at part 1 while running the report");
}

TEST_F(AccountPartsTest, HeaderOnlyAccountsWithBalancesStopTheRun) {
  AddChartAccount("1900", "CA", "Current assets", "ASSET", "", 0x8000);
  book_test::AddLedger("1900", "", "CA", {});
  ASSERT_TRUE(RunReport(Listing(Range("1800", "1999")))) << terp->alertDetail;
  EXPECT_EQ(output, "");  // a header-only account holding nothing is left out
  book_test::AddLedger("1900", "NTH", "CA", {{202, 5}});
  EXPECT_FALSE(RunReport(Listing(Range("1800", "1999"))));
}

// Five levels: category, first digit, first two digits, department, account; a heading
// where each group starts and a subtotal where it ends.
TEST_F(AccountPartsTest, FiveSubSummaryLevelsPrintGroupHeadingsAndSubtotals) {
  SubSummarySpec spec;
  spec.levelCount = 5;
  spec.levels[0] = {kBreakAccountTable, AccountFields::Category, 7, "=SubSummaryScopeDesc",
                    "=`Subtotal for ` + SubSummaryScopeDesc"};
  spec.levels[1] = {kBreakAccountTable, AccountFields::Code, 1,
                    "=`Digit ` + SubSummaryScopeCode + ` heading level ` + SubSummaryHeadingLevel",
                    "=`Digit ` + SubSummaryScopeCode + ` total level ` + SubSummaryTotalLevel"};
  spec.levels[2] = {kBreakAccountTable, AccountFields::Code, 2, "=`Codes ` + SubSummaryScopeCode + `..`",
                    "=`Total of ` + SubSummaryScopeCode + `..`"};
  spec.levels[3] = {kBreakLedgerTable, LedgerFields::Department, 5, "=`Department ` + SubSummaryScopeDesc", ""};
  spec.levels[4] = {kBreakAccountTable, AccountFields::Code, 7, "", ""};
  CRGPart part = Range("1000", "9999", kPartHeadingsAtTop | kPartTotalsAtBottom);
  part.subSummary = spec;
  CReportDocument doc = Listing(part);
  doc.parts.insert(doc.parts.begin(), MakePart(kPartHeading, "=`Level ` + SubSummaryHeadingLevel"));
  ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
  EXPECT_EQ(output, Golden("sub_summary_five_levels.txt", output));
  EXPECT_NE(output.find("Level -1"), std::string::npos);  // outside a sub-summary
  // The grand total of a book that balances.
  EXPECT_NE(output.find("\r\n\t\t0.00\r\n"), std::string::npos);
}

// The report-level sub-summary of a new report (category, then account) through the
// run's "custom sub-summary" flag, and the one a Sort choice builds.
TEST_F(AccountPartsTest, TheReportLevelSubSummaryGroupsEveryAccountPart) {
  CReportDocument doc = Listing(Range("1000", "2999", kPartTotalsAtBottom));
  doc.parts.push_back(MakePart(kPartAccountsOfType, "IN"));
  ReportParams params;
  params.flags = kOptSubSummary;
  ASSERT_TRUE(RunReport(doc, 202, 202, params)) << terp->alertDetail;
  EXPECT_EQ(output, Golden("sub_summary_report_level.txt", output));

  CNameTable names(nullptr, "caller");
  Str255 name = {0};
  CToPStr("Sort", name);
  names.Insert(NewIdentifier(name, kValueNumber, 9));  // condense to the first three digits
  callerNames = &names;
  ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
  callerNames = nullptr;
  for (std::int32_t i = names.Count(); i >= 1; --i) names.IdentifierAt(i)->Dispose();
  EXPECT_EQ(output,
            "100\tBank\t(150.00)\r\n110\tDebtors\t900.00\r\n120\tStock\t300.00\r\n200\tCreditors\t(300.00)\r\n"
            "210\tTax\t50.00\r\n\t\t800.00\r\n400\tSales\t(1,200.00)\r\n410\tServices\t(100.00)\r\n");
}

// A level naming a field its table lacks (a damaged file) groups every ledger as one.
TEST_F(AccountPartsTest, ADamagedSubSummaryFieldMakesOneGroup) {
  for (std::int16_t table : {kBreakAccountTable, kBreakLedgerTable}) {
    CRGPart part = Range("1000", "1200");
    SubSummarySpec spec;
    spec.levelCount = 1;
    spec.levels[0] = {table, 999, 3, "", ""};
    part.subSummary = spec;
    ASSERT_TRUE(RunReport(Listing(part))) << terp->alertDetail;
    EXPECT_EQ(output, "\t\t1,050.00\r\n") << table;
  }
}

TEST(BreakKeys, CompareUpToFoldsLettersAndKnowsPrefixes) {
  SubSummarySpec spec;
  spec.levelCount = 2;
  spec.levels[0] = {0, 7, 3, "", ""};
  spec.levels[1] = {0, 4, 4, "", ""};
  const auto info = [](const char* key) { return CBreakInfo{0, "", key}; };
  struct Case {
    const char* a;
    const char* b;
    int level;
    std::int32_t expected;
  };
  const Case cases[] = {{"abc1000", "ABC1000", 1, 0},  {"abc1000", "abd1000", 0, 1}, {"abc1000", "abc1100", 0, 0},
                        {"abc1000", "abc1100", 1, 1},  {"ab", "abc", 0, 0xFF01},    {"abc", "ab", 0, 1},
                        {"", "", 1, 0},                {"", "a", 0, 0xFF01}};
  for (const Case& c : cases) EXPECT_EQ(info(c.a).CompareUpTo(spec, c.level, info(c.b)), c.expected) << c.a << " " << c.b;
  EXPECT_EQ(info("ab 1000").LevelText(spec, 0), "ab");
  EXPECT_EQ(info("ab 1000").LevelText(spec, 1), "1000");
}

TEST(SortChoices, BuildTheirSubSummaries) {
  SubSummarySpec spec;
  ASSERT_TRUE(BuildSubSummaryFromChoice(14, spec));
  EXPECT_EQ(spec.levelCount, 1);
  EXPECT_EQ(spec.levels[0], (SubSummaryLevel{0, 7, 7, "=SubSummaryScopeDesc", "=`Subtotal for ` + SubSummaryScopeDesc"}));
  ASSERT_TRUE(BuildSubSummaryFromChoice(29, spec));
  EXPECT_EQ(spec.levelCount, 2);
  EXPECT_EQ(spec.levels[1].field, 4);
  EXPECT_EQ(spec.levels[1].length, 7);
  ASSERT_TRUE(BuildSubSummaryFromChoice(25, spec));
  EXPECT_EQ(spec.levels[0].table, 1);
  const SubSummarySpec before = spec;
  for (std::int32_t item : {1, 6, 20, 21, 35, 36}) {
    EXPECT_FALSE(BuildSubSummaryFromChoice(item, spec)) << item;
    EXPECT_EQ(spec, before) << item;
  }
}

// ---- Posted books ----

// A trial balance through an account part: every account's figure equals GetBalance.
TEST_F(PostedBooksTest, TrialBalanceThroughAccountPartsEqualsGetBalance) {
  CReportDocument doc;
  doc.reportFlags = 0;
  doc.columns = {MakeColumn(0, "Code", "Code", 60), MakeColumn(19, "Bal", "=`Balance ` + ColPer", 90)};
  doc.columns[1].signs = 2;
  doc.parts = {MakePart(kPartFindAccounts, "Code > \"\"", kPartHeadingsAtTop | kPartTotalsAtBottom)};
  ReportParams params;
  params.flags = 0x70;  // zero balances too
  for (std::int16_t period : {201, 202}) {
    ASSERT_TRUE(RunReport(doc, period, period, params)) << terp->alertDetail;
    const auto figures = FiguresByCode(output);
    EXPECT_EQ(figures.size(), 6u) << output;
    for (const auto& [code, numbers] : figures)
      EXPECT_DOUBLE_EQ(numbers.at(0), Number("GetBalance(\"AccountCode = \\\"" + code + "\\\"\", " +
                                             std::to_string(period) + ")"))
          << code << " in " << period;
    EXPECT_NE(output.find("\r\n\t0.00\r\n"), std::string::npos) << output;
  }
}

// The totals line of an account part adds up the cells that accumulate; a cell's text on
// the account lines (the account's code here) does not stand in for a total.
TEST_F(PostedBooksTest, AnAccountPartsTotalsAddUpItsAccumulatingCells) {
  CReportDocument doc;
  doc.reportFlags = 0;
  doc.columns = {MakeColumn(40, "C1", "", 90), MakeColumn(40, "C2", "", 90)};
  doc.parts = {MakePart(kPartFindAccounts, "Code > \"\"", kPartTotalsAtBottom)};
  doc.cells = {MakeCell(1, 1, "=Code"), MakeCell(1, 2, "=-12.5", 1)};
  ReportParams params;
  params.flags = 0x70;
  ASSERT_TRUE(RunReport(doc, 202, 202, params)) << terp->alertDetail;
  EXPECT_NE(output.find("\n5000\t(12.50)\r\n"), std::string::npos) << output;
  const std::size_t last = output.rfind('\n', output.size() - 2);
  ASSERT_NE(last, std::string::npos) << output;
  EXPECT_EQ(output.substr(last + 1), "0.00\t(75.00)\r\n") << output;
}

// Every account's code and balance in the run period.
CReportDocument BalancesReport() {
  CReportDocument doc;
  doc.reportFlags = 0;
  doc.columns = {MakeColumn(0, "Code", "Code", 60), MakeColumn(19, "Bal", "=`Balance ` + ColPer", 90)};
  doc.columns[1].signs = 2;
  doc.parts = {MakePart(kPartFindAccounts, "Code > \"\"")};
  return doc;
}

// "Include_Unposted" adds the lines of unposted transactions to the figures for that run
// only: the next run without it shows the posted balances again.
TEST_F(PostedBooksTest, IncludeUnpostedAddsUnpostedLinesForTheRun) {
  posting_books::STransaction journal;
  journal.type = "JN";
  journal.period = 202;
  journal.lines = {{"5000", 70, 0}, {"1000", 0, 70}};
  ASSERT_NE(posting_books::AddTransaction(journal), 0);
  CReportDocument doc = BalancesReport();
  ReportParams params;
  params.flags = 0x70;
  const auto balance = [&](const char* code) {
    return Number("GetBalance(\"AccountCode = \\\"" + std::string(code) + "\\\"\", 202)");
  };
  ASSERT_TRUE(RunReport(doc, 202, 202, params)) << terp->alertDetail;
  EXPECT_DOUBLE_EQ(FiguresByCode(output).at("5000").at(0), balance("5000")) << output;
  params.flags = 0x70 | 0x2;
  ASSERT_TRUE(RunReport(doc, 202, 202, params)) << terp->alertDetail;
  EXPECT_DOUBLE_EQ(FiguresByCode(output).at("5000").at(0), balance("5000") + 70) << output;
  EXPECT_DOUBLE_EQ(FiguresByCode(output).at("1000").at(0), balance("1000") - 70) << output;
  params.flags = 0x70;
  ASSERT_TRUE(RunReport(doc, 202, 202, params)) << terp->alertDetail;
  EXPECT_DOUBLE_EQ(FiguresByCode(output).at("5000").at(0), balance("5000")) << output;
}

// "Cash_Basis" counts invoices only as they are paid: the unpaid invoices of the books
// leave the sales account for that run, the trial balance still totals zero and the pages
// are marked as prepared on the cash basis. A column that reaches before the kept periods
// stops the run.
TEST_F(PostedBooksTest, CashBasisTakesUnpaidInvoicesOutForTheRun) {
  CReportDocument doc = BalancesReport();
  ReportParams params;
  params.flags = 0x70 | 0x1000;
  ASSERT_TRUE(RunReport(doc, 202, 202, params)) << terp->alertDetail;
  double total = 0;
  for (const auto& [code, numbers] : FiguresByCode(output)) total += numbers.at(0);
  EXPECT_NEAR(total, 0, 0.005) << output;
  EXPECT_DOUBLE_EQ(FiguresByCode(output).at("4000").at(0), 0) << output;
  EXPECT_DOUBLE_EQ(FiguresByCode(output).at("1100").at(0), -300) << output;  // the receipt alone
  EXPECT_TRUE(report->cashBasis);
  params.flags = 0x70;
  ASSERT_TRUE(RunReport(doc, 202, 202, params)) << terp->alertDetail;
  EXPECT_DOUBLE_EQ(FiguresByCode(output).at("4000").at(0), -750) << output;

  doc.columns[1].columnType = 24;  // the period 95 before the run's: beyond the kept 92
  doc.columns[1].periodParameter = -95;
  params.flags = 0x70 | 0x1000;
  EXPECT_FALSE(RunReport(doc, 202, 202, params));
  EXPECT_EQ(output.find("4000"), std::string::npos) << output;
}

// A balance sheet subtotalled by first digit over the posted books balances to zero, and
// its accounts' figures and total equal hledger's balances of the same transactions.
TEST_F(PostedBooksTest, BalanceSheetEqualsHledgerBalances) {
  std::ostringstream journal;
  for (const posting_books::STransaction& entry : Book()) {
    journal << "2024-0" << entry.period % 100 << "-15 " << entry.type << "\n";
    for (const posting_books::SLine& line : entry.lines)
      journal << "    " << line.account << "    " << line.debit - line.credit << "\n";
    journal << "\n";
  }
  const std::string path = MakeScratchFolder() + "/book.journal";
  std::ofstream(path) << journal.str();
  const std::string csv = RunOracle({"hledger", "-f", path, "bal", "-O", "csv"}).value_or("");
  ASSERT_NE(csv.find("\"total\""), std::string::npos) << csv;
  std::map<std::string, double> hledger;
  std::istringstream rows(csv);
  for (std::string row; std::getline(rows, row);) {
    const std::size_t comma = row.find("\",\"");
    if (comma == std::string::npos || row.rfind("\"account\"", 0) == 0) continue;
    hledger[row.substr(1, comma - 1)] = std::stod(row.substr(comma + 3, row.size() - comma - 4));
  }

  CReportDocument doc;
  doc.reportFlags = 0;
  doc.columns = {MakeColumn(0, "Code", "Code", 60), MakeColumn(19, "Bal", "Balance", 90)};
  doc.columns[1].signs = 2;
  doc.parts = {MakePart(kPartHeading, "Balance sheet"), Range("0000", "9999", kPartHeadingsAtTop | kPartTotalsAtBottom)};
  // The report carries its sub-summary (subtotal by first digit) and the run flag that
  // turns it on, so the file runs as it stands (the seed of this test is such a file).
  ASSERT_TRUE(BuildSubSummaryFromChoice(22, doc.reportSubSummary));
  doc.params.flags |= kOptSubSummary;
  doc.params.fromPeriod = doc.params.toPeriod = 202;
  ASSERT_TRUE(RunReport(doc, 202, 202, doc.params)) << terp->alertDetail;
  EXPECT_EQ(output, Golden("balance_sheet.txt", output));

  const auto figures = FiguresByCode(output);
  std::size_t compared = 0;
  for (const auto& [account, balance] : hledger) {
    if (account == "total") continue;
    ASSERT_TRUE(figures.count(account)) << account << " missing from\n" << output;
    EXPECT_DOUBLE_EQ(figures.at(account).at(0), balance) << account;
    ++compared;
  }
  EXPECT_EQ(compared, 5u);
  // The last line is the grand total: hledger's total, zero.
  const std::string last = output.substr(output.rfind("\r\n", output.size() - 3) + 2);
  EXPECT_EQ(last, "\t0.00\r\n");
  EXPECT_DOUBLE_EQ(hledger.at("total"), 0);
}

}  // namespace
