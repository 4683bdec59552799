// The report runner over a book document (current period 202): the gates before a run
// (privileges, report scripts), the destinations a request asks for, the file types it
// runs or refuses, and the link command's safe form.
#include "reports/run/report_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "documents/global.h"
#include "documents/privileges.h"
#include "records/privileges.h"
#include "foundation/associative_list.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "output/preview_shower.h"
#include "platform/testing/run_tool.h"
#include "platform/ui_port.h"
#include "reports/gst_return_report.h"
#include "reports/report_file.h"
#include "reports/run/run_test_util.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;
using run_test::SalesReport;

// The "[ERROR] " lines logged while an object lives.
class ErrorLines {
 public:
  ErrorLines() {
    sLines = &lines;
    MessageCallback = [](bool isError, const char* text) {
      if (isError && sLines) sLines->push_back(text);
    };
  }
  ~ErrorLines() {
    MessageCallback = nullptr;
    sLines = nullptr;
  }
  std::vector<std::string> lines;

 private:
  static inline std::vector<std::string>* sLines = nullptr;
};

class ReportRunTest : public run_test::ReportFolderTest {
 protected:
  // A standard report file of the kind.
  std::string SaveStandard(const std::string& name, std::int16_t kind) {
    const std::string path = reports + "/" + name;
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    EXPECT_EQ(file->Create(kCreatorCode, MakeFourCharCode("HREP"), false), noErr);
    file->ResetResourceMap();
    file->PutShortResource(MakeFourCharCode("HREF"), 0, kind);
    WriteReportParams(*file->resourceMap, ReportParams(), 129);
    EXPECT_EQ(file->WriteResourceMap(MakeFourCharCode("HREP")), noErr);
    return path;
  }
};

TEST_F(ReportRunTest, ACheckPrivilegeControlRefusesAUserWithoutIt) {
  CReportDocument report = SalesReport();
  report.customControls = {{10, "Needs GST", "80", "", ""}};
  const std::string path = Save(report, "Guarded.crep");
  // Without named users privileges are not in force.
  EXPECT_EQ(RunText(path).result, 0);
  EXPECT_EQ(output, "Sales Report\r\n202\r\n");
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  SetCurrentPrivileges(PrivilegeTextFromCharacters("&"));  // only 38: unsigned reports may run
  const ReportRequest refused = RunText(path);
  EXPECT_EQ(refused.result, kReportRunRefused);
  EXPECT_EQ(refused.message, "Privilege Required: " + PrivilegeName(80));
  EXPECT_EQ(output, "") << "nothing is printed";
  SetCurrentPrivileges(std::string(64, 'f'));
  EXPECT_EQ(RunText(path).result, 0);
  // A control that names no privilege refuses everyone.
  report.customControls = {{10, "Broken", "-1", "", ""}};
  EXPECT_EQ(RunText(Save(report, "Broken.crep")).result, kReportRunRefused);
}

TEST_F(ReportRunTest, ReportScriptsMayRefuseTheRunButNeverElevate) {
  CReportDocument report = SalesReport();
  report.customControls = {{9, "Refuser", "", "", "on SetupReport\n  return 0\nend\n"}};
  const ReportRequest refused = RunText(Save(report, "Refused.crep"));
  EXPECT_EQ(refused.result, kReportRunRefused);
  EXPECT_EQ(refused.message, "SetupReport aborted the report");
  EXPECT_EQ(output, "");

  report.customControls = {{9, "Sneaky", "", "", "on SetupReport\n  -- ELEVATED\n  return 0\nend\n"}};
  ErrorLines errors;
  EXPECT_EQ(RunText(Save(report, "Sneaky.crep")).result, 0) << "the script is not loaded";
  EXPECT_EQ(output, "Sales Report\r\n202\r\n");
  EXPECT_EQ(errors.lines, (std::vector<std::string>{"script must not contain 'elevated' keyword",
                                                    "A script in this report failed to load"}));
}

TEST_F(ReportRunTest, PDFIntoMemoryAndRawText) {
  const std::string path = Save(SalesReport(), "Sales.crep");
  ASSERT_EQ(RunText(path, kReportPDFIntoMemory).result, 0);
  ASSERT_EQ(output.rfind("%PDF", 0), 0u);
  const std::string pdf = WriteOracleInput("memory.pdf", output);
  EXPECT_NE(RunOracle({"pdftotext", pdf, "-"}).value_or("").find("Sales Report"), std::string::npos);
  fs::remove(pdf);
  ASSERT_EQ(RunText(path, kReportRawTextInMemory).result, 0);
  EXPECT_NE(output.find("Sales Report"), std::string::npos);
}

TEST_F(ReportRunTest, ARangeEndsAtTheLastPeriodAndIsRememberedForTheNextRun) {
  const std::string path = Save(SalesReport(), "Sales.crep");
  ReportRequest request;
  request.destination = kReportTextInMemory;
  request.output = &output;
  request.from = 112;
  request.to = 201;
  RunReportDocument(path, &request, nullptr);
  EXPECT_EQ(output, "Sales Report\r\n112\r\nSales Report\r\n201\r\n");
  EXPECT_EQ(GetFromPeriod(), 112);
  EXPECT_EQ(GetToPeriod(), 201);
  // A from after the to runs nothing and keeps nothing.
  request.from = 202;
  request.to = 201;
  output.clear();
  ErrorLines errors;
  RunReportDocument(path, &request, nullptr);
  EXPECT_EQ(request.result, kReportRunFailed);
  EXPECT_EQ(output, "");
  EXPECT_EQ(errors.lines, std::vector<std::string>{"bad date/period range for report"});
}

