// Journeys of the Index to Reports on a server document: Remove Custom Plugins, offered
// once the folder popup includes the custom reports, moves the custom plug-ins folder to
// the desktop's trash (the server's copy comes again at the next log-in) and leaves a new
// empty one, which the index and the Reports menu then show.
#include <filesystem>
#include <string>

#include "journeys/server_journey.h"
#include "reports/report_file.h"

namespace {

namespace fs = std::filesystem;

class ReportIndexServerJourney : public CServerJourney {};

TEST_F(ReportIndexServerJourney, RemoveCustomPluginsMovesTheFolderToTheTrash) {
  const std::string custom = DataFolder() + "/Brantovale Custom Plug-Ins";
  fs::create_directories(custom + "/Reports");
  CReportDocument report;
  ASSERT_EQ(SaveReportFile(report, custom + "/Reports/Old Figures.crep"), noErr);
  ASSERT_NO_FATAL_FAILURE(StartOnTheServersSample());
  ASSERT_TRUE(fs::exists(custom + "/Reports/Old Figures.crep")) << "the custom report is gone before the command";

  Choose({"Reports", "Index to Reports"});
  ASSERT_TRUE(WaitForWindow("Index to Reports")) << Screen();
  EXPECT_FALSE(ShowsText("Remove Custom Plugins", "Index to Reports")) << "offered before the popup was used";
  Click("All Reports", "Index to Reports");
  Click("Custom Reports");
  const std::string index = "Brantovale Custom Plug-Ins";
  ASSERT_TRUE(WaitForWindow(index)) << Screen();
  ASSERT_TRUE(ShowsText("Old Figures.crep", index)) << Joined(index);
  Click("Remove Custom Plugins", index);
  ASSERT_TRUE(ShowsText("Really delete your custom plugins?", "", true)) << Screen();
  Answer("Yes");
  Wait(300);
  EXPECT_FALSE(ShowsText("Old Figures.crep", index)) << "the index still lists the removed report";
  ASSERT_NO_FATAL_FAILURE(Exit());

  const std::string trashed = Home() + "/.local/share/Trash/files/Brantovale Custom Plug-Ins";
  EXPECT_TRUE(fs::exists(trashed + "/Reports/Old Figures.crep")) << "the folder is not in the trash";
  EXPECT_TRUE(fs::exists(Home() + "/.local/share/Trash/info/Brantovale Custom Plug-Ins.trashinfo"));
  EXPECT_TRUE(fs::is_directory(custom + "/Reports")) << "no new custom plug-ins folder";
  EXPECT_FALSE(fs::exists(custom + "/Reports/Old Figures.crep"));
}

}  // namespace
