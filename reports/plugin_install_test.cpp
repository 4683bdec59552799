// Standard plug-in files and installing plug-ins opened from elsewhere, over a document in a
// scratch folder (its custom plug-ins beside it) and the standard plug-ins in the program's
// data folder; the user's answers are queued on the headless port.
#include "reports/plugin_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "reports/plugin_folders_test_fixture.h"

namespace {

namespace fs = std::filesystem;

class PluginInstallTest : public PlugInFoldersTest {
 protected:
  static std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(PluginInstallTest, StandardPlugInsAreTheFilesBelowTheStandardFolderButItsNavigator) {
  Touch(Standard() + "/Reports/Sales/Deep.crep", "x");
  Touch(Standard() + "/Navigator/Page.html", "x");
  Touch(Custom() + "/Reports/Mine.crep", "x");
  SetUpPlugInFolders();
  EXPECT_TRUE(IsInStandardPluginsFolder(Standard() + "/Reports/Sales/Deep.crep"));
  EXPECT_FALSE(IsInStandardPluginsFolder(Standard() + "/Navigator/Page.html"));
  EXPECT_FALSE(IsInStandardPluginsFolder(Custom() + "/Reports/Mine.crep"));
  EXPECT_FALSE(IsInStandardPluginsFolder(Standard() + "/Reports/Missing.crep"));
}

TEST_F(PluginInstallTest, AReportFromElsewhereIsCopiedWhenTheUserAgrees) {
  const std::string outside = folder + "/Downloads/Sales.crep";
  Touch(outside, "first");
  const std::string installed = Custom() + "/Reports/Sales.crep";
  TheHeadlessUIPort().QueueAnswer(2);  // Don't Install
  EXPECT_TRUE(InstallPlugin(outside));
  EXPECT_FALSE(fs::exists(installed));
  TheHeadlessUIPort().QueueAnswer(1);  // Install; the custom folders are made
  EXPECT_TRUE(InstallPlugin(outside));
  EXPECT_EQ(Read(installed), "first");
  // A file of that name is replaced only when the user says so.
  Touch(outside, "second");
  TheHeadlessUIPort().QueueAnswer(1);
  TheHeadlessUIPort().QueueAnswer(2);  // Cancel
  EXPECT_TRUE(InstallPlugin(outside));
  EXPECT_EQ(Read(installed), "first");
  TheHeadlessUIPort().QueueAnswer(1);
  TheHeadlessUIPort().QueueAnswer(1);  // Replace
  EXPECT_TRUE(InstallPlugin(outside));
  EXPECT_EQ(Read(installed), "second");
  EXPECT_FALSE(fs::exists(installed + ".partial"));
  // A form goes to Forms; a file already in its folder and other types are left alone.
  Touch(folder + "/Downloads/Invoice.invc", "form");
  TheHeadlessUIPort().QueueAnswer(1);
  EXPECT_TRUE(InstallPlugin(folder + "/Downloads/Invoice.invc"));
  EXPECT_EQ(Read(Custom() + "/Forms/Invoice.invc"), "form");
  TheHeadlessUIPort().QueueAnswer(2);  // would refuse, were it asked
  EXPECT_TRUE(InstallPlugin(installed));
  EXPECT_TRUE(fs::exists(installed));
  EXPECT_EQ(PluginInstallFolder(MakeFourCharCode("ADF_")), "") << "analyses are not installed";
}

}  // namespace
