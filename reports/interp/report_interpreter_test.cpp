// Custom reports run end to end: report files made here, read back by the interpreter and
// run over a document into text that is compared with golden files; the figures of a
// trial balance and a profit-and-loss report over posted books against GetBalance; and
// the run errors with their alerts.
#include "reports/interp/report_interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "accounting/posting_command.h"
#include "accounting/posting_test_util.h"
#include "documents/global.h"
#include "documents/picture_test_util.h"
#include "documents/record_pictures.h"
#include "foundation/pstring.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "platform/testing/run_tool.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/raw_fields.h"
#include "reports/interp/report_run_test_util.h"
#include "storage/file_test_util.h"
#include "storage/plugin_folders.h"

namespace {

using namespace interp_test;

// Adds nothing to ReportRunTest but a suite name. The tests fill a CReportDocument in memory, pass
// it to RunReport and then read the fixture's output, trace and terp, which describe the latest
// run; a test that runs several reports must therefore check each one before starting the next.
class ReportInterpreterTest : public ReportRunTest {};

// Every printing part kind, cells with identifiers, Zero is Blank and accumulation, and
// the accumulator operations.
TEST_F(ReportInterpreterTest, PartsCellsAndAccumulatorsPrintAsTheGoldenFile) {
  // Cells address parts and columns counting from 1, while doc.parts and doc.columns are vectors
  // counting from 0, so part 21 is doc.parts[20] and column 4 is doc.columns[3].
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "Code", "Code", 60), MakeColumn(1, "Name", "Name", 150),
                 MakeColumn(3, "Amount", "=ColPer", 80), MakeColumn(18, "Double", "Twice", 80)};
  // The formula is a Pascal string: the first byte holds the length and the characters follow
  // without a closing zero. "Amount * 2" has 10 characters, so this byte and the size given to
  // memcpy must change together with the text.
  doc.columns[3].formula[0] = 10;
  std::memcpy(doc.columns[3].formula.data() + 1, "Amount * 2", 10);
  // The trailing numbers are the part numbers the cells below refer to. Inserting or removing a
  // part shifts those after it, and the MakeCell calls must then be renumbered. Part 18 tests a
  // total that includes 12.5, so the branch with "big" is the one taken.
  doc.parts = {
      MakePart(kPartHeading, "Parts, cells and accumulators"),  // 1
      MakePart(kPartHeading, "Code\tName\tAmount"),              // 2
      MakePart(kPartHeading, "=1 + 2.5"),                        // 3
      MakePart(kPartColumnHeadings),                             // 4
      AccumulatorOp('C', "Total"),                               // 5
      MakePart(kPartHeading),                                    // 6
      MakePart(kPartHeading),                                    // 7
      MakePart(kPartRemark),                                     // 8
      AccumulatorOp(' ', "Cells"),                               // 9
      AccumulatorOp('P', "Total"),                               // 10
      AccumulatorOp('+', "Total", "Grand"),                      // 11
      AccumulatorOp('-', "Cells", "Grand"),                      // 12
      AccumulatorOp('p', "Grand"),                               // 13
      AccumulatorOp('=', "Ratio", "Total / 4"),                  // 14
      AccumulatorOp('P', "Ratio"),                               // 15
      MakePart(kPartHeading, "=Total.count"),                    // 16
      MakePart(kPartHeading, "=Fruit"),                          // 17
      MakePart(kPartIf, "Total.Amount > 10"),                    // 18
      MakePart(kPartHeading, "big"),                             // 19
      MakePart(kPartElseIf),                                     // 20
      MakePart(kPartHeading, "small"),                           // 21
      MakePart(kPartEndIf),                                      // 22
      MakePart(kPartLine),                                       // 23
      MakePart(kPartHeading, "Invisible", kPartInvisible),       // 24
      MakePart(kPartPageBreak),                                  // 25
      MakePart(kPartHeading, "#!builtin-Closing words"),         // 26
      MakePart(kPartBlank),                                      // 27
      MakePart(kPartHeading, "end"),                             // 28
  };
  // Arguments are part, column and text. Parts 6 and 7 are headings without text of their own, so
  // what they show comes from these cells.
  std::vector<CRGCell> cells = {MakeCell(6, 1, "A1"), MakeCell(6, 2, "Apples"), MakeCell(6, 3, "=12.5", 1),
                                MakeCell(7, 1, "B2"), MakeCell(7, 2, "Bananas"), MakeCell(7, 3, "=0", 1),
                                MakeCell(8, 3, "=7.5"), MakeCell(9, 3, "=100")};
  // Two cells on different parts share one identifier, so "=Fruit" in part 17 has two candidates,
  // Apples and Bananas, and the golden file fixes which one it gives.
  cells[1].ident = cells[4].ident = "Fruit";
  cells[5].numberFlags = 0x4;  // Zero is Blank
  for (const CRGCell& cell : cells) ASSERT_TRUE(doc.AddCell(cell));
  ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
  EXPECT_EQ(output, Golden("parts_and_cells.txt", output));
  EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty());
}

