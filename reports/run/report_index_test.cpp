// The Index to Reports' tree, descriptions and page set-up clearing over a custom
// Reports folder of a book document.
#include "reports/run/report_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "reports/report_file.h"
#include "reports/run/run_test_util.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;
using run_test::SalesReport;

class ReportIndexTest : public run_test::ReportFolderTest {
 protected:
  void SetUp() override {
    ReportFolderTest::SetUp();
    CReportDocument described = SalesReport();
    described.description = "Sales by period.";
    Save(described, "Sales.crep");
    Save(SalesReport(), "~Draft.crep");
    fs::create_directories(reports + "/Group");
    fs::create_directories(reports + "/~Private");
    ASSERT_EQ(SaveReportFile(SalesReport(), reports + "/Group/Inner.crep"), noErr);
    // Hidden.crep has a plain name, so only its folder's "~" can keep it out of the tree.
    ASSERT_EQ(SaveReportFile(SalesReport(), reports + "/~Private/Hidden.crep"), noErr);
    std::ofstream(reports + "/notes.txt") << "not a report";
    // The extension is a chain's but the content cannot be read, so the row is listed and then
    // described as a folder.
    std::ofstream(reports + "/Broken.rchn") << "not a resource list";
  }
  std::vector<std::string> Names(const std::vector<ReportIndexNode>& nodes) {
    std::vector<std::string> names;
    for (const ReportIndexNode& node : nodes) names.push_back(std::to_string(node.level) + " " + node.name);
    return names;
  }
};

TEST_F(ReportIndexTest, TheTreeListsReportKindsAndSkipsTildeNames) {
  const std::vector<ReportIndexNode> tree = BuildReportTree(true, false);
  // Folders sort among the files by name, and Inner.crep follows its folder one level down;
  // notes.txt and the names beginning with "~" are absent.
  EXPECT_EQ(Names(tree), (std::vector<std::string>{"1 Broken.rchn", "1 Group", "2 Inner.crep", "1 Sales.crep"}));
  EXPECT_EQ(tree[1].icon, 325);
  EXPECT_EQ(tree[3].icon, 320);
  EXPECT_TRUE(tree[3].custom);
  EXPECT_TRUE(BuildReportTree(false, false).empty());
}

TEST_F(ReportIndexTest, TheDescriptionFollowsTheRow) {
  EXPECT_EQ(DescribeReportIndexRow(nullptr, kIndexAllReports).text.rfind("Welcome to the Index to Reports.", 0), 0u);
  EXPECT_EQ(DescribeReportIndexRow(nullptr, kIndexCustomReports).text.rfind("Currently displaying the Custom", 0), 0u);
  const std::vector<ReportIndexNode> tree = BuildReportTree(true, false);
  // In the sorted tree row 3 is Sales.crep, row 0 is Broken.rchn and row 1 is the folder Group.
  const ReportIndexDescription report = DescribeReportIndexRow(&tree[3], kIndexAllReports);
  EXPECT_EQ(report.kind, "Brantovale custom report");
  EXPECT_EQ(report.text, "Sales by period.");
  EXPECT_EQ(report.name, "Sales.crep");
  EXPECT_TRUE(report.canRun && report.canOpen);
  // A folder, and a report that cannot be read, show as folders.
  for (const ReportIndexNode* node : {&tree[0], &tree[1]}) {
    const ReportIndexDescription folder = DescribeReportIndexRow(node, kIndexAllReports);
    EXPECT_EQ(folder.kind, "folder") << node->name;
    EXPECT_EQ(folder.icon, 325);
    EXPECT_FALSE(folder.canRun || folder.canOpen);
  }
}

TEST_F(ReportIndexTest, ClearingPageSetupsSparesNamedPaperForms) {
  const FourCharCode printRecord = MakeFourCharCode("PREC");
  // The value 42 has no meaning of its own: the test looks only at whether the resource with id
  // 129 is there.
  auto addSetup = [&](const std::string& path) {
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    ASSERT_EQ(file->ReadResourceMap(kCustomReportType), noErr);
    file->PutLongResource(printRecord, 129, 42);
    ASSERT_EQ(file->WriteResourceMap(kCustomReportType), noErr);
  };
  auto hasSetup = [&](const std::string& path) {
    // Opens the file anew, so it sees what was written rather than a map still in memory.
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    EXPECT_EQ(file->ReadResourceMap(kCustomReportType), noErr);
    return file->GetResource(printRecord, 129) != nullptr;
  };
  const std::string plain = reports + "/Sales.crep";
  // The same report as Sales.crep under another name, so only the name can be what spares it.
  const std::string a4 = Save(SalesReport(), "Sales A4.crep");
  addSetup(plain);
  addSetup(a4);
  // Without this check a set-up that was never stored would pass for one that was cleared.
  ASSERT_TRUE(hasSetup(plain));
  // Other files of the folders, such as Inner.crep, are rewritten and counted too, so only a lower
  // bound is asked.
  EXPECT_GE(ClearPageSetups(), 1);
  EXPECT_FALSE(hasSetup(plain));
  EXPECT_TRUE(hasSetup(a4)) << "a form named for its paper keeps its set-up";
  CReportDocument reread;
  // Clearing also sets the version resource, so the report must still be accepted when loaded.
  EXPECT_EQ(LoadReportFile(plain, reread), noErr) << "the report still reads";
}

}  // namespace