TEST_F(ReportRunTest, StandardReportsChainsAnalysesAndFormsByType) {
  // Kind 2 prints the tax return of the current GST cycle, through the report writer's
  // printer of the return as the program installs it.
  InstallGSTReturnReport();
  const ReportRequest tax = RunText(SaveStandard("GST Return.hrep", 2));
  EXPECT_EQ(tax.result, 0) << tax.message;
  EXPECT_NE(output.find("period ending"), std::string::npos) << output;
  struct Case {
    std::string name;
    std::string message;
  };
  std::ofstream(reports + "/Month End.rchn") << "chain";
  std::ofstream(reports + "/Sales Analysis.adf_") << "analysis";
  std::ofstream(reports + "/Invoice.rept") << "form";
  const Case cases[] = {
      {SaveStandard("Aged.hrep", 1),
       "Sorry, the built-in report is not supported by this version. It cannot be printed."},
      // A chain file that holds no resource list is refused with its own message.
      {reports + "/Month End.rchn", "The report chain could not be read"},
      {reports + "/Sales Analysis.adf_", "Custom analyses cannot be run by this version"},
      {reports + "/Invoice.rept", "Report forms cannot be printed by this version"},
  };
  for (const Case& c : cases) {
    const ReportRequest request = RunText(c.name);
    EXPECT_EQ(request.result, kReportRunFailed) << c.name;
    EXPECT_EQ(request.message, c.message) << c.name;
  }
  // The tax return needs its privilege.
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  SetCurrentPrivileges(std::string(64, '0'));
  EXPECT_EQ(RunText(reports + "/GST Return.hrep").result, kReportRunRefused);
}

TEST_F(ReportRunTest, ALinkRunsOnlyAReportOfTheReportsFolders) {
  Save(SalesReport(true), "Sales.crep");
  const std::string outside = MakeScratchFolder();
  ASSERT_EQ(SaveReportFile(SalesReport(true), outside + "/Evil.crep"), noErr);
  for (const std::string& report : {outside + "/Evil.crep", std::string("../../Evil"), std::string("..")}) {
    AssociativeList link;
    link.Add("report", report);
    ErrorLines errors;
    EXPECT_EQ(RunReportFromCommand(link), "") << report;
    ASSERT_EQ(errors.lines.size(), 1u) << report;
    EXPECT_EQ(errors.lines[0], "a report link may name only a report of the Reports folders: " + report);
  }
  // Names of any case; a from of four characters is a period, a longer one a date.
  AssociativeList link;
  link.Add("Report", "Sales");
  link.Add("FROM", "20240110");
  link.Add("To", "202");
  link.Add("Greeting", "From a link");
  link.Add("greeting", "ignored: the first pair of a name counts");
  const std::string spool = RunReportFromCommand(link);
  ASSERT_FALSE(spool.empty());
  EXPECT_TRUE(RunOracle({"xmllint", "--noout", spool}).has_value());
  const std::string text = run_test::ReadFile(spool);
  EXPECT_NE(text.find("From a link"), std::string::npos);
  EXPECT_EQ(GetFromPeriod(), 201);
  EXPECT_EQ(GetToPeriod(), 202);
  fs::remove(spool);
  fs::remove_all(outside);
}

// What the preview was handed by an interactive run.
std::string gPreviewed;

TEST_F(ReportRunTest, AnInteractiveRunForThePreviewHandsItsSpoolToThePreview) {
  Save(SalesReport(), "Sales.crep");
  InstallSpoolPreviewShower([](const std::string& spool, const std::string&, float, const std::string&) {
    gPreviewed = spool;
    return true;
  });
  ASSERT_TRUE(RunReportFile("Sales", nullptr, nullptr));
  InstallSpoolPreviewShower(nullptr);
  ASSERT_FALSE(gPreviewed.empty());
  EXPECT_TRUE(RunOracle({"xmllint", "--noout", gPreviewed}).has_value());
  EXPECT_NE(run_test::ReadFile(gPreviewed).find("<page"), std::string::npos);
  fs::remove(gPreviewed);
  // Without a preview window the spool document stays and its place is logged.
  static std::string logged;
  logged.clear();
  MessageCallback = [](bool, const char* text) { logged += std::string(text) + "\n"; };
  ASSERT_TRUE(RunReportFile("Sales", nullptr, nullptr));
  MessageCallback = nullptr;
  const std::string marker = "the report's preview spool document is ";
  const std::size_t at = logged.find(marker);
  ASSERT_NE(at, std::string::npos) << logged;
  const std::string kept = logged.substr(at + marker.size(), logged.find('\n', at) - at - marker.size());
  EXPECT_TRUE(fs::exists(kept)) << kept;
  fs::remove(kept);
}

}  // namespace