// If, Else If and Else; Continue and Break; list, range and nested loops; a loop over a
// table with its fields, and an empty one skipped with the loops inside it.
TEST_F(ReportInterpreterTest, ConditionsAndLoopsPrintAsTheGoldenFile) {
  // Three accounts give the table loops distinct results: the empty search of part 21 finds three,
  // the search for 4000 finds one, and the search for 9999 finds none.
  posting_books::AddAccount("1000", "BK");
  posting_books::AddAccount("4000", "IN");
  posting_books::AddAccount("5000", "EX");
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "Code", "Code", 60), MakeColumn(1, "Kind", "Kind", 100)};
  // In the first loop, 1 and 3 reach the Else and print themselves, 2 hits Continue, 4 prints
  // "four", and 5 hits Break. "after the If" thus follows 1, 3 and 4 but not 2 or 5. The nested
  // loops of parts 13 to 17 give four rows: red 1, red 2, green 1, green 2.
  doc.parts = {
      ForEach(0, "i", "1...5"),                           // 1
      MakePart(kPartIf, "i = 2"),                         // 2
      MakePart(kPartContinue),                            // 3
      MakePart(kPartElseIf, "i = 4"),                     // 4
      MakePart(kPartHeading, "four"),                     // 5
      MakePart(kPartElseIf, "i = 5"),                     // 6
      MakePart(kPartBreak),                               // 7
      MakePart(kPartElseIf),                              // 8
      MakePart(kPartHeading, "=i"),                       // 9
      MakePart(kPartEndIf),                               // 10
      MakePart(kPartHeading, "after the If"),             // 11
      MakePart(kPartEndFor),                              // 12
      ForEach(0, "w", "red,green"),                       // 13
      ForEach(99, "n", "1...2"),                          // 14
      MakePart(kPartHeading),                             // 15
      MakePart(kPartEndFor),                              // 16
      MakePart(kPartEndFor),                              // 17
      ForEach(0, "x", "1...3", kPartNoNumericRange),      // 18
      MakePart(kPartHeading, "=x"),                       // 19
      MakePart(kPartEndFor),                              // 20
      ForEach(1, "A", ""),                                // 21
      MakePart(kPartHeading),                             // 22
      MakePart(kPartEndFor),                              // 23
      ForEach(1, "A", "Code = \"4000\""),                 // 24
      MakePart(kPartHeading),                             // 25
      MakePart(kPartEndFor),                              // 26
      ForEach(1, "None", "Code = \"9999\""),              // 27
      ForEach(0, "inner", "1...3"),                       // 28
      MakePart(kPartHeading, "never"),                    // 29
      MakePart(kPartEndFor),                              // 30
      MakePart(kPartEndFor),                              // 31
      MakePart(kPartHeading, "done"),                     // 32
  };
  // Index 20 is part 21, the loop over the three accounts. Descending order gives 5000, 4000,
  // 1000, the reverse of the order they were added in, so a sort that is ignored would show.
  doc.parts[20].sortField1 = 4;  // Code, descending
  doc.parts[20].sortDescending1 = 1;
  // Each cell sits on a heading inside the loop whose variable it names. "=A" in part 25 prints
  // the record itself, where "=A.Code" prints one of its fields.
  for (const CRGCell& cell : {MakeCell(15, 1, "=w"), MakeCell(15, 2, "=n"), MakeCell(22, 1, "=A.Code"),
                              MakeCell(22, 2, "=A.Type"), MakeCell(25, 1, "=A.Code"), MakeCell(25, 2, "=A")})
    ASSERT_TRUE(doc.AddCell(cell));
  ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
  EXPECT_EQ(output, Golden("conditions_and_loops.txt", output));
  // Looks for the exact line anywhere in the trace, so a condition that was true in one pass is
  // found whatever the other passes gave. The spacing counts: "If (" has a blank before the
  // bracket and "Else If(" has none.
  const auto traced = [&](const std::string& line) { return std::find(trace.begin(), trace.end(), line) != trace.end(); };
  EXPECT_TRUE(traced("Part 2 If (i = 2) = TRUE"));
  EXPECT_TRUE(traced("Part 4 Else If(i = 4) = TRUE"));
  EXPECT_TRUE(traced("Part 8 Else - resuming execution"));
  EXPECT_TRUE(traced("Part 12 End For: i"));
}

