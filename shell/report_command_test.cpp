// "doreport" through the built program on a document it made, with a report file the test
// saves in the document's custom Reports folder: text, HTML and PDF output in the plain,
// XML and header reply forms, read back by independent tools, and the failures' texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/drawing/graphics.h"
#include "platform/drawing/ink_rows_test_util.h"
#include "platform/testing/run_tool.h"
#include "reports/report_file.h"
#include "shell/shell_test_util.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;

// The header reply of the open of the document named on the command line.
const std::string kOpened = "Status: OK\r\n\r\n";

CRGPart Heading(const std::string& text, std::int32_t kind = kPartHeading) {
  CRGPart part;
  part.partKind = kind;
  part.SetSpecText(text);
  return part;
}

using shell_test::ReadFile;

class DoReportTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(shell_test::ProgramPath())) GTEST_SKIP() << "the program is not built";
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const std::string folder = std::string(data) + "/Brantovale";
    document = folder + "/Brantovale.brantovale";
    std::error_code ignored;
    fs::remove(document, ignored);
    ASSERT_TRUE(RunOracle({shell_test::ProgramPath(), "-N", "-q", "-e", "=1"}).has_value());
    ASSERT_TRUE(fs::exists(document));
    reports = folder + "/Brantovale Custom Plug-Ins/Reports";
    fs::remove_all(reports, ignored);  // a test's own reports, from an earlier run in this process
    fs::create_directories(reports);
    CReportDocument report;
    CRGColumn column;
    column.width = 120;
    report.columns = {column};
    report.parts = {Heading("Sales Report"), Heading("=PeriodNum"), Heading("=Greeting")};
    ASSERT_EQ(SaveReportFile(report, reports + "/Sales.crep"), noErr);
    report.customControls = {{10, "Guarded", "-1", "", ""}};
    ASSERT_EQ(SaveReportFile(report, reports + "/Guarded.crep"), noErr);
  }

  // The program's standard output for the commands on the document, in the reply form
  // option (empty: plain).
  std::string Run(const std::string& form, const std::vector<std::string>& commands) {
    std::vector<std::string> argv = {shell_test::ProgramPath(), "-q"};
    if (!form.empty()) argv.push_back(form);
    for (const std::string& command : commands) argv.insert(argv.end(), {"-e", command});
    argv.push_back(document);
    return RunOracle(argv).value_or("(the program failed)");
  }

  std::string document;
  std::string reports;
};

