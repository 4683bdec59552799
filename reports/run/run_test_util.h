// Test support for running reports: a book document (book_test's, current period 202)
// with its custom Reports folder, into which tests save report files by name.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "reports/interp/report_run_test_util.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "script/builtins/book_document_test_util.h"
#include "storage/plugin_folders.h"

namespace run_test {

using interp_test::MakeColumn;
using interp_test::MakePart;

// The report "Sales Report" heading, the period of each pass and, with a greeting, the
// caller's variable Greeting.
inline CReportDocument SalesReport(bool greeting = false) {
  CReportDocument document;
  document.columns = {MakeColumn(0, "Code", "Code", 120)};
  document.parts = {MakePart(kPartHeading, "Sales Report"), MakePart(kPartHeading, "=PeriodNum")};
  if (greeting) document.parts.push_back(MakePart(kPartHeading, "=Greeting"));
  return document;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class ReportFolderTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    SetUpPlugInFolders();
    ASSERT_TRUE(EnsureCustomPluginsFolder());
    reports = PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString();
  }
  void TearDown() override {
    ResetPlugInFolders();
    BookDocumentTest::TearDown();
  }
  // Saves the report as name (with its extension) in the custom Reports folder.
  std::string Save(const CReportDocument& document, const std::string& name) {
    const std::string path = reports + "/" + name;
    EXPECT_EQ(SaveReportFile(document, path), noErr);
    return path;
  }
  // Runs the file into text (or another destination) for 202 .. 202; the request
  // afterwards, its text in output.
  ReportRequest RunText(const std::string& path, std::int32_t destination = kReportTextInMemory) {
    ReportRequest request;
    request.destination = destination;
    request.from = request.to = 202;
    request.output = &output;
    output.clear();
    RunReportDocument(path, &request, nullptr);
    return request;
  }
  std::string reports;
  std::string output;
};

}  // namespace run_test