// A report over two periods runs its parts once per period, and the report variables
// follow the run period.
TEST_F(ReportInterpreterTest, RunsOncePerPeriodWithItsVariables) {
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "Code", "Code", 60)};
  doc.parts = {MakePart(kPartHeading, "=PeriodNum"), MakePart(kPartHeading, "=Breakdown"),
               MakePart(kPartHeading, "=Sort_By"), MakePart(kPartHeading, "=Signed_For_User")};
  ASSERT_TRUE(RunReport(doc, 201, 202));
  // Four headings make four lines per period, each ended by CR LF, and the whole block for 201
  // comes before the one for 202.
  EXPECT_EQ(output, "201\r\nAll\r\n1\r\n1\r\n202\r\nAll\r\n1\r\n1\r\n");
}

// One pass per department of the breakdown, with the scope's code and description; scope
// codes without a breakdown are dropped and the report runs once.
TEST_F(ReportInterpreterTest, RunsOnePassPerScope) {
  // The departments are written before the run because the breakdown takes its codes and
  // descriptions from these records.
  for (const auto& [code, description] : {std::pair{"D1", "North"}, std::pair{"D2", "South"}}) {
    OwnedRecord department = NewRecordOnSelection(kDepartmentTable);
    department->Clear();
    book_test::SetText(*department, DepartmentFields::Code, code);
    book_test::SetText(*department, DepartmentFields::Description, description);
    ASSERT_EQ(department->Write(), noErr);
  }
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "Code", "Code", 60)};
  doc.parts = {MakePart(kPartHeading, "=ScopeCode"), MakePart(kPartHeading, "=Scope"),
               MakePart(kPartHeading, "=Breakdown")};
  // With allCodes set no codes are listed, and the passes come from the department records
  // themselves, D1 and then D2.
  ReportParams all;
  all.breakdownKind = 1;
  all.allCodes = 1;
  ASSERT_TRUE(RunReport(doc, 202, 202, all)) << terp->alertDetail;
  EXPECT_EQ(output, "D1\r\nNorth\r\nDepartment\r\nD2\r\nSouth\r\nDepartment\r\n");
  // Without allCodes the passes follow the given list, so D1 is left out although its record
  // exists.
  ReportParams listed;
  listed.breakdownKind = 1;
  listed.breakdownCodes = {"D2", "XX"};  // a code without a record describes itself
  ASSERT_TRUE(RunReport(doc, 202, 202, listed));
  EXPECT_EQ(output, "D2\r\nSouth\r\nDepartment\r\nXX\r\nXX\r\nDepartment\r\n");
  // breakdownKind keeps its default here, so the two codes have no effect: ScopeCode and Scope
  // print as empty lines and Breakdown as "All".
  ReportParams none;
  none.breakdownCodes = {"D1", "D2"};
  ASSERT_TRUE(RunReport(doc, 202, 202, none));
  EXPECT_EQ(output, "\r\n\r\nAll\r\n");
}

// The caller's parameters become report names, and the option names among them set the
// run's options.
TEST_F(ReportInterpreterTest, CallerParametersSetOptionsAndNames) {
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "Code", "Code", 60)};
  doc.parts = {MakePart(kPartHeading, "=Sort_By"), MakePart(kPartHeading, "=Greeting"),
               MakePart(kPartHeading, "=Omit_Zero_Balances")};
  struct Case {
    const char* sort;
    const char* omit;
    const char* expected;
  };
  // The number passed as Sort does not reach Sort_By unchanged: 2 is expected as 3, and 3 as 2.
  // Omit_Zero_Balances comes through as given, and Greeting, which is no option, is simply a name
  // the report can read.
  for (const Case& c : {Case{"2", "0", "3\r\nhello\r\n0\r\n"}, Case{"3", "1", "2\r\nhello\r\n1\r\n"}}) {
    CNameTable names(nullptr, "caller");
    names.Insert(NewVariableWithText("Greeting", "hello"));
    Str255 name = {0};
    CToPStr("Sort", name);
    names.Insert(NewIdentifier(name, kValueNumber, std::atof(c.sort)));
    CToPStr("Omit_Zero_Balances", name);
    names.Insert(NewIdentifier(name, kValueNumber, std::atof(c.omit)));
    // The table is local to this pass, so the fixture's pointer to it has to be cleared again
    // before the pass ends.
    callerNames = &names;
    ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
    EXPECT_EQ(output, c.expected);
    // The order matters: the interpreter that ran with these names goes first, then the pointer to
    // the table, and the identifiers last, so that nothing still refers to them when they are
    // disposed of.
    terp.reset();
    callerNames = nullptr;
    // Positions count from 1. Going from the last to the first keeps the positions still to be
    // visited valid even if a disposal shortens the table.
    for (std::int32_t i = names.Count(); i >= 1; --i) names.IdentifierAt(i)->Dispose();
  }
}

