// The Index to Reports on the headless host over the sample: the command opens one index
// and brings it forward the second time, the tree lists the report folders, a highlighted
// row is described (golden picture), the popup narrows the tree, and Do It runs the report.
#include "app/report_index_window.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/command_dispatch.h"
#include "app/sample_app_test_fixture.h"
#include "ui/framework/pane.h"
#include "output/preview_shower.h"
#include "reports/report_file.h"
#include "reportwin/report_settings_dialog.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"

namespace {

enum : std::int16_t { B_OK = 2, T_WHAT = 4, T_KIND = 7, T_NAME = 9, M_WHERE = 12, B_CLEARPRINTER = 15 };

class ReportIndexWindowTest : public SampleAppTest {
 protected:
  void SetUp() override {
    SampleAppTest::SetUp();
    if (HasFatalFailure()) return;
    // The index lists this test's report alone: the standard plug-ins an earlier test of the
    // program extracted into the data folder, and reports it left in the custom ones, go first.
    std::error_code ignored;
    std::filesystem::remove_all(ProgramDataFolderSpec().GetPathString() + "/" + kStandardPlugInsName, ignored);
    SetUpPlugInFolders();
    ASSERT_TRUE(EnsureCustomPluginsFolder());
    const std::string reports = PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString();
    ASSERT_FALSE(reports.empty());
    std::filesystem::remove_all(reports, ignored);
    std::filesystem::create_directories(reports);
    CReportDocument report;
    CRGPart heading;
    heading.SetSpecText("Index heading");
    report.parts = {heading};
    report.description = "A report of the index test.";
    ASSERT_EQ(SaveReportFile(report, reports + "/Aardvark Report.crep"), noErr);
    std::filesystem::create_directories(reports + "/~Hidden");
  }
  static void Hit(CForm& form, std::int16_t item) { form.DoCommand(std::int32_t(kItemHitBit | std::uint32_t(item))); }
  std::int32_t RowOf(CRepIndexForm& index, const std::string& name) {
    const std::vector<ReportIndexNode>& nodes = index.Nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i].name == name) return std::int32_t(i) + 1;
    return 0;
  }
};

TEST_F(ReportIndexWindowTest, TheCommandOpensOneIndexThatDescribesAndRunsItsReports) {
  ASSERT_TRUE(DispatchAppCommand(12600).ran);
  CRepIndexForm* index = OpenedReportIndex();
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->GetTextString(T_WHAT).rfind("Welcome to the Index to Reports.", 0), 0u);
  EXPECT_FALSE(index->GetPane(B_OK)->active) << "nothing to run yet";
  const std::int32_t row = RowOf(*index, "Aardvark Report.crep");
  ASSERT_GT(row, 0);
  EXPECT_EQ(RowOf(*index, "~Hidden"), 0);

  index->HighlightRow(row);
  EXPECT_EQ(index->GetTextString(T_NAME), "Aardvark Report.crep");
  EXPECT_EQ(index->GetTextString(T_KIND), "Brantovale custom report");
  EXPECT_EQ(index->GetTextString(T_WHAT), "A report of the index test.");
  EXPECT_TRUE(index->GetPane(B_OK)->active);
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "report_index", "app");

  // A second command brings the same index forward.
  EXPECT_TRUE(DispatchAppCommand(12600).ran);
  EXPECT_EQ(OpenedReportIndex(), index);

  // Do It runs the highlighted report into the preview.
  static std::string sShownReport;
  sShownReport.clear();
  InstallSpoolPreviewShower([](const std::string& spool, const std::string&, float, const std::string& report) {
    sShownReport = report;
    std::filesystem::remove(spool);
    return true;
  });
  // The report asks for its settings first; OK runs it.
  RunAnswering<CRGRepSetup>([](CRGRepSetup&) {}, VK_RETURN, [&] {
    index->HitDefaultButton();
    return true;
  });
  InstallSpoolPreviewShower(nullptr);
  EXPECT_NE(sShownReport.find("Aardvark Report.crep"), std::string::npos) << "the report went to the preview";

  // Standard Reports only: the custom report leaves the tree.
  index->SetPopupItem(M_WHERE, kIndexStandardReports);
  Hit(*index, M_WHERE);
  EXPECT_EQ(RowOf(*index, "Aardvark Report.crep"), 0);
  EXPECT_EQ(index->GetTextString(T_WHAT).rfind("Currently displaying the Standard Reports only.", 0), 0u);
  EXPECT_FALSE(index->GetPane(B_CLEARPRINTER)->IsVisible()) << "shown only with Ctrl held at opening";
}

}  // namespace