TEST_F(DoReportTest, AnswersTheTextOrATemporaryFileInEveryReplyForm) {
  const std::string text = "Sales Report\r\n101\r\nHi\r\n";
  const std::string today = "Sales Report\r\n" + shell_test::NewDocumentCurrentPeriod() + "\r\nHi\r\n";
  // An unlisted format without output: the text; from alone is also to; no range: today.
  EXPECT_EQ(Run("", {"doreport report=\"Sales\" from=\"101\" Greeting=\"Hi\"",
                     "doreport report=\"Sales\" Greeting=\"Hi\""}),
            text + "\n" + today + "\n");
  EXPECT_EQ(Run("-h", {"doreport report=\"Sales\" from=\"101\" Greeting=\"Hi\""}),
            kOpened + "Status: OK\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text);

  // A text, HTML or PDF file: a new temporary file of its kind, or the given output.
  const std::string html = fs::path(document).parent_path().string() + "/sales.html";
  const std::string plain = Run("", {"doreport report=\"Sales\" format=\"text\" from=\"101\" Greeting=\"Hi\"",
                                     "doreport report=\"Sales\" format=\"html\" output=\"" + html +
                                         "\" from=\"101\" Greeting=\"Hi\" font=\"DejaVu Sans\" size=\"12\""});
  std::istringstream lines(plain);
  std::string textFile, htmlFile;
  std::getline(lines, textFile);
  std::getline(lines, htmlFile);
  EXPECT_EQ(ReadFile(textFile), text);
  EXPECT_EQ(htmlFile, html);
  EXPECT_TRUE(RunOracle({"xmllint", "--html", "--noout", html}).has_value());
  EXPECT_NE(ReadFile(html).find("Sales Report"), std::string::npos);
  EXPECT_NE(ReadFile(html).find("DejaVu Sans"), std::string::npos) << "the font of the command";
  fs::remove(textFile);

  const std::string xml = Run("-x", {"doreport report=\"Sales\" format=\"pdf\" from=\"101\" Greeting=\"Hi\""});
  EXPECT_NE(xml.find("<mimetype>application/pdf</mimetype>"), std::string::npos) << xml;
  const std::size_t start = xml.find("<output>") + 8;
  const std::string pdf = xml.substr(start, xml.find("</output>") - start);
  ASSERT_TRUE(fs::exists(pdf)) << xml;
  EXPECT_NE(RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("").find("Sales Report"), std::string::npos);
  EXPECT_TRUE(RunOracle({"xmllint", "--noout", WriteOracleInput("doreport.xml", xml)}).has_value());
  fs::remove(pdf);
}

// Format png: the answer is the picture of the report's page, which shows what the PDF of
// the same report shows (pdftoppm's rendering at the picture's 144 pixels to the inch has
// its size and its lines of text, the page's dressing with them, in the same rows).
TEST_F(DoReportTest, APNGShowsThePageThePDFShows) {
  ASSERT_TRUE(HaveTool("pdftoppm"));
  const std::string folder = fs::path(document).parent_path().string();
  const std::string pdf = folder + "/sales.pdf";
  std::istringstream answers(Run("", {"doreport report=\"Sales\" format=\"png\" from=\"101\" Greeting=\"Hi\"",
                                      "doreport report=\"Sales\" format=\"pdf\" output=\"" + pdf +
                                          "\" from=\"101\" Greeting=\"Hi\""}));
  std::string png;
  std::getline(answers, png);
  ASSERT_TRUE(fs::exists(png)) << png;
  ASSERT_TRUE(RunOracle({"pdftoppm", "-png", "-r", "144", "-singlefile", pdf, folder + "/oracle"}).has_value());
  const auto picture = DecodeImage(ReadFile(png));
  const auto rendered = DecodeImage(ReadFile(folder + "/oracle.png"));
  ASSERT_TRUE(picture && rendered);
  EXPECT_EQ(picture->Width(), rendered->Width());
  EXPECT_EQ(picture->Height(), rendered->Height());
  const auto ours = InkBands(*picture), theirs = InkBands(*rendered);
  ASSERT_GE(ours.size(), 3u) << "the heading, the period and the greeting at least";
  ASSERT_EQ(theirs.size(), ours.size());
  for (std::size_t n = 0; n < ours.size(); ++n) {
    EXPECT_NEAR(ours[n].first, theirs[n].first, 6) << "line " << n;
    EXPECT_NEAR(ours[n].second, theirs[n].second, 6) << "line " << n;
  }
  for (const std::string& file : {png, pdf, folder + "/oracle.png"}) fs::remove(file);
}

TEST_F(DoReportTest, FailuresAnswerTheirTexts) {
  EXPECT_EQ(Run("-h", {"doreport report=\"Nothing\"", "doreport report=\"Sales\" from=\"999\"",
                       "doreport report=\"Sales\" from=\"301\" to=\"302\"",  // not open yet
                       "doreport report=\"Guarded\" from=\"101\" Greeting=\"Hi\"", "close",
                       "doreport report=\"Sales\""}),
            kOpened + "Status: Fail\r\nError: Report not found\r\nDiagnostic: report not found: Nothing\r\n\r\n"
            "Status: Fail\r\nError: period(s) out of range\r\nDiagnostic: period(s) out of range\r\n\r\n"
            "Status: Fail\r\nError: period(s) out of range\r\nDiagnostic: period(s) out of range\r\n\r\n"
            "Status: Fail\r\nError: Error generating report (24)  Privilege Required: -1\r\n"
            "Diagnostic: Privilege Required: -1\r\n\r\n"
            "Status: OK\r\n\r\n"
            "Status: Fail\r\nError: no document open\r\n\r\n");
}

// A standard report of kind 2 prints the tax return of the document's GST cycle.
TEST_F(DoReportTest, TheTaxReturnRunsThroughTheGSTCycle) {
  const std::string path = reports + "/GST Return.hrep";
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  ASSERT_EQ(file->Create(kCreatorCode, MakeFourCharCode("HREP"), false), noErr);
  file->ResetResourceMap();
  file->PutShortResource(MakeFourCharCode("HREF"), 0, 2);
  WriteReportParams(*file->resourceMap, ReportParams(), 129);
  ASSERT_EQ(file->WriteResourceMap(MakeFourCharCode("HREP")), noErr);
  const std::string answer = Run("", {"doreport report=\"GST Return\" from=\"101\""});
  EXPECT_NE(answer.find("period ending"), std::string::npos) << answer;
}

}  // namespace
