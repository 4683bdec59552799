// DoReport and DoForm as scripts see them: what they hand the shared report and form
// operations (format, output file, range and parameters), what they answer, and the
// preview of a "preview" run, against operations of the test's own.
#include "script/builtins/output_builtins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "script/builtins/book_document_test_util.h"
#include "script/builtins/form_operation.h"
#include "script/builtins/report_operation.h"
#include "script/builtins/output_hooks.h"

namespace {

std::vector<ReportOperationRequest> gReports;
std::vector<std::string> gForms;  // form, format, output, search, and each variable "name=value"
std::vector<std::string> gPreviews;
bool gSucceed = true;

bool FakeReport(const ReportOperationRequest& request, std::string& text) {
  gReports.push_back(request);
  if (!gSucceed) return false;
  if (!request.output.empty()) std::ofstream(request.output) << "report";
  text = request.output.empty() ? "the report's text" : "";
  return true;
}

bool FakeForm(const FormRequest& request, std::string& text) {
  gForms = {request.form, request.format, request.output, request.search};
  std::string greeting;
  if (request.variables) request.variables->GetStringValue("Greeting", greeting);
  gForms.push_back(greeting);
  if (request.form == "Missing") {
    text = "[ERROR] form file not found: Missing";
    return false;
  }
  text = request.output.empty() ? "form text" : request.output;
  return true;
}

bool FakePreview(const std::string& title, const std::string& path, float) {
  gPreviews.push_back(title + "|" + path);
  return true;
}

class OutputBuiltinsTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    book_test::BookDocumentTest::SetUp();
    gReports.clear();
    gForms.clear();
    gPreviews.clear();
    gSucceed = true;
    mHeadless = HeadlessFlag;
    HeadlessFlag = true;  // no windows unless a test says so
    SetReportOperation(&FakeReport);
    SetFormOperation(&FakeForm);
    SetSpoolFilePreviewRoutine(&FakePreview);
  }
  void TearDown() override {
    HeadlessFlag = mHeadless;
    SetReportOperation(nullptr);
    SetFormOperation(nullptr);
    SetSpoolFilePreviewRoutine(nullptr);
    for (const ReportOperationRequest& request : gReports)
      if (!request.output.empty()) std::remove(request.output.c_str());
    book_test::BookDocumentTest::TearDown();
  }
  bool mHeadless = true;
};

TEST_F(OutputBuiltinsTest, ReportFormatsChooseAFileOrTheReportsText) {
  const struct {
    const char* format;
    const char* handed;  // the format the operation gets
    const char* suffix;  // of the output file; null: none, the text is the answer
  } cases[] = {
      {"pdf", "pdf", ".pdf"}, {"html", "html", ".html"}, {"xml", "xml", ".xml"},
      {"text", "text", ".txt"}, {"preview", "xml", ".xml"}, {"tab", "tab", nullptr},
  };
  for (const auto& c : cases) {
    const std::string answer = Text("DoReport(\"Sales\", \"" + std::string(c.format) + "\", \"Sales by month\")");
    ASSERT_FALSE(gReports.empty()) << c.format;
    const ReportOperationRequest& request = gReports.back();
    EXPECT_EQ(request.report, "Sales") << c.format;
    EXPECT_EQ(request.title, "Sales by month") << c.format;
    EXPECT_EQ(request.format, c.handed) << c.format;
    if (!c.suffix) {
      EXPECT_EQ(answer, "the report's text") << c.format;
      EXPECT_TRUE(request.output.empty()) << c.format;
      continue;
    }
    EXPECT_EQ(answer, request.output) << c.format;
    EXPECT_EQ(answer.substr(answer.size() - std::string(c.suffix).size()), c.suffix) << c.format;
    EXPECT_EQ(std::ifstream(answer).good(), true) << c.format;
  }
  // Without windows a "preview" is only its spool file.
  EXPECT_TRUE(gPreviews.empty());
  gSucceed = false;
  EXPECT_EQ(Text("DoReport(\"Nothing\", \"pdf\", \"x\")"), "");
  EXPECT_EQ(Error("DoReport(\"Sales\", \"pdf\")"), 6);
}

