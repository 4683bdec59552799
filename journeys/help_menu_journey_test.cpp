// Journeys of the Help menu and the program's own windows: the manual and the tutorial
// opened by the desktop (or, not installed, said so), the support commands, the log file
// and folders handed to the desktop's file manager, and the windows of the program's log,
// messages and chart templates. The desktop's programs are stand-ins that only note how
// they were started.
//
// journey: command 1012 "&Help Topics..."
// journey: command 1013 "&Help on this..."
// journey: command 1014 "&PDF Manual..."
// journey: command 1019 "&PDF Tutorial..."
// journey: command 997 "Procedures Wiki..."
// journey: command 1010 "Get Support..."
// journey: command 1053 "Test Network Connectivity..."
// journey: command 1025 "Use TeamViewer QuickSupport..."
// journey: command 1050 "&Show Log file"
// journey: command 1051 "&Show Logs folder"
// journey: command 1052 "&Show Automation Files"
// journey: command 1018 "&Software Updates..."
// journey: command 1060 "Chart of Accounts &Templates..."
// journey: command 1017 "&Log File..."
// journey: command 2002 "Today's &Messages"
// journey: command 2001 "&Reminder Messages"
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "journeys/journey.h"

namespace fs = std::filesystem;

class HelpMenuJourney : public CWindowsJourney {
 protected:
  // Chooses the command (a menu path, or keys when keys is set) and expects an alert whose
  // texts, joined by " | ", include text; it is answered with OK.
  void ExpectAlert(const std::vector<std::string>& menu, const std::string& keys, const std::string& text) {
    const std::string how = keys.empty() ? testing::PrintToString(menu) : keys;
    if (keys.empty()) Choose(menu);
    else Keys(keys);
    EXPECT_NE(Joined().find(text), std::string::npos) << how << "\n" << Screen();
    Answer("OK");
    EXPECT_EQ(Joined().find(text), std::string::npos) << how << "\n" << Screen();
  }
};

// Without the manual installed each way to it says where it is missing; once it is there
// the desktop opens it.
TEST_F(HelpMenuJourney, TheManualOpensThroughTheDesktopOrIsSaidToBeMissing) {
  const CStandInPrograms desktop(Home() + "/bin", {"xdg-open"});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string manuals = DataFolder() + "/Manual";
  const struct {
    std::vector<std::string> menu;
    const char* keys;
    const char* file;
  } cases[] = {{{"Help", "Help Topics..."}, "", "Brantovale Manual.pdf"},
               {{}, "F1", "Brantovale Manual.pdf"},
               {{"Help", "PDF Manual..."}, "", "Brantovale Manual.pdf"},
               {{"Help", "PDF Tutorial..."}, "", "Brantovale Tutorial.pdf"}};
  for (const auto& c : cases)
    ExpectAlert(c.menu, c.keys, "\"" + std::string(c.file) + "\" is not installed in | " + manuals + ".");
  fs::create_directories(manuals);
  std::ofstream(manuals + "/Brantovale Manual.pdf") << "%PDF-1.4\n";
  Choose({"Help", "PDF Manual..."});
  EXPECT_EQ(desktop.Starts(), (std::vector<std::string>{"xdg-open " + manuals + "/Brantovale Manual.pdf"}))
      << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// The support commands: those run by scripts this installation lacks say so; remote
// support asks first and then starts the support client; updates come from the system.
TEST_F(HelpMenuJourney, SupportCommandsAnswerWithWhatTheyCanDo) {
  const CStandInPrograms programs(Home() + "/bin", {"teamviewer"});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  for (const char* item : {"Procedures Wiki...", "Get Support..."})
    ExpectAlert({"Help", item}, "", "\"" + std::string(item).substr(0, std::string(item).size() - 3) + "\" could not run");
  ExpectAlert({"Help", "Support Info", "Test Network Connectivity..."}, "", "\"Test Network Connectivity\" could not run");
  ExpectAlert({"Help", "Software Updates..."}, "", "updated through your system's package manager");

  Choose({"Help", "Use TeamViewer QuickSupport..."});
  ASSERT_TRUE(ShowsText("remote support provider", "", true)) << Screen();
  Answer("Not now");
  EXPECT_TRUE(programs.Starts(1, 500).empty());
  Choose({"Help", "Use TeamViewer QuickSupport..."});
  Answer("Use TeamViewer");
  EXPECT_EQ(programs.Starts(), (std::vector<std::string>{"teamviewer "})) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// Support Info hands the log file, its folder and the automation folder to the desktop.
TEST_F(HelpMenuJourney, SupportInfoOpensTheLogAndTheFoldersOnTheDesktop) {
  const CStandInPrograms desktop(Home() + "/bin", {"xdg-open"});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  // Each start is waited for, so that the notes come in the order of the commands.
  Keys("ctrl+shift+l");
  ASSERT_EQ(desktop.Starts(1).size(), 1u) << Screen();
  Choose({"Help", "Support Info", "Show Logs folder"});
  ASSERT_EQ(desktop.Starts(2).size(), 2u) << Screen();
  Choose({"Help", "Support Info", "Show Automation Files"});
  const std::vector<std::string> starts = desktop.Starts(3);
  ASSERT_EQ(starts.size(), 3u) << Screen();
  const std::string log = starts[0].substr(std::string("xdg-open ").size());
  EXPECT_TRUE(fs::is_regular_file(log)) << starts[0];
  EXPECT_EQ(starts[1], "xdg-open " + fs::path(log).parent_path().string());
  EXPECT_EQ(starts[2], "xdg-open " + DataFolder() + "/");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// The program's own windows: the log, the messages and, without a document, the chart
// templates.
TEST_F(HelpMenuJourney, TheProgramsOwnWindowsOpen) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenEach({
      {{"Show", "Log File..."}, "", "Log", ""},
      {{}, "ctrl+shift+8", "Log", ""},
      {{"Show", "Today's Messages"}, "", "Messages for Friday, January 31, 2025", ""},
      {{"Show", "Reminder Messages"}, "", "Reminder Messages", ""},
  }));
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
  // The chart templates are offered before a document is open.
  ASSERT_NO_FATAL_FAILURE(Start());
  Choose({"Help", "Chart of Accounts Templates..."});
  ASSERT_TRUE(WaitForWindow("Accounts QuickSetup")) << Screen();
  EXPECT_TRUE(ShowsText("Minimal", "Accounts QuickSetup")) << Screen();
  EXPECT_TRUE(ShowsText("Main Bank Acct", "Accounts QuickSetup")) << Screen();
  Click("Done", "Accounts QuickSetup");
  EXPECT_TRUE(WaitUntilGone("Accounts QuickSetup")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}
