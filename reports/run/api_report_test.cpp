// The shared report operation over a book document (current period 202): reports found by
// name or path, the range rules, the output kinds read back by independent tools, and the
// failure texts.
#include "reports/run/api_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "foundation/associative_list.h"
#include "foundation/log.h"
#include "output/png_pages.h"
#include "output/print_options.h"
#include "platform/drawing/graphics.h"
#include "platform/drawing/ink_rows_test_util.h"
#include "platform/testing/run_tool.h"
#include "reports/report_preferences.h"
#include "reports/run/report_run.h"
#include "reports/run/report_settings.h"
#include "reports/run/run_test_util.h"
#include "script/builtins/report_operation.h"
#include "script/name_table.h"
#include "storage/working_copy.h"

namespace {

namespace fs = std::filesystem;
using run_test::ReadFile;
using run_test::SalesReport;

class APIDoReportTest : public run_test::ReportFolderTest {
 protected:
  bool Run(const std::string& report, const std::string& format, const std::string& output, const std::string& from,
           const std::string& to, CNameTable* names = nullptr) {
    return APIDoReport(report, format, output, from, to, "", names, text, false);
  }
  std::string text;
};

TEST_F(APIDoReportTest, TheRangeRulesAcceptAndRefuse) {
  Save(SalesReport(), "Sales.crep");
  struct Case {
    const char* from;
    const char* to;
    const char* answer;  // the text: the report, or the error
  };
  const Case cases[] = {
      {"202", "202", "Sales Report\r\n202\r\n"},
      {"112", "201", "Sales Report\r\n112\r\nSales Report\r\n201\r\n"},  // across the year end
      {"202", "201", "Sales Report\r\n201\r\nSales Report\r\n202\r\n"},  // given in the wrong order
      {"20240215", "20240229", "Sales Report\r\n202\r\n"},                 // dates of period 202
      {"203", "203", "period(s) out of range"},                            // after the current period
      {"202", "203", "Sales Report\r\n202\r\nSales Report\r\n203\r\n"},  // a to after the current period
      {"113", "113", "period(s) out of range"},                            // no such period
      {"0", "0", "period(s) out of range"},                                // only analyses run from 0
      {"20240215", "202", "period(s) out of range"},                       // a date with a period
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + ".." + c.to);
    const bool ok = Run("Sales", "text", "", c.from, c.to);
    EXPECT_EQ(text, c.answer);
    EXPECT_EQ(ok, std::string(c.answer).rfind("Sales", 0) == 0);
  }
}

TEST_F(APIDoReportTest, MissingAndNonMenuReportsAreNotFound) {
  Save(SalesReport(), "Hidden.srep");
  const std::string path = Save(SalesReport(), "Sales.crep");
  EXPECT_FALSE(Run("Nothing", "text", "", "202", "202"));
  EXPECT_NE(GetLastMessage().find("report not found: Nothing"), std::string::npos) << GetLastMessage();
  for (const char* report : {"Nothing", "Hidden", "../Reports/Sales", "/no/such/Sales.crep"}) {
    EXPECT_FALSE(Run(report, "text", "", "202", "202")) << report;
    EXPECT_EQ(text, "Report not found") << report;
  }
  // A path is taken as it is, without the Reports folders.
  EXPECT_TRUE(Run(path, "text", "", "202", "202"));
  EXPECT_EQ(text, "Sales Report\r\n202\r\n");
}