// Each ledger balance goes to one of two columns: zero or more as it is under Debit, less than
// zero with its sign turned under Credit. Debit minus Credit then gives the signed balance back:
// -250 prints as 250 under Credit, and 0 - 250 is -250.
TEST_F(PostedBooksTest, TrialBalanceFiguresEqualTheLedgerBalances) {
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "Code", "Code", 60), MakeColumn(1, "Name", "", 100),
                 MakeColumn(40, "Debit", "Debit", 90), MakeColumn(40, "Credit", "Credit", 90)};
  // The loop's search is the constant 1, which holds for each ledger record. The If chooses
  // between the headings of parts 6 and 8, which differ in the column they fill.
  doc.parts = {
      MakePart(kPartHeading, "=`Trial balance ` + Period"),  // 1
      MakePart(kPartColumnHeadings),                         // 2
      AccumulatorOp('C', "TB"),                              // 3
      ForEach(2, "L", "1"),                                  // 4
      MakePart(kPartIf, "L.GetBalance(PeriodNum) >= 0"),     // 5
      MakePart(kPartHeading),                                // 6
      MakePart(kPartElseIf),                                 // 7
      MakePart(kPartHeading),                                // 8
      MakePart(kPartEndIf),                                  // 9
      MakePart(kPartEndFor),                                 // 10
      MakePart(kPartLine),                                   // 11
      AccumulatorOp('P', "TB"),                              // 12
  };
  // Index 3 is part 4, the ledger loop. A fixed order by account code keeps the rows in the order
  // of the golden file.
  doc.parts[3].sortField1 = 4;  // AccountCode
  // Both rows show the code in column 1; part 6 fills column 3, Debit, and part 8 fills column 4,
  // Credit, with the minus that makes the figure positive.
  for (const CRGCell& cell : {MakeCell(6, 1, "=L.AccountCode"), MakeCell(6, 3, "=L.GetBalance(PeriodNum)", 1),
                              MakeCell(8, 1, "=L.AccountCode"), MakeCell(8, 4, "=-L.GetBalance(PeriodNum)", 1)})
    ASSERT_TRUE(doc.AddCell(cell));
  for (std::int16_t period : {201, 202}) {
    ASSERT_TRUE(RunReport(doc, period, period)) << terp->alertDetail;
    EXPECT_EQ(output, Golden("trial_balance_" + std::to_string(period) + ".txt", output));
    const auto figures = FiguresByCode(output);
    // Guards the loop below, which would pass without checking anything if no row had been
    // recognised in the output.
    EXPECT_EQ(figures.size(), 6u);
    // The figures start after the Code column, so index 0 is the empty Name, 1 is Debit and 2 is
    // Credit. For 1000 in 202 the expression built is GetBalance("AccountCode = \"1000\"", 202),
    // with the inner quotes escaped for the report language.
    for (const auto& [code, numbers] : figures)
      EXPECT_DOUBLE_EQ(numbers.at(1) - numbers.at(2), Number("GetBalance(\"AccountCode = \\\"" + code + "\\\"\", " + std::to_string(period) + ")"))
          << code << " in " << period;
  }
}

