// Journeys of the Help menu and the program's own windows: the manual in the Help window
// and the PDF manual and tutorial opened by the desktop, the support commands, the log file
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
// journey: command 1060 "Chart of Accounts &Templates..."
// journey: command 1017 "&Log File..."
// journey: command 2002 "Today's &Messages"
// journey: command 2001 "&Reminder Messages"
#include <algorithm>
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

// Help Topics shows the manual's contents in the Help window and a link there opens its
// page in the same window; F1 over the Navigator shows the Navigator's page, and asked
// again the one Help window comes back.
TEST_F(HelpMenuJourney, TheManualShowsInTheHelpWindowAndFollowsItsLinks) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Help", "Help Topics..."});
  ASSERT_TRUE(WaitForWindow("Help")) << Screen();
  ASSERT_TRUE(ShowsText("Brantovale User's Guide", "Help")) << Screen();
  Click("Banking and bank reconciliation", "Help");
  EXPECT_TRUE(ShowsText("Banking and bank reconciliation", "Help")) << Screen();
  EXPECT_FALSE(ShowsText("Brantovale User's Guide", "Help")) << "the link leads away from the contents\n" << Screen();
  Click("Contents", "Help");
  EXPECT_TRUE(ShowsText("Brantovale User's Guide", "Help")) << Screen();

  CloseWindow("Help");
  ASSERT_TRUE(WaitUntilGone("Help")) << Screen();
  Keys("ctrl+0");
  ASSERT_TRUE(WaitForWindow("Duvi Widgets Ltd Navigator")) << Screen();
  Keys("F1");
  ASSERT_TRUE(WaitForWindow("Help")) << Screen();
  EXPECT_TRUE(ShowsText("Getting started with the sample company", "Help")) << Screen();
  Choose({"Help", "Help Topics..."});
  EXPECT_TRUE(ShowsText("Brantovale User's Guide", "Help")) << Screen();
  const std::vector<std::string> titles = Titles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "Help"), 1) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// F1 over the transaction window, which runs modally, opens its page in the desktop's
// browser.
TEST_F(HelpMenuJourney, HelpOverAModalWindowOpensInTheDesktopsBrowser) {
  const CStandInPrograms desktop(Home() + "/bin", {"xdg-open"});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+shift+n");
  ASSERT_TRUE(WaitForWindow("New Payment")) << Screen();
  Keys("F1");
  const std::vector<std::string> starts = desktop.Starts(1);
  ASSERT_EQ(starts.size(), 1u) << Screen();
  EXPECT_EQ(starts[0].rfind("xdg-open file://", 0), 0u) << starts[0];
  EXPECT_NE(starts[0].find("/transactions.html#window"), std::string::npos) << starts[0];
  EXPECT_FALSE(Shows("Help")) << Screen();
  Click("Cancel", "New Payment");
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// The PDF manual and tutorial made from the manual's pages open on the desktop.
TEST_F(HelpMenuJourney, ThePdfManualAndTutorialOpenOnTheDesktop) {
  const CStandInPrograms desktop(Home() + "/bin", {"xdg-open"});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Help", "PDF Manual..."});
  ASSERT_EQ(desktop.Starts(1).size(), 1u) << Screen();
  Choose({"Help", "PDF Tutorial..."});
  const std::vector<std::string> starts = desktop.Starts(2);
  ASSERT_EQ(starts.size(), 2u) << Screen();
  const std::string manual = starts[0].substr(std::string("xdg-open ").size());
  EXPECT_EQ(fs::path(manual).filename(), "Brantovale Manual.pdf");
  EXPECT_EQ(starts[1], "xdg-open " + (fs::path(manual).parent_path() / "Brantovale Tutorial.pdf").string());
  std::ifstream pdf(manual, std::ios::binary);
  std::string magic(4, '\0');
  pdf.read(magic.data(), 4);
  EXPECT_EQ(magic, "%PDF") << manual;
  ASSERT_NO_FATAL_FAILURE(Exit());
}

// The support commands: those run by scripts this installation lacks say so; remote
// support asks first and then starts the support client.
TEST_F(HelpMenuJourney, SupportCommandsAnswerWithWhatTheyCanDo) {
  const CStandInPrograms programs(Home() + "/bin", {"teamviewer"});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  for (const char* item : {"Procedures Wiki...", "Get Support..."})
    ExpectAlert({"Help", item}, "", "\"" + std::string(item).substr(0, std::string(item).size() - 3) + "\" could not run");
  ExpectAlert({"Help", "Support Info", "Test Network Connectivity..."}, "", "\"Test Network Connectivity\" could not run");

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
