/*
 * Builds small plug-in folder trees on disk and checks which display names the listing calls
 * return, and where file dialogs start. The listing tests create their files first and call
 * SetUpPlugInFolders before they list. Whole vectors are compared, so the order of the walk is
 * checked along with its content.
 */
#include "reports/report_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/app_flags.h"
#include "reports/plugin_folders_test_fixture.h"
#include "storage/file_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"

namespace {

namespace fs = std::filesystem;

using ReportFoldersTest = PlugInFoldersTest;

TEST_F(ReportFoldersTest, ReportsOfBothFoldersDownToFiveLevels) {
  Touch(Custom() + "/Reports/Balance Sheet.crep");
  Touch(Custom() + "/Reports/Hidden.srep");
  Touch(Custom() + "/Reports/Month End.rchn");  // a chain: not a report
  Touch(Custom() + "/Reports/Sales/By Rep.crep");
  Touch(Custom() + "/Reports/1/2/3/4/5/Five Deep.crep");
  Touch(Custom() + "/Reports/1/2/3/4/5/6/Too Deep.crep");
  Touch(Standard() + "/Reports/Aged.crep");
  SetUpPlugInFolders();

  // Custom names come before standard ones. Within a folder the names follow the walk, which
  // enters a sub-folder where it meets it: "1" precedes Balance Sheet, and Sales follows Hidden.
  struct Case {
    bool custom, standard;
    std::vector<std::string> names;
  } cases[] = {
      {true, true, {"Five Deep", "Balance Sheet", "Hidden", "By Rep", "Aged"}},
      {true, false, {"Five Deep", "Balance Sheet", "Hidden", "By Rep"}},
      {false, true, {"Aged"}},
      {false, false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    ListReportFiles(names, c.custom, c.standard);
    EXPECT_EQ(names, c.names) << c.custom << c.standard;
  }
}

TEST_F(ReportFoldersTest, FilesOfATypeOneFolderDeep) {
  Touch(Custom() + "/Forms/Plain.invc");
  Touch(Custom() + "/Forms/Plain Statement.stmt");
  Touch(Custom() + "/Forms/Branded/Logo.invc");
  Touch(Custom() + "/Forms/Branded/Old/Older.invc");
  Touch(Standard() + "/Forms/Standard.invc");
  Touch(Custom() + "/Forms/Labels.rept");
  Touch(Standard() + "/Reports/Report Form.rept");
  Touch(Custom() + "/Reports/Invoice In Reports.invc");
  SetUpPlugInFolders();

  // Older lies two sub-folders down and is left out. Invoice In Reports is left out too, because
  // the reports folders are searched for 'REPT' alone.
  std::vector<std::string> invoices;
  ListFilesOfType(invoices, MakeFourCharCode("INVC"));
  EXPECT_EQ(invoices, (std::vector<std::string>{"Logo", "Plain", "Standard"}));
  std::vector<std::string> reportForms;
  ListFilesOfType(reportForms, MakeFourCharCode("REPT"));
  EXPECT_EQ(reportForms, (std::vector<std::string>{"Labels", "Report Form"}));
}

TEST_F(ReportFoldersTest, DialogsStartInTheCustomReportsFolderOnlyWhenItExists) {
  // A preset value shows that the failing call leaves the global as it was.
  gNextFileDialogFolder = "/elsewhere";
  EXPECT_FALSE(UseReportsFolderForDialogs());
  EXPECT_EQ(gNextFileDialogFolder, "/elsewhere");
  ASSERT_TRUE(EnsureCustomPluginsFolder());
  EXPECT_TRUE(UseReportsFolderForDialogs());
  EXPECT_EQ(gNextFileDialogFolder, Custom() + "/Reports");
}

}  // namespace