// Each loop selects a single account, so there is one row for income and one for costs. Credit
// balances are negative, which is why profit is 0 - Income - Costs: income of -1000 and costs of
// 600 give 0 + 1000 - 600 = 400. Part 13 reads both accumulators after their 'D' operations, so
// their names must still be known then.
TEST_F(PostedBooksTest, ProfitAndLossFiguresEqualTheLedgerBalances) {
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "Code", "Code", 60), MakeColumn(3, "Period", "=ColPer", 90),
                 MakeColumn(5, "YTD", "Year to date", 90)};
  doc.parts = {
      MakePart(kPartHeading, "Profit and loss"),  // 1
      MakePart(kPartColumnHeadings),             // 2
      AccumulatorOp('C', "Income"),              // 3
      ForEach(2, "L", "AccountCode = \"4000\""), // 4
      MakePart(kPartHeading),                    // 5
      MakePart(kPartEndFor),                     // 6
      AccumulatorOp('D', "Income"),              // 7
      AccumulatorOp('C', "Costs"),               // 8
      ForEach(2, "L", "AccountCode = \"5000\""), // 9
      MakePart(kPartHeading),                    // 10
      MakePart(kPartEndFor),                     // 11
      AccumulatorOp('D', "Costs"),               // 12
      AccumulatorOp('=', "Profit", "0 - Income - Costs"),  // 13
      MakePart(kPartHeading, "Profit"),          // 14
      AccumulatorOp('P', "Profit"),              // 15
  };
  // Parts 5 and 10 are the headings inside the two loops and get the same cells. Passing PeriodNum
  // as both start and end limits the movement to the run's own period, while GetBalance gives the
  // balance up to it.
  for (std::int32_t part : {5, 10}) {
    ASSERT_TRUE(doc.AddCell(MakeCell(part, 1, "=L.AccountCode")));
    ASSERT_TRUE(doc.AddCell(MakeCell(part, 2, "=L.GetMovement(PeriodNum, PeriodNum)", 1)));
    ASSERT_TRUE(doc.AddCell(MakeCell(part, 3, "=L.GetBalance(PeriodNum)", 1)));
  }
  ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
  EXPECT_EQ(output, Golden("profit_and_loss.txt", output));
  const auto figures = FiguresByCode(output);
  // Stops here on a wrong count, because figures.at below throws for a code that is not in the
  // map.
  ASSERT_EQ(figures.size(), 2u);
  for (const char* code : {"4000", "5000"}) {
    // Carries its own quotes and escapes, so that it can be placed as a string argument in both
    // expressions below. The period 202 written there is the one the run above used by default.
    const std::string search = std::string("\"AccountCode = \\\"") + code + "\\\"\"";
    EXPECT_DOUBLE_EQ(figures.at(code).at(0), Number("GetMovement(" + search + ", 202, 202)")) << code;
    EXPECT_DOUBLE_EQ(figures.at(code).at(1), Number("GetBalance(" + search + ", 202)")) << code;
  }
}

// Running page headers print at the top of every page and running footers at the foot of
// every page; a later footer group replaces an earlier one, also when it ends the report.
TEST_F(ReportInterpreterTest, RunningHeadersAndFootersPrintOnEveryPage) {
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "Code", "Code", 100)};
  // The running header and the first footer stand before the loop so that they are in force from
  // the first page. Ninety lines are meant to overflow a page, and the second footer group comes
  // after the last of them.
  doc.parts = {MakePart(kPartHeading, "Running header", kPartRunningHeader),
               MakePart(kPartHeading, "Running footer", kPartRunningFooter), ForEach(0, "i", "1...90"),
               MakePart(kPartHeading, "=`Line ` + i"), MakePart(kPartEndFor),
               MakePart(kPartHeading, "Closing footer", kPartRunningFooter)};
  ASSERT_TRUE(RunReport(doc, 202, 202, ReportParams(), kReportPDF)) << terp->alertDetail;
  const std::string pdf = MakeScratchFolder() + "/pages.pdf";
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before pdfinfo opens it. Binary mode keeps the PDF bytes free of newline translation.
  std::ofstream(pdf, std::ios::binary) << output;
  // A tool that yields no result leaves an empty text, and the search for "Pages:" then ends the
  // test.
  const std::string info = RunOracle({"pdfinfo", pdf}).value_or("");
  const std::size_t pagesAt = info.find("Pages:");
  ASSERT_NE(pagesAt, std::string::npos) << info;
  // "Pages:" is 6 characters long, and stoi skips the blanks between it and the number.
  const int pages = std::stoi(info.substr(pagesAt + 6));
  // With a single page the footer counts below would not show one group taking over from another.
  ASSERT_GE(pages, 2);
  const std::string text = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  const auto count = [&](const std::string& word) {
    int n = 0;
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
    return n;
  };
  // With three pages this expects three running headers, two running footers and one closing
  // footer.
  EXPECT_EQ(count("Running header"), pages);
  // The footer group that ends the report takes over from the first one on the last page.
  EXPECT_EQ(count("Running footer"), pages - 1);
  EXPECT_EQ(count("Closing footer"), 1);
  // The last line of the loop must be printed once, neither lost nor repeated where the pages
  // change.
  EXPECT_EQ(count("Line 90"), 1);
}