TEST_F(OutputBuiltinsTest, ExtraArgumentsSetTheRangeAndTheReportsVariables) {
  Keep("none", "CreateArray(\"from\", 0, \"to\", 203, \"Branch\", \"North\")");
  Text("DoReport(\"Sales\", \"tab\", \"t\", \"from=112\", \"no equals sign\", \"Region=West\", none)");
  ASSERT_EQ(gReports.size(), 1u);
  const ReportOperationRequest& request = gReports[0];
  EXPECT_EQ(request.from, "112");  // the array's "from" of 0 leaves it as it was
  EXPECT_EQ(request.to, "203");
  // Every other "name=value" and every element of the array is a variable of the run.
  const AssociativeList& parameters = request.parameters;
  ASSERT_EQ(parameters.Count(), 4u);
  for (const auto& [name, value] : {std::pair{"Region", "West"}, {"Branch", "North"}, {"to", "203"}, {"from", "0"}}) {
    EXPECT_TRUE(parameters.Contains(name)) << name;
    EXPECT_EQ(parameters.Lookup(name), value) << name;
  }
}

TEST_F(OutputBuiltinsTest, APreviewWithWindowsShowsTheSpoolFile) {
  HeadlessFlag = false;
  const std::string report = Text("DoReport(\"Sales\", \"preview\", \"Sales by month\")");
  ASSERT_EQ(gPreviews.size(), 1u);
  EXPECT_EQ(gPreviews[0], "Sales by month|" + report);
  const std::string form = Text("DoForm(\"Invoice\", \"preview\", \"OurRef = `IS1`\")");
  ASSERT_EQ(gPreviews.size(), 2u);
  EXPECT_EQ(gPreviews[1], "Invoice|" + form);
  EXPECT_EQ(gForms[1], "xml");
  std::remove(form.c_str());
  // A failed run shows nothing.
  gSucceed = false;
  Text("DoReport(\"Sales\", \"preview\", \"Sales by month\")");
  Text("DoForm(\"Missing\", \"preview\", \"1\")");
  EXPECT_EQ(gPreviews.size(), 2u);
}

TEST_F(OutputBuiltinsTest, FormsAnswerTheirFileOrTheOperationsText) {
  SetText("Greeting", "Hello");
  const std::string pdf = Text("DoForm(\"Invoice\", \"pdf\", \"OurRef = `IS1`\")");
  ASSERT_EQ(gForms.size(), 5u);
  EXPECT_EQ(gForms[2], pdf);
  EXPECT_EQ(gForms[3], "OurRef = `IS1`");
  EXPECT_EQ(gForms[4], "Hello");  // the form's variables see the script's
  std::remove(pdf.c_str());
  EXPECT_EQ(Text("DoForm(\"Invoice\", \"html\", \"1\")"), "form text");
  EXPECT_EQ(gForms[2], "");
  EXPECT_EQ(Text("DoForm(\"Missing\", \"pdf\", \"1\")"), "[ERROR] form file not found: Missing");
}

std::vector<std::string> gWidths;

bool CaptureWidth(const std::string& pattern, std::int16_t points) {
  gWidths.push_back(pattern + "=" + std::to_string(points));
  return true;
}

TEST_F(OutputBuiltinsTest, ColumnWidthsFromZeroTo500PointsReachTheRunningReport) {
  gWidths.clear();
  SetReportColumnWidthRoutine(&CaptureWidth);
  Shown("SetReportColumnWidth(\"Amount\", 501)");
  Shown("SetReportColumnWidth(\"Amount\", -1)");
  Shown("SetReportColumnWidth(\"Amount\", 0)");
  Shown("SetReportColumnWidth(\"Am@\", 120.7)");
  Shown("SetReportColumnWidth(\"" + std::string(40, 'x') + "\", 500)");
  EXPECT_EQ(gWidths, (std::vector<std::string>{"Amount=0", "Am@=120", std::string(32, 'x') + "=500"}));
  EXPECT_EQ(Error("SetReportColumnWidth(\"Amount\")"), 6);
  SetReportColumnWidthRoutine(nullptr);
  Shown("SetReportColumnWidth(\"Amount\", 10)");  // no report: nothing happens
}

}  // namespace
