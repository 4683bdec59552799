// Report chains run from a request over a book document (current period 202): the order
// of links and periods, separate reports, and links the user may not use; a chain's file
// keeps its links, settings and page.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "reports/run/report_chain.h"
#include "reports/run/report_run.h"
#include "reports/run/report_signatures.h"
#include "reports/run/run_test_util.h"
#include "storage/file_test_util.h"
#include "storage/x_data_file.h"

namespace {

using interp_test::MakeColumn;
using interp_test::MakePart;

// In a chain's params.flags this bit gives each link and period a report of its own instead of one
// report for the whole run.
constexpr std::uint32_t kSeparateReports = 0x4000;

class ReportChainTest : public run_test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    // Both reports lie in the folder the chain is written to, so a link's bare name "A" is found
    // beside it as "A.crep".
    for (const char* name : {"A", "B"}) Save(Named(name), std::string(name) + ".crep");
  }
  void TearDown() override {
    // The signature test sets the global user name and privileges, which would otherwise decide
    // what later tests may run.
    ResetLoginState();
    ReportFolderTest::TearDown();
  }
  // A report printing its name and the period of each pass.
  static CReportDocument Named(const std::string& name) {
    CReportDocument document;
    document.columns = {MakeColumn(0, "Code", "Code", 120)};
    // The heading prints once in each pass, so report A over period 201 gives the line "A201".
    document.parts = {MakePart(kPartHeading, "=`" + name + "` + PeriodNum")};
    return document;
  }
  std::string SaveChain(const std::vector<std::string>& links, std::uint32_t flags) {
    const std::string path = reports + "/Pack.rchn";
    CReportChain chain;
    for (const std::string& link : links) chain.links.push_back({link, ReportParams()});
    chain.params.flags = flags;
    EXPECT_EQ(chain.Write(path), noErr);
    return path;
  }
  ReportRequest Run(const std::string& path, const std::string& outputFile = "") {
    ReportRequest request;
    request.destination = outputFile.empty() ? kReportTextInMemory : 2;
    request.outputFile = outputFile;
    // Values up to 9999 are taken as period numbers, not dates, so this is a run over two periods.
    request.from = 201;
    request.to = 202;
    request.output = &output;
    // Separate reports append their text to output, so a second run would otherwise hold the first
    // run's four lines too.
    output.clear();
    RunReportDocument(path, &request, nullptr);
    return request;
  }
  std::string output;
};

// The run takes periods in its outer loop and links in its inner one, so B201 comes before A202.
// In memory both modes give the same text, since separate reports are appended in the order they
// run.
TEST_F(ReportChainTest, LinksRunInOrderForEachPeriodIntoOneOrSeparateReports) {
  for (std::uint32_t flags : {0u, kSeparateReports}) {
    EXPECT_EQ(Run(SaveChain({"A", "B"}, flags)).result, 0) << flags;
    EXPECT_EQ(output, "A201\r\nB201\r\nA202\r\nB202\r\n") << flags;
  }
  // Separate reports into a file: one file per link and period, each with its own title.
  const std::string folder = MakeScratchFolder();
  ASSERT_EQ(Run(SaveChain({"A", "B"}, kSeparateReports | 0x10), folder + "/pack.txt").result, 0);
  // One counter runs across links and periods: A201 is number 1 and keeps the given name, B201 is
  // 2 and gets "-2" before the extension, A202 is 3 and B202 is 4.
  const std::vector<std::pair<std::string, std::string>> files = {
      {"/pack.txt", "A201"}, {"/pack-2.txt", "B201"}, {"/pack-3.txt", "A202"}, {"/pack-4.txt", "B202"}};
  for (const auto& [name, line] : files) {
    const std::string text = run_test::ReadFile(folder + name);
    EXPECT_NE(text.find(line), std::string::npos) << name << ": " << text;
  }
  EXPECT_FALSE(std::filesystem::exists(folder + "/pack-5.txt"));
}

// Only B is signed for this user. A is passed over in both periods without failing the run, so the
// result stays 0.
TEST_F(ReportChainTest, ALinkNotSignedForTheUserIsSkipped) {
  const std::string chain = SaveChain({"A", "B"}, 0);
  ASSERT_TRUE(AddSignature(reports + "/B.crep", "clerk"));
  gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
  StringToPStr("clerk", gUserName);
  SetCurrentPrivileges(std::string(64, '0'));
  EXPECT_EQ(Run(chain).result, 0);
  EXPECT_EQ(output, "B201\r\nB202\r\n");
}