// ---- Errors ----

struct ErrorCase {
  const char* name;
  std::vector<CRGPart> parts;
  std::string detail;  // the alert's detail
};

// Builds depth opening parts, one heading and depth closing parts; a depth of 2 with Ifs gives If,
// If, "deep", End If, End If. Any open value other than kPartIf builds loops. Each loop has its
// own variable, v0, v1 and so on, over a list of one value, so "deep" is printed once however deep
// the nesting.
std::vector<CRGPart> Nested(std::int32_t open, std::int32_t close, std::int32_t depth) {
  std::vector<CRGPart> parts;
  for (std::int32_t i = 0; i < depth; ++i) parts.push_back(open == kPartIf ? MakePart(kPartIf, "1") : ForEach(0, "v" + std::to_string(i), "1"));
  parts.push_back(MakePart(kPartHeading, "deep"));
  for (std::int32_t i = 0; i < depth; ++i) parts.push_back(MakePart(close));
  return parts;
}

// The Logo part draws the document's logo picture where the document prints its logo and
// holds one (Have_Logo then 1); otherwise, and on text output, the company name stands in.
TEST_F(ReportInterpreterTest, TheLogoPartPrintsTheDocumentsLogoOrTheCompanyName) {
  // The outcome is read with these two programs, so the test is skipped rather than failed where
  // they are absent.
  if (!HaveTool("pdftotext") || !HaveTool("pdfimages")) GTEST_SKIP() << "poppler's tools are not installed";
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  gGlobal->SetText("name", "Logo Test Company");
  CReportDocument document;
  document.columns.push_back(MakeColumn(0, "A", "", 400));
  document.parts = {MakePart(kPartLogo), MakePart(kPartHeading)};
  ASSERT_TRUE(document.AddCell(MakeCell(2, 1, "=\"Have logo \" + Have_Logo")));
  // The last member is the expected result: a picture is drawn just in the first row, where
  // printing is on, a logo is held and the output is a PDF. Each other row changes one of these
  // three conditions.
  struct Case {
    bool printLogo, haveLogo;
    std::int32_t kind;
    bool picture;
  } const cases[] = {
      {true, true, kReportPDF, true},           {false, true, kReportPDF, false},
      {true, false, kReportPDF, false},         {true, true, kReportTextInMemory, false},
  };
  const std::string folder = MakeScratchFolder();
  for (const Case& c : cases) {
    // The setting and the stored picture outlast a pass, so both are set anew for each row;
    // storing empty data removes the logo left by the row before.
    gGlobal->SetBoolean(kBooleanPrintLogo, c.printLogo);
    ASSERT_TRUE(c.haveLogo ? StorePictureData(kLogoPictureKey, picture_test::Fixture("logo.png"), kUserPictureKind)
                           : StorePictureData(kLogoPictureKey, "", kUserPictureKind));
    ASSERT_TRUE(RunReport(document, 202, 202, ReportParams(), c.kind));
    std::string text = output;
    std::string images;
    // Text output is searched as it stands, and images stays empty for it, which agrees with the
    // row expecting no picture.
    if (c.kind == kReportPDF) {
      const std::string pdf = folder + "/logo.pdf";
      std::ofstream(pdf, std::ios::binary) << output;
      text = RunOracle({"pdftotext", pdf, "-"}).value_or("");
      images = RunOracle({"pdfimages", "-list", pdf}).value_or("");
    }
    const std::string where = std::string(c.printLogo ? "printed" : "not printed") + (c.haveLogo ? ", held" : "") +
                              (c.kind == kReportPDF ? " on a PDF" : " as text");
    // pdfimages lists one line per picture with "image" as its type, and its header line does not
    // contain that word, so a PDF without pictures does not match.
    EXPECT_EQ(images.find("image") != std::string::npos, c.picture) << where << "\n" << images;
    // The company's name in the logo's place, besides the footer's "<company> - Page n".
    const auto count = [&](const std::string& what) {
      int n = 0;
      for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
      return n;
    };
    // A footer counts in both numbers, so the first is larger just when the name also stands
    // alone. On one page a drawn logo gives 1 against 1, and the name in its place gives 2 against
    // 1.
    EXPECT_EQ(count("Logo Test Company") > count("Logo Test Company - Page"), !c.picture) << where << "\n" << text;
    // Have_Logo follows the setting and the stored picture, not the kind of output: the text run
    // expects 1 although it prints the company name.
    const std::string have = c.printLogo && c.haveLogo ? "Have logo 1" : "Have logo 0";
    EXPECT_NE(text.find(have), std::string::npos) << where << "\n" << text;
  }
}

