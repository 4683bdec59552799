/*
 * Builds real folder trees with empty-looking files and checks the menus made from them: order,
 * titles, icons, command numbers and the way back from a command to a path. Each test places its
 * files first, then calls Open to set the document and the plug-in folders, and builds last. The
 * fixture deletes the Books folder under HOME and the program's data folder, so HOME has to be set
 * and must point to a place that may be emptied.
 */
#include "scriptide/plugins/plugin_menus.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/app_flags.h"
#include "foundation/exceptions.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"

namespace {

namespace fs = std::filesystem;

// A document in $HOME/Books with its custom plug-ins beside it, and the standard
// plug-ins in the program's data folder.
class PlugInMenusTest : public testing::Test {
 protected:
  void SetUp() override {
    // Forgets the folders of an earlier test before ProgramDataFolder is asked again below.
    ResetWellKnownFolders();
    mHome = std::getenv("HOME");
    fs::remove_all(mHome / "Books");
    fs::remove_all(ProgramDataFolder());
    mCustom = mHome / "Books" / kCustomPlugInsName;
    mStandard = fs::path(ProgramDataFolder()) / kStandardPlugInsName;
    for (const fs::path& root : {mCustom, mStandard})
      for (const char* folder : {"Reports", "Forms", "Scripts"}) fs::create_directories(root / folder);
    Touch(mHome / "Books" / "Duvi.brantovale");
  }
  void TearDown() override { ResetWellKnownFolders(); }

  static void Touch(const fs::path& path) {
    // Makes the parent folders as well, so a test can name a deep path in one step. The content
    // does not matter, as files are told apart by extension.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  void Open() {
    // The document comes first, because the custom plug-ins are looked for beside it.
    DocumentFileSpec.SetPath((mHome / "Books" / "Duvi.brantovale").c_str());
    SetUpPlugInFolders();
  }