TEST_F(ReportChainTest, AChainKeepsItsLinksInOrderAndLosesItsSignaturesWhenSaved) {
  CReportDocument byDepartment = Named("C");
  byDepartment.params.breakdownKind = 1;
  byDepartment.params.breakdownCodes = {"NTH"};
  Save(byDepartment, "C.crep");
  CReportChain chain;
  for (const char* name : {"A", "B", "C"}) ASSERT_TRUE(chain.CopyReport(name)) << name;
  EXPECT_FALSE(chain.CopyReport("Missing"));
  EXPECT_TRUE(chain.modified);
  EXPECT_EQ(chain.links[2].params.breakdownCodes, std::vector<std::string>{"NTH"}) << "the report's own codes";
  // MoveLink counts from 1, so C goes from third to first and the order becomes C, A, B; links[0]
  // and RemoveLink(0) count from 0.
  chain.MoveLink(3, 1);
  chain.SetSeparate(true);
  chain.reportFlags = 0x2002;  // one period, run on the server if possible
  chain.description = "Month end";
  EXPECT_EQ(chain.pageSetup.margins, (std::array<std::int32_t, 4>{54, 54, 54, 54})) << "a new chain's page";
  // Four different margins, so that two sides swapped in the file would show in the comparison.
  chain.pageSetup.margins = {18, 36, 54, 72};
  chain.pageSetup.scale = 80;
  chain.pageSetup.record.landscape = true;
  const std::string path = reports + "/Pack.rchn";
  ASSERT_EQ(chain.Write(path), noErr);
  // The signature goes into the file itself, so the chain is written once to have something to
  // sign, then again to show that saving drops it.
  ASSERT_TRUE(AddSignature(path, "@"));
  ASSERT_EQ(chain.Write(path), noErr);
  EXPECT_EQ(GetAllSignatures(path, false), "");
  CReportChain reread;
  ASSERT_EQ(reread.Read(path), noErr);
  std::vector<std::string> names;
  for (const CRepLink& link : reread.links) names.push_back(link.name);
  EXPECT_EQ(names, (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(reread.links[0].params.breakdownCodes, std::vector<std::string>{"NTH"});
  EXPECT_TRUE(reread.Separate());
  EXPECT_EQ(reread.reportFlags, 0x2002) << "the run-on-server choice outlives the file";
  EXPECT_EQ(reread.description.value_or(""), "Month end");
  EXPECT_EQ(reread.pageSetup, chain.pageSetup) << "the chain's page outlives the file";
  EXPECT_FALSE(reread.modified);
  reread.RemoveLink(0);
  EXPECT_EQ(reread.links.size(), 2u);
}

TEST_F(ReportChainTest, EachBreakdownKindOffersItsCodes) {
  auto add = [](std::int16_t table, std::int16_t field, const char* code) {
    OwnedRecord record = NewRecordOnSelection(table);
    record->Clear();
    SetTextField(*record, field, code);
    ASSERT_EQ(record->Write(), noErr);
  };
  // Added in reverse, so the sorted answer below cannot be mere record order.
  add(kDepartmentTable, DepartmentFields::Code, "STH");
  add(kDepartmentTable, DepartmentFields::Code, "NTH");
  // The first letter picks the kind: 2 takes C, 3 takes S and 4 takes D, and the code comes back
  // with that letter still on it.
  for (const char* code : {"CASSET", "SNORTH", "DRETAIL", "CINC"}) add(kGeneralTable, GeneralFields::Code, code);
  EXPECT_EQ(BreakdownCodes(0), std::vector<std::string>{});
  EXPECT_EQ(BreakdownCodes(1), (std::vector<std::string>{"NTH", "STH"}));
  EXPECT_EQ(BreakdownCodes(2), (std::vector<std::string>{"CASSET", "CINC"}));
  EXPECT_EQ(BreakdownCodes(3), std::vector<std::string>{"SNORTH"});
  EXPECT_EQ(BreakdownCodes(4), std::vector<std::string>{"DRETAIL"});
}

TEST(LinkSettingsTest, TheWindowsChoicesBecomeTheLinksParameters) {
  for (std::int32_t kind : {0, 1, 2, 3, 4}) EXPECT_EQ(BreakdownKindOfItem(BreakdownItemOfKind(kind)), kind);
  EXPECT_EQ(BreakdownItemOfKind(3), 6) << "Group is the last item";
  CRepLink link{"A", ReportParams()};
  LinkSettings settings = LinkSettingsOf(link);
  settings.options = 0x04 | 0x08;
  settings.sortItem = 3;
  settings.title = false;
  settings.breakdownKind = 1;
  settings.selectedCodes = {"NTH", "STH"};
  ApplyLinkSettings(link, settings);
  // The two options pass through as 0x0C, date and page numbers stay on as 0x20 and 0x40, and the
  // title's 0x10 is gone because title is false.
  EXPECT_EQ(link.params.flags & 0x4FF, 0x04u | 0x08u | 0x20u | 0x40u | 0x400u);
  EXPECT_EQ(link.params.breakdownCodes, (std::vector<std::string>{"NTH", "STH"}));
  // The two codes are still selected here, yet choosing all codes must empty the link's list; a
  // chain's run then tells all from none by params.allCodes.
  settings.allCodes = true;
  ApplyLinkSettings(link, settings);
  EXPECT_TRUE(link.params.breakdownCodes.empty()) << "all codes keeps no list";
  EXPECT_EQ(LinkSettingsOf(link).sortItem, 3);
}

}  // namespace