TEST_F(ReportInterpreterTest, RunErrorsStopTheRunWithTheirAlert) {
  // Each entry holds one mistake and the alert it must raise. With an If and a loop both left
  // open, the inner one, the loop, is reported. Fifteen Ifs and nine loops are each one more than
  // the deepest nesting that DeepestAllowedNestingRuns accepts.
  const std::vector<ErrorCase> cases = {
      {"If without End If", {MakePart(kPartIf, "1")}, "Error: 'If'-'End If' mismatch"},
      {"End If alone", {MakePart(kPartEndIf)}, "Error: 'If'-'End If' mismatch"},
      {"loop and If open", {MakePart(kPartIf, "1"), ForEach(0, "i", "1,2"), MakePart(kPartHeading, "x")},
       "Error: 'For Each'-'End For' mismatch"},
      {"End For alone", {MakePart(kPartEndFor)}, "Error: 'For Each'-'End For' mismatch"},
      {"For Each last", {ForEach(0, "i", "1,2")}, "Error: 'For Each'-'End For' mismatch"},
      {"fifteen Ifs", Nested(kPartIf, kPartEndIf, 15), "Error: Too many nested 'If's"},
      {"nine loops", Nested(kPartForEach, kPartEndFor, 9), "Error: Too many nested 'For Each' loops"},
      {"bad search", {ForEach(1, "A", "Code = = ="), MakePart(kPartEndFor)},
       "Error: Error in 'For Each' search expression. Bad search: Code = = ="},
      {"damaged loop source", {ForEach(26, "A", ""), MakePart(kPartEndFor)},
       "Error: Error in 'For Each' search expression. The For Each part has an unknown loop source"},
      {"damaged part kind", {MakePart(40)}, "Error: The part kind kind 40 cannot be run by this version"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the alerts of the case before, so that the count of one at the end belongs to this
    // run alone.
    TheHeadlessUIPort().Reset();
    CReportDocument doc;
    doc.columns = {MakeColumn(0, "Code")};
    doc.parts = c.parts;
    EXPECT_FALSE(RunReport(doc));
    // Compares the beginning of the detail, so the expected text may stop short of what follows it
    // in the alert.
    EXPECT_EQ(terp->alertDetail.substr(0, c.detail.size()), c.detail);
    // rfind with position 0 is a test for "starts with"; the part number after it differs from
    // case to case.
    EXPECT_EQ(terp->alertMessage.rfind("Got an error at part ", 0), 0u) << terp->alertMessage;
    EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  }
}

TEST_F(ReportInterpreterTest, DeepestAllowedNestingRuns) {
  // Fourteen Ifs and eight loops are the limits: one level more of either is an error in the test
  // above.
  for (const auto& parts : {Nested(kPartIf, kPartEndIf, 14), Nested(kPartForEach, kPartEndFor, 8)}) {
    CReportDocument doc;
    doc.columns = {MakeColumn(0, "Code")};
    doc.parts = parts;
    ASSERT_TRUE(RunReport(doc)) << terp->alertDetail;
    EXPECT_EQ(output, "deep\r\n");
  }
}

TEST_F(ReportInterpreterTest, AFailingCellIsNamedAndStopsTheRunAfterItsPart) {
  CReportDocument doc;
  doc.columns = {MakeColumn(0, "Code"), MakeColumn(1, "Name")};
  // Part 1 prints, both cells of part 2 fail, and part 3 must not be reached, which partNumber
  // confirms by staying at 2.
  doc.parts = {MakePart(kPartHeading, "first"), MakePart(kPartHeading), MakePart(kPartHeading, "never")};
  ASSERT_TRUE(doc.AddCell(MakeCell(2, 1, "=NoSuchName + 1")));
  ASSERT_TRUE(doc.AddCell(MakeCell(2, 2, "=AlsoMissing")));
  EXPECT_FALSE(RunReport(doc));
  // Has to stop the test on null, since the next check reads through the pointer.
  ASSERT_NE(terp->failedCell, nullptr);
  EXPECT_EQ(terp->failedCell->text, "=NoSuchName + 1");  // the first failing cell is kept
  EXPECT_EQ(terp->alertMessage, "Got an error at part 2 while running the report");
  EXPECT_EQ(terp->alertDetail, "Error: Unknown identifier: NoSuchName in the cell of column Code");
  EXPECT_EQ(terp->partNumber, 2);
}

TEST_F(ReportInterpreterTest, AReportFileOfANewerVersionIsRefused) {
  CReportDocument doc;
  // One plain part is enough: apart from the changed byte the file is what WriteReportBytes
  // produced, so the refusal can be put down to the version.
  doc.parts = {MakePart(kPartHeading, "x")};
  std::string bytes = WriteReportBytes(doc, kCustomReportType);
  const std::string path = MakeScratchFolder() + "/new.crep";
  // Index 11 is the twelfth byte. It is changed in memory before the file is written, so the
  // reader meets it on its first look at the file.
  bytes[11] = 1;  // the container word of a newer format
  std::ofstream(path, std::ios::binary) << bytes;
  CReport device;
  CRGTerp newer;
  newer.Init(&device);
  EXPECT_FALSE(newer.ReadReport(path, nullptr));
  // The message must name the file, so the user can tell which report was refused.
  EXPECT_NE(newer.errorText.find("new.crep"), std::string::npos);
}

}  // namespace