  fs::path mHome, mCustom, mStandard;
};

// Shows a separator as "-", so that a whole menu level compares as one list.
std::vector<std::string> Titles(const std::vector<PlugInMenuItem>& items) {
  std::vector<std::string> titles;
  for (const PlugInMenuItem& item : items) titles.push_back(item.separator ? "-" : item.title);
  return titles;
}

const std::vector<FourCharCode> kReportTypes = {MakeFourCharCode("CREP"), MakeFourCharCode("RCHN")};

TEST_F(PlugInMenusTest, ReportsMenuListsCustomThenStandardFilesWithTheirFolders) {
  Touch(mCustom / "Reports" / "Sales.report");
  Touch(mCustom / "Reports" / "Profit & Loss.report");
  // Secret.report has an ordinary name and is left out only because its folder is not entered. The
  // two files after it fail on their own, one by its tilde and one by its type.
  Touch(mCustom / "Reports" / "~Hidden" / "Secret.report");
  Touch(mCustom / "Reports" / "~Draft.report");
  Touch(mCustom / "Reports" / "Notes.txt");
  Touch(mStandard / "Reports" / "Sales.report");
  Touch(mStandard / "Reports" / "Tax" / "Quarterly" / "GST.report");
  Touch(mStandard / "Reports" / "Chains" / "Month End.rchn");
  Open();

  PlugInMenu menu;
  menu.items.resize(4);  // Index to Reports, Do Last Report Again, a separator, a stale item
  BuildFileMenu(kReportsMenuKind, kReportTypes, menu);
  // The stale fourth item is gone, the first three remain, and five new ones follow.
  ASSERT_EQ(menu.items.size(), 3u + 5u);
  const std::vector<PlugInMenuItem> built(menu.items.begin() + 3, menu.items.end());
  // Each folder is sorted for itself, custom before standard, and the two Sales reports both
  // appear, since equal names are not merged.
  EXPECT_EQ(Titles(built), (std::vector<std::string>{"Profit && Loss", "Sales", "Chains", "Sales", "Tax"}));
  EXPECT_EQ(built[0].command, kFirstReportCommand);
  EXPECT_EQ(built[0].icon, 64);
  EXPECT_EQ(built[2].icon, kFolderMenuIcon);
  EXPECT_EQ(built[2].submenu[0].icon, 65);
  ASSERT_EQ(built[4].submenu.size(), 1u);
  const PlugInMenuItem& gst = built[4].submenu[0].submenu.at(0);
  EXPECT_EQ(gst.title, "GST");

  EXPECT_EQ(GetFileMenuItemPath(built[0].command), "Profit & Loss");
  // The folders come from the sub-menu records of the last build, not from the menu passed in.
  EXPECT_EQ(GetFileMenuItemPath(gst.command), "Tax/Quarterly/GST");
  EXPECT_EQ(GetFileMenuItemPath(built[2].submenu[0].command), "Chains/Month End");
  EXPECT_EQ(GetFileMenuItemPath(1), "");

  // The marker file leaves only the custom files.
  Touch(mStandard / "No Standard Plugins");
  // The marker takes effect at the next build, without setting up the folders again.
  BuildFileMenu(kReportsMenuKind, kReportTypes, menu);
  EXPECT_EQ(Titles(std::vector<PlugInMenuItem>(menu.items.begin() + 3, menu.items.end())),
            (std::vector<std::string>{"Profit && Loss", "Sales"}));
  // A number that is none of the three folder kinds.
  EXPECT_THROW(BuildFileMenu(12, kReportTypes, menu), Exception);
}

TEST_F(PlugInMenusTest, FormPopupsListNamesWithoutSubMenus) {
  const FourCharCode invoice = MakeFourCharCode("INVC");
  Touch(mCustom / "Forms" / "Mine & Yours.invc");
  Touch(mCustom / "Forms" / "Plain" / "Invoices" / "Deep.invc");
  Touch(mCustom / "Forms" / "Branch" / "Branch Invoice.invc");
  Touch(mStandard / "Forms" / "Plain" / "Invoices" / "Plain.invc");
  Open();
  // Deep.invc is missing because it lies two folders down on the custom side, where a popup looks
  // only one down; Plain.invc lies just as deep on the standard side, which is walked further. The
  // '&' stays single.
  EXPECT_EQ(BuildFilePopup(kFormsMenuKind, {invoice}),
            (std::vector<std::string>{"Branch Invoice", "Mine & Yours", "Plain"}));
  // This kind starts inside Plain/Invoices, so the custom file left out above is now found.
  EXPECT_EQ(BuildFilePopup(kPlainInvoiceFormsKind, {invoice}), (std::vector<std::string>{"Deep", "Plain"}));
}

TEST_F(PlugInMenusTest, CommandMenuListsRunnableFilesOfTheScriptsFolders) {
  Touch(mCustom / "Scripts" / "Tools.rororudu");
  Touch(mCustom / "Scripts" / "Readme.txt");
  Touch(mCustom / "Scripts" / "run.bat");
  Touch(mCustom / "Scripts" / "Statement.Bank.report");
  Touch(mCustom / "Scripts" / "Summary.report");
  Touch(mCustom / "Scripts" / "Autoload" / "Preload_X.bvblob");
  // In a sub-folder a text file is listed, while Readme.txt directly in the Scripts folder is not.
  Touch(mCustom / "Scripts" / "Extra" / "anything.txt");
  Touch(mStandard / "Scripts" / "Package.bvpkg");
  Open();
  PlugInMenu command;
  command.items.push_back(PlugInMenuItem{1, "Keep", 0, false, {}});
  // Its number lies within 3200-3229, so the build removes it, whereas the item with command 1
  // stays.
  command.items.push_back(PlugInMenuItem{3205, "Stale", 0, false, {}});
  BuildExternalsMenu(command);
  EXPECT_EQ(Titles(command.items),
            (std::vector<std::string>{"Keep", "-", "anything.txt", "Summary.report", "Tools.rororudu", "-", "Package.bvpkg"}));
  EXPECT_EQ(command.items[1].command, 3200);
  // The first separator takes 3200, the three custom files 3201-3203 and the second separator
  // 3204, which leaves 3205 for the package.
  EXPECT_EQ(command.items[6].command, 3205);
  EXPECT_EQ(command.items[6].icon, kExternalsMenuIcon);

  // Thirty-one script files: the separator and 29 files fill 3200-3229.
  for (int i = 0; i < 31; ++i) Touch(mCustom / "Scripts" / ("S" + std::to_string(100 + i) + ".rororudu"));
  BuildExternalsMenu(command);
  // The kept item and the 30 numbered ones. The custom files use up the range, so the standard
  // folder adds neither its package nor a separator.
  EXPECT_EQ(command.items.size(), 1u + 30u);
  EXPECT_EQ(command.items.back().command, kLastExternalsCommand);
}

TEST(FileTypeMenuIconTest, IconCodesOfFileTypes) {
  EXPECT_EQ(FileTypeMenuIcon(MakeFourCharCode("CREP")), 64);
  EXPECT_EQ(FileTypeMenuIcon(MakeFourCharCode("REPT")), 68);
  EXPECT_EQ(FileTypeMenuIcon(MakeFourCharCode("BVD8")), 70);
  EXPECT_EQ(FileTypeMenuIcon(MakeFourCharCode("Spak")), 75);
  EXPECT_EQ(FileTypeMenuIcon(MakeFourCharCode("pref")), 79);
  // A type without a row in the table gives 0.
  EXPECT_EQ(FileTypeMenuIcon(MakeFourCharCode("????")), 0);
}

}  // namespace