TEST_F(APIDoReportTest, FilesOfEachFormatReadBackWithTheirTools) {
  Save(SalesReport(), "Sales.crep");
  const std::string folder = MakeScratchFolder();
  struct Case {
    const char* format;
    const char* file;
    std::vector<std::string> check;  // a tool that must accept the file (the file is appended)
  };
  const Case cases[] = {
      {"text", "out.txt", {}},
      {"text-bin", "bin.txt", {}},
      {"html", "out.html", {"xmllint", "--html", "--noout"}},
      {"html-nocss", "plain.html", {"xmllint", "--html", "--noout"}},
      {"pdf", "out.pdf", {"pdftotext", "-layout"}},
      {"xml", "spool.xml", {"xmllint", "--noout"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string path = folder + "/" + c.file;
    ASSERT_TRUE(Run("Sales", c.format, path, "202", "202")) << text;
    EXPECT_EQ(text, "");
    std::string content = ReadFile(path);
    if (std::string(c.format) == "pdf") {
      ASSERT_TRUE(HaveTool("pdftotext"));
      content = RunOracle({"pdftotext", "-layout", path, "-"}).value_or("(pdftotext failed)");
    } else if (!c.check.empty()) {
      std::vector<std::string> argv = c.check;
      argv.push_back(path);
      EXPECT_TRUE(RunOracle(argv).has_value()) << content;
    }
    EXPECT_NE(content.find("Sales Report"), std::string::npos) << content;
  }
  EXPECT_NE(ReadFile(folder + "/out.html").find("<style"), std::string::npos);
  EXPECT_EQ(ReadFile(folder + "/plain.html").find("<style"), std::string::npos);
  fs::remove_all(folder);
}

TEST_F(APIDoReportTest, AnOutputThatCannotBeMadeIsRefused) {
  Save(SalesReport(), "Sales.crep");
  EXPECT_FALSE(Run("Sales", "text", "/no/such/folder/out.txt", "202", "202"));
  EXPECT_EQ(text, "can't create output file");
  EXPECT_FALSE(Run("Sales", "png", "", "202", "202"));
  EXPECT_EQ(text, "png output needs an output file");
  EXPECT_FALSE(Run("Sales", "png", "/no/such/folder/out.png", "202", "202"));
  EXPECT_EQ(text, "can't create output file");
}

// Format png: a picture per page, page 1 at the output and the others beside it, that show
// what the PDF of the same run shows: pdftoppm's rendering of the PDF at the pictures' 144
// pixels to the inch has the same size, the same pages and its ink in the same bands of rows.
TEST_F(APIDoReportTest, PNGPicturesShowThePagesThePDFShows) {
  ASSERT_TRUE(HaveTool("pdftoppm"));
  Save(SalesReport(), "Sales.crep");
  const std::string folder = MakeScratchFolder();
  for (const auto& [from, to] : {std::pair{"202", "202"}, std::pair{"112", "201"}}) {
    SCOPED_TRACE(std::string(from) + ".." + to);
    const std::string png = folder + "/sales.png", pdf = folder + "/sales.pdf";
    ASSERT_TRUE(Run("Sales", "pdf", pdf, from, to)) << text;
    ASSERT_TRUE(Run("Sales", "png", png, from, to)) << text;
    ASSERT_TRUE(RunOracle({"pdftoppm", "-png", "-r", "144", pdf, folder + "/oracle"}).has_value());
    int pages = 0;
    for (int page = 1; fs::exists(PNGPagePath(png, page)); ++page) {
      ++pages;
      const auto picture = DecodeImage(ReadFile(PNGPagePath(png, page)));
      std::string oracleFile;
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().rfind("oracle-", 0) == 0 &&
            std::stoi(entry.path().stem().string().substr(entry.path().stem().string().rfind('-') + 1)) == page)
          oracleFile = entry.path().string();
      ASSERT_FALSE(oracleFile.empty()) << "the PDF has no page " << page;
      const auto rendered = DecodeImage(ReadFile(oracleFile));
      ASSERT_TRUE(picture && rendered);
      EXPECT_EQ(picture->Width(), rendered->Width());
      EXPECT_EQ(picture->Height(), rendered->Height());
      const auto ours = InkBands(*picture), theirs = InkBands(*rendered);
      ASSERT_EQ(ours.size(), theirs.size()) << "lines of text on page " << page;
      ASSERT_FALSE(ours.empty());
      for (std::size_t n = 0; n < ours.size(); ++n) {
        EXPECT_NEAR(ours[n].first, theirs[n].first, 6) << "line " << n;
        EXPECT_NEAR(ours[n].second, theirs[n].second, 6) << "line " << n;
      }
    }
    int oraclePages = 0;
    for (const auto& entry : fs::directory_iterator(folder))
      oraclePages += entry.path().filename().string().rfind("oracle-", 0) == 0;
    EXPECT_EQ(pages, oraclePages);
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove(entry.path());
  }
  fs::remove_all(folder);
}

// The installed operation: every parameter of the caller is a report variable.
TEST_F(APIDoReportTest, TheInstalledOperationHandsTheParametersToTheReport) {
  Save(SalesReport(true), "Sales.crep");
  InstallReportOperation();
  ReportOperationRequest request;
  request.report = "Sales";
  request.format = "text";
  request.from = request.to = "202";
  request.parameters.Add("report", "Sales");
  request.parameters.Add("Greeting", "Hello there");
  std::string answer;
  ASSERT_TRUE(RunReportOperation(request, answer)) << answer;
  EXPECT_EQ(answer, "Sales Report\r\n202\r\nHello there\r\n");
  // The output preferences outlast the run.
  ApplyReportOutputPreferences({"DejaVu Sans", 12, 3});
  EXPECT_EQ(gReportPreferences.fontName, "DejaVu Sans");
  EXPECT_EQ(gReportPreferences.fontSize, 12);
  EXPECT_EQ(gReportPreferences.leading, 3);
}

// Print options the document keeps for report runs set the page dressing of the output:
// its title, date and page numbers, whatever the report itself stores.
TEST_F(APIDoReportTest, StoredPrintOptionsDressThePages) {
  Save(SalesReport(), "Sales.crep");
  const std::string folder = MakeScratchFolder();
  struct Case {
    bool title, date, pages;
  } cases[] = {{true, false, true}, {false, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.title) + std::to_string(c.date) + std::to_string(c.pages));
    CPrintOptions options;
    options.title = "Stored Title";
    options.showTitle = c.title;
    options.showDate = c.date;
    options.showPageNumbers = c.pages;
    options.Save(CurrentDocumentFile, 199);
    const std::string path = folder + "/spool.xml";
    ASSERT_TRUE(Run("Sales", "xml", path, "202", "202")) << text;
    const std::string spool = ReadFile(path);
    EXPECT_NE(spool.find("Sales Report"), std::string::npos) << spool;
    // The document takes the stored title; its pages show it only when asked.
    EXPECT_NE(spool.find("<title>Stored Title</title>"), std::string::npos) << spool;
    EXPECT_EQ(spool.find(">Stored Title</text>") != std::string::npos, c.title) << spool;
    EXPECT_EQ(spool.find("Printed: ") != std::string::npos, c.date) << spool;
    EXPECT_EQ(spool.find("Page 1") != std::string::npos, c.pages) << spool;
  }
  fs::remove_all(folder);
}

TEST(ReportOutputKindTest, FormatAndOutputChooseTheKind) {
  const struct {
    const char* format;
    bool output;
    std::int32_t kind;
  } cases[] = {{"text", false, 4}, {"html", false, 4},  {"", false, 4},     {"pdf", false, 11},
               {"xml", false, 14}, {"png", false, 17},  {"text", true, 2},  {"text-bin", true, 2},
               {"html", true, 5},  {"html-nocss", true, 16}, {"pdf", true, 11}, {"xml-noremote", true, 14}};
  for (const auto& c : cases) EXPECT_EQ(ReportOutputKind(c.format, c.output), c.kind) << c.format << c.output;
}

}  // namespace