namespace {

// While a report runs (here: at each record of its loop) the running report's columns take
// new widths by name; the last matching column wins, the later columns move, and nothing
// is running before or after.
TEST_F(ReportInterpreterTest, TheRunningReportsColumnsTakeNewWidthsByName) {
  posting_books::AddAccount("1000", "BK");
  CReportDocument doc;
  // Both Amount and AmountB fit the pattern "amount@" used below, which lets the test show that
  // the later of two matches takes the width.
  doc.columns = {MakeColumn(0, "Code", "Code", 60), MakeColumn(3, "Amount", "Amount", 90),
                 MakeColumn(3, "AmountB", "Budget", 90)};
  doc.parts = {ForEach(1, "A", ""), MakePart(kPartHeading, "=A.Code"), MakePart(kPartEndFor)};
  EXPECT_EQ(RunningReportInterpreter(), nullptr);
  EXPECT_FALSE(ResizeRunningReportColumn("Code", 10));
  // Static, so that the hook can write to it without a capture. It outlives the test, hence the
  // clear before use.
  static std::vector<bool> answers;
  answers.clear();
  loopHook = [](CReport*, CRecord*, int phase) {
    // The hook is called with different phases; acting on just one keeps the widths from being set
    // again in the others.
    if (phase != 0) return;
    // The calls run from left to right, as a braced list guarantees. Names match regardless of
    // case, a width of 0 is accepted, and an unknown name gives false.
    answers = {ResizeRunningReportColumn("amount@", 120), ResizeRunningReportColumn("CODE", 0),
               ResizeRunningReportColumn("Nothing", 10)};
  };
  // The result is kept and the hook removed before the assertion, because a failing ASSERT leaves
  // the test at once and the hook would stay set.
  const bool ran = RunReport(doc);
  loopHook = nullptr;
  ASSERT_TRUE(ran) << terp->alertDetail;
  EXPECT_EQ(answers, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(RunningReportInterpreter(), nullptr);
  const std::vector<CRGColumn>& columns = terp->Columns();
  // Code went from 60 to 0, Amount kept 90 and AmountB went from 90 to 120. The starts follow from
  // the widths before them, 0 for the second column and 0 + 90 = 90 for the third, and the total
  // is 0 + 90 + 120 = 210, where it was 240.
  EXPECT_EQ(columns[0].width, 0);
  EXPECT_EQ(columns[1].width, 90);
  EXPECT_EQ(columns[2].width, 120);
  const CRepRuler& ruler = terp->ColumnRuler();
  ASSERT_EQ(ruler.tabs.size(), 3u);
  EXPECT_EQ(ruler.tabs[1].start, 0);
  EXPECT_EQ(ruler.tabs[2].start, 90);
  EXPECT_EQ(ruler.TotalWidth(), 210);
}

}  // namespace
